/*
 * Walks a window through a list of opacities, then deletes the window and itself. Each step arms a
 * single-shot timer for the next, so one call to start() carries the fade to its end through the
 * event loop. The window is held by a guarded pointer, which reads null once other code has
 * deleted it.
 */
#include "window_fade.h"

#include "core/dock_geometry.h"

#include <QCoreApplication>

#include <algorithm>

namespace velmora::night {

namespace {

// The fade must outlive its window (a window destroyed by other code still ends it) but die with
// the program's windows.
QObject *fade_context(QWidget *win)
{
    if (win && win->parent())
        return win->parent();
    return QCoreApplication::instance();
}

} // namespace

WindowFade::WindowFade(QWidget *win, std::vector<double> opacities, int interval_ms)
    : QObject(fade_context(win))
    , _win(win)
    , _opacities(std::move(opacities))
    , _interval_ms(std::max(1, interval_ms))
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &WindowFade::step);
}

void WindowFade::start(int delay_ms)
{
    if (delay_ms <= 0) {
        step();
        return;
    }
    _timer.start(delay_ms);
}

void WindowFade::step()
{
    if (_finished)
        return;
    if (!_win || _next >= int(_opacities.size())) {
        finish();
        return;
    }
    const int index = _next++;
    const double opacity = _opacities[std::size_t(index)];
    _win->setWindowOpacity(opacity);
    emit stepped(index, opacity);
    // The last opacity ends the fade in the same call: three opacities 50 ms apart land at 0, 50
    // and 100 ms, and the window goes at 100.
    if (_next < int(_opacities.size())) {
        _timer.start(_interval_ms);
        return;
    }
    finish();
}

void WindowFade::finish()
{
    if (_finished)
        return;
    // Set first, so a call made during the deletion returns at once.
    _finished = true;
    _timer.stop();
    if (_win)
        delete _win.data();
    emit finished();
    deleteLater();
}

WindowFade *make_fade(QWidget *win, int total_ms, int steps)
{
    if (!win)
        return nullptr;
    return new WindowFade(win, fade_opacities(steps), fade_tick_ms(total_ms, steps));
}

} // namespace velmora::night
