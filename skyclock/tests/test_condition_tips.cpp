/*
 * Checks the exact text of three tips: the night's dark and moon-free windows, the dew point
 * spread, and the magnetic model with its validity span. Each test walks a table of inputs and
 * expected strings, with a trace naming the row. The time zone, the units and today's date are
 * passed in as arguments, so the rows choose them freely. The helpers build instants in UTC
 * seconds from clock readings, which lets a row be written in the local times its tip should show.
 */
#include "condition_tips.h"
#include "site_location.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using velmora::magnetic::Vornik;
using velmora::sky::NightPlan;
using velmora::sky::ZoneOffset;

namespace {

using Spans = std::vector<std::pair<double, double>>;

constexpr long long HOUR_S = 3600;
const long long EVENING_DAY = velmora::sky::days_from_date({ 2027, 1, 8 });
// The spring change of 2027 in central Europe: 01:00 UTC on the night of 27 March.
const long long SPRING_DAY = velmora::sky::days_from_date({ 2027, 3, 27 });
// The extra day is there because 01:00 UTC comes after midnight, on the morning that ends
// SPRING_DAY's night.
const long long SPRING_CHANGE_S = (SPRING_DAY + 1) * 86400 + 1 * HOUR_S;

// The instant at which a clock `offset_h` hours east of UTC reads h:m:s, hours past 24 on the
// next day.
double at(long long day, int h, int m, int s = 0, int offset_h = 1)
{
    // A clock east of UTC runs ahead, so its offset is taken off: 18:16:40 at +1 is 17:16:40 UTC.
    // Hour 30 is 06:00 on the next day, which keeps a night's times rising across midnight.
    return double(day * 86400 + h * HOUR_S + m * 60 + s - offset_h * HOUR_S);
}

// The braces zero or default the plan's other fields, which the rows do not set. Returning an
// optional lets the row without a plan use std::nullopt in the same place.
std::optional<NightPlan> plan_of(Spans dark, Spans moon_free)
{
    NightPlan plan {};
    plan.dark = std::move(dark);
    plan.moon_free = std::move(moon_free);
    return plan;
}

} // namespace

