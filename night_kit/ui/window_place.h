#pragma once

// Size and place of a window: pending layout, the screen's size, centring, and the work-area
// rule: a main window never lies outside the work area of its screen. Where it fits nothing
// changes; where it is taller (or wider) than the area, it takes the area's height (or width) and
// its night frame's content scrolls (ContentScroll).

#include "screens.h"

#include <QRect>
#include <QSize>

class QWidget;

namespace velmora::night {

// Lays out what was added to `widget` so that its size hint is current; in a shown widget the
// children added since are shown first, as they would be had they been there when it was shown.
void process_pending_layout(QWidget *widget);
// Puts `win` at `wanted` (screen coordinates) held inside its screen's work area by
// fit_in_work_area, turning scrolling on where it had to be made smaller than `wanted`. With
// `fixed` the window is fixed at the size it gets; otherwise a minimum size larger than that is
// lowered to it.
void place_in_work_area(QWidget *win, QRect wanted, bool fixed);
// Centres `win` at `size` on its screen, then holds it inside the work area as above.
void center_in_work_area(QWidget *win, QSize size, bool fixed);
// Holds `win` inside its screen's work area at its place (a restore from the dock): it moves in,
// and scrolls only where its whole content does not fit.
void keep_in_work_area(QWidget *win);
// Centres `win` at w x h and fixes it at that size, inside the work area.
void center_on_screen(QWidget *win, int w, int h);
// Centres `win` at its current size, inside the work area.
void _center_window(QWidget *win);
// Centres `root` on `widget`, at its current size, else its size hint, else `fallback`, inside
// the work area.
void _center_to_widget(QWidget *root, QWidget *widget, QSize fallback = QSize(800, 600));

} // namespace velmora::night
