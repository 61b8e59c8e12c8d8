/*
 * Checks a stopwatch that holds no clock of its own: each start, pause and reading is given a time
 * in milliseconds, so the tests run without waiting. A table of presses is played into a new watch
 * and its count and state are compared at one later reading. The wait until the next whole second
 * and the text of a count are tested as plain functions.
 */
#include "stopwatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velmora::sky::ms_to_next_second;
using velmora::sky::Stopwatch;
using velmora::sky::stopwatch_text;

namespace {

// A press at a reading of the monotonic clock: S start, P pause, R reset.
struct Press
{
    char key;
    // Not used for a reset, which takes no time.
    qint64 at_ms;
};

struct Case
{
    const char *what;
    std::vector<Press> presses;
    qint64 read_at_ms;
    qint64 elapsed_ms;
    bool running;
};

// The count is the sum of the finished runs plus the current one: 1500 before a pause and 10500 -
// 10000 after it make 2000.
const Case kCases[] = {
    { "never started", {}, 5000, 0, false },
    { "nothing run at the press", { { 'S', 5000 } }, 5000, 0, true },
    { "counts from its own start", { { 'S', 5000 } }, 6500, 1500, true },
    { "a pause keeps the count", { { 'S', 0 }, { 'P', 2500 } }, 9000, 2500, false },
    // Half a second before a pause and half after it make a whole second.
    { "parts across a pause", { { 'S', 0 }, { 'P', 1500 }, { 'S', 10000 } }, 10500, 2000, true },
    { "a second start is ignored", { { 'S', 0 }, { 'S', 700 } }, 1000, 1000, true },
    { "a pause while stopped is ignored",
      { { 'S', 0 }, { 'P', 1000 }, { 'P', 4000 }, { 'S', 5000 } },
      5000,
      1000,
      true },
    { "reset while running", { { 'S', 0 }, { 'R', 3000 } }, 9000, 0, false },
    { "start after reset", { { 'S', 0 }, { 'R', 3000 }, { 'S', 4000 } }, 4250, 250, true },
    // A clock read behind the start (another clock put in by a test, a wrap) adds nothing.
    { "reading before the start", { { 'S', 1000 } }, 400, 0, true },
    { "pause before the start", { { 'S', 1000 }, { 'P', 400 } }, 2000, 0, false },
    { "a hundred hours", { { 'S', 0 } }, 360000000, 360000000, true },
};

} // namespace

TEST(Stopwatch, CountsAcrossStartsPausesAndResets)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        Stopwatch watch;
        for (const Press &press : c.presses) {
            // Any key other than S or P ends up as a reset.
            if (press.key == 'S')
                watch.start(press.at_ms);
            else if (press.key == 'P')
                watch.pause(press.at_ms);
            else
                watch.reset();
        }
        EXPECT_EQ(watch.elapsed_ms(c.read_at_ms), c.elapsed_ms);
        EXPECT_EQ(watch.running(), c.running);
    }
}

TEST(Stopwatch, StartAndPauseSayWhetherTheyActed)
{
    Stopwatch watch;
    EXPECT_FALSE(watch.pause(100));
    EXPECT_TRUE(watch.start(100));
    EXPECT_FALSE(watch.start(200));
    EXPECT_TRUE(watch.pause(300));
    // 300 - 100 = 200: the refused start at 200 did not move the beginning, and the time after the
    // pause adds nothing.
    EXPECT_EQ(watch.elapsed_ms(900), 200);
}

TEST(Stopwatch, NextTickAtTheNextWholeSecond)
{
    const struct
    {
        // On a whole second the wait is a full 1000, never 0, so a timer set from it does not fire
        // again at once.
        qint64 elapsed_ms, wait_ms;
    } cases[] = { { 0, 1000 }, { 1, 999 }, { 999, 1 }, { 1000, 1000 }, { 10500, 500 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.elapsed_ms);
        EXPECT_EQ(ms_to_next_second(c.elapsed_ms), c.wait_ms);
    }
}

TEST(Stopwatch, TextOfTheCount)
{
    // Hours run on past a day instead of wrapping, and take a third digit when needed: 360000 /
    // 3600 = 100.
    const struct
    {
        long long seconds;
        const char *text;
    } cases[] = { { 0, "00:00:00" },     { 59, "00:00:59" },     { 60, "00:01:00" },
                  { 3599, "00:59:59" },  { 3600, "01:00:00" },   { 86399, "23:59:59" },
                  { 86400, "24:00:00" }, { 360000, "100:00:00" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(stopwatch_text(c.seconds).toStdString(), c.text);
    }
}
