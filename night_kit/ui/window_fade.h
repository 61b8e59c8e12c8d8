#pragma once

// A window faded out in fixed steps and then destroyed, with signals for each step and for the
// end, so that callers and tests follow it without watching the clock.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace velmora::night {

// Sets each of `opacities` on the window in turn, the first when started, one every `interval_ms`
// after it, and destroys the window right after the last. The fade lives in the context of the
// window's parent (or the application): when that context goes, the fade goes with it and
// `finished` is never emitted. A window destroyed by other code ends the fade at its next step.
// The fade deletes itself after `finished`.
class WindowFade : public QObject
{
    Q_OBJECT

public:
    WindowFade(QWidget *win, std::vector<double> opacities, int interval_ms);

    // The first step at once, or `delay_ms` from now.
    void start(int delay_ms = 0);

    const std::vector<double> &opacities() const { return _opacities; }
    int interval_ms() const { return _interval_ms; }

signals:
    // Step `index` has set `opacity` on the window.
    void stepped(int index, double opacity);
    // The window is gone, by the fade's last step or by other code. Emitted once.
    void finished();

private:
    void step();
    void finish();

    QPointer<QWidget> _win;
    std::vector<double> _opacities;
    int _interval_ms;
    int _next = 0;
    bool _finished = false;
    QTimer _timer;
};

// The start-up fade of `win`: `steps` + 1 opacities from 1.0 to 0.0, one every
// max(1, total_ms / steps) ms. Not started yet; null for a null window.
WindowFade *make_fade(QWidget *win, int total_ms, int steps);

} // namespace velmora::night
