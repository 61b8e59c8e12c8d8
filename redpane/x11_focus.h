#pragma once

#include <QWidget>

namespace velmora::redpane {

// Gives the keyboard to a shown top-level window on X11 at once, whatever the time of the last
// focus change. A window that bypasses the window manager has no one to ask for the focus, and
// Qt's own request carries the time of the last event the program saw, which the X server
// ignores once another program has taken the focus since. Returns false where not on X11.
bool x11_take_focus(QWidget *window);

} // namespace velmora::redpane
