/*
 * Picks the screen that holds a widget's window and derives sizes and work areas from it. The
 * other functions build on screen_of(); the two that ask winmgr on Windows convert its rectangle
 * with from_native(), and use Qt's geometry of that screen when winmgr has none.
 */
#include "screens.h"

#include "core/dock_geometry.h"
#include "winmgr/win_manager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <vector>

namespace velmora::night {

QScreen *screen_of(const QWidget *widget)
{
    QScreen *primary = QGuiApplication::primaryScreen();
    if (!widget || !primary)
        return primary;
    // The primary screen goes first, so it wins below when two screens share one geometry, as
    // mirrored ones do.
    std::vector<QScreen *> order { primary };
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary)
            order.push_back(screen);
    }
    std::vector<QRect> rects;
    for (QScreen *screen : order)
        rects.push_back(screen->geometry());
    const QRect held = screen_holding(rects, widget->window()->frameGeometry());
    for (QScreen *screen : order) {
        if (screen->geometry() == held)
            return screen;
    }
    return primary;
}

QSize screen_size_of(const QWidget *widget)
{
    QScreen *screen = screen_of(widget);
    return screen ? screen->geometry().size() : QSize(0, 0);
}

QRect work_area_of(const QWidget *widget)
{
    QScreen *screen = screen_of(widget);
    return screen ? screen->availableGeometry() : QRect();
}

namespace {

// user32 answers in the screen's own pixels; Qt places windows in device-independent ones, which
// differ where the desktop is scaled (at 200 % one is two across). Screens keep their origin.
QRect from_native(const QRect &native, const QWidget *widget)
{
    QScreen *screen = screen_of(widget);
    const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
    if (scale == 1.0)
        return native;
    const QPoint origin = screen->geometry().topLeft();
    const QPoint top_left = origin + (native.topLeft() - origin) / scale;
    // Scales the edge just past the last pixel: at scale 2 and origin 0, a width of 3840 ends at
    // 1920, less one is 1919. Halving the last pixel, 3839, would round to 1920, one too wide.
    const QPoint bottom_right
            = origin
              + (native.topLeft() + QPoint(native.width(), native.height()) - origin) / scale;
    return QRect(top_left, bottom_right - QPoint(1, 1));
}

} // namespace

QRect dock_work_area(const QWidget *widget)
{
    if (winmgr::is_windows()) {
        // QRect counts both corners as inside, hence the minus one: left 0 and right 1920 give a
        // width of 1920.
        if (const auto area = winmgr::work_area())
            return from_native(
                    QRect(QPoint(area->left, area->top), QPoint(area->right - 1, area->bottom - 1)),
                    widget);
    }
    return work_area_of(widget);
}

QRect shield_area(const QWidget *widget)
{
    if (winmgr::is_windows()) {
        // Built from width and height, so no edge needs correcting here.
        if (const auto v = winmgr::virtual_screen())
            return from_native(QRect(v->left, v->top, v->width, v->height), widget);
    }
    QScreen *screen = screen_of(widget);
    return screen ? screen->geometry() : QRect();
}

} // namespace velmora::night
