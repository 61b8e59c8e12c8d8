/*
 * Sets the input focus over a short-lived display connection of its own, with CurrentTime in place
 * of an event's time.
 */
#include "x11_focus.h"

#include <QGuiApplication>

#ifdef REDPANE_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace velmora::redpane {

bool x11_take_focus(QWidget *window)
{
#ifdef REDPANE_HAVE_X11
    // X answers a focus request for an unviewable window with a BadMatch error.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->isVisible())
        return false;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XSetInputFocus(display, static_cast<Window>(window->winId()), RevertToParent, CurrentTime);
    XCloseDisplay(display); // sends the request
    return true;
#else
    Q_UNUSED(window);
    return false;
#endif
}

} // namespace velmora::redpane
