/*
 * Looks up the sensor, parses the focal text, then divides; the first step that fails returns its
 * message as the result.
 */
#include "five_hundred_rule.h"

#include "text/number_text.h"

#include <cmath>

namespace velmora::trailstop {

Calculation calculate_exposure(std::string_view sensor_name, std::string_view focal_text)
{
    const SensorOption *sensor = nullptr;
    for (const SensorOption &option : SENSOR_OPTIONS) {
        if (sensor_name == option.name)
            sensor = &option;
    }
    if (!sensor)
        return { false, "Unknown sensor: '" + std::string(sensor_name) + "'" };

    std::string error;
    const std::optional<double> focal = velmora::parse_finite_decimal(focal_text, &error);
    if (!focal)
        return { false, error };
    if (*focal <= 0.0)
        return { false, "Focal length must be > 0" };

    const double max_exp = 500.0 / (sensor->crop_factor * *focal);
    // A tiny focal length such as 1e-320 passes the zero check yet overflows the quotient to
    // infinity, so it is refused here.
    if (!std::isfinite(max_exp))
        return { false, "Focal length is too small: '" + std::string(focal_text) + "'" };
    return { true, "Max Exposure: " + velmora::format_fixed(max_exp, 1) + " sec." };
}

} // namespace velmora::trailstop
