/*
 * Tests night_plan, which plans one night from local noon to the next local noon, against three
 * kinds of evidence. Twilight times are held against an independent solar formula, noaa_sun and
 * noaa_crossing, and the sun and moon events against day_events of the two dates the night spans.
 * The rest are properties of the plan itself: its note, its dark and moon-free windows, its length
 * across a clock change, and the input it refuses. Most tests get their plan through plan_of, with
 * either a constant offset from fixed or the changing one of berlin_2027.
 */
#include "ephemeris/night_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using velmora::sky::LocalDate;
using velmora::sky::NightNote;
using velmora::sky::NightPlan;
using velmora::sky::ZoneOffset;

constexpr double PI = 3.14159265358979323846;
// Radians per degree: angles are kept in degrees, multiplied by this on the way into a
// trigonometric function and divided by it on the way out.
constexpr double DEG = PI / 180.0;

ZoneOffset fixed(int hours)
{
    // The instant is ignored, so the offset never changes: fixed(-5) answers -18000 throughout.
    return [hours](long long) { return hours * 3600; };
}

// Central European time with its 2027 changes: +02:00 from 2027-03-28T01:00Z to
// 2027-10-31T01:00Z, +01:00 otherwise.
int berlin_2027(long long utc_s)
{
    constexpr long long SPRING = 1806195600; // 2027-03-28T01:00Z
    constexpr long long AUTUMN = 1824944400; // 2027-10-31T01:00Z
    // The summer span is half-open: the offset is 7200 at SPRING itself and back to 3600 at AUTUMN
    // itself.
    return utc_s >= SPRING && utc_s < AUTUMN ? 7200 : 3600;
}

NightPlan plan_of(double lat, double lon, const LocalDate &date, const ZoneOffset &zone)
{
    const std::optional<NightPlan> plan = velmora::sky::night_plan(lat, lon, date, zone);
    EXPECT_TRUE(plan.has_value());
    // EXPECT_TRUE does not stop the test, so a missing plan is replaced by a default one;
    // dereferencing the empty optional would be undefined behaviour.
    return plan.value_or(NightPlan {});
}

// The sun after the US National Oceanic and Atmospheric Administration's solar calculator
// (Meeus's low-precision theory): declination and equation of time at an instant.
struct SolarDay
{
    double declination_deg;
    double equation_of_time_min;
};

SolarDay noaa_sun(double utc_s)
{
    // 2440587.5 is the Julian date of 1970-01-01T00:00Z. The next line turns it into Julian
    // centuries from J2000, the unit that the polynomials below are written in.
    const double jd = 2440587.5 + utc_s / 86400.0;
    const double t = (jd - 2451545.0) / 36525.0;
    const double l0 = std::fmod(280.46646 + t * (36000.76983 + t * 0.0003032), 360.0);
    const double m = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    // The equation of centre, in degrees: what the elliptical orbit adds to the mean longitude l0.
    const double c = std::sin(m * DEG) * (1.914602 - t * (0.004817 + 0.000014 * t))
                     + std::sin(2 * m * DEG) * (0.019993 - 0.000101 * t)
                     + std::sin(3 * m * DEG) * 0.000289;
    const double omega = 125.04 - 1934.136 * t;
    // The true longitude l0 + c becomes the apparent one by a constant for aberration and a term
    // in omega for nutation; eps gets its matching correction below.
    const double lambda = l0 + c - 0.00569 - 0.00478 * std::sin(omega * DEG);
    const double eps0
            = 23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
    const double eps = eps0 + 0.00256 * std::cos(omega * DEG);
    const double dec = std::asin(std::sin(eps * DEG) * std::sin(lambda * DEG)) / DEG;
    const double y = std::pow(std::tan(eps * DEG / 2), 2);
    // The bracket is in radians. Dividing by DEG gives degrees, and the factor 4 makes minutes of
    // time, since the earth turns one degree in four minutes.
    const double eot
            = 4.0
              * (y * std::sin(2 * l0 * DEG) - 2 * e * std::sin(m * DEG)
                 + 4 * e * y * std::sin(m * DEG) * std::cos(2 * l0 * DEG)
                 - 0.5 * y * y * std::sin(4 * l0 * DEG) - 1.25 * e * e * std::sin(2 * m * DEG))
              / DEG;
    return { dec, eot };
}

