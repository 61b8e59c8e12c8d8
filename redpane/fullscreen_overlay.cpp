#include "fullscreen_overlay.h"

#include "winmgr/win_manager.h"

#include <QPainter>

namespace velmora::redpane {

const bool IS_WINDOWS = velmora::winmgr::is_windows();

namespace {

Qt::WindowFlags overlay_flags()
{
    Qt::WindowFlags flags = Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::Tool
                            | Qt::WindowTransparentForInput;
    // A window manager that frames a window gives the frame the pointer input that the window
    // itself refuses, so on X11 the overlays stay out of the window manager's hands
    // (override-redirect): no frame, nothing to click on.
    if (!IS_WINDOWS)
        flags |= Qt::X11BypassWindowManagerHint;
    return flags;
}

} // namespace

FullscreenOverlay::FullscreenOverlay(const QRect &screen_geometry)
    : QWidget(nullptr, overlay_flags())
{
    setGeometry(screen_geometry);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    show();
    make_window_click_through(this);
}

void FullscreenOverlay::update_contrast(int a)
{
    contrast_alpha = a;
    update();
}

void FullscreenOverlay::update_red_saturation(int a)
{
    red_alpha = a;
    update();
}

void FullscreenOverlay::update_red_brightness(int v)
{
    red_brightness = v;
    update();
}

void FullscreenOverlay::update_global_opacity(double op)
{
    global_opacity = op;
    setWindowOpacity(op);
}

void FullscreenOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Values above 255 are the callers' to prevent; QColor would reject them, so hold them here.
    if (contrast_alpha > 0)
        painter.fillRect(rect(), QColor(0, 0, 0, qMin(contrast_alpha, 255)));
    if (red_alpha > 0 && red_brightness > 0)
        painter.fillRect(rect(), QColor(qMin(red_brightness, 255), 0, 0, qMin(red_alpha, 255)));
    painter.end();
}

void make_window_click_through(QWidget *widget)
{
    if (!IS_WINDOWS)
        return;
    const WId handle = widget->winId();
    if (!handle)
        return;
    velmora::winmgr::make_click_through(static_cast<velmora::winmgr::NativeHandle>(handle));
}

} // namespace velmora::redpane
