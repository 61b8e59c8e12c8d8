#pragma once

// Which screen holds a window and what its work area is: one answer for the dock bar, the restore
// shield, window placement, tool tips and drop-down lists.

#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace velmora::night {

// The screen that holds `widget`'s window, found by the window's place (screen_holding in
// core/dock_geometry.h), also while it is hidden, as during a restore. Without a widget the
// primary screen; null without any screen.
QScreen *screen_of(const QWidget *widget);

// The size of that screen; 0 x 0 without a screen.
QSize screen_size_of(const QWidget *widget);

// The work area of that screen: Qt's available geometry. Empty without a screen.
QRect work_area_of(const QWidget *widget);

// The work area the dock bar stands in: on Windows the window manager's (the primary display less
// the task bar), in Qt's pixels; elsewhere work_area_of().
QRect dock_work_area(const QWidget *widget);

// What the restore shield covers: on Windows the rectangle that holds every display, elsewhere the
// whole screen that holds `widget`, not the desktop that spans every screen.
QRect shield_area(const QWidget *widget);

} // namespace velmora::night
