#pragma once

// Sun and moon events of one local day at a site, and the moon's phase, from libnova positions.
// The day is [local 00:00, next local 00:00) in a fixed offset from UTC. Plain C++, no Qt.

#include <functional>
#include <optional>
#include <string>

namespace velmora::sky {

struct LocalDate
{
    int year;
    int month; // 1..12
    int day; // 1..31
};

// Event times in seconds after local midnight of the day (0 <= t < 86400); absent when the body
// does not cross its horizon that way during the day.
struct DayEvents
{
    std::optional<double> sunrise_s;
    std::optional<double> sunset_s;
    std::optional<double> moonrise_s;
    std::optional<double> moonset_s;
    double phase_days = 0.0; // 0..28: days into the lunation at local midnight, unrounded
    double lit_fraction = 0.0; // 0..1: the illuminated fraction of the moon's disc, same instant
};

// Events at a geodetic latitude and longitude (degrees, north and east positive) on `date` in
// the fixed offset `utc_offset_s` (seconds east of UTC). Nothing for a latitude or longitude that
// is not finite or lies beyond ±90 or ±180, a date that is not a Gregorian calendar date of the
// years 1 to 9999, or an offset of more than 18 hours either way.
std::optional<DayEvents> day_events(double lat, double lon, const LocalDate &date,
                                    int utc_offset_s);

// The offset from UTC, in seconds east, in force at an instant given in seconds since
// 1970-01-01T00:00Z: a time zone with its daylight-saving changes.
using ZoneOffset = std::function<int(long long utc_s)>;

// One local day of a zone whose offset may change during it (23 or 25 hours long on a
// daylight-saving day): the events in seconds after the day's first instant, `start_utc_s`.
struct ZoneDay
{
    DayEvents events;
    long long start_utc_s = 0; // local midnight, or the change when midnight is skipped
    long long length_s = 0; // up to the next day's first instant
};

// As day_events, for the local day `date` of the zone `offset_at`. Nothing also when an offset
// in force at either end of the day is more than 18 hours.
std::optional<ZoneDay> zone_day_events(double lat, double lon, const LocalDate &date,
                                       const ZoneOffset &offset_at);

// The phase's name, after bringing it to the nearest whole day (half days away from zero): New
// Moon only at day 0, so the last half day of the lunation, day 28, is a waning crescent.
std::string phase_name(double phase_days);

// The texts of the six labels a lookup shows: "Sunrise: 07:53" or "Sunrise: N/A", "Sunset: ...",
// "Moonrise: 11:20" or "Moonrise: N/A", "Moonset: ...", "Moon Phase: Waxing Gibbous",
// "Illumination: 63%" (the lit fraction of the disc at local midnight, in whole percent); every
// one "N/A" ("Illumination: N/A%") when the computation fails. The zone's form shows each event
// in the offset in force at its own instant.
struct SkyLabels
{
    std::string sunrise;
    std::string sunset;
    std::string moonrise;
    std::string moonset;
    std::string moon_phase;
    std::string illumination;
};
SkyLabels sky_labels(double lat, double lon, const LocalDate &date, int utc_offset_s);
SkyLabels sky_labels(double lat, double lon, const LocalDate &date, const ZoneOffset &offset_at);

// The labels when there is nothing to compute.
SkyLabels unknown_sky_labels();

// Positions at an instant given in seconds since 1970-01-01T00:00Z, for searches over other spans
// than a local day: the geometric altitude of the sun's centre (no refraction), the moon's height
// above the line its rising and setting are measured at, and the moon's lit fraction (0..1).
double sun_altitude_deg(double lat, double lon, double utc_s);
double moon_height_deg(double lat, double lon, double utc_s);
double moon_lit_fraction(double utc_s);

// The apparent place of date of the sun or the moon at an instant (seconds since 1970Z), and the
// altitude at a site of a body at such a place; a search over many hours may interpolate places
// between a few instants and take the altitude at each step.
struct Place
{
    double ra_deg;
    double dec_deg;
    double distance_km; // the moon's; 0 for the sun
};
Place sun_place(double utc_s);
Place moon_place(double utc_s);
double altitude_at(const Place &place, double lat, double lon, double utc_s);
// The moon's height above its rising and setting line from its geometric altitude and distance.
double moon_height_of(double altitude_deg, double distance_km);

// The instant at which the local clock of `offset_at` reads `local_s` (seconds since
// 1970-01-01T00:00 local); a time that comes twice gives its first instant, a skipped time the
// change.
long long utc_of_local_time(long long local_s, const ZoneOffset &offset_at);

// Days from 1970-01-01 to a Gregorian date, and back.
long long days_from_date(const LocalDate &date);
LocalDate date_from_days(long long days);

} // namespace velmora::sky
