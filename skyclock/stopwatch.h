#pragma once

// The stopwatch's count on a monotonic clock: the milliseconds of the runs before plus those since
// the last Start, so a window held busy for a while costs the count nothing. Every time is a
// reading of that clock in milliseconds, passed in. Qt Core only.

#include <QString>
#include <QtGlobal>

namespace velmora::sky {

class Stopwatch
{
public:
    bool running() const { return _running; }

    // Counts on from where the count stands (nothing added at the press). False, and nothing
    // changed, while it already runs.
    bool start(qint64 now_ms);
    // Stops, keeping the part of a second already run for the next start. False, and nothing
    // changed, while it is stopped.
    bool pause(qint64 now_ms);
    // Stopped at zero.
    void reset();

    // The whole count at `now_ms`; a reading before the last start adds nothing.
    qint64 elapsed_ms(qint64 now_ms) const;

private:
    qint64 _banked_ms = 0;
    qint64 _run_started_ms = 0;
    bool _running = false;
};

inline constexpr qint64 STOPWATCH_TICK_MS = 1000;

// How long after a count of `elapsed_ms` the count reaches its next whole second (1 to 1000).
qint64 ms_to_next_second(qint64 elapsed_ms);

// A count of whole seconds as "HH:MM:SS"; the hours go on past 99 ("100:00:00").
QString stopwatch_text(long long seconds);

} // namespace velmora::sky
