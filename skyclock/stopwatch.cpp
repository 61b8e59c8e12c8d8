#include "stopwatch.h"

#include <algorithm>

namespace velmora::sky {

bool Stopwatch::start(qint64 now_ms)
{
    if (_running)
        return false;
    _running = true;
    _run_started_ms = now_ms;
    return true;
}

bool Stopwatch::pause(qint64 now_ms)
{
    if (!_running)
        return false;
    _running = false;
    _banked_ms += std::max<qint64>(0, now_ms - _run_started_ms);
    return true;
}

void Stopwatch::reset()
{
    _running = false;
    _banked_ms = 0;
}

qint64 Stopwatch::elapsed_ms(qint64 now_ms) const
{
    if (!_running)
        return _banked_ms;
    return _banked_ms + std::max<qint64>(0, now_ms - _run_started_ms);
}

qint64 ms_to_next_second(qint64 elapsed_ms)
{
    return STOPWATCH_TICK_MS - elapsed_ms % STOPWATCH_TICK_MS;
}

QString stopwatch_text(long long seconds)
{
    const auto two_digits = [](long long value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    return QStringLiteral("%1:%2:%3")
            .arg(two_digits(seconds / 3600), two_digits(seconds % 3600 / 60),
                 two_digits(seconds % 60));
}

} // namespace velmora::sky
