/*
 * Parses typed sky positions into degrees. parse_coordinates cuts the text in two and passes the
 * halves to parse_ra and parse_dec, which can also be called alone. Both trim the text, deal with
 * the sign, and choose by the presence of a colon between sexagesimal() and a plain decimal. The
 * syntax is checked character by character before parse_finite_decimal sees a field, so signs,
 * exponents and words do not reach it. The first failure ends the work, and its reason goes into
 * `error` if the caller gave one.
 */
#include "sky_coordinates.h"

#include "text/number_text.h"

#include <cmath>
#include <vector>

namespace velmora::targets {

namespace {

// Three bytes in UTF-8, so split_sign removes the size of this string instead of one character.
constexpr std::string_view UNICODE_MINUS = "\xE2\x88\x92";

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool is_digits(std::string_view s)
{
    // An empty field is not a number; this is what rejects "5:" and "5::30".
    if (s.empty())
        return false;
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Digits, optionally with a fraction: "17", "17.25", "17.". No sign, no exponent.
bool is_unsigned_decimal(std::string_view s)
{
    // Digits are required before the point but not after it: "17." passes, ".5" does not. A second
    // point lands in `rest` and fails there.
    const std::size_t dot = s.find('.');
    if (dot == std::string_view::npos)
        return is_digits(s);
    const std::string_view rest = s.substr(dot + 1);
    return is_digits(s.substr(0, dot)) && (rest.empty() || is_digits(rest));
}

std::string quoted(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

// The sign is kept apart from the digits because a first field of 00 could not carry it: "-00:30"
// has to become -0.5.
struct Signed
{
    bool negative = false;
    std::string_view body;
};

Signed split_sign(std::string_view s)
{
    // Takes off one sign at most. In "--5" the second stays in the body, where the digit checks
    // refuse it.
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        return { s.front() == '-', s.substr(1) };
    if (s.substr(0, UNICODE_MINUS.size()) == UNICODE_MINUS)
        return { true, s.substr(UNICODE_MINUS.size()) };
    return { false, s };
}

// "dd:mm[:ss.s]" without sign: the value in units of the first field, or nothing with a reason.
std::optional<double> sexagesimal(std::string_view body, std::string *why)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = body.find(':', start);
        // At the last field `colon` is npos, and the huge count that results is cut by substr to
        // the end of the text. After a trailing colon `start` equals the size, which substr allows
        // and answers with an empty field.
        fields.push_back(body.substr(start, colon - start));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (fields.size() > 3) {
        *why = "more than three fields";
        return std::nullopt;
    }
    double value = 0.0;
    double scale = 1.0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const bool last = i + 1 == fields.size();
        if (!(last ? is_unsigned_decimal(fields[i]) : is_digits(fields[i]))) {
            *why = last ? "each field must be a number without sign"
                        : "only the last field may have a fraction";
            return std::nullopt;
        }
        const std::optional<double> field = parse_finite_decimal(fields[i]);
        if (!field) {
            *why = "a field is out of range";
            return std::nullopt;
        }
        // The first field has no upper limit here, since hours and degrees differ; parse_ra and
        // parse_dec check the total.
        if (i > 0 && !(*field < 60.0)) {
            *why = i == 1 ? "minutes must be below 60" : "seconds must be below 60";
            return std::nullopt;
        }
        // "05:35:17.3" adds 5 + 35/60 + 17.3/3600 = 5.58814, with `scale` going 1, 60, 3600.
        value += *field / scale;
        scale *= 60.0;
    }
    return value;
}

bool is_sexagesimal(std::string_view s)
{
    return s.find(':') != std::string_view::npos;
}

} // namespace

std::optional<double> parse_ra(std::string_view text, std::string *error)
{
    const std::string_view s = trimmed(text);
    std::string why;
    std::optional<double> ra_deg;
    // split_sign shortens the text exactly when it finds a sign, so a plus is refused as well as a
    // minus.
    if (split_sign(s).body.size() != s.size()) {
        why = "right ascension takes no sign";
    } else if (is_sexagesimal(s)) {
        if (const std::optional<double> hours = sexagesimal(s, &why)) {
            // An hour is 15 degrees, so staying below 24 hours keeps the result below 360. The
            // 5.58814 hours of "05:35:17.3" become 83.822 degrees.
            if (*hours < 24.0)
                ra_deg = *hours * 15.0;
            else
                why = "hours must be below 24";
        }
    } else if (!is_unsigned_decimal(s)) {
        why = "expected hours:minutes:seconds or decimal degrees";
    } else if (const std::optional<double> degrees = parse_finite_decimal(s);
               degrees && *degrees < 360.0) {
        ra_deg = *degrees;
    } else {
        why = "degrees must be below 360";
    }
    if (!ra_deg && error)
        *error = "right ascension " + quoted(s) + ": " + why;
    return ra_deg;
}

std::optional<double> parse_dec(std::string_view text, std::string *error)
{
    const std::string_view s = trimmed(text);
    const Signed sign = split_sign(s);
    std::string why;
    std::optional<double> magnitude;
    if (is_sexagesimal(s)) {
        magnitude = sexagesimal(sign.body, &why);
    } else if (is_unsigned_decimal(sign.body)) {
        magnitude = parse_finite_decimal(sign.body);
        if (!magnitude)
            why = "out of range";
    } else {
        why = "expected degrees:minutes:seconds or decimal degrees";
    }
    // Tested before the sign is applied, so one bound serves both poles: "90:00:00" passes,
    // "90:00:01" fails with either sign.
    if (magnitude && !(*magnitude <= 90.0)) {
        magnitude.reset();
        why = "must be from -90 to 90 degrees";
    }
    if (!magnitude) {
        if (error)
            *error = "declination " + quoted(s) + ": " + why;
        return std::nullopt;
    }
    return sign.negative ? -*magnitude : *magnitude;
}

std::optional<Equatorial> parse_coordinates(std::string_view text, std::string *error)
{
    // The two values: split at the first comma if there is one, else at the first blank.
    const std::string_view s = trimmed(text);
    std::size_t cut = s.find(',');
    std::size_t skip = 1;
    // Without a comma the cut is at the first blank, which `skip` = 0 leaves in the second half
    // for trimmed() to remove. A comma must be skipped by one.
    if (cut == std::string_view::npos) {
        cut = 0;
        while (cut < s.size() && !is_blank(s[cut]))
            ++cut;
        skip = 0;
    }
    const std::string_view first = trimmed(s.substr(0, cut));
    // With no separator at all `cut` is the size of the text and the second value is empty. A
    // blank or comma left inside the second value means more than two values, so "05 35 17 -05 23
    // 28" is refused.
    const std::string_view second = cut < s.size() ? trimmed(s.substr(cut + skip)) : "";
    if (first.empty() || second.empty() || second.find_first_of(" \t,") != std::string_view::npos) {
        if (error)
            *error = "coordinates " + quoted(s)
                     + ": expected right ascension and declination, such as "
                       "\"05:35:17 -05:23:28\" or \"83.82 -5.39\"";
        return std::nullopt;
    }
    const std::optional<double> ra = parse_ra(first, error);
    if (!ra)
        return std::nullopt;
    const std::optional<double> dec = parse_dec(second, error);
    if (!dec)
        return std::nullopt;
    return Equatorial { *ra, *dec };
}

} // namespace velmora::targets
