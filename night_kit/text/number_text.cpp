/*
 * Turns doubles into text and typed text back into doubles through std::to_chars and
 * std::from_chars, so the locale plays no part. Formatting reports failure as an empty string;
 * parsing returns an empty optional and, if the caller passed a pointer, an error message.
 */
#include "text/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace velmora {

std::string format_fixed(double value, int decimals)
{
    // The largest double has 309 digits before the point; with sign and point, 89 decimals still
    // fit.
    char buf[400];
    auto [end, ec]
            = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return {};
    return std::string(buf, end);
}

std::string format_shortest(double value)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc())
        return {};
    std::string text(buf, end);
    // 24.0 comes out as 24 and gets its .0 back; 1e+23 has an e and is left alone, as are inf and
    // nan.
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

static bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

static std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

static std::string not_a_number_message(std::string_view s)
{
    return s.empty() ? std::string("could not convert an empty text to a number")
                     : "could not convert text to a number: '" + std::string(s) + "'";
}

std::optional<double> parse_decimal(std::string_view text, std::string *error)
{
    const std::string_view s = trimmed(text);
    // std::from_chars takes a minus sign but no plus sign; a user may type one.
    std::string_view body = s;
    // +5 loses its plus; +-5 keeps it, so that from_chars rejects it instead of reading -5.
    if (!body.empty() && body.front() == '+' && (body.size() < 2 || body[1] != '-'))
        body.remove_prefix(1);
    double value = 0.0;
    const char *last = body.data() + body.size();
    auto [ptr, ec] = std::from_chars(body.data(), last, value);
    // The whole text must be consumed: 12px stops at the p and is refused.
    if (!body.empty() && ptr == last) {
        if (ec == std::errc())
            return value;
        if (ec == std::errc::result_out_of_range) {
            if (error)
                *error = "number out of range: '" + std::string(s) + "'";
            return std::nullopt;
        }
    }
    if (error)
        *error = not_a_number_message(s);
    return std::nullopt;
}

std::optional<double> parse_finite_decimal(std::string_view text, std::string *error)
{
    const std::optional<double> value = parse_decimal(text, error);
    // from_chars accepts inf and nan, so they are turned away here; for other failures
    // parse_decimal has already set the message.
    if (value && !std::isfinite(*value)) {
        if (error)
            *error = not_a_number_message(trimmed(text));
        return std::nullopt;
    }
    return value;
}

} // namespace velmora
