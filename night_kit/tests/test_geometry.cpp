#include "core/geometry.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmora;

TEST(FloorHalf, RoundsTowardsMinusInfinity)
{
    const int cases[][2] = { { 0, 0 }, { 1, 0 }, { 7, 3 }, { -1, -1 }, { -2, -1 }, { -3, -2 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(floor_half(c[0]), c[1]);
    }
}

TEST(CenteredOnScreen, FloorsHalvesAndGoesNegative)
{
    struct Case
    {
        QSize screen, window;
        QPoint pos;
    } const cases[] = {
        { { 1920, 1080 }, { 420, 220 }, { 750, 430 } },
        { { 800, 600 }, { 421, 221 }, { 189, 189 } }, // 379 / 2 floors to 189
        { { 800, 600 }, { 801, 600 }, { -1, 0 } }, // one pixel wider: -1, not 0
        { { 800, 600 }, { 803, 605 }, { -2, -3 } },
        { { 800, 600 }, { 800, 600 }, { 0, 0 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.window.width()) + "x" + std::to_string(c.window.height()));
        EXPECT_EQ(centered_on_screen(c.screen, c.window), QRect(c.pos, c.window));
    }
}

TEST(SizeOrFallback, TakesEachSideFromTheFirstNonZeroSource)
{
    struct Case
    {
        QSize current, requested, result;
    } const cases[] = {
        { { 600, 700 }, { 300, 200 }, { 600, 700 } },
        { { 0, 0 }, { 300, 200 }, { 300, 200 } },
        { { 0, 0 }, { 0, 0 }, { 800, 600 } },
        { { 0, 0 }, { -1, -1 }, { 800, 600 } }, // an invalid size hint
        { { 0, 500 }, { 0, 200 }, { 800, 500 } }, // sides are independent
        { { 640, 0 }, { 0, 0 }, { 640, 600 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.result.width()) + "x" + std::to_string(c.result.height()));
        EXPECT_EQ(size_or_fallback(c.current, c.requested, QSize(800, 600)), c.result);
    }
}

TEST(CenteredOnRect, PutsCentreOnCentreAndNeverBelowZero)
{
    struct Case
    {
        QRect target;
        QSize window;
        QPoint pos;
    } const cases[] = {
        { { 400, 60, 480, 720 }, { 420, 220 }, { 430, 310 } },
        { { 401, 61, 481, 721 }, { 421, 221 }, { 431, 311 } }, // centres 641, 421; halves 210, 110
        { { 0, 0, 480, 720 }, { 800, 600 }, { 0, 60 } }, // x would be -160
        { { -300, -300, 100, 100 }, { 50, 50 }, { 0, 0 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.pos.x()) + "," + std::to_string(c.pos.y()));
        EXPECT_EQ(centered_on_rect(c.target, c.window), QRect(c.pos, c.window));
    }
}

TEST(DropdownPopupRect, HeightClampedWidthAtLeastTheMinimum)
{
    struct Case
    {
        const char *name;
        int control_width, choices, row_height, min_width;
        QSize popup;
    } const cases[] = {
        { "trailstop eight sensors", 200, 8, 22, 260, { 260, 176 } },
        { "trailstop wide control", 300, 8, 22, 260, { 300, 176 } },
        { "trailstop one choice", 200, 1, 22, 260, { 260, 24 } },
        { "exposcope one choice", 150, 1, 20, 0, { 150, 24 } },
        { "no choices", 150, 0, 20, 0, { 150, 24 } },
        { "exposcope seeing", 150, 21, 20, 0, { 150, 280 } },
        { "fourteen rows of 20", 150, 14, 20, 0, { 150, 280 } },
        { "thirteen rows of 20", 150, 13, 20, 0, { 150, 260 } },
        { "huge list", 150, 1 << 30, 22, 0, { 150, 280 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect control(100, 200, c.control_width, 26);
        EXPECT_EQ(dropdown_popup_rect(control, c.choices, c.row_height, c.min_width),
                  QRect(QPoint(100, 226), c.popup));
    }
}

TEST(Drags, ItemRelativeKeepsThePointerOnItsSpot)
{
    // Pressed at (30, 5) in the item; the pointer now reads (45, -3) there: the window moves by
    // (15, -8), wherever the item sits in the window.
    EXPECT_EQ(item_relative_drag({ 500, 400 }, { 45, -3 }, { 30, 5 }), QPoint(515, 392));
    EXPECT_EQ(item_relative_drag({ 0, 0 }, { 30, 5 }, { 30, 5 }), QPoint(0, 0));
}

TEST(Drags, ScreenDeltaFollowsThePointerMovement)
{
    EXPECT_EQ(screen_delta_drag({ 500, 400 }, { 900, 300 }, { 880, 350 }), QPoint(480, 450));
    EXPECT_EQ(screen_delta_drag({ -20, 0 }, { 10, 10 }, { 10, 10 }), QPoint(-20, 0));
}

TEST(Drags, PointerAnchoredPutsThePressSpotUnderThePointer)
{
    EXPECT_EQ(pointer_anchored_drag({ 900, 300 }, { 120, 10 }), QPoint(780, 290));
    EXPECT_EQ(pointer_anchored_drag({ 5, 5 }, { 120, 10 }), QPoint(-115, -5));
}