// The instant near `guess` at which the sun's centre crosses `altitude_deg`, rising or setting,
// by the hour angle of that altitude, iterated on the sun's place at the event.
double noaa_crossing(double lat, double lon, double altitude_deg, bool rising, double guess)
{
    double t = guess;
    // Each pass takes the sun's place at the previous estimate, because declination and equation
    // of time drift between the guess and the event.
    for (int i = 0; i < 4; ++i) {
        const SolarDay sun = noaa_sun(t);
        // Outside -1..1 the sun does not reach the altitude that day. std::acos then gives NaN,
        // which carries through to the result and fails any EXPECT_NEAR on it.
        const double cos_h = (std::sin(altitude_deg * DEG)
                              - std::sin(lat * DEG) * std::sin(sun.declination_deg * DEG))
                             / (std::cos(lat * DEG) * std::cos(sun.declination_deg * DEG));
        const double h_deg = std::acos(cos_h) / DEG;
        // The mean solar day that holds the guess, and its true noon.
        const double solar_day = std::floor((guess + lon / 15.0 * 3600.0) / 86400.0);
        // True noon in UTC. For longitude 151.21 it is 720 - 604.84 = 115.16 minutes after 00:00Z,
        // before the equation of time. A sunrise there at 20:57Z on 10 June falls on solar day 11
        // June, whose noon is about 01:55Z that day. The day is taken from the guess and not from
        // t, so the passes cannot slip into a neighbouring day.
        const double noon
                = solar_day * 86400.0 + (720.0 - 4.0 * lon - sun.equation_of_time_min) * 60.0;
        // Four minutes of time for each degree of hour angle, before noon for a rising and after
        // it for a setting: 90 degrees is six hours.
        t = noon + (rising ? -1.0 : 1.0) * 4.0 * h_deg * 60.0;
    }
    return t;
}

// The formula is started from the plan's own time, so it answers for whatever solar day that time
// lies in. An event on a wrong day would still agree with it; the checks against the plan's span
// and on the order of events are there to catch that.
TEST(NightPlan, TwilightAgreesWithTheSolarCalculator)
{
    struct Case
    {
        const char *name;
        double lat, lon;
        LocalDate date;
        int offset_h;
    };
    // Each site needs a night in which the sun passes 18 degrees below the horizon on both sides
    // of midnight, because all eight events and the note none are required.
    const Case CASES[] = {
        { "Berlin, winter", 52.52, 13.405, { 2027, 1, 15 }, 1 },
        { "Berlin, September", 52.52, 13.405, { 2027, 9, 10 }, 2 },
        { "Sydney, June", -33.87, 151.21, { 2027, 6, 10 }, 10 },
        { "Quito, equinox", -0.18, -78.47, { 2027, 3, 21 }, -5 },
        { "Tromso, February", 69.65, 18.96, { 2027, 2, 20 }, 1 },
        { "Cape Town, December", -33.92, 18.42, { 2026, 12, 20 }, 2 },
    };
    struct Event
    {
        const char *name;
        // A pointer to member lets one loop read eight different fields of the plan.
        std::optional<double> NightPlan::*member;
        double altitude_deg;
        bool rising;
    };
    // -0.8333 degrees is 50 arcminutes, the usual allowance for sunrise and sunset: 34 for
    // refraction at the horizon and 16 for the sun's radius. The twilights take the plain altitude
    // of the sun's centre.
    const Event EVENTS[] = {
        { "sunset", &NightPlan::sunset, -0.8333, false },
        { "civil dusk", &NightPlan::dusk_civil, -6, false },
        { "nautical dusk", &NightPlan::dusk_nautical, -12, false },
        { "astronomical dusk", &NightPlan::dusk_astronomical, -18, false },
        { "astronomical dawn", &NightPlan::dawn_astronomical, -18, true },
        { "nautical dawn", &NightPlan::dawn_nautical, -12, true },
        { "civil dawn", &NightPlan::dawn_civil, -6, true },
        { "sunrise", &NightPlan::sunrise, -0.8333, true },
    };
    for (const Case &c : CASES) {
        const NightPlan plan = plan_of(c.lat, c.lon, c.date, fixed(c.offset_h));
        EXPECT_EQ(plan.note, NightNote::none) << c.name;
        for (const Event &e : EVENTS) {
            SCOPED_TRACE(std::string(c.name) + ": " + e.name);
            const std::optional<double> &t = plan.*(e.member);
            // ASSERT leaves the test here, before the empty optional would be dereferenced below.
            ASSERT_TRUE(t.has_value());
            EXPECT_GT(*t, double(plan.start_utc_s));
            EXPECT_LT(*t, double(plan.end_utc_s));
            // The low-precision theory is good to well under a minute at these latitudes.
            EXPECT_NEAR(*t, noaa_crossing(c.lat, c.lon, e.altitude_deg, e.rising, *t), 60.0);
        }
        // Crossings in their order through the night.
        EXPECT_LT(*plan.sunset, *plan.dusk_civil);
        EXPECT_LT(*plan.dusk_civil, *plan.dusk_nautical);
        EXPECT_LT(*plan.dusk_nautical, *plan.dusk_astronomical);
        EXPECT_LT(*plan.dusk_astronomical, *plan.dawn_astronomical);
        EXPECT_LT(*plan.dawn_nautical, *plan.dawn_civil);
        EXPECT_LT(*plan.dawn_civil, *plan.sunrise);
        EXPECT_NEAR(plan.dark_hours, (*plan.dawn_astronomical - *plan.dusk_astronomical) / 3600.0,
                    1e-6)
                << c.name;
        // One dark window, from the dusk to the dawn.
        ASSERT_EQ(plan.dark.size(), 1u) << c.name;
        // Exact equality is meant: the window has to carry the very values of dusk and dawn, not
        // times computed a second time.
        EXPECT_EQ(plan.dark.front().first, *plan.dusk_astronomical) << c.name;
        EXPECT_EQ(plan.dark.front().second, *plan.dawn_astronomical) << c.name;
    }
}

