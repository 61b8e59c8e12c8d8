#include "core/dock_geometry.h"
#include "kit_looks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using velmora::DockConstants;
namespace night = velmora;

TEST(DockGeometry, SlotsAndWorkAreas)
{
    struct Case
    {
        const char *what;
        QRect area; // the work area
        DockConstants dock;
        QRect expected;
    };
    const DockConstants sky = velmora::night::test::steady::DOCK.geometry;
    const DockConstants trail = velmora::night::test::ringed::DOCK.geometry;
    const DockConstants expo = velmora::night::test::themed::DOCK.geometry;
    const Case cases[] = {
        // 1920 x 1080 with a 40-pixel task bar at the bottom: every bar at y = 1000.
        { "slot 2, bottom task bar", { 0, 0, 1920, 1040 }, sky, { 548, 1000, 260, 34 } },
        { "slot 3, bottom task bar", { 0, 0, 1920, 1040 }, trail, { 822, 1000, 260, 34 } },
        { "slot 1, bottom task bar", { 0, 0, 1920, 1040 }, expo, { 282, 1000, 260, 34 } },
        // A task bar on the left moves each bar right by its width.
        { "slot 2, left task bar", { 60, 0, 1860, 1080 }, sky, { 608, 1040, 260, 34 } },
        { "slot 3, left task bar", { 60, 0, 1860, 1080 }, trail, { 882, 1040, 260, 34 } },
        { "slot 1, left task bar", { 60, 0, 1860, 1080 }, expo, { 342, 1040, 260, 34 } },
        // A task bar at the top: a bar never rises above the area's top.
        { "area lower than a bar, under a top task bar",
          { 0, 40, 800, 30 },
          sky,
          { 540, 40, 260, 34 } },
        // A failed work-area query leaves all zero: the bar goes to y = 0, x = margin + slot.
        { "failed query", { 0, 0, 0, 0 }, trail, { 822, 0, 260, 34 } },
        { "area lower than a bar", { 0, 0, 800, 30 }, sky, { 540, 0, 260, 34 } },
        // Held inside the work area: a slot past the right edge stands at that edge.
        { "800 wide, skyclock", { 0, 0, 800, 600 }, sky, { 540, 560, 260, 34 } },
        { "800 wide, exposcope fits", { 0, 0, 800, 600 }, expo, { 282, 560, 260, 34 } },
        { "narrow display", { 0, 0, 640, 480 }, trail, { 380, 440, 260, 34 } },
        { "second screen, narrow", { 1920, 0, 800, 600 }, trail, { 2460, 560, 260, 34 } },
        { "area narrower than a bar", { 100, 0, 200, 600 }, sky, { 100, 560, 260, 34 } },
        { "slot 0", { 0, 0, 800, 600 }, DockConstants {}, { 12, 560, 260, 34 } },
        { "negative origin", { -1280, 0, 1280, 1024 }, expo, { -998, 984, 260, 34 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(night::dock_geometry(c.area, c.dock), c.expected);
    }
}

TEST(DockGeometry, BarsOfTheThreeProgramsDoNotOverlap)
{
    const QRect area(0, 0, 1920, 1040);
    const QRect sky = night::dock_geometry(area, velmora::night::test::steady::DOCK.geometry);
    const QRect trail = night::dock_geometry(area, velmora::night::test::ringed::DOCK.geometry);
    const QRect expo = night::dock_geometry(area, velmora::night::test::themed::DOCK.geometry);
    EXPECT_FALSE(sky.intersects(trail));
    EXPECT_FALSE(sky.intersects(expo));
    EXPECT_FALSE(trail.intersects(expo));
}

// Off Windows the restore shield covers the one screen that holds the main window, whole, never
// the desktop spanning every screen.
TEST(ShieldScreen, TheScreenThatHoldsTheWindow)
{
    struct Case
    {
        const char *what;
        std::vector<QRect> screens; // the primary screen first
        QRect window;
        QRect expected;
    };
    const QRect offscreen(0, 0, 800, 600);
    const QRect laptop(0, 0, 1920, 1080);
    const QRect right_of(1920, 0, 1280, 1024);
    const QRect left_of(-1280, 56, 1280, 1024);
    const QRect below(200, 1080, 1600, 900);
    const QRect twin(1920, 0, 1920, 1080);
    const Case cases[] = {
        { "one screen", { offscreen }, { 190, 190, 420, 220 }, offscreen },
        { "on the primary of two", { laptop, right_of }, { 100, 100, 420, 220 }, laptop },
        { "on the second, right", { laptop, right_of }, { 2000, 300, 420, 220 }, right_of },
        { "on the second, left and lower", { laptop, left_of }, { -900, 500, 420, 220 }, left_of },
        { "on the screen below", { laptop, below }, { 700, 1500, 420, 220 }, below },
        // Across the edge the window's centre decides.
        { "centre just on the second", { laptop, right_of }, { 1711, 200, 420, 220 }, right_of },
        { "centre just on the primary", { laptop, right_of }, { 1710, 200, 420, 220 }, laptop },
        // The centre on no screen: the screen it overlaps most, here not the primary.
        { "centre below both",
          { { 0, 0, 1280, 1024 }, { 1280, 0, 1920, 1080 } },
          { 1180, 1000, 400, 200 },
          { 1280, 0, 1920, 1080 } },
        { "equal overlaps", { laptop, twin }, { 1720, 1000, 400, 200 }, laptop },
        // Off every screen: the primary screen.
        { "off every screen", { laptop, right_of }, { 5000, 5000, 420, 220 }, laptop },
        { "no screen", {}, { 100, 100, 420, 220 }, QRect() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(night::screen_holding(c.screens, c.window), c.expected);
    }
}

TEST(ShieldFade, TwentyVisibleStepsThenExactlyZero)
{
    const std::vector<double> seen = night::shield_opacities();
    ASSERT_EQ(seen.size(), 20u);
    EXPECT_EQ(seen.front(), 1.0);
    for (size_t k = 0; k < seen.size(); ++k)
        EXPECT_NEAR(seen[k], 1.0 - 0.05 * double(k), 1e-12) << "step " << k;
    EXPECT_NEAR(seen.back(), 0.05, 1e-12);
    // The 21st step is exactly zero (it destroys the shield), and so is every later one.
    EXPECT_EQ(night::shield_opacity(night::SHIELD_STEPS), 0.0);
    EXPECT_EQ(night::shield_opacity(night::SHIELD_STEPS + 3), 0.0);
}

TEST(FadeEngine, TickInterval)
{
    struct Case
    {
        int total_ms, steps, expected;
    };
    const Case cases[] = {
        { 420, 12, 35 }, // skyclock and exposcope
        { 320, 10, 32 }, // trailstop
        { 100, 3, 33 }, // the remainder is dropped
        { 5, 10, 1 }, // less time than steps still ticks every millisecond
        { 0, 12, 1 },    { 420, 0, 1 }, // no steps: no division by zero
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.total_ms << " ms / " << c.steps);
        EXPECT_EQ(night::fade_tick_ms(c.total_ms, c.steps), c.expected);
    }
}

TEST(FadeEngine, OpacitySequence)
{
    struct Case
    {
        int steps;
        size_t count;
        double second;
    };
    const Case cases[] = { { 10, 11, 0.9 }, { 12, 13, 11.0 / 12.0 }, { 1, 2, 0.0 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << " steps");
        const std::vector<double> seen = night::fade_opacities(c.steps);
        ASSERT_EQ(seen.size(), c.count);
        EXPECT_EQ(seen.front(), 1.0);
        EXPECT_NEAR(seen[1], c.second, 1e-12);
        EXPECT_EQ(seen.back(), 0.0);
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_LT(seen[i], seen[i - 1]);
    }
    // Never below zero, also past the last step.
    EXPECT_EQ(night::fade_opacity(15, 10), 0.0);
}
