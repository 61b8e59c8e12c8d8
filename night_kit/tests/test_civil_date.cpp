/*
 * Checks the conversion between calendar dates and day numbers counted from 1970-01-01, first
 * against fixed pairs, then by walking a long range where each function must undo the other.
 */
#include "core/civil_date.h"

#include <gtest/gtest.h>

namespace {

using velmora::civil_from_days;
using velmora::days_from_civil;

// Dates whose day numbers are known, across the epoch, leap rules and the 400-year era.
TEST(CivilDate, KnownDays)
{
    const struct
    {
        long long year;
        int month, day;
        long long days;
    } cases[] = {
        { 1970, 1, 1, 0 },        { 1969, 12, 31, -1 },   { 2000, 2, 29, 11016 },
        { 2000, 3, 1, 11017 },    { 1900, 3, 1, -25508 }, { 2024, 2, 29, 19782 },
        { 2026, 12, 18, 20805 },  { 1, 1, 1, -719162 },   { 9999, 12, 31, 2932896 },
        { 1600, 2, 29, -135081 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << '-' << c.month << '-' << c.day);
        EXPECT_EQ(days_from_civil(c.year, c.month, c.day), c.days);
        // Starts from the table's number, not the result above, so errors that cancel out between
        // the two functions still show.
        const velmora::CivilDate back = civil_from_days(c.days);
        EXPECT_EQ(back.year, c.year);
        EXPECT_EQ(back.month, c.month);
        EXPECT_EQ(back.day, c.day);
    }
}

// Every day from year 1 to 2100 goes there and back, one day after the other.
TEST(CivilDate, EveryDayRoundTrips)
{
    const long long first = days_from_civil(1, 1, 1), last = days_from_civil(2100, 12, 31);
    // The day before the range, 31 December of year 0, gives the first pass a predecessor.
    velmora::CivilDate previous = civil_from_days(first - 1);
    for (long long d = first; d <= last; ++d) {
        const velmora::CivilDate date = civil_from_days(d);
        ASSERT_EQ(days_from_civil(date.year, date.month, date.day), d) << d;
        const bool next_day = date.day == previous.day + 1 && date.month == previous.month;
        // December wraps to January: 12 % 12 + 1 = 1. The year is left to the round trip above.
        const bool next_month = date.day == 1 && (date.month == previous.month % 12 + 1);
        ASSERT_TRUE(next_day || next_month) << d;
        previous = date;
    }
}

} // namespace
