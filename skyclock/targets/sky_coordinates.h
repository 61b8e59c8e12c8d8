#pragma once

// Equatorial coordinates as users type them: right ascension in hours:minutes:seconds
// ("05:35:17.3", also "05:35.3") or in decimal degrees ("83.82"); declination in
// degrees:minutes:seconds ("-05:23:28", "+41:16", "-00:30:00") or decimal degrees ("-5.39").
// A sexagesimal value has two or three fields, of which only the last may have a fraction; a
// sign stands only before the first field and applies to the whole value (so "-00:30" is -0.5°).
// The minus sign may also be the Unicode one (U+2212) that web pages use.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::targets {

struct Equatorial
{
    double ra_deg = 0.0; // J2000, 0 to below 360
    double dec_deg = 0.0; // J2000, -90 to 90
};

// Right ascension in degrees, from 0 to below 360. On failure returns nothing and puts a message
// into `error` when given.
std::optional<double> parse_ra(std::string_view text, std::string *error = nullptr);

// Declination in degrees, from -90 to 90.
std::optional<double> parse_dec(std::string_view text, std::string *error = nullptr);

// "RA Dec": the two values separated by blanks, a comma, or both ("83.82, -5.39").
std::optional<Equatorial> parse_coordinates(std::string_view text, std::string *error = nullptr);

} // namespace velmora::targets
