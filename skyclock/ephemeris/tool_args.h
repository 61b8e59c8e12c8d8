#pragma once

// The argument readers of sky-events, shared by its single-date form and its plan of nights.

#include "sky_events.h"

#include <string_view>

namespace velmora::sky {

// One to nine ASCII digits, nothing else (no sign, no blank).
bool read_digits(std::string_view text, int &value);
// A Gregorian calendar date YYYY-MM-DD from 0001-01-01 to 9999-12-31.
bool read_date(std::string_view text, LocalDate &date);
// +HH:MM or -HH:MM, at most 14 hours either way, as real zones are; in seconds east of UTC.
bool read_offset(std::string_view text, int &offset_s);

} // namespace velmora::sky
