#include "borderless.h"

#include "window_place.h"
#include "winmgr/win_manager.h"

#include <QWidget>
#include <QWindow>

namespace velmora::night {

void restyle_native_frame(QWidget *main)
{
    if (winmgr::is_windows()) {
        process_pending_layout(main);
        winmgr::restyle_frameless(static_cast<winmgr::NativeHandle>(main->winId()));
        return;
    }
    make_borderless(main);
}

void make_borderless(QWidget *window)
{
    const Qt::WindowFlags flags = window->windowFlags() | Qt::Window | Qt::FramelessWindowHint;
    QWindow *handle = window->windowHandle();
    if (!handle) {
        if (window->windowFlags() != flags)
            window->setWindowFlags(flags); // not created yet: nothing to re-map
        return;
    }
    // QWidget::setWindowFlags would hide a shown window; tell the native window instead.
    window->overrideWindowFlags(flags);
    handle->setFlags(handle->flags() | Qt::FramelessWindowHint);
}

} // namespace velmora::night
