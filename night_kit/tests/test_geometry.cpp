/*
 * Checks window placement arithmetic against tables of worked numbers: plain points, sizes and
 * rectangles go in, an exact rectangle or point comes out, and no window is shown. A table row is
 * one situation, and SCOPED_TRACE puts its name or numbers into a failure message. The EXPECT
 * checks let the remaining rows run after a failure. Coordinates are those of the whole desktop,
 * so a screen left of the primary has negative ones and an area need not start at 0, 0.
 */
#include "core/geometry.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmora;

// Plain integer division drops the fraction towards zero, so -1 / 2 would give 0 and -3 / 2 would
// give -1. The odd negative rows want -1 and -2 instead, which keeps the rounding in one direction
// on both sides of zero.
TEST(FloorHalf, RoundsTowardsMinusInfinity)
{
    const int cases[][2] = { { 0, 0 }, { 1, 0 }, { 7, 3 }, { -1, -1 }, { -2, -1 }, { -3, -2 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(floor_half(c[0]), c[1]);
    }
}

// The position is the floored half of screen minus window, side by side: (1920 - 420) / 2 = 750
// and (1080 - 220) / 2 = 430. A window larger than the screen is not held at zero: 800 - 803 = -3
// floors to -2, and 600 - 605 = -5 floors to -3.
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
        // Comparing whole rectangles also proves that the window's size comes back unchanged.
        EXPECT_EQ(centered_on_screen(c.screen, c.window), QRect(c.pos, c.window));
    }
}

// Width and height are settled separately: the current size first, then the requested one, then
// the 800 x 600 fallback. For { 0, 500 } and { 0, 200 } the width finds two zeros and becomes 800,
// while the height stays at the current 500. The -1 row shows that a negative request is passed
// over just as a zero is.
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

// The window's half size is taken from the target's centre: 400 + 240 - 210 = 430 across and 60 +
// 360 - 110 = 310 down. A negative result becomes 0 for that side alone, so the wide window lands
// at x = 0 but keeps y = 360 - 300 = 60.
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

// The height is rows times row height held within 24 to 280: 8 x 22 = 176 stays, 21 x 20 = 420
// becomes 280, and no rows still give 24. The width is the larger of the control's and the
// minimum. In the huge list 2^30 x 22 does not fit 32 bits; a product that wrapped to a negative
// number would come out as 24 instead of 280.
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
        // The control is 26 high with its top at 200, so the pop-up's first line is 226, directly
        // under it.
        const QRect control(100, 200, c.control_width, 26);
        EXPECT_EQ(dropdown_popup_rect(control, c.choices, c.row_height, c.min_width),
                  QRect(QPoint(100, 226), c.popup));
    }
}

// The window's present position gets the newer reading minus the pressed spot added: 500 + 45 - 30
// = 515 and 400 - 3 - 5 = 392. Both readings are in the item's own coordinates, which travel with
// the window.
TEST(Drags, ItemRelativeKeepsThePointerOnItsSpot)
{
    // Pressed at (30, 5) in the item; the pointer now reads (45, -3) there: the window moves by
    // (15, -8), wherever the item sits in the window.
    EXPECT_EQ(item_relative_drag({ 500, 400 }, { 45, -3 }, { 30, 5 }), QPoint(515, 392));
    // A pointer still on the pressed spot must not move the window.
    EXPECT_EQ(item_relative_drag({ 0, 0 }, { 30, 5 }, { 30, 5 }), QPoint(0, 0));
}

// Here the earlier pointer position comes second and the later one last, the reverse of
// item_relative_drag. The pointer went from (900, 300) to (880, 350), so the window moves by (-20,
// 50).
TEST(Drags, ScreenDeltaFollowsThePointerMovement)
{
    EXPECT_EQ(screen_delta_drag({ 500, 400 }, { 900, 300 }, { 880, 350 }), QPoint(480, 450));
    // A pointer that has not moved leaves a window that hangs off the left edge where it is.
    EXPECT_EQ(screen_delta_drag({ -20, 0 }, { 10, 10 }, { 10, 10 }), QPoint(-20, 0));
}

// The position is the pointer minus the pressed spot's offset in the window: 900 - 120 = 780, 300
// - 10 = 290. It needs no earlier window position, and the second check shows that negative
// results are kept.
TEST(Drags, PointerAnchoredPutsThePressSpotUnderThePointer)
{
    EXPECT_EQ(pointer_anchored_drag({ 900, 300 }, { 120, 10 }), QPoint(780, 290));
    EXPECT_EQ(pointer_anchored_drag({ 5, 5 }, { 120, 10 }), QPoint(-115, -5));
}

