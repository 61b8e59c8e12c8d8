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
