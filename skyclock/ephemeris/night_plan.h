#pragma once

// The plan of one night at a site: from local noon of the evening's date to local noon of the next
// day, so that an event just after midnight belongs to the night it ends. Twilight from the
// geometric centre of the sun (no refraction); sunrise, sunset, moonrise and moonset by the same
// rule as the day's labels. Plain C++, no Qt.

#include "sky_events.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::sky {

enum class NightNote {
    none,
    no_astronomical_darkness, // the sun sets but stays above -18 degrees all night
    sun_does_not_set,
    polar_night, // the sun does not rise from noon to noon
};

// "no astronomical darkness", "sun does not set", "polar night"; empty for none.
std::string night_note_text(NightNote note);

// Instants in seconds since 1970-01-01T00:00Z.
struct NightPlan
{
    LocalDate date; // the evening's date
    long long start_utc_s = 0; // local noon of `date`
    long long end_utc_s = 0; // local noon of the next day
    std::optional<double> sunset;
    std::optional<double> dusk_civil; // the sun's centre down through -6 degrees
    std::optional<double> dusk_nautical; // -12
    std::optional<double> dusk_astronomical; // -18
    std::optional<double> dawn_astronomical; // up through -18
    std::optional<double> dawn_nautical;
    std::optional<double> dawn_civil;
    std::optional<double> sunrise;
    std::optional<double> moonrise;
    std::optional<double> moonset;
    double moon_lit_fraction = 0.0; // 0..1 at local midnight, from the true phase angle
    double dark_hours = 0.0; // the sun's centre below -18 degrees
    std::vector<std::pair<double, double>> dark; // those spans, in order
    double moon_free_hours = 0.0; // of those, with the moon below its horizon
    std::vector<std::pair<double, double>> moon_free; // the moon-free dark spans, in order
    NightNote note = NightNote::none;
    std::vector<std::pair<double, double>> moon_up; // the spans with the moon above its horizon
    // The geometric altitude of the sun's centre every SAMPLE_S from the start, the end included.
    std::vector<double> sun_altitudes;
    static constexpr double SAMPLE_S = 600.0;
};

// The night that starts on the evening of `date` in the zone `offset_at`. Nothing for a latitude
// or longitude beyond ±90 or ±180, a date that is not a calendar date of the years 1 to 9998, or
// an offset of more than 18 hours.
std::optional<NightPlan> night_plan(double lat, double lon, const LocalDate &date,
                                    const ZoneOffset &offset_at);

} // namespace velmora::sky
