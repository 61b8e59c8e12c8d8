#include "ephemeris/sky_events.h"
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using velmora::sky::DayEvents;
using velmora::sky::LocalDate;

namespace {

// Allowed distance from the reference ephemeris.
constexpr double SUN_TOLERANCE_S = 60.0;
constexpr double MOON_TOLERANCE_S = 120.0;
constexpr double PHASE_TOLERANCE_DAYS = 0.01;

struct Reference
{
    std::string line;
    double lat = 0;
    double lon = 0;
    LocalDate date {};
    int offset_s = 0;
    std::optional<double> events[4]; // sunrise, sunset, moonrise, moonset
    double phase_days = 0;
};

std::optional<double> number_or_none(const std::string &field)
{
    if (field.empty())
        return std::nullopt;
    const std::optional<double> value = velmora::parse_finite_decimal(field);
    if (!value)
        ADD_FAILURE() << "not a number in the reference table: " << field;
    return value;
}

std::vector<Reference> read_reference()
{
    std::ifstream in(EPHEMERIS_TEST_DATA "/reference_events.csv");
    std::vector<Reference> rows;
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');)
            f.push_back(field);
        if (line.back() == ',')
            f.emplace_back();
        if (f.size() != 10) {
            ADD_FAILURE() << "malformed reference line: " << line;
            continue;
        }
        Reference r;
        r.line = line;
        r.lat = *velmora::parse_finite_decimal(f[1]);
        r.lon = *velmora::parse_finite_decimal(f[2]);
        r.date = { std::stoi(f[3].substr(0, 4)), std::stoi(f[3].substr(5, 2)),
                   std::stoi(f[3].substr(8, 2)) };
        const int minutes = std::stoi(f[4].substr(1, 2)) * 60 + std::stoi(f[4].substr(4, 2));
        r.offset_s = (f[4][0] == '-' ? -60 : 60) * minutes;
        for (int i = 0; i < 4; ++i)
            r.events[i] = number_or_none(f[5 + i]);
        r.phase_days = *velmora::parse_finite_decimal(f[9]);
        rows.push_back(r);
    }
    return rows;
}

// Every row of the reference table, made with another ephemeris (tests/data/README.md): the same
// events present and absent, the times within the tolerances, the phase within a hundredth of a
// day (the two agree to about a tenth of that).
TEST(SkyEvents, AgreesWithTheReferenceEphemeris)
{
    const std::vector<Reference> rows = read_reference();
    ASSERT_GE(rows.size(), 150u);
    const char *NAMES[] = { "sunrise", "sunset", "moonrise", "moonset" };
    double worst_s[4] = {};
    double worst_phase = 0;
    int compared[4] = {};
    int absent[4] = {};
    for (const Reference &r : rows) {
        SCOPED_TRACE(r.line);
        const std::optional<DayEvents> events
                = velmora::sky::day_events(r.lat, r.lon, r.date, r.offset_s);
        ASSERT_TRUE(events);
        const std::optional<double> got[4]
                = { events->sunrise_s, events->sunset_s, events->moonrise_s, events->moonset_s };
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(NAMES[i]);
            ASSERT_EQ(got[i].has_value(), r.events[i].has_value());
            if (!got[i]) {
                ++absent[i];
                continue;
            }
            ++compared[i];
            EXPECT_GE(*got[i], 0.0);
            EXPECT_LT(*got[i], 86400.0);
            const double error = std::fabs(*got[i] - *r.events[i]);
            EXPECT_LE(error, i < 2 ? SUN_TOLERANCE_S : MOON_TOLERANCE_S);
            worst_s[i] = std::fmax(worst_s[i], error);
        }
        double phase_error = std::fabs(events->phase_days - r.phase_days);
        phase_error = std::fmin(phase_error, 28.0 - phase_error); // across new moon
        EXPECT_LE(phase_error, PHASE_TOLERANCE_DAYS);
        worst_phase = std::fmax(worst_phase, phase_error);
    }
    for (int i = 0; i < 4; ++i) {
        // The table holds both kinds of day for every event.
        EXPECT_GE(compared[i], 20) << NAMES[i];
        EXPECT_GE(absent[i], 10) << NAMES[i];
        std::cout << NAMES[i] << ": " << compared[i] << " compared, " << absent[i]
                  << " absent, largest difference " << worst_s[i] << " s\n";
    }
    std::cout << "phase: largest difference " << worst_phase << " days\n";
}