TEST(NightPlan, NamesTheSpecialNights)
{
    struct Case
    {
        const char *name;
        double lat, lon;
        LocalDate date;
        NightNote note;
        // Whether sunset and sunrise have a value, and whether dark_hours is above zero. They vary
        // separately: a polar night has neither event and is still dark, while London in June has
        // both and is not.
        bool sets, rises, dark;
    };
    // With the sun's declination near 23.44 degrees, its lowest point over London in June is 51.5
    // + 23.44 - 90 = -15.06 degrees, short of -18. At 78.22 north the same sum is +11.66, so the
    // sun stays up; in December its noon altitude there is -11.66, so it stays down.
    const Case CASES[] = {
        { "London, June",
          51.5,
          -0.1,
          { 2027, 6, 21 },
          NightNote::no_astronomical_darkness,
          true,
          true,
          false },
        { "London, March", 51.5, -0.1, { 2027, 3, 10 }, NightNote::none, true, true, true },
        { "Svalbard, midsummer",
          78.22,
          15.65,
          { 2027, 6, 21 },
          NightNote::sun_does_not_set,
          false,
          false,
          false },
        { "Svalbard, midwinter",
          78.22,
          15.65,
          { 2027, 12, 21 },
          NightNote::polar_night,
          false,
          false,
          true },
        { "Antarctic coast, June",
          -77.85,
          166.67,
          { 2027, 6, 21 },
          NightNote::polar_night,
          false,
          false,
          true },
        { "Antarctic coast, December",
          -77.85,
          166.67,
          { 2027, 12, 21 },
          NightNote::sun_does_not_set,
          false,
          false,
          false },
    };
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.name);
        // The nearest whole-hour offset for the longitude keeps the noon-to-noon span centred near
        // solar midnight: 166.67 / 15 = 11.11 gives 11 hours.
        const NightPlan plan = plan_of(c.lat, c.lon, c.date, fixed(int(std::round(c.lon / 15))));
        EXPECT_EQ(plan.note, c.note);
        EXPECT_EQ(plan.sunset.has_value(), c.sets);
        EXPECT_EQ(plan.sunrise.has_value(), c.rises);
        EXPECT_EQ(plan.dark_hours > 0, c.dark);
        // Moon-free time is counted within darkness alone, so without darkness it has to be zero
        // even when the moon is down.
        if (!c.dark) {
            EXPECT_EQ(plan.moon_free_hours, 0.0);
            EXPECT_TRUE(plan.moon_free.empty());
        }
    }
    EXPECT_EQ(velmora::sky::night_note_text(NightNote::polar_night), "polar night");
    EXPECT_EQ(velmora::sky::night_note_text(NightNote::none), "");
}

