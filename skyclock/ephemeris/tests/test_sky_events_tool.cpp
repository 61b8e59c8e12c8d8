/*
 * Runs the sky-events program with lists of arguments and checks its exit status, standard output
 * and standard error. Both tests walk a table of cases through the local run_tool, which also
 * reports a program that could not be run. An accepted call ends with 0 and prints only the
 * labels; a refused one ends with 2 and prints only one line of error.
 */
#include "tests/run_tool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using velmora::test::ToolRun;

// Runs sky-events with `args`.
velmora::test::ToolRun run_tool(const std::vector<std::string> &args)
{
    const velmora::test::ToolRun run = velmora::test::run_tool(SKY_EVENTS, args);
    // ADD_FAILURE records the failure and goes on, so the run is still returned; -1 then fails the
    // callers' status checks too, as they expect 0 or 2.
    if (run.status == -1)
        ADD_FAILURE() << "cannot run " << SKY_EVENTS;
    return run;
}

// Days of the reference table whose times lie at least 15 s inside their minutes.
TEST(SkyEventsTool, PrintsTheFiveLabels)
{
    struct Case
    {
        std::vector<std::string> args;
        const char *out;
    };
    // Phase and illumination share the last line, so six labels make five lines. The third row
    // also shows that a plus sign before a latitude is accepted.
    const Case CASES[] = {
        { { "27.7172", "85.3240", "2025-03-10", "+05:45" },
          "Sunrise: 06:18\nSunset: 18:09\nMoonrise: 14:34\nMoonset: 03:58\n"
          "Moon Phase: Waxing Gibbous (81%)\n" },
        { { "47.5615", "-52.7126", "2025-07-20", "-03:30" },
          "Sunrise: 04:24\nSunset: 19:49\nMoonrise: N/A\nMoonset: 16:25\n"
          "Moon Phase: Waning Crescent (27%)\n" },
        { { "+69.6492", "18.9553", "2025-11-29", "+01:00" },
          "Sunrise: N/A\nSunset: N/A\nMoonrise: 13:07\nMoonset: N/A\n"
          "Moon Phase: Waxing Gibbous (57%)\n" },
        // Blanks around a number are allowed, as everywhere numbers are read.
        { { " 69.6492", "18.9553 ", "2025-06-17", "+01:00" },
          "Sunrise: N/A\nSunset: N/A\nMoonrise: 00:45\nMoonset: 08:45\n"
          "Moon Phase: Waning Gibbous (70%)\n" },
    };
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.args[0] + " " + c.args[2]);
        const ToolRun run = run_tool(c.args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, velmora::test::console_text(c.out));
        EXPECT_EQ(run.err, "");
    }
}

TEST(SkyEventsTool, RefusesBadArguments)
{
    struct Case
    {
        std::vector<std::string> args;
        const char *message; // part of the one line on standard error
    };
    // The first three rows have the wrong number of arguments. Each later row spoils one argument
    // and keeps the others valid, so the word looked for tells which one was refused.
    const Case CASES[] = {
        { {}, "usage: sky-events LAT LON YYYY-MM-DD UTC_OFFSET" },
        { { "51.5", "-0.1", "2025-01-03" }, "usage:" },
        { { "51.5", "-0.1", "2025-01-03", "+00:00", "extra" }, "usage:" },
        { { "51,5", "-0.1", "2025-01-03", "+00:00" }, "latitude" },
        { { "north", "-0.1", "2025-01-03", "+00:00" }, "latitude" },
        { { "90.01", "-0.1", "2025-01-03", "+00:00" }, "latitude" },
        { { "nan", "-0.1", "2025-01-03", "+00:00" }, "latitude" },
        { { "51.5", "", "2025-01-03", "+00:00" }, "longitude" },
        { { "51.5", "180.5", "2025-01-03", "+00:00" }, "longitude" },
        { { "51.5", "-0.1", "2025-02-29", "+00:00" }, "date" },
        { { "51.5", "-0.1", "2025-13-01", "+00:00" }, "date" },
        { { "51.5", "-0.1", "2025-1-03", "+00:00" }, "date" },
        { { "51.5", "-0.1", "03.01.2025", "+00:00" }, "date" },
        { { "51.5", "-0.1", "2025-01-03", "05:45" }, "offset" },
        { { "51.5", "-0.1", "2025-01-03", "+5:45" }, "offset" },
        { { "51.5", "-0.1", "2025-01-03", "+05:60" }, "offset" },
        { { "51.5", "-0.1", "2025-01-03", "+14:30" }, "offset" },
        { { "51.5", "-0.1", "2025-01-03", "+0545" }, "offset" },
    };
    for (const Case &c : CASES) {
        // Brackets keep an empty argument visible in the trace: [51.5][][2025-01-03][+00:00].
        std::string joined;
        for (const std::string &a : c.args)
            joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        const ToolRun run = run_tool(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("sky-events: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Must come before the newline check: on an empty text size() - 1 wraps round to npos,
        // which is also what find returns, and the check would pass.
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
    }
}

} // namespace
