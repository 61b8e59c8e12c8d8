#pragma once

// Dock minimise and restore shield. A night-kit program minimises to a small always-on-top bar of
// its own at the bottom-left of the work area instead of the system's minimise; releasing the
// pointer on the bar (or Escape on it) brings the main window back behind a black cover over the
// whole desktop, the restore shield, which then fades out.

#include "core/dock_geometry.h"
#include "dock_icons.h"
#include "window_fade.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

namespace velmora::night {

// A program's dock bar.
struct DockOptions
{
    DockConstants geometry;
    DockIcon icon = DockIcon::ClockFace;
    bool borderless_on_restore
            = false; // re-applied to the main window when it comes back from the dock
};

// Hides `main` and shows its dock bar with `title`, recorded in `dock_bar` (the program's own
// reference, which must live as long as `main`: a member of the main window object). When a bar
// is already recorded the window is only hidden and that bar keeps its first title. Returns the
// bar. Closing the bar through the window system (Alt+F4) closes `main`, which ends the program
// as its close glyph does.
//   void MainWindow::minimize_to_dock(const QString &title)
//   { night::minimize_to_dock(this, dock_bar, DOCK, title); }
QWidget *minimize_to_dock(QWidget *main, QPointer<QWidget> &dock_bar, const DockOptions &options,
                          const QString &title);

// The dock bar's rectangle for `win` and a program's dock constants.
QRect _dock_geometry(const QWidget *win, const DockConstants &dock);

// The restore shield: black, borderless, always on top, over shield_area (screens.h), child of
// `parent`, shown and raised at opacity 1.0.
QWidget *make_restore_shield(QWidget *parent);

// Destroys the shield if it still exists.
void kill_shield(QPointer<QWidget> shield);

// Brings `main` back from its dock bar: shield up, main window shown transparent, bar destroyed,
// main window raised and focused, then 60 ms later made opaque while the shield fades in 20 steps
// of 40 ms (1.0, 0.95 ... 0.05) and goes at the 21st. Returns the shield's fade, started by then
// (null without a main window). Run by the bar itself; exposed for tests.
WindowFade *restore_from_dock(QWidget *main, QPointer<QWidget> bar, bool borderless);

// Object names of the bar's parts, for tests and style sheets.
inline constexpr const char DOCK_BAR_NAME[] = "night_dock_bar";
inline constexpr const char DOCK_TITLE_NAME[] = "night_dock_title";
inline constexpr const char DOCK_GLYPH_NAME[] = "night_dock_glyph";
inline constexpr const char RESTORE_SHIELD_NAME[] = "night_restore_shield";

} // namespace velmora::night