// The night's events are the day's labels' events: an event after local noon of the evening's
// date from that day, one before local noon from the next day, so that a moonset at 00:30 belongs
// to the night it ends.
TEST(NightPlan, EventsAfterMidnightBelongToTheNightTheyEnd)
{
    const double lat = 48.2;
    const double lon = 16.37;
    int after_midnight = 0;
    for (int d = 1; d <= 31; ++d) {
        const LocalDate date { 2027, 8, d };
        SCOPED_TRACE(d);
        const NightPlan plan = plan_of(lat, lon, date, fixed(2));
        const auto today = velmora::sky::day_events(lat, lon, date, 7200);
        // Going through the day count carries 31 August over to 1 September.
        const auto tomorrow = velmora::sky::day_events(
                lat, lon, velmora::sky::date_from_days(velmora::sky::days_from_date(date) + 1),
                7200);
        ASSERT_TRUE(today && tomorrow);
        // The span starts at local noon, and with a fixed offset midnight is exactly twelve hours
        // on. This would not hold across a clock change.
        const double midnight = double(plan.start_utc_s + 12 * 3600);
        // Puts a day's seconds on the night's time line. An evening event at 75600 (21:00) becomes
        // midnight - 10800; a next-day event at 1800 (00:30) becomes midnight + 1800. An event
        // before noon of the evening's date belongs to the night before and is passed over.
        const auto expected = [&](const std::optional<double> &evening,
                                  const std::optional<double> &morning) -> std::optional<double> {
            if (evening && *evening >= 43200)
                return midnight - 86400 + *evening;
            if (morning && *morning < 43200)
                return midnight + *morning;
            return std::nullopt;
        };
        const std::pair<std::optional<double>, std::optional<double>> PAIRS[] = {
            { plan.sunset, expected(today->sunset_s, tomorrow->sunset_s) },
            { plan.sunrise, expected(today->sunrise_s, tomorrow->sunrise_s) },
            { plan.moonrise, expected(today->moonrise_s, tomorrow->moonrise_s) },
            { plan.moonset, expected(today->moonset_s, tomorrow->moonset_s) },
        };
        for (const auto &[got, want] : PAIRS) {
            // An event missing from the labels has to be missing from the plan too, so absence is
            // compared before the times.
            ASSERT_EQ(got.has_value(), want.has_value());
            if (got) {
                EXPECT_NEAR(*got, *want, 1.0);
            }
        }
        for (const std::optional<double> &moon : { plan.moonrise, plan.moonset })
            after_midnight += moon && *moon > midnight && *moon < midnight + 6 * 3600 ? 1 : 0;
    }
    // The month has moonrises and moonsets in the small hours.
    EXPECT_GE(after_midnight, 8);
}

// Every moon-free window lies in astronomical darkness with the moon below its horizon, and
// begins and ends where darkness or the moon's up-time does.
TEST(NightPlan, MoonFreeWindowsFollowTheMoon)
{
    const double lat = -31.27; // a southern observatory
    const double lon = 149.07;
    int moonless = 0;
    for (int d = 0; d < 30; ++d) {
        // Adding to the day count keeps this valid if the range is ever stretched past the end of
        // April.
        const LocalDate date
                = velmora::sky::date_from_days(velmora::sky::days_from_date({ 2027, 4, 1 }) + d);
        SCOPED_TRACE(d);
        const NightPlan plan = plan_of(lat, lon, date, fixed(10));
        ASSERT_TRUE(plan.dusk_astronomical && plan.dawn_astronomical);
        double hours = 0.0;
        // Zero serves as the end before the first window because the windows are in seconds since
        // 1970, far above it.
        double previous_end = 0.0;
        for (const auto &[from, to] : plan.moon_free) {
            EXPECT_LT(from, to);
            // Strictly later than the previous end: windows are in order, do not overlap and do
            // not touch.
            EXPECT_GT(from, previous_end);
            previous_end = to;
            hours += (to - from) / 3600.0;
            EXPECT_GE(from, *plan.dusk_astronomical - 1.0);
            EXPECT_LE(to, *plan.dawn_astronomical + 1.0);
            // The middle of the window is tested because at its ends the moon may be right on its
            // rising or setting line, where the sign is not settled.
            EXPECT_LT(velmora::sky::moon_height_deg(lat, lon, 0.5 * (from + to)), 0.0);
            for (double end : { from, to }) {
                const bool at_dark_edge = std::fabs(end - *plan.dusk_astronomical) < 1.0
                                          || std::fabs(end - *plan.dawn_astronomical) < 1.0;
                const bool at_moon_edge = (plan.moonrise && std::fabs(end - *plan.moonrise) < 1.0)
                                          || (plan.moonset && std::fabs(end - *plan.moonset) < 1.0);
                EXPECT_TRUE(at_dark_edge || at_moon_edge);
            }
        }
        EXPECT_NEAR(hours, plan.moon_free_hours, 1e-9);
        EXPECT_LE(plan.moon_free_hours, plan.dark_hours + 1e-9);
        // A moon that rises inside darkness and sets inside it too leaves two windows.
        const bool rises_in_dark = plan.moonrise && *plan.moonrise > *plan.dusk_astronomical
                                   && *plan.moonrise < *plan.dawn_astronomical;
        const bool sets_in_dark = plan.moonset && *plan.moonset > *plan.dusk_astronomical
                                  && *plan.moonset < *plan.dawn_astronomical;
        if (rises_in_dark && sets_in_dark) {
            // With darkness from 19:00 to 05:00, a moon up from 22:00 to 03:00 leaves 19:00-22:00
            // and 03:00-05:00. If it sets at 22:00 and rises at 03:00, the one window lies
            // between.
            EXPECT_EQ(plan.moon_free.size(), *plan.moonrise < *plan.moonset ? 2u : 1u);
        }
        if (plan.moon_free_hours == plan.dark_hours)
            ++moonless;
        if (!rises_in_dark && !sets_in_dark) {
            // With no moonrise or moonset in the dark, the moon is either up or down for all of
            // it, so the free time is all or nothing.
            EXPECT_TRUE(plan.moon_free_hours == 0.0 || plan.moon_free_hours == plan.dark_hours);
        }
    }
    EXPECT_GE(moonless, 3); // around new moon
}