// Below is tried first, then above, then the side with more room, cut to whole rows. With the
// control at 250 to 276 in a 480-high area there are 250 pixels above and 204 below; (250 - 2) /
// 20 gives 12 rows, hence 242 pixels starting at y = 8. Where not even one row fits, the 9 pixels
// left are used as they are. Sideways the pop-up slides in: 800 - 150 = 650.
TEST(DropdownPopupIn, BelowAboveOrShortenedInsideTheArea)
{
    // Rows of 20 pixels with a 1-pixel edge: eight rows are 162 pixels, 21 rows 282 (the 280 cap).
    struct Case
    {
        const char *name;
        QRect control;
        int choices;
        QRect area;
        QRect popup;
    } const cases[] = {
        { "room below", { 100, 200, 150, 26 }, 8, { 0, 0, 800, 600 }, { 100, 226, 150, 162 } },
        { "near the bottom: above",
          { 100, 500, 150, 26 },
          8,
          { 0, 0, 800, 600 },
          { 100, 338, 150, 162 } },
        { "long list at 800 x 600: above",
          { 100, 300, 150, 26 },
          21,
          { 0, 0, 800, 600 },
          { 100, 18, 150, 282 } },
        { "neither side: the larger, whole rows",
          { 100, 250, 150, 26 },
          21,
          { 0, 0, 800, 480 },
          { 100, 8, 150, 242 } },
        { "neither side: below is larger",
          { 100, 100, 150, 26 },
          21,
          { 0, 0, 800, 300 },
          { 100, 126, 150, 162 } },
        { "less than a row of room",
          { 100, 205, 150, 26 },
          8,
          { 0, 200, 800, 40 },
          { 100, 231, 150, 9 } },
        { "past the right edge",
          { 700, 100, 150, 26 },
          3,
          { 0, 0, 800, 600 },
          { 650, 126, 150, 62 } },
        { "second screen, bottom right",
          { 3150, 990, 100, 20 },
          8,
          { 1920, 0, 1280, 1024 },
          { 3100, 828, 100, 162 } },
        { "screen left of the primary",
          { -300, 60, 150, 26 },
          8,
          { -1280, 56, 1280, 968 },
          { -300, 86, 150, 162 } },
        { "no area: under the control", { 100, 590, 150, 26 }, 8, QRect(), { 100, 616, 150, 162 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments after the choices are a row height of 20, a minimum width of 0 and an edge
        // of 1 pixel on either side.
        const QRect popup = dropdown_popup_in(c.control, c.choices, 20, 0, 1, c.area);
        EXPECT_EQ(popup, c.popup);
        // An empty rectangle contains nothing, so the row without an area skips these checks.
        // Otherwise the pop-up must lie wholly inside the area and leave the control uncovered.
        if (!c.area.isEmpty()) {
            EXPECT_TRUE(c.area.contains(popup));
            EXPECT_FALSE(popup.intersects(c.control));
        }
    }
}

// A bar needed in one direction takes room from the other. For 489 x 897 at 800 x 600 the height
// is cut to 600 and the bar widens the window to 489 + 12 = 501, half of it to the left: 155 - 6 =
// 149. Content of 900 x 595 needs a bar across, which makes 595 + 12 = 607, more than 600, so it
// scrolls both ways.
TEST(FitInWorkArea, MovesInFirstAndScrollsOnlyWhatIsTooLarge)
{
    // Scroll bars 12 pixels thick.
    struct Case
    {
        const char *name;
        QRect wanted;
        QRect area;
        // The outer size, with the thickness of a scroll bar already added where one is needed.
        QRect fitted;
        bool scroll_x, scroll_y;
        // Rows that leave this out have no limit of their own. With a limit of 980, content 1010
        // high loses 30 pixels evenly about its middle, so y goes from 7 to 22.
        QSize most = QSize(NO_SIZE_LIMIT, NO_SIZE_LIMIT);
    } const cases[] = {
        { "inside already",
          { 190, 190, 420, 220 },
          { 0, 0, 800, 600 },
          { 190, 190, 420, 220 },
          false,
          false },
        { "exactly the area",
          { 0, 0, 800, 600 },
          { 0, 0, 800, 600 },
          { 0, 0, 800, 600 },
          false,
          false },
        { "fits, moved in from the top right",
          { 700, -10, 420, 220 },
          { 0, 0, 800, 600 },
          { 380, 0, 420, 220 },
          false,
          false },
        // exposcope centred on the screen: 489 x 897 at y = -149 and y = -65.
        { "tall at 800 x 600",
          { 155, -149, 489, 897 },
          { 0, 0, 800, 600 },
          { 149, 0, 501, 600 },
          false,
          true },
        { "tall at 1366 x 768 under a top panel",
          { 438, -65, 489, 897 },
          { 0, 27, 1366, 741 },
          { 432, 27, 501, 741 },
          false,
          true },
        { "fits the height of a second screen's area",
          { 2260, 22, 600, 980 },
          { 1920, 0, 1280, 984 },
          { 2260, 4, 600, 980 },
          false,
          false },
        { "screen left of the primary, below a panel",
          { -1100, 0, 600, 980 },
          { -1280, 56, 1280, 984 },
          { -1100, 56, 600, 980 },
          false,
          false },
        { "tall on a screen right of the primary",
          { 2100, -100, 600, 1300 },
          { 1920, 0, 1280, 1024 },
          { 2094, 0, 612, 1024 },
          false,
          true },
        { "wide only", { 0, 0, 900, 200 }, { 0, 0, 800, 600 }, { 0, 0, 800, 212 }, true, false },
        { "wide and tall",
          { -50, -50, 900, 700 },
          { 0, 0, 800, 600 },
          { 0, 0, 800, 600 },
          true,
          true },
        { "the bar across makes it too tall",
          { 0, 0, 900, 595 },
          { 0, 0, 800, 600 },
          { 0, 0, 800, 600 },
          true,
          true },
        { "tall with a bar still fitting across",
          { 0, 0, 780, 700 },
          { 0, 0, 800, 600 },
          { 0, 0, 792, 600 },
          false,
          true },
        { "no work area", { 10, -20, 300, 300 }, QRect(), { 10, -20, 300, 300 }, false, false },
        // Content taller than the window's maximum height of 980, on a screen it would fit.
        { "taller than its maximum",
          { 420, 7, 439, 1010 },
          { 0, 0, 1280, 1024 },
          { 414, 22, 451, 980 },
          false,
          true,
          { 16777215, 980 } },
        { "within its maximum",
          { 420, 24, 439, 976 },
          { 0, 0, 1280, 1024 },
          { 420, 24, 439, 976 },
          false,
          false,
          { 16777215, 980 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const WindowFit fit = fit_in_work_area(c.wanted, c.area, 12, c.most);
        EXPECT_EQ(fit.rect, c.fitted);
        EXPECT_EQ(fit.scroll_x, c.scroll_x);
        EXPECT_EQ(fit.scroll_y, c.scroll_y);
        // Without a work area the wanted rectangle comes back as it was, and there is nothing to
        // be inside of.
        if (!c.area.isEmpty()) {
            EXPECT_TRUE(c.area.contains(fit.rect));
        }
    }
}

// The tip goes to the control's left plus 20 and its bottom plus 5. With the control at y = 570 it
// would end at 570 + 24 + 5 + 20 = 619, past 600, so it goes above: 570 - 5 - 20 = 545. Ending
// exactly at 600 still counts as room. A tip wider than the area starts at the left edge, so the
// beginning of its text can be read.
TEST(ToolTipPlace, UnderTheControlHeldInsideTheArea)
{
    // A 120 x 20 tip (200 x 20 where named), 20 right of the control's left and 5 under it.
    const QPoint offset(20, 5);
    struct Case
    {
        const char *name;
        QRect control;
        QSize tip;
        // Empty braces make an empty rectangle, for which the tip stays where the offset puts it,
        // even past a screen's edge.
        QRect area;
        QPoint placed;
    } const cases[] = {
        { "no area: never moved", { 780, 590, 80, 24 }, { 120, 20 }, {}, { 800, 619 } },
        { "room under it", { 100, 200, 80, 24 }, { 120, 20 }, { 0, 0, 800, 600 }, { 120, 229 } },
        { "200 wide at the right edge",
          { 700, 100, 80, 24 },
          { 200, 20 },
          { 0, 0, 800, 600 },
          { 600, 129 } },
        { "no room under it: above, as far from its top",
          { 100, 570, 80, 24 },
          { 120, 20 },
          { 0, 0, 800, 600 },
          { 120, 545 } },
        { "just room under it",
          { 100, 551, 80, 24 },
          { 120, 20 },
          { 0, 0, 800, 600 },
          { 120, 580 } },
        { "left of an area under a panel",
          { -40, 30, 80, 24 },
          { 120, 20 },
          { 0, 27, 1366, 741 },
          { 0, 59 } },
        { "wider than the area: its left edge",
          { 100, 100, 80, 24 },
          { 900, 20 },
          { 0, 0, 800, 600 },
          { 0, 129 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tool_tip_place(c.control, c.tip, offset, c.area), c.placed);
    }
}