TEST(ConditionTips, TonightsDarkAndMoonFreeWindows)
{
    const ZoneOffset cet = [](long long) { return int(HOUR_S); };
    // The offset depends on the instant asked about: 3600 s before the change and 7200 s from it
    // on, so the two ends of one night can have different offsets.
    const ZoneOffset spring
            = [](long long utc_s) { return int(utc_s < SPRING_CHANGE_S ? HOUR_S : 2 * HOUR_S); };
    const auto ev = [](int h, int m, int s = 0) { return at(EVENING_DAY, h, m, s); };
    // 18:16:40 to 06:09:05 the next morning, shown as 18:16 and 06:09.
    const Spans night { { ev(18, 16, 40), ev(30, 9, 5) } };
    // Lengths follow the minutes shown, not the seconds: 19:02:59 to 23:40:00 lasts 4 h 37 min 1
    // s, but its tip reads 19:02 to 23:40 and 4 h 38 min. By the same rule 18:16:40 to 18:16:55
    // starts and ends at 18:16 and is no window. For two windows the lengths add up: 1 h 49 min
    // and 3 h 22 min make 5 h 11 min.
    struct Case
    {
        const char *name;
        std::optional<NightPlan> plan;
        ZoneOffset zone;
        const char *tip;
    } const cases[] = {
        { "one moon-free window, the seconds dropped",
          plan_of({ { ev(19, 2, 30), ev(29, 11, 50) } }, { { ev(19, 2, 30), ev(23, 40, 10) } }),
          cet, "Dark 19:02\u201305:11 \u00b7 moon-free 19:02\u201323:40 (4 h 38 min)" },
        { "seconds late in the minute still drop",
          plan_of({ { ev(19, 2, 59), ev(29, 11, 59) } }, { { ev(19, 2, 59), ev(23, 40, 0) } }), cet,
          "Dark 19:02\u201305:11 \u00b7 moon-free 19:02\u201323:40 (4 h 38 min)" },
        { "two moon-free windows, their lengths added",
          plan_of(night, { { ev(18, 16, 40), ev(20, 5) }, { ev(26, 47, 30), ev(30, 9, 5) } }), cet,
          "Dark 18:16\u201306:09 \u00b7 moon-free 18:16\u201320:05, 02:47\u201306:09 (5 h 11 "
          "min)" },
        { "the moon up all through the darkness", plan_of(night, {}), cet,
          "Dark 18:16\u201306:09 \u00b7 no moon-free time" },
        { "a moon-free window inside one minute is no window",
          plan_of(night, { { ev(18, 16, 40), ev(18, 16, 55) } }), cet,
          "Dark 18:16\u201306:09 \u00b7 no moon-free time" },
        { "under an hour", plan_of(night, { { ev(29, 20), ev(30, 9, 5) } }), cet,
          "Dark 18:16\u201306:09 \u00b7 moon-free 05:20\u201306:09 (49 min)" },
        { "whole hours", plan_of(night, { { ev(25, 9), ev(30, 9, 5) } }), cet,
          "Dark 18:16\u201306:09 \u00b7 moon-free 01:09\u201306:09 (5 h)" },
        { "no astronomical darkness", plan_of({}, {}), cet, "No astronomical darkness tonight" },
        { "darkness of a few seconds", plan_of({ { ev(24, 0, 10), ev(24, 0, 40) } }, {}), cet,
          "No astronomical darkness tonight" },
        // 20:30 at +1, the moon gone at 01:00 (+1), the dawn at 04:50 (+2): 2 h 50 min of
        // moon-free time, not 3 h 50 min as the clock faces differ.
        { "the night the clocks go forward",
          plan_of({ { at(SPRING_DAY, 20, 30), at(SPRING_DAY, 28, 50, 0, 2) } },
                  { { at(SPRING_DAY, 25, 0), at(SPRING_DAY, 28, 50, 0, 2) } }),
          spring, "Dark 20:30\u201304:50 \u00b7 moon-free 01:00\u201304:50 (2 h 50 min)" },
        { "no plan", std::nullopt, cet, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(velmora::sky::darkness_tip(c.plan, c.zone).toStdString(), std::string(c.tip));
    }
}

TEST(ConditionTips, DewPointSpreadAndRisk)
{
    const QString metric = velmora::sky::METRIC;
    const QString imperial = velmora::sky::IMPERIAL;
    // A spread is a difference, so going to °F multiplies by 1.8 without adding 32: 12.3 - 7.1 =
    // 5.2°C is 9.36, shown as 9.4°F. The risk limit is 3.0°C or 5.4°F after rounding to one
    // decimal. Hence 10.0 and 6.96 carry a risk in °C, where 3.04 shows as 3.0, but not in °F,
    // where 5.472 shows as 5.5.
    struct Case
    {
        const char *name;
        // Either value may be missing, and then the tip is empty. A dew point above the
        // temperature gives a negative spread, which is shown with its sign and counts as a risk.
        std::optional<double> temp_c, dew_c;
        QString units;
        const char *tip;
    } const cases[] = {
        { "wide spread", 12.3, 7.1, metric, "Dew point spread: 5.2\u00b0C" },
        { "wide spread in \u00b0F", 12.3, 7.1, imperial, "Dew point spread: 9.4\u00b0F" },
        { "3.1\u00b0C: no risk yet", 10.0, 6.9, metric, "Dew point spread: 3.1\u00b0C" },
        { "3.0\u00b0C: risk", 10.0, 7.0, metric, "Dew point spread: 3.0\u00b0C \u00b7 dew risk" },
        { "5.4\u00b0F: risk", 10.0, 7.0, imperial, "Dew point spread: 5.4\u00b0F \u00b7 dew risk" },
        { "5.6\u00b0F: no risk", 10.0, 6.9, imperial, "Dew point spread: 5.6\u00b0F" },
        // The risk goes with the spread shown: 3.04 shows as 3.0 in °C, 5.5 in °F.
        { "3.04\u00b0C shown as 3.0", 10.0, 6.96, metric,
          "Dew point spread: 3.0\u00b0C \u00b7 dew risk" },
        { "5.47\u00b0F shown as 5.5", 10.0, 6.96, imperial, "Dew point spread: 5.5\u00b0F" },
        { "below freezing, at the dew point", -4.2, -4.2, metric,
          "Dew point spread: 0.0\u00b0C \u00b7 dew risk" },
        { "a dew point above the temperature", 5.0, 5.6, imperial,
          "Dew point spread: -1.1\u00b0F \u00b7 dew risk" },
        { "no temperature", std::nullopt, 7.1, metric, "" },
        { "no dew point", 12.3, std::nullopt, imperial, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(velmora::sky::dew_tip(c.temp_c, c.dew_c, c.units).toStdString(),
                  std::string(c.tip));
    }
}

TEST(ConditionTips, MagneticModelAndItsSpan)
{
    // The header line alone is enough here: it holds the epoch and the model's name, which the tip
    // quotes.
    const std::optional<Vornik> wmm = Vornik::from_text("    2025.0   WMM-2025   11/13/2024\n");
    ASSERT_TRUE(wmm);
    // A coefficient line without a header still loads as a model but has no epoch, so there is no
    // span to show and its tip is expected to be empty.
    const std::optional<Vornik> headerless = Vornik::from_text("1 0 -29351.8 0.0 12.0 0.0\n");
    ASSERT_TRUE(headerless);
    const std::string inside = "Model WMM-2025, valid 2025.0 to 2030.0";
    // Outside the span the usual text stays and the warning follows on a line of its own, so both
    // kinds of row build on `inside`.
    const auto outside = [&](const char *date) {
        return inside + "\nWarning: today (" + date
               + ") lies outside WMM-2025's validity span 2025.0 to 2030.0; the values are "
                 "extrapolated";
    };
    // Both ends of the span belong to it: 1 January 2025 and 1 January 2030 give no warning, while
    // 2 January 2030 does.
    struct Case
    {
        const char *name;
        // Points at the models above without owning them, so they must outlive the table; null
        // stands for no model loaded.
        const Vornik *model;
        QDate today;
        std::string tip;
    } const cases[] = {
        { "inside", &*wmm, { 2027, 6, 15 }, inside },
        { "its first day", &*wmm, { 2025, 1, 1 }, inside },
        { "its last day", &*wmm, { 2030, 1, 1 }, inside },
        { "the day after", &*wmm, { 2030, 1, 2 }, outside("2030-01-02") },
        { "before its epoch", &*wmm, { 2024, 12, 30 }, outside("2024-12-30") },
        { "no epoch", &*headerless, { 2027, 6, 15 }, "" },
        { "no model", nullptr, { 2027, 6, 15 }, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(velmora::sky::declination_tip(c.model, c.today).toStdString(), c.tip);
    }
}