TEST(SkyEvents, RefusesBadInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *what;
        double lat;
        double lon;
        LocalDate date;
        int offset_s;
    };
    const Case CASES[] = {
        { "NaN latitude", nan, 0, { 2025, 1, 1 }, 0 },
        { "NaN longitude", 0, nan, { 2025, 1, 1 }, 0 },
        { "infinite latitude", inf, 0, { 2025, 1, 1 }, 0 },
        { "latitude beyond the pole", 90.5, 0, { 2025, 1, 1 }, 0 },
        { "longitude beyond 180", 0, -180.5, { 2025, 1, 1 }, 0 },
        { "29 February of a common year", 0, 0, { 2025, 2, 29 }, 0 },
        { "31 April", 0, 0, { 2025, 4, 31 }, 0 },
        { "month 13", 0, 0, { 2025, 13, 1 }, 0 },
        { "day 0", 0, 0, { 2025, 1, 0 }, 0 },
        { "offset of 19 hours", 0, 0, { 2025, 1, 1 }, 19 * 3600 },
    };
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(velmora::sky::day_events(c.lat, c.lon, c.date, c.offset_s));
        const velmora::sky::SkyLabels labels
                = velmora::sky::sky_labels(c.lat, c.lon, c.date, c.offset_s);
        EXPECT_EQ(labels.sunrise, "Sunrise: N/A");
        EXPECT_EQ(labels.sunset, "Sunset: N/A");
        EXPECT_EQ(labels.moonrise, "Moonrise: N/A");
        EXPECT_EQ(labels.moonset, "Moonset: N/A");
        EXPECT_EQ(labels.moon_phase, "Moon Phase: N/A");
        EXPECT_EQ(labels.illumination, "Illumination: N/A%");
    }
    // The edges themselves are fine: the poles, the date line, a leap day.
    EXPECT_TRUE(velmora::sky::day_events(90, 180, { 2024, 2, 29 }, 14 * 3600));
    EXPECT_TRUE(velmora::sky::day_events(-90, -180, { 2024, 2, 29 }, -12 * 3600));
}

// Names are given after rounding to the nearest day.
TEST(SkyEvents, PhaseNames)
{
    struct Case
    {
        double phase_days;
        const char *name;
    };
    const Case CASES[] = {
        { 0.0, "New Moon" },
        { 0.49, "New Moon" },
        { 0.5, "Waxing Crescent" },
        { 1.0, "Waxing Crescent" },
        { 6.49, "Waxing Crescent" },
        { 6.5, "First Quarter" },
        { 7.0, "First Quarter" },
        { 7.5, "Waxing Gibbous" },
        { 13.2, "Waxing Gibbous" },
        { 13.5, "Full Moon" },
        { 14.0, "Full Moon" },
        { 14.4, "Full Moon" },
        { 14.5, "Waning Gibbous" },
        { 20.0, "Waning Gibbous" },
        { 20.5, "Last Quarter" },
        { 21.0, "Last Quarter" },
        { 21.5, "Waning Crescent" },
        { 27.0, "Waning Crescent" },
        { 27.49, "Waning Crescent" },
        // The lunation wraps: half a day before new moon is new moon.
        { 27.5, "Waning Crescent" },
        { 27.99, "Waning Crescent" },
    };
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.phase_days);
        EXPECT_EQ(velmora::sky::phase_name(c.phase_days), c.name);
    }
}

