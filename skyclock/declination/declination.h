#pragma once

// The module's one model: skyclock loads it once at start from <base>/Vornik/WMM.COF, with the
// date of that day as the default date of every later computation, and asks it for the
// declination at its site.

#include "vornik.h"

#include <optional>
#include <string>

namespace velmora::magnetic {

// Loads the module's model from Vornik::default_path(base_dir) and fixes `today` as its default
// date. Returns whether the model is available; on failure `error` says why. A later call
// replaces the model.
bool load_module_model(const std::string &base_dir, const Date &today,
                       std::string *error = nullptr);

// Whether the last load_module_model succeeded.
bool module_available();

// The module's model, null when the last load failed. It stays until the next load.
const Vornik *module_model();

// The declination in degrees (east positive) of the module's model at a geodetic latitude and
// longitude, an altitude in feet and a date, which defaults to the date given at load. Nothing
// when the model is unavailable or the computation fails.
std::optional<double> declination(double lat, double lon, double alt_ft = 0.0,
                                  std::optional<Date> date = std::nullopt,
                                  std::string *error = nullptr);

} // namespace velmora::magnetic
