#include "ephemeris/night_plan.h"
#include "reference_nights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using velmora::sky::NightPlan;
using velmora::sky::test::EVENT_COUNT;
using velmora::sky::test::EVENT_NAMES;
using velmora::sky::test::FIRST_MOON_EVENT;
using velmora::sky::test::ReferenceNight;

// Allowed distance from the reference ephemeris.
constexpr double TWILIGHT_TOLERANCE_S = 60.0;
constexpr double MOON_TOLERANCE_S = 120.0;
constexpr double LIT_TOLERANCE = 0.005;
// Where the sun barely moves in altitude (it grazes the line at noon or midnight near the polar
// day or night) the arcseconds between the two ephemerides' suns (up to about 20" in declination)
// are minutes along its track: there the crossing is held to the altitude it is at, within 30".
constexpr double GRAZING_TOLERANCE_DEG = 30.0 / 3600.0;

// The tolerance of a sun event at an instant: a minute, or the time the sun takes to move by the
// grazing tolerance when that is longer.
double sun_tolerance_s(const ReferenceNight &r, double utc_s)
{
    const double rate_deg_s
            = std::fabs(velmora::sky::sun_altitude_deg(r.lat, r.lon, utc_s + 60.0)
                        - velmora::sky::sun_altitude_deg(r.lat, r.lon, utc_s - 60.0))
              / 120.0;
    return std::fmax(TWILIGHT_TOLERANCE_S, GRAZING_TOLERANCE_DEG / rate_deg_s);
}

std::optional<double> NightPlan::*const MEMBERS[EVENT_COUNT] = {
    &NightPlan::sunset,
    &NightPlan::dusk_civil,
    &NightPlan::dusk_nautical,
    &NightPlan::dusk_astronomical,
    &NightPlan::dawn_astronomical,
    &NightPlan::dawn_nautical,
    &NightPlan::dawn_civil,
    &NightPlan::sunrise,
    &NightPlan::moonrise,
    &NightPlan::moonset,
};

// A year of nights at a site above the Arctic circle (with daylight saving), a southern one and
// one on the equator, against another ephemeris (tests/data/README.md): the same nights, events
// present and absent, twilight, sunset and sunrise within a minute, the moon's events and the
// moon-free windows within two (the sun's events within 30" of altitude where it grazes), the lit
// fraction within half a percent and every special night named as the reference names it.
TEST(NightPlanReference, AYearAtThreeSitesAgreesWithTheReferenceEphemeris)
{
    const std::vector<ReferenceNight> rows = velmora::sky::test::read_reference_nights();
    ASSERT_EQ(rows.size(), 3u * 366u);
    double worst_s[EVENT_COUNT] = {};
    int compared[EVENT_COUNT] = {};
    double worst_window_s = 0;
    int grazing = 0;
    std::map<std::string, int> notes;
    for (const ReferenceNight &r : rows) {
        SCOPED_TRACE(r.line);
        const std::optional<NightPlan> plan = velmora::sky::night_plan(
                r.lat, r.lon, r.date, [&r](long long utc_s) { return r.offset_at(utc_s); });
        ASSERT_TRUE(plan);
        ASSERT_EQ(plan->start_utc_s, r.start_utc);
        ASSERT_EQ(plan->end_utc_s, r.end_utc);
        const double start = double(r.start_utc);
        for (int i = 0; i < EVENT_COUNT; ++i) {
            SCOPED_TRACE(EVENT_NAMES[i]);
            const std::optional<double> &got = (*plan).*MEMBERS[i];
            ASSERT_EQ(got.has_value(), r.events[i].has_value());
            if (!got)
                continue;
            ++compared[i];
            const double error = std::fabs(*got - start - *r.events[i]);
            const double tolerance
                    = i < FIRST_MOON_EVENT ? sun_tolerance_s(r, *got) : MOON_TOLERANCE_S;
            EXPECT_LE(error, tolerance);
            if (i < FIRST_MOON_EVENT && tolerance > TWILIGHT_TOLERANCE_S)
                ++grazing;
            worst_s[i] = std::fmax(worst_s[i], error);
        }
        EXPECT_NEAR(plan->moon_lit_fraction, r.lit_fraction, LIT_TOLERANCE);
        EXPECT_EQ(velmora::sky::night_note_text(plan->note), r.note);
        ++notes[r.site + ": " + (r.note.empty() ? "ordinary" : r.note)];

        ASSERT_EQ(plan->moon_free.size(), r.moon_free.size());
        for (std::size_t i = 0; i < r.moon_free.size(); ++i) {
            const double from = std::fabs(plan->moon_free[i].first - start - r.moon_free[i].first);
            const double to = std::fabs(plan->moon_free[i].second - start - r.moon_free[i].second);
            EXPECT_LE(from, MOON_TOLERANCE_S);
            EXPECT_LE(to, MOON_TOLERANCE_S);
            worst_window_s = std::fmax(worst_window_s, std::fmax(from, to));
        }
    }
    for (int i = 0; i < EVENT_COUNT; ++i) {
        EXPECT_GE(compared[i], 300) << EVENT_NAMES[i];
        std::cout << EVENT_NAMES[i] << ": " << compared[i] << " compared, largest difference "
                  << worst_s[i] << " s\n";
    }
    // Only a few events graze.
    EXPECT_LE(grazing, 30);
    std::cout << grazing << " sun events held to their altitude where the sun grazes\n";
    std::cout << "moon-free windows: largest difference " << worst_window_s << " s\n";
    // The year at the northern site holds every kind of special night.
    for (const char *kind : { "polar night", "sun does not set", "no astronomical darkness" })
        EXPECT_GE(notes[std::string("tromso: ") + kind], 10) << kind;
    for (const auto &[kind, count] : notes)
        std::cout << kind << ": " << count << " nights\n";
}

} // namespace