// The illumination is the lit fraction of the disc: (1 - cos i) / 2 of the phase angle i, which
// is 180 degrees less the elongation to within a fifth of a percent. On every row of the reference
// table the elongation comes from the other ephemeris's phase; the straight line between new and
// full moon is off by up to 15 points on the same rows.
TEST(SkyEvents, IlluminationIsTheLitFractionOfTheDisc)
{
    constexpr double PI = 3.14159265358979323846;
    double worst = 0.0;
    double worst_linear = 0.0;
    for (const Reference &r : read_reference()) {
        SCOPED_TRACE(r.line);
        const std::optional<DayEvents> events
                = velmora::sky::day_events(r.lat, r.lon, r.date, r.offset_s);
        ASSERT_TRUE(events);
        const double elongation = r.phase_days * 2.0 * PI / 28.0;
        const double expected_pct = 50.0 * (1.0 - std::cos(elongation));
        const double got_pct = events->lit_fraction * 100.0;
        EXPECT_NEAR(got_pct, expected_pct, 0.5);
        worst = std::fmax(worst, std::fabs(got_pct - expected_pct));
        const double linear = (1.0 - std::fabs(r.phase_days - 14.0) / 14.0) * 100.0;
        worst_linear = std::fmax(worst_linear, std::fabs(linear - expected_pct));
    }
    std::cout << "illumination: largest difference " << worst << " points (the straight line: "
              << worst_linear << ")\n";
    EXPECT_GT(worst_linear, 10.0);

    // The instants of the moon's phases in January 2025 (UT), taken as the local midnight of a
    // zone whose offset puts midnight there: a quarter half lit, full and new whole and dark.
    const struct
    {
        const char *what;
        LocalDate date;
        int offset_s;
        double pct;
        double tolerance;
    } phases[] = {
        { "first quarter, 6 Jan 23:56", { 2025, 1, 7 }, 4 * 60, 50.0, 0.6 },
        { "full moon, 13 Jan 22:27", { 2025, 1, 14 }, 93 * 60, 100.0, 0.6 },
        { "last quarter, 21 Jan 20:31", { 2025, 1, 22 }, 209 * 60, 50.0, 0.6 },
        { "new moon, 29 Jan 12:36", { 2025, 1, 30 }, 684 * 60, 0.0, 0.6 },
    };
    for (const auto &p : phases) {
        SCOPED_TRACE(p.what);
        const std::optional<DayEvents> events
                = velmora::sky::day_events(51.5, 0.0, p.date, p.offset_s);
        ASSERT_TRUE(events);
        EXPECT_NEAR(events->lit_fraction * 100.0, p.pct, p.tolerance);
    }
}

// A zone whose offset changes during the day: the day runs from local midnight to local
// midnight (23 or 25 hours), each event shown in the offset in force at its own instant, the
// same as the fixed offset of that part of the day.
TEST(SkyEvents, EventsInTheOffsetOfTheirOwnInstant)
{
    // London, 2025: summer time from 30 March 01:00Z to 26 October 01:00Z.
    const long long spring = 1743296400; // 2025-03-30T01:00Z
    const long long autumn = 1761440400; // 2025-10-26T01:00Z
    const velmora::sky::ZoneOffset london = [=](long long utc_s) {
        return utc_s >= spring && utc_s < autumn ? 3600 : 0;
    };
    const struct
    {
        const char *what;
        LocalDate date;
        long long start_utc_s;
        long long length_s;
        int sun_offset_s; // in force at sunrise and sunset
    } days[] = {
        { "clocks go forward", { 2025, 3, 30 }, 1743292800, 23 * 3600, 3600 },
        { "clocks go back", { 2025, 10, 26 }, 1761433200, 25 * 3600, 0 },
        { "a summer day", { 2025, 7, 1 }, 1751324400, 24 * 3600, 3600 },
    };
    for (const auto &d : days) {
        SCOPED_TRACE(d.what);
        const std::optional<velmora::sky::ZoneDay> day
                = velmora::sky::zone_day_events(51.5074, -0.1278, d.date, london);
        ASSERT_TRUE(day);
        EXPECT_EQ(day->start_utc_s, d.start_utc_s);
        EXPECT_EQ(day->length_s, d.length_s);
        const velmora::sky::SkyLabels zone
                = velmora::sky::sky_labels(51.5074, -0.1278, d.date, london);
        const velmora::sky::SkyLabels fixed
                = velmora::sky::sky_labels(51.5074, -0.1278, d.date, d.sun_offset_s);
        EXPECT_EQ(zone.sunrise, fixed.sunrise);
        EXPECT_EQ(zone.sunset, fixed.sunset);
        EXPECT_EQ(zone.moon_phase.substr(0, 12), "Moon Phase: ");
    }
    // A constant zone gives what the fixed offset gives.
    const velmora::sky::SkyLabels constant = velmora::sky::sky_labels(
            27.7172, 85.3240, { 2025, 3, 10 }, [](long long) { return 345 * 60; });
    const velmora::sky::SkyLabels fixed
            = velmora::sky::sky_labels(27.7172, 85.3240, { 2025, 3, 10 }, 345 * 60);
    EXPECT_EQ(constant.sunrise, fixed.sunrise);
    EXPECT_EQ(constant.moonrise, fixed.moonrise);
    EXPECT_EQ(constant.moonset, fixed.moonset);
    EXPECT_EQ(constant.illumination, fixed.illumination);
    // No zone, or one beyond 18 hours: nothing.
    EXPECT_FALSE(velmora::sky::zone_day_events(0, 0, { 2025, 1, 1 }, {}));
    EXPECT_FALSE(velmora::sky::zone_day_events(0, 0, { 2025, 1, 1 },
                                               [](long long) { return 19 * 3600; }));
}

