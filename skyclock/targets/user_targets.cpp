/*
 * Turns the user's CSV list into UserTarget records, or into one message about the first line that
 * is wrong. load_user_targets fetches the text and hands it to read_user_targets, which takes the
 * content lines, splits them with csv_fields and checks name, coordinates and size in turn. For
 * each line the string `why` carries the state: while it is empty the line is good and the next
 * check runs. A message grows on its way out, from the reason to the line number to the file's
 * name.
 */
#include "user_targets.h"

#include "sky_coordinates.h"
#include "target_names.h"
#include "text/number_text.h"
#include "text_lines.h"

#include <map>

namespace velmora::targets {

namespace {

constexpr std::uintmax_t MAX_FILE_BYTES = 16u << 20;
// 180 degrees in arcminutes, 10800. The message for a bad size spells that number out, so the two
// must change together.
constexpr double MAX_SIZE_ARCMIN = 180.0 * 60.0;

std::string at_line(int line)
{
    return "line " + std::to_string(line) + ": ";
}

// The fields of a CSV line, quotes taken off; nothing when a quote is left open or text follows
// a closing quote.
std::optional<std::vector<std::string>> csv_fields(std::string_view line, std::string *why)
{
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (true) {
        // Blanks are skipped before looking for a quote, so a quoted field may follow a comma and
        // a space.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (true) {
                if (i >= line.size()) {
                    *why = "a quote is not closed";
                    return std::nullopt;
                }
                if (line[i] == '"') {
                    // Two quotes in a row stand for one and do not close the field: "a""b" in
                    // quotes reads as a"b. The bound is tested first because the closing quote may
                    // be the line's last character.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // Inside quotes commas and blanks are ordinary characters and are kept.
                field += line[i++];
            }
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            if (i < line.size() && line[i] != ',') {
                *why = "text after a closing quote";
                return std::nullopt;
            }
        } else {
            // min turns npos into the line's end for the last field. A quote that is not the
            // field's first character is kept as it stands.
            const std::size_t end = std::min(line.find(',', i), line.size());
            field = std::string(trim_blanks(line.substr(i, end - i)));
            i = end;
        }
        fields.push_back(std::move(field));
        if (i >= line.size())
            return fields;
        // After a trailing comma i equals the line's size, and the loop runs once more to add an
        // empty field: "a,10,20," has four fields.
        ++i; // the comma
    }
}

bool is_header(const std::vector<std::string> &fields)
{
    // front() needs at least one field, which csv_fields ensures by adding one before it returns a
    // list.
    return name_key(fields.front()) == "name";
}

} // namespace

std::optional<std::vector<UserTarget>> read_user_targets(std::string_view text, std::string *error)
{
    std::vector<UserTarget> targets;
    std::map<std::string, int> seen; // name_key -> line
    const std::vector<TextLine> lines = content_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLine &line = lines[i];
        std::string why;
        const std::optional<std::vector<std::string>> fields = csv_fields(line.text, &why);
        // i counts content lines, not file lines, so a header may come after comments and blank
        // lines.
        if (fields && i == 0 && is_header(*fields))
            continue;
        if (fields && (fields->size() < 3 || fields->size() > 4))
            why = std::to_string(fields->size())
                  + " fields; expected name, RA, Dec and optionally a size in arcminutes";
        UserTarget target;
        target.line = line.number;
        // `fields` may be dereferenced here because csv_fields sets `why` whenever it returns
        // nothing.
        if (why.empty()) {
            target.name = (*fields)[0];
            // Names are compared by key, but messages show them as typed. emplace leaves an
            // existing entry alone, so it->second is the earlier line.
            const std::string key = name_key(target.name);
            if (key.empty())
                why = "the target has no name";
            else if (const auto [it, added] = seen.emplace(key, line.number); !added)
                why = "\"" + target.name + "\" is already on line " + std::to_string(it->second);
        }
        if (why.empty()) {
            const std::optional<double> ra = parse_ra((*fields)[1], &why);
            // Dec is not tried when RA fails, so `why` keeps the message about RA. Both parsers
            // must set `why` when they fail, since that is what stops the target below.
            const std::optional<double> dec = ra ? parse_dec((*fields)[2], &why) : std::nullopt;
            if (ra && dec) {
                target.ra_deg = *ra;
                target.dec_deg = *dec;
            }
        }
        // An empty fourth field leaves size_arcmin unset, which is not the same as a size of 0.
        if (why.empty() && fields->size() == 4 && !trim_blanks((*fields)[3]).empty()) {
            const std::optional<double> size = parse_finite_decimal((*fields)[3]);
            if (size && *size >= 0.0 && *size <= MAX_SIZE_ARCMIN)
                target.size_arcmin = size;
            else
                why = "size \"" + (*fields)[3] + "\" is not a number of arcminutes from 0 to 10800";
        }
        if (!why.empty()) {
            if (error)
                *error = at_line(line.number) + why;
            // One bad line discards the targets read so far; the caller gets the whole list or
            // nothing.
            return std::nullopt;
        }
        targets.push_back(std::move(target));
    }
    return targets;
}

std::optional<std::vector<UserTarget>> load_user_targets(const std::filesystem::path &file,
                                                         std::string *error)
{
    std::string why;
    const std::optional<std::string> text = read_text_file(file, MAX_FILE_BYTES, &why);
    std::optional<std::vector<UserTarget>> targets;
    // A failed read and a failed parse both leave their reason in `why`, so one place below adds
    // the file's name. `error` is not written on success.
    if (text)
        targets = read_user_targets(*text, &why);
    if (!targets && error)
        *error = file.u8string() + ": " + why;
    return targets;
}

} // namespace velmora::targets
