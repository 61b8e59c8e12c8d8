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
    , win_(win)
    , opacities_(std::move(opacities))
    , interval_ms_(std::max(1, interval_ms))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &WindowFade::step);
}

void WindowFade::start(int delay_ms)
{
    if (delay_ms <= 0) {
        step();
        return;
    }
    timer_.start(delay_ms);
}

void WindowFade::step()
{
    if (finished_)
        return;
    if (!win_ || next_ >= int(opacities_.size())) {
        finish();
        return;
    }
    const int index = next_++;
    const double opacity = opacities_[std::size_t(index)];
    win_->setWindowOpacity(opacity);
    emit stepped(index, opacity);
    if (next_ < int(opacities_.size())) {
        timer_.start(interval_ms_);
        return;
    }
    finish();
}

void WindowFade::finish()
{
    if (finished_)
        return;
    finished_ = true;
    timer_.stop();
    if (win_)
        delete win_.data();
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