// The label texts, on days of the reference table whose times lie at least 15 s inside their
// minutes.
TEST(SkyEvents, Labels)
{
    struct Case
    {
        const char *what;
        double lat;
        double lon;
        LocalDate date;
        int offset_s;
        velmora::sky::SkyLabels expected;
    };
    const Case CASES[] = {
        { "an offset of 5 h 45 min; moonset before moonrise",
          27.7172,
          85.3240,
          { 2025, 3, 10 },
          345 * 60,
          { "Sunrise: 06:18", "Sunset: 18:09", "Moonrise: 14:34", "Moonset: 03:58",
            "Moon Phase: Waxing Gibbous", "Illumination: 81%" } },
        { "a negative half-hour offset; a moonset and no moonrise",
          47.5615,
          -52.7126,
          { 2025, 7, 20 },
          -210 * 60,
          { "Sunrise: 04:24", "Sunset: 19:49", "Moonrise: N/A", "Moonset: 16:25",
            "Moon Phase: Waning Crescent", "Illumination: 27%" } },
        { "polar day with the moon rising just after midnight",
          69.6492,
          18.9553,
          { 2025, 6, 17 },
          3600,
          { "Sunrise: N/A", "Sunset: N/A", "Moonrise: 00:45", "Moonset: 08:45",
            "Moon Phase: Waning Gibbous", "Illumination: 70%" } },
        { "polar night; a moonrise and no moonset",
          69.6492,
          18.9553,
          { 2025, 11, 29 },
          3600,
          { "Sunrise: N/A", "Sunset: N/A", "Moonrise: 13:07", "Moonset: N/A",
            "Moon Phase: Waxing Gibbous", "Illumination: 57%" } },
        { "a sunrise and no sunset shows the sunrise (Reykjavik, sunset just after midnight)",
          64.1466,
          -21.9426,
          { 2025, 6, 15 },
          0,
          { "Sunrise: 02:57", "Sunset: N/A", "Moonrise: 02:20", "Moonset: 07:23",
            "Moon Phase: Waning Gibbous", "Illumination: 87%" } },
        { "a sunrise and no sunset, far north",
          69.6492,
          18.9553,
          { 2025, 5, 16 },
          7200,
          { "Sunrise: 01:28", "Sunset: N/A", "Moonrise: N/A", "Moonset: N/A",
            "Moon Phase: Waning Gibbous", "Illumination: 90%" } },
    };
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.what);
        const velmora::sky::SkyLabels labels
                = velmora::sky::sky_labels(c.lat, c.lon, c.date, c.offset_s);
        EXPECT_EQ(labels.sunrise, c.expected.sunrise);
        EXPECT_EQ(labels.sunset, c.expected.sunset);
        EXPECT_EQ(labels.moonrise, c.expected.moonrise);
        EXPECT_EQ(labels.moonset, c.expected.moonset);
        EXPECT_EQ(labels.moon_phase, c.expected.moon_phase);
        EXPECT_EQ(labels.illumination, c.expected.illumination);
    }
}

} // namespace
