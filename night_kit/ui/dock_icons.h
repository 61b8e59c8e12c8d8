#pragma once

// The 20 x 20 pictures on the dock bar, drawn by hand in the night palette.

class QWidget;

namespace velmora::night {

enum class DockIcon { ClockFace, Star, Telescope };

// Each makes a 20 x 20 drawing surface inside `holder` (added to the holder's layout when it has
// one) and returns it.
QWidget *_draw_tiny_neon_icon(QWidget *holder); // clock face
QWidget *_draw_tiny_star(QWidget *holder); // five-pointed star
QWidget *_draw_tiny_telescope(QWidget *holder); // telescope on a stand
QWidget *draw_dock_icon(DockIcon icon, QWidget *holder);

// The object name of the drawing surface, for tests and style sheets.
inline constexpr const char DOCK_ICON_NAME[] = "night_dock_icon";

} // namespace velmora::night
