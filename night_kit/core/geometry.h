#pragma once

// Window geometry of the night kit as pure functions of rectangles and points: centring, the
// drop-down pop-up rectangle and the title-bar drag targets. The widgets call these; tests call
// them with any screen they like.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace velmora {

// Divides by 2 and rounds towards minus infinity: floor_half(-1) == -1, not 0.
constexpr int floor_half(int value)
{
    return value / 2 - (value % 2 < 0 ? 1 : 0);
}

// A w x h window centred on a screen of `screen` size, origin at (0, 0): x = (screen width - w)
// halved, y likewise. Negative where the window is larger than the screen.
QRect centered_on_screen(QSize screen, QSize window);

// The size a window has for centring: the current size, a zero side taken from the requested
// size, a side still zero from `fallback`. Negative sides (an invalid size hint) count as zero.
QSize size_or_fallback(QSize current, QSize requested, QSize fallback);

// A window of `window` size placed so that its centre lies on the centre of `target` (both in
// screen coordinates), the centre of each taken with floor halves; x and y are raised to 0 when
// negative.
QRect centered_on_rect(QRect target, QSize window);

// The drop-down pop-up: directly under `control` (screen coordinates), as wide as the control but
// at least `min_width`, `choices` x `row_height` high held within 24 .. 280 pixels.
inline constexpr int POPUP_MIN_HEIGHT = 24;
inline constexpr int POPUP_MAX_HEIGHT = 280;
QRect dropdown_popup_rect(QRect control, int choices, int row_height, int min_width);

// The same pop-up with an `edge` of pixels around its rows, held inside `area` (the work area of
// the control's screen): under the control where it fits there, else above it where it fits
// there, else on the side with more room, shortened to that room (whole rows where a row fits;
// the list then scrolls). It keeps inside the area across too. An empty area holds nothing.
QRect dropdown_popup_in(QRect control, int choices, int row_height, int min_width, int edge,
                        QRect area);

// A tool tip of `tip` size for `control` (both in screen coordinates): its top-left corner
// `offset` from the control's bottom-left corner. Held inside `area` across, and above the
// control (as far from its top) where there is no room under it; an empty area holds nothing.
QPoint tool_tip_place(QRect control, QSize tip, QPoint offset, QRect area);

// A main window inside the work area of its screen. Where the window fits it keeps its size and
// only moves in as far as needed (not at all where it lies inside already). Where it is taller
// than the area it takes the area's height and its content scrolls: scroll_y, and the window
// grows by `scroll_bar` pixels across for the bar; likewise across (scroll_x, and a bar's height
// more). Growth keeps the window's centre. A window with a maximum size `most` scrolls in the same
// way where its content is larger than that: it takes the maximum, centred where the content
// would have been (then held inside the area). An empty area holds nothing.
struct WindowFit
{
    QRect rect;
    bool scroll_x = false;
    bool scroll_y = false;
};
inline constexpr int NO_SIZE_LIMIT = 16777215; // the toolkit's largest window size
WindowFit fit_in_work_area(QRect wanted, QRect area, int scroll_bar,
                           QSize most = QSize(NO_SIZE_LIMIT, NO_SIZE_LIMIT));

// Title-bar drags. Each returns the window's new top-left corner.
//
// Item-relative: the pointer keeps its place within the pressed item. `pointer_in_item` is the
// pointer now and `press_in_item` at the press, both in the item's coordinates.
QPoint item_relative_drag(QPoint window_pos, QPoint pointer_in_item, QPoint press_in_item);
// Screen delta: the window follows the pointer's movement on the screen since `last_global`.
QPoint screen_delta_drag(QPoint window_pos, QPoint last_global, QPoint pointer_global);
// Geometry drag: the window's corner at the pointer's screen position less the press position
// within the pressed item.
QPoint pointer_anchored_drag(QPoint pointer_global, QPoint press_in_item);

} // namespace velmora
