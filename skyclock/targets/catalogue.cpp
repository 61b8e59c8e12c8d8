/*
 * Turns the text of a comma-separated catalogue into objects and finds them again by the names
 * users type. from_file hands the file's text to from_text, which checks the header, has read_row
 * turn the lines after it into objects through a RowReader, and fills two maps from normalized
 * keys to positions in _objects. As the maps store positions, the objects must keep their order
 * once entered. find tries the designation map, then the common-name map; when both miss and the
 * caller wants a message, closest_names compares the typed text with the names of all objects.
 */
#include "catalogue.h"

#include "target_names.h"
#include "text/number_text.h"
#include "text_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>

namespace velmora::targets {

namespace {

// read_row addresses the columns by their position here (0 for id, 13 for names), and fail() takes
// the column's name from here, so a moved or added column means changing the numbers in read_row
// too.
constexpr std::array<std::string_view, 14> HEADER = {
    "id",         "type",       "subtype", "ra_deg",  "dec_deg",  "mag",  "mag_band",
    "maj_arcmin", "min_arcmin", "pa_deg",  "messier", "caldwell", "also", "names",
};

// In the order of the ObjectType enumerators: read_row casts a position in this array to the enum
// and type_name casts it back.
constexpr std::array<std::string_view, 5> TYPE_NAMES
        = { "galaxy", "nebula", "cluster", "planetary", "other" };

constexpr std::uintmax_t MAX_FILE_BYTES = 64u << 20;

// Names longer than this get no suggestions: the edit distances would cost too much for a name
// that no one types.
constexpr std::size_t MAX_SUGGESTED_LENGTH = 100;
// Half the largest value, so that adding an edit to it cannot wrap around to a small distance that
// would look like a match.
constexpr std::size_t NOT_CLOSE = std::numeric_limits<std::size_t>::max() / 2;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

std::string quoted(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

// One row being read: the fields and where a failure says it is.
class RowReader
{
public:
    // Keeps a reference to `fields`, which must outlive the reader. Columns are not checked
    // against its size, so read_row compares the field count with HEADER before it makes one.
    RowReader(int line, const std::vector<std::string_view> &fields)
        : _line(line)
        , _fields(fields)
    { }

    std::string_view text(std::size_t column) const { return trim_blanks(_fields[column]); }

    // A number, or nothing for an empty field; false when the field does not read or is outside
    // [low, high].
    bool number(std::size_t column, double low, double high, std::optional<double> *out)
    {
        const std::string_view s = text(column);
        if (s.empty()) {
            out->reset();
            return true;
        }
        const std::optional<double> value = parse_finite_decimal(s);
        if (!value)
            return fail(column, "is not a number");
        // Written as a negated "inside" test so that a NaN, for which both comparisons are false,
        // would fail as well.
        if (!(*value >= low && *value <= high))
            return fail(column, "is out of range");
        *out = *value;
        return true;
    }

    bool required_number(std::size_t column, double low, double high, double *out)
    {
        // Read into a local first: `out` changes only when a value was there and in range.
        std::optional<double> value;
        if (!number(column, low, high, &value))
            return false;
        if (!value)
            return fail(column, "is missing");
        *out = *value;
        return true;
    }

    // A catalogue number from 1 to `high`, or 0 for an empty field.
    bool catalogue_number(std::size_t column, int high, int *out)
    {
        std::optional<double> value;
        if (!number(column, 1, high, &value))
            return false;
        // The lower bound of 1 makes a written "0" an error, which leaves the result 0 to mean an
        // empty field. "3.5" passes the range but differs from its floor of 3, so it fails here.
        if (value && *value != std::floor(*value))
            return fail(column, "is not a whole number");
        *out = value ? static_cast<int>(*value) : 0;
        return true;
    }

    // A '|'-separated list; an empty field is an empty list, an empty item fails.
    bool list(std::size_t column, std::vector<std::string> *out)
    {
        out->clear();
        const std::string_view s = text(column);
        if (s.empty())
            return true;
        for (const std::string_view item : split_at(s, '|')) {
            const std::string_view trimmed = trim_blanks(item);
            if (trimmed.empty())
                return fail(column, "has an empty item");
            out->emplace_back(trimmed);
        }
        return true;
    }

    bool fail(std::size_t column, std::string_view what)
    {
        _error = "line " + std::to_string(_line) + ": " + std::string(HEADER[column]) + " "
                 + quoted(text(column)) + " " + std::string(what);
        return false;
    }

    const std::string &error() const { return _error; }

private:
    int _line;
    const std::vector<std::string_view> &_fields;
    std::string _error;
};

std::optional<DeepSkyObject> read_row(const TextLine &line, std::string *error)
{
    const std::vector<std::string_view> fields = split_at(line.text, ',');
    if (fields.size() != HEADER.size()) {
        *error = "line " + std::to_string(line.number) + ": " + std::to_string(fields.size())
                 + " fields instead of " + std::to_string(HEADER.size());
        return std::nullopt;
    }
    RowReader row(line.number, fields);
    DeepSkyObject object;
    object.line = line.number;
    object.id = std::string(row.text(0));
    const auto type = std::find(TYPE_NAMES.begin(), TYPE_NAMES.end(), row.text(1));
    object.subtype = std::string(row.text(2));
    object.mag_band = std::string(row.text(6));
    bool ok = true;
    if (object.id.empty())
        ok = row.fail(0, "is not an id");
    else if (type == TYPE_NAMES.end())
        ok = row.fail(1, "is not a type");
    else
        object.type = static_cast<ObjectType>(type - TYPE_NAMES.begin());
    // Below 360 by the largest double before it.
    const double ra_high = std::nextafter(360.0, 0.0);
    // Each && stops the chain at the first failure, so the message in `row` stays that of the
    // leftmost bad field. The range test includes its upper bound, hence ra_high instead of 360.
    ok = ok && row.required_number(3, 0.0, ra_high, &object.ra_deg)
         && row.required_number(4, -90.0, 90.0, &object.dec_deg)
         && row.number(5, -30.0, 40.0, &object.mag);
    // Magnitude and band depend on each other: 12 with an empty band fails as "is not V or B", an
    // empty magnitude with band V as "has no magnitude".
    if (ok && object.mag.has_value() != (object.mag_band == "V" || object.mag_band == "B"))
        ok = row.fail(6, object.mag ? "is not V or B" : "has no magnitude");
    // 180 degrees in arcminutes, 10800: the upper bound for both axes.
    const double huge = 180.0 * 60.0;
    ok = ok && row.number(7, 0.0, huge, &object.maj_arcmin)
         && row.number(8, 0.0, huge, &object.min_arcmin)
         && row.number(9, -360.0, 360.0, &object.pa_deg)
         && row.catalogue_number(10, 110, &object.messier)
         && row.catalogue_number(11, 109, &object.caldwell) && row.list(12, &object.also)
         && row.list(13, &object.names);
    if (!ok) {
        *error = row.error();
        return std::nullopt;
    }
    // Every common name must be findable by its letters and digits.
    if (std::any_of(object.names.begin(), object.names.end(),
                    [](const std::string &name) { return name_key(name).empty(); })) {
        // Such a name, "--" for instance, would be stored under the empty key, and find() would
        // then return this object for empty input.
        row.fail(13, "has an item with no letter or digit");
        *error = row.error();
        return std::nullopt;
    }
    return object;
}

std::string messier_label(int n)
{
    return "M" + std::to_string(n);
}

std::string caldwell_label(int n)
{
    return "C" + std::to_string(n);
}

// The designations of an object in the order a suggestion prefers them.
std::vector<std::string> designations(const DeepSkyObject &object)
{
    // When two labels of an object match equally well, closest_names keeps the one it met first,
    // so this order decides which is shown.
    std::vector<std::string> labels;
    if (object.messier)
        labels.push_back(messier_label(object.messier));
    if (object.caldwell)
        labels.push_back(caldwell_label(object.caldwell));
    labels.push_back(object.id);
    labels.insert(labels.end(), object.also.begin(), object.also.end());
    return labels;
}

// Which of two objects a shared common name finds: the Messier one, else the Caldwell one (the
// lower number first), else the brighter, else the earlier.
auto name_rank(const DeepSkyObject &o, std::size_t index)
{
    // The tuple compares from left to right and the smaller one wins. 1000 lies above the highest
    // Messier and Caldwell numbers, 110 and 109, and so puts objects without a number last; a
    // missing magnitude counts as infinitely faint. The index makes all ranks differ.
    return std::make_tuple(o.messier ? o.messier : 1000, o.caldwell ? o.caldwell : 1000,
                           o.mag.value_or(std::numeric_limits<double>::infinity()), index);
}

std::size_t common_prefix(std::string_view a, std::string_view b)
{
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

} // namespace

std::string_view type_name(ObjectType type)
{
    // The view points into a constant array and stays valid for the whole run. The index is not
    // checked: `type` must be one of the declared enumerators.
    return TYPE_NAMES[static_cast<std::size_t>(type)];
}

std::string display_name(const DeepSkyObject &object)
{
    if (object.messier)
        return messier_label(object.messier);
    if (object.caldwell)
        return caldwell_label(object.caldwell);
    return object.id;
}

std::optional<Catalogue> Catalogue::from_text(std::string_view text, std::string *error)
{
    // Holds the first failure and also serves as the flag for it: the row loop runs only while it
    // is empty, and `error` is written from it only on failure.
    std::string why;
    const std::vector<TextLine> lines = content_lines(text);
    if (lines.empty()) {
        why = "no header line";
    } else {
        const std::vector<std::string_view> names = split_at(lines.front().text, ',');
        bool same = names.size() == HEADER.size();
        // `same` is tested before the index, so a header with a different number of names is never
        // compared with HEADER beyond its end.
        for (std::size_t i = 0; same && i < names.size(); ++i)
            same = trim_blanks(names[i]) == HEADER[i];
        if (!same)
            why = "line " + std::to_string(lines.front().number) + ": not the catalogue's header";
    }

    Catalogue catalogue;
    // The designations first, each to one object; then the other designations where no id or
    // number holds their key already.
    auto claim = [&](const std::string &label, std::size_t index) {
        // emplace leaves an existing entry alone and returns it. An object may claim one key
        // twice: the id "C 14" and Caldwell number 14 both give "c14" and are accepted. A
        // different holder is an error.
        const auto [it, added] = catalogue._designations.emplace(designation_key(label), index);
        if (added || it->second == index)
            return true;
        why = "line " + std::to_string(catalogue._objects[index].line) + ": " + label
              + " is also on line " + std::to_string(catalogue._objects[it->second].line);
        return false;
    };
    for (std::size_t i = 1; why.empty() && i < lines.size(); ++i) {
        std::optional<DeepSkyObject> object = read_row(lines[i], &why);
        if (!object)
            break;
        // Stored before its keys are claimed, because claim() reads the line number for its
        // message from _objects[index]. The reference `o` holds only until the next push_back.
        catalogue._objects.push_back(std::move(*object));
        const DeepSkyObject &o = catalogue._objects.back();
        const std::size_t index = catalogue._objects.size() - 1;
        if (!claim(o.id, index) || (o.messier && !claim(messier_label(o.messier), index))
            || (o.caldwell && !claim(caldwell_label(o.caldwell), index)))
            break;
    }
    if (!why.empty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    // A second pass, since the ids and numbers of all rows must be claimed first. If a row for C
    // 14 lists "NGC 869" as another designation and a later row has that id, entering it at once
    // would take the key from its own object. Here emplace silently leaves a taken key with its
    // holder; of two objects sharing another designation, the earlier row gets it.
    for (std::size_t i = 0; i < catalogue._objects.size(); ++i) {
        const DeepSkyObject &o = catalogue._objects[i];
        for (const std::string &also : o.also)
            catalogue._designations.emplace(designation_key(also), i);
        for (const std::string &name : o.names) {
            const auto [it, added] = catalogue._names.emplace(name_key(name), i);
            // Common names may be shared, so a clash is no error: the entry moves to the object
            // that ranks first, whatever the order of the rows.
            if (!added && name_rank(o, i) < name_rank(catalogue._objects[it->second], it->second))
                it->second = i;
        }
    }
    return catalogue;
}

std::optional<Catalogue> Catalogue::from_file(const std::filesystem::path &file, std::string *error)
{
    // Collects the reason from either step, so that the file's name can be put before it.
    std::string why;
    const std::optional<std::string> text = read_text_file(file, MAX_FILE_BYTES, &why);
    std::optional<Catalogue> catalogue;
    if (text)
        catalogue = from_text(*text, &why);
    if (!catalogue && error)
        *error = file.u8string() + ": " + why;
    return catalogue;
}

// The pointer leads into _objects and is valid only as long as those elements are. `error` stays
// untouched when a name is found.
const DeepSkyObject *Catalogue::find(std::string_view name, std::string *error) const
{
    if (const auto it = _designations.find(designation_key(name)); it != _designations.end())
        return &_objects[it->second];
    if (const auto it = _names.find(name_key(name)); it != _names.end())
        return &_objects[it->second];
    // The search for suggestions goes through the whole catalogue, so it runs only for a caller
    // that takes the message.
    if (error) {
        const std::vector<std::string> closest = closest_names(name);
        *error = "no object named " + quoted(name) + " in the catalogue";
        for (std::size_t i = 0; i < closest.size(); ++i)
            *error += (i == 0 ? "; closest: " : ", ") + closest[i];
    }
    return nullptr;
}

std::vector<std::string> Catalogue::closest_names(std::string_view name, std::size_t count) const
{
    const std::string typed_designation = designation_key(name);
    const std::string typed_name = name_key(name);
    // A non-empty name key means at least one letter, digit or byte beyond ASCII was typed.
    // designation_key keeps something of that too, so typed_designation.back() below has a
    // character to read.
    if (typed_name.empty() || name.size() > MAX_SUGGESTED_LENGTH)
        return {};
    // The edits allowed grow with the length typed: "M311" has 4 characters and gets the minimum
    // of 2, "Andromeda Galax" has a key of 14 and gets 14 / 3 = 4.
    const std::size_t limit = std::max<std::size_t>(2, typed_name.size() / 3);

    // The best label of one object; an object contributes at most one, so its many names cannot
    // fill the list.
    struct Match
    {
        std::size_t distance;
        std::size_t prefix;
        std::size_t index;
        std::string label;
    };
    std::vector<Match> matches;
    // Takes a candidate only if it is strictly better, by fewer edits or by a longer common start
    // at equal edits; on a full tie the earlier label stays.
    auto consider = [&](std::optional<Match> *best, std::size_t distance, std::size_t prefix,
                        const std::string &label, std::size_t index) {
        if (distance <= limit
            && (!*best || distance < (*best)->distance
                || (distance == (*best)->distance && prefix > (*best)->prefix)))
            *best = Match { distance, prefix, index, label };
    };
    auto full_distance = [&](const std::string &typed, std::string_view key) {
        // An edit changes the length by at most one, so the difference in length is a lower bound
        // of the distance. Beyond the limit the table need not be computed.
        const std::size_t gap
                = typed.size() > key.size() ? typed.size() - key.size() : key.size() - typed.size();
        return gap > limit ? NOT_CLOSE : edit_distance(typed, key);
    };
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        const DeepSkyObject &o = _objects[i];
        std::optional<Match> best;
        for (const std::string &label : designations(o)) {
            const std::string key = designation_key(label);
            // For "ngc520" against "ngc520ned01" the lengths differ by 5 with a limit of 2, so
            // this gives NOT_CLOSE; the test below then lowers it to 1. It asks for a non-digit
            // next, so that "ngc52" does not count as the start of "ngc520ned01".
            std::size_t distance = full_distance(typed_designation, key);
            // A part's designation after the number typed: "NGC 520" for "NGC 520 NED01".
            if (key.size() > typed_designation.size() && is_digit(typed_designation.back())
                && !is_digit(key[typed_designation.size()])
                && key.compare(0, typed_designation.size(), typed_designation) == 0)
                distance = std::min<std::size_t>(distance, 1);
            consider(&best, distance, common_prefix(typed_designation, key), label, i);
        }
        for (const std::string &label : o.names) {
            // The whole name, then from each later word on ("Veil" for "Western Veil") at one
            // more edit; a name that starts as typed at one more edit too ("Whirlpool").
            for (std::size_t start = 0; start < label.size(); ++start) {
                // Past the first character, a start counts only where a blank ends and a word
                // begins.
                if (start > 0 && !(label[start - 1] == ' ' && label[start] != ' '))
                    continue;
                const std::string key = name_key(std::string_view(label).substr(start));
                if (key.empty())
                    continue;
                std::size_t distance = full_distance(typed_name, key);
                // "whirlpool" against "whirlpoolgalaxy": 6 characters apart with a limit of 3, but
                // equal over the first 9, so the distance becomes 0 + 1. The minimum of three
                // matters: a single letter is at most one edit from any other, and with the one
                // added it would match every longer name within the limit of 2.
                if (typed_name.size() >= 3 && key.size() > typed_name.size())
                    distance = std::min(distance,
                                        edit_distance(typed_name, std::string_view(key).substr(
                                                                          0, typed_name.size()))
                                                + 1);
                if (start > 0 && distance != NOT_CLOSE)
                    ++distance;
                // A later word gets no credit for a common start. For "Veil" both "Veil Nebula"
                // and "Eastern Veil" come to one edit, and the prefix of 4 against 0 puts the
                // first ahead.
                consider(&best, distance, start > 0 ? 0 : common_prefix(typed_name, key),
                         label + " (" + display_name(o) + ")", i);
            }
        }
        if (best)
            matches.push_back(std::move(*best));
    }
    // The closest first; among equals the one that starts as typed, then Messier and Caldwell
    // objects by number, then the catalogue's order.
    auto order = [&](const Match &m) {
        const DeepSkyObject &o = _objects[m.index];
        // The prefix is negated so that a longer one sorts first. The cast to a signed type is
        // needed: negated as unsigned, 0 would stay 0 and sort before the rest. The index at the
        // end rules out ties, so the result does not depend on how std::sort treats equals.
        return std::make_tuple(m.distance, -static_cast<long>(m.prefix),
                               o.messier ? o.messier : 1000, o.caldwell ? o.caldwell : 1000,
                               m.index);
    };
    std::sort(matches.begin(), matches.end(),
              [&](const Match &a, const Match &b) { return order(a) < order(b); });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < matches.size() && i < count; ++i)
        names.push_back(matches[i].label);
    return names;
}

} // namespace velmora::targets
