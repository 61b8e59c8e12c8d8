#pragma once

// The 500 rule: the longest exposure before stars trail is 500 / (crop factor x focal length in
// mm) seconds. No widgets here.

#include <string>
#include <string_view>

namespace velmora::trailstop {

struct SensorOption
{
    const char *name;
    double crop_factor;
};

// The sensors in the order the drop-down list shows them.
inline constexpr SensorOption SENSOR_OPTIONS[] = {
    { "Full Frame (1.0)", 1.0 },
    { "APS-C (Canon 1.6)", 1.6 },
    { "APS-C (Nikon/Sony/Fujifilm/Pentax 1.5)", 1.5 },
    { "APS-H (1.3)", 1.3 },
    { "Micro Four Thirds (2.0)", 2.0 },
    { "Four Thirds (2.0)", 2.0 },
    { "1-inch (2.7)", 2.7 },
    { "Pentax Q (5.6)", 5.6 },
};

// The result line's text, or the message of the failure that stopped the calculation.
struct Calculation
{
    bool ok = false;
    std::string text; // "Max Exposure: 20.8 sec." when ok, else the error message
};

// Reads the focal length as a decimal number (full stop only, blanks around it ignored; exponent
// form counts, infinity and not-a-number do not) and formats the limit with one decimal.
Calculation calculate_exposure(std::string_view sensor_name, std::string_view focal_text);

} // namespace velmora::trailstop