// A night across a change of offset: local noon to local noon is 23 hours in spring and 25 in
// autumn; the illumination at the local midnight.
TEST(NightPlan, FollowsTheZoneAcrossDaylightSaving)
{
    struct Case
    {
        LocalDate date;
        long long length_h;
    };
    // Local noon on 27 March is 11:00Z at +01:00 and on 28 March 10:00Z at +02:00, hence 23 hours.
    // The date is the evening's, so the night of the 28th begins after the change and is an
    // ordinary 24.
    const Case CASES[] = {
        { { 2027, 3, 27 }, 23 },
        { { 2027, 3, 28 }, 24 },
        { { 2027, 10, 30 }, 25 },
        { { 2027, 10, 31 }, 24 },
    };
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.date.month * 100 + c.date.day);
        const NightPlan plan = plan_of(52.52, 13.405, c.date, berlin_2027);
        EXPECT_EQ(plan.end_utc_s - plan.start_utc_s, c.length_h * 3600);
        // Local noon on the clock of its own instant.
        EXPECT_EQ((plan.start_utc_s + berlin_2027(plan.start_utc_s)) % 86400, 12 * 3600);
        EXPECT_EQ((plan.end_utc_s + berlin_2027(plan.end_utc_s)) % 86400, 12 * 3600);
        // The zone changes only the frame: the events match a fixed-offset plan of the same
        // evening, whose span holds them.
        const NightPlan same = plan_of(52.52, 13.405, c.date, fixed(1));
        ASSERT_TRUE(plan.sunrise && same.sunrise && plan.sunset && same.sunset);
        EXPECT_NEAR(*plan.sunset, *same.sunset, 1.0);
        EXPECT_NEAR(*plan.sunrise, *same.sunrise, 1.0);
        // The tolerance is 3.6 seconds, enough for dusk and dawn to differ by up to a second each.
        EXPECT_NEAR(plan.dark_hours, same.dark_hours, 1e-3);
    }
}

TEST(NightPlan, RefusesWhatCannotBeComputed)
{
    EXPECT_FALSE(velmora::sky::night_plan(91, 0, { 2027, 1, 1 }, fixed(0)));
    EXPECT_FALSE(velmora::sky::night_plan(0, 181, { 2027, 1, 1 }, fixed(0)));
    EXPECT_FALSE(velmora::sky::night_plan(std::nan(""), 0, { 2027, 1, 1 }, fixed(0)));
    // 2027 is not a leap year, so the date does not exist.
    EXPECT_FALSE(velmora::sky::night_plan(0, 0, { 2027, 2, 29 }, fixed(0)));
    EXPECT_FALSE(velmora::sky::night_plan(0, 0, { 2027, 1, 1 }, fixed(19)));
    // Calling an empty std::function throws std::bad_function_call; the expected answer is no
    // plan, not an exception.
    EXPECT_FALSE(velmora::sky::night_plan(0, 0, { 2027, 1, 1 }, ZoneOffset {}));
}

} // namespace
