#pragma once

// Locale-independent number text. Qt sets the C library's locale at start-up, so printf and
// strtod may write or expect a decimal comma; everything here uses std::to_chars and
// std::from_chars, which always use the full stop.

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// `value` with exactly `decimals` digits after the full stop, rounded from the exact binary value
// (a true tie such as 6.25 goes to the even digit: "6.2").
std::string format_fixed(double value, int decimals);

// The shortest decimal text that reads back as `value`, always with a fractional part, as JSON
// files of the programs write their fractions: 1.0, 0.9, 0.28, 0.0.
std::string format_shortest(double value);

// Reads a decimal number: blanks around it are ignored, the full stop is the only decimal
// separator, and the whole text must be the number. Accepts what std::from_chars accepts in
// general format (exponents, "inf", "nan"); callers decide what to do with those. On failure
// returns nothing and puts a message naming the text into `error` when given.
std::optional<double> parse_decimal(std::string_view text, std::string *error = nullptr);

// As parse_decimal, but "inf", "nan" and numbers beyond the double range are not numbers either.
std::optional<double> parse_finite_decimal(std::string_view text, std::string *error = nullptr);

} // namespace velmora
