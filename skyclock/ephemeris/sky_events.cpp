#include "sky_events.h"

#include "core/civil_date.h"
#include "text/number_text.h"

#include <algorithm>
#include <cmath>
#include <libnova/libnova.h>

namespace velmora::sky {

namespace {

constexpr double DAY_S = 86400.0;
constexpr double STEP_S = 600.0; // sampling step of the altitude
constexpr double PRECISION_S = 0.01; // bisection stops below this
constexpr double DEG = 3.14159265358979323846 / 180.0;
constexpr double EARTH_RADIUS_KM = 6378.14;
constexpr double SUN_H0_DEG = -0.8333; // refraction 34' and the semidiameter 16'
constexpr double MAX_OFFSET_S = 18 * 3600.0;
// Terms of libnova's lunar series below this are left out: the position moves by under 3" (a
// fifth of a second in the events) and it costs a fortieth of the whole series.
constexpr double LUNAR_PRECISION = 1e-6;

bool is_leap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool valid_date(const LocalDate &d)
{
    static const int DAYS[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1)
        return false;
    return d.day <= DAYS[d.month - 1] + (d.month == 2 && is_leap(d.year) ? 1 : 0);
}

// Days from 1970-01-01 to a Gregorian date.
long long days_from_civil(const LocalDate &d)
{
    return velmora::days_from_civil(d.year, d.month, d.day);
}

// Julian day (UT) of an instant in seconds since 1970-01-01T00:00Z.
double julian_day_of(long long utc_s)
{
    const long long days = utc_s >= 0 ? utc_s / 86400 : -((-utc_s + 86399) / 86400);
    return 2440587.5 + double(days) + double(utc_s - days * 86400) / DAY_S;
}

// The instant at which the local clock of `offset_at` reads `local_s` (seconds since
// 1970-01-01T00:00 local). Offsets at most 18 hours, changes at least two days apart: the offsets
// 18 hours either side bracket the one that applies. A time that comes twice gives its first
// instant; a time skipped by a change gives the change.
long long utc_of_local(long long local_s, const ZoneOffset &offset_at)
{
    const long long early = local_s - offset_at(local_s - 18 * 3600);
    const long long late = local_s - offset_at(local_s + 18 * 3600);
    const bool early_fits = early + offset_at(early) == local_s;
    const bool late_fits = late + offset_at(late) == local_s;
    if (early_fits && late_fits)
        return std::min(early, late);
    if (early_fits)
        return early;
    if (late_fits)
        return late;
    return std::max(early, late);
}

// TT - UT in seconds (Espenak and Meeus's polynomials; within a few seconds from 1900 to
// today, which moves the moon's events by well under that).
double delta_t_s(double jd)
{
    const double y = 2000.0 + (jd - 2451544.5) / 365.2425;
    if (y < 1900 || y >= 2150) {
        const double u = (y - 1820) / 100;
        return -20 + 32 * u * u;
    }
    if (y < 1920) {
        const double t = y - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t
               - 0.000197 * t * t * t * t;
    }
    if (y < 1941) {
        const double t = y - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    if (y < 1961) {
        const double t = y - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
    }
    if (y < 1986) {
        const double t = y - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
    }
    if (y < 2005) {
        const double t = y - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t
               + 0.000651814 * t * t * t * t + 0.00002373599 * t * t * t * t * t;
    }
    if (y < 2050) {
        const double t = y - 2000;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    const double u = (y - 1820) / 100;
    return -20 + 32 * u * u - 0.5628 * (2150 - y);
}

// Apparent place of date. libnova's series take dynamical time and give coordinates referred
// to the J2000 equator, while the sidereal time below is of date: precess them to the date.
ln_equ_posn sun_of_date(double jd, double jde)
{
    ln_equ_posn j2000 {};
    ln_get_solar_equ_coords(jde, &j2000);
    ln_equ_posn of_date {};
    ln_get_equ_prec2(&j2000, JD2000, jd, &of_date);
    return of_date;
}

ln_equ_posn moon_of_date(double jd, double jde)
{
    ln_equ_posn j2000 {};
    ln_get_lunar_equ_coords_prec(jde, &j2000, LUNAR_PRECISION);
    ln_equ_posn of_date {};
    ln_get_equ_prec2(&j2000, JD2000, jd, &of_date);
    return of_date;
}

double altitude_deg(const ln_equ_posn &pos, double jd, double lat, double lon)
{
    const double hour_angle = (ln_get_apparent_sidereal_time(jd) * 15.0 + lon - pos.ra) * DEG;
    const double dec = pos.dec * DEG;
    const double phi = lat * DEG;
    const double s
            = std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(hour_angle);
    return std::asin(std::fmax(-1.0, std::fmin(1.0, s))) / DEG;
}

struct Site
{
    double lat;
    double lon;
    double jd0; // Julian day (UT) of the instant that starts the day
    double delta_t_days;
    double length_s; // the day's length: 86400, or 82800 and 90000 across a change of offset
};

// Altitude above the event's threshold, in degrees, `t` seconds after the local midnight.
double sun_height(const Site &site, double t)
{
    const double jd = site.jd0 + t / DAY_S;
    return altitude_deg(sun_of_date(jd, jd + site.delta_t_days), jd, site.lat, site.lon)
           - SUN_H0_DEG;
}

double moon_height(const Site &site, double t)
{
    const double jd = site.jd0 + t / DAY_S;
    const double jde = jd + site.delta_t_days;
    const double parallax_deg = std::asin(EARTH_RADIUS_KM / ln_get_lunar_earth_dist(jde)) / DEG;
    const double h0 = 0.7275 * parallax_deg - 0.5667;
    return altitude_deg(moon_of_date(jd, jde), jd, site.lat, site.lon) - h0;
}

struct Crossings
{
    std::optional<double> rise_s;
    std::optional<double> set_s;
};

// The first upward and the first downward crossing of zero of `height` in [0, length): samples
// every 10 minutes, the end point included so that a crossing in the last interval is bracketed,
// and bisects each change of sign.
template<typename Height> Crossings find_crossings(const Site &site, Height height)
{
    Crossings found;
    double t_prev = 0.0;
    double h_prev = height(site, t_prev);
    for (int i = 1; i * STEP_S <= site.length_s && !(found.rise_s && found.set_s); ++i) {
        const double t = i * STEP_S;
        const double h = height(site, t);
        const bool rising = !(h_prev > 0) && h > 0;
        const bool setting = h_prev > 0 && !(h > 0);
        if ((rising && !found.rise_s) || (setting && !found.set_s)) {
            double lo = t_prev;
            double hi = t;
            while (hi - lo > PRECISION_S) {
                const double mid = 0.5 * (lo + hi);
                if ((height(site, mid) > 0) == rising)
                    hi = mid;
                else
                    lo = mid;
            }
            const double event = 0.5 * (lo + hi);
            if (event < site.length_s) {
                if (rising)
                    found.rise_s = event;
                else
                    found.set_s = event;
            }
        }
        t_prev = t;
        h_prev = h;
    }
    return found;
}

std::string clock_text(double seconds)
{
    const int minutes = int(std::floor(seconds / 60.0));
    const int hh = minutes / 60;
    const int mm = minutes % 60;
    const char text[] = { char('0' + hh / 10), char('0' + hh % 10), ':', char('0' + mm / 10),
                          char('0' + mm % 10) };
    return std::string(text, sizeof text);
}

// The illuminated fraction of the moon's disc from its phase angle: the angle sun-moon-earth
// from the geocentric places and distances of both.
double lit_fraction(const ln_lnlat_posn &moon, const ln_lnlat_posn &sun, double jde)
{
    constexpr double AU_KM = 149597870.7;
    const double moon_km = ln_get_lunar_earth_dist(jde);
    const double sun_km = ln_get_earth_solar_dist(jde) * AU_KM;
    const double cos_elongation = std::cos(moon.lat * DEG) * std::cos((moon.lng - sun.lng) * DEG);
    const double elongation = std::acos(std::fmax(-1.0, std::fmin(1.0, cos_elongation)));
    const double phase_angle
            = std::atan2(sun_km * std::sin(elongation), moon_km - sun_km * std::cos(elongation));
    return (1.0 + std::cos(phase_angle)) / 2.0;
}

// The events of the day of `length_s` seconds from the instant `start_utc_s`, and the phase at
// that instant.
std::optional<DayEvents> events_from(double lat, double lon, long long start_utc_s, double length_s)
{
    Site site { lat, lon, julian_day_of(start_utc_s), 0.0, length_s };
    site.delta_t_days = delta_t_s(site.jd0) / DAY_S;

    DayEvents events;
    const Crossings sun = find_crossings(site, sun_height);
    events.sunrise_s = sun.rise_s;
    events.sunset_s = sun.set_s;
    const Crossings moon = find_crossings(site, moon_height);
    events.moonrise_s = moon.rise_s;
    events.moonset_s = moon.set_s;

    // Elongation in ecliptic longitude at the day's start, as days of a 28-day lunation, and the
    // lit fraction at the same instant.
    const double jde = site.jd0 + site.delta_t_days;
    ln_lnlat_posn moon_ecl {};
    ln_get_lunar_ecl_coords(jde, &moon_ecl, LUNAR_PRECISION);
    ln_lnlat_posn sun_ecl {};
    ln_get_solar_ecl_coords(jde, &sun_ecl);
    double elongation = std::fmod(moon_ecl.lng - sun_ecl.lng, 360.0);
    if (elongation < 0)
        elongation += 360.0;
    events.phase_days = elongation * 28.0 / 360.0;
    events.lit_fraction = lit_fraction(moon_ecl, sun_ecl, jde);
    if (!std::isfinite(events.phase_days) || !std::isfinite(events.lit_fraction))
        return std::nullopt;
    return events;
}

bool valid_site(double lat, double lon)
{
    return std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0;
}

bool valid_offset(long long offset_s)
{
    return std::llabs(offset_s) <= static_cast<long long>(MAX_OFFSET_S);
}

} // namespace

std::optional<DayEvents> day_events(double lat, double lon, const LocalDate &date, int utc_offset_s)
{
    if (!valid_site(lat, lon) || !valid_date(date) || !valid_offset(utc_offset_s))
        return std::nullopt;
    return events_from(lat, lon, days_from_civil(date) * 86400 - utc_offset_s, DAY_S);
}

std::optional<ZoneDay> zone_day_events(double lat, double lon, const LocalDate &date,
                                       const ZoneOffset &offset_at)
{
    if (!valid_site(lat, lon) || !valid_date(date) || !offset_at)
        return std::nullopt;
    const long long midnight = days_from_civil(date) * 86400;
    ZoneDay day;
    day.start_utc_s = utc_of_local(midnight, offset_at);
    const long long end = utc_of_local(midnight + 86400, offset_at);
    day.length_s = end - day.start_utc_s;
    if (!valid_offset(offset_at(day.start_utc_s)) || !valid_offset(offset_at(end))
        || day.length_s < 12 * 3600 || day.length_s > 36 * 3600)
        return std::nullopt;
    const std::optional<DayEvents> events
            = events_from(lat, lon, day.start_utc_s, double(day.length_s));
    if (!events)
        return std::nullopt;
    day.events = *events;
    return day;
}

std::string phase_name(double phase_days)
{
    // Named by whole days: a fraction between two ranges (6.5) is never the last name by default.
    // Day 28, the last half day of the lunation, is a waning crescent.
    const double day = std::round(phase_days);
    if (day == 0.0)
        return "New Moon";
    if (day >= 1.0 && day <= 6.0)
        return "Waxing Crescent";
    if (day == 7.0)
        return "First Quarter";
    if (day >= 8.0 && day <= 13.0)
        return "Waxing Gibbous";
    if (day == 14.0)
        return "Full Moon";
    if (day >= 15.0 && day <= 20.0)
        return "Waning Gibbous";
    if (day == 21.0)
        return "Last Quarter";
    return "Waning Crescent";
}

SkyLabels unknown_sky_labels()
{
    return { "Sunrise: N/A", "Sunset: N/A",     "Moonrise: N/A",
             "Moonset: N/A", "Moon Phase: N/A", "Illumination: N/A%" };
}

namespace {

// The labels of a day's events, each time shown by `clock` (its text after local midnight).
template<typename Clock> SkyLabels labels_of(const DayEvents &events, Clock clock)
{
    const auto event = [&](const char *head, const std::optional<double> &t) {
        return std::string(head) + (t ? clock_text(clock(*t)) : "N/A");
    };
    SkyLabels labels;
    labels.sunrise = event("Sunrise: ", events.sunrise_s);
    labels.sunset = event("Sunset: ", events.sunset_s);
    labels.moonrise = event("Moonrise: ", events.moonrise_s);
    labels.moonset = event("Moonset: ", events.moonset_s);
    labels.moon_phase = "Moon Phase: " + phase_name(events.phase_days);
    labels.illumination = "Illumination: " + format_fixed(events.lit_fraction * 100.0, 0) + "%";
    return labels;
}

} // namespace

SkyLabels sky_labels(double lat, double lon, const LocalDate &date, int utc_offset_s)
{
    const std::optional<DayEvents> events = day_events(lat, lon, date, utc_offset_s);
    if (!events)
        return unknown_sky_labels();
    return labels_of(*events, [](double t) { return t; });
}

SkyLabels sky_labels(double lat, double lon, const LocalDate &date, const ZoneOffset &offset_at)
{
    const std::optional<ZoneDay> day = zone_day_events(lat, lon, date, offset_at);
    if (!day)
        return unknown_sky_labels();
    // Each event on the local clock of its own instant: the whole seconds of the day's start
    // brought to the local time of day, then the event's seconds added.
    return labels_of(day->events, [&](double t) {
        const long long whole = day->start_utc_s + static_cast<long long>(std::floor(t));
        const long long local = whole + offset_at(whole);
        const long long of_day = ((local % 86400) + 86400) % 86400;
        return double(of_day) + (t - std::floor(t));
    });
}

} // namespace velmora::sky

namespace velmora::sky {

double sun_altitude_deg(double lat, double lon, double utc_s)
{
    const double jd = 2440587.5 + utc_s / DAY_S;
    return altitude_deg(sun_of_date(jd, jd + delta_t_s(jd) / DAY_S), jd, lat, lon);
}

double moon_height_deg(double lat, double lon, double utc_s)
{
    const double jd = 2440587.5 + utc_s / DAY_S;
    return moon_height(Site { lat, lon, jd, delta_t_s(jd) / DAY_S, DAY_S }, 0.0);
}

double moon_lit_fraction(double utc_s)
{
    const double jd = 2440587.5 + utc_s / DAY_S;
    const double jde = jd + delta_t_s(jd) / DAY_S;
    ln_lnlat_posn moon_ecl {};
    ln_get_lunar_ecl_coords(jde, &moon_ecl, LUNAR_PRECISION);
    ln_lnlat_posn sun_ecl {};
    ln_get_solar_ecl_coords(jde, &sun_ecl);
    return lit_fraction(moon_ecl, sun_ecl, jde);
}

Place sun_place(double utc_s)
{
    const double jd = 2440587.5 + utc_s / DAY_S;
    const ln_equ_posn pos = sun_of_date(jd, jd + delta_t_s(jd) / DAY_S);
    return { pos.ra, pos.dec, 0.0 };
}

Place moon_place(double utc_s)
{
    const double jd = 2440587.5 + utc_s / DAY_S;
    const double jde = jd + delta_t_s(jd) / DAY_S;
    const ln_equ_posn pos = moon_of_date(jd, jde);
    return { pos.ra, pos.dec, ln_get_lunar_earth_dist(jde) };
}

double altitude_at(const Place &place, double lat, double lon, double utc_s)
{
    const ln_equ_posn pos { place.ra_deg, place.dec_deg };
    return altitude_deg(pos, 2440587.5 + utc_s / DAY_S, lat, lon);
}

double moon_height_of(double altitude_deg, double distance_km)
{
    const double parallax_deg = std::asin(EARTH_RADIUS_KM / distance_km) / DEG;
    return altitude_deg - (0.7275 * parallax_deg - 0.5667);
}

long long utc_of_local_time(long long local_s, const ZoneOffset &offset_at)
{
    return utc_of_local(local_s, offset_at);
}

long long days_from_date(const LocalDate &date)
{
    return days_from_civil(date);
}

LocalDate date_from_days(long long days)
{
    const CivilDate date = civil_from_days(days);
    return { int(date.year), date.month, date.day };
}

} // namespace velmora::sky
