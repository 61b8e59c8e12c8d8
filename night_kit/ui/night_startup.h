#pragma once

// Night-safe start-up: a black veil over the screen with the splash picture centred on it; after
// the minimum splash time the splash fades out, then the veil, and the main window comes out from
// under it in the program's reveal variant. Every step is a one-shot timer on the UI thread, and a
// StartupRun reports the steps as signals.

#include "window_fade.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

namespace velmora::night {

// How the main window comes out from under the start-up veil.
enum class RevealVariant {
    EarlyShow, // shown behind the veil at once, centred on the splash
    LateReveal, // shown transparent when the splash has faded, opaque 40 ms later
    LateRevealOnTopPulse, // as LateReveal, centred at the pulse size, on top for 500 ms
};

// A program's start-up values.
struct StartupOptions
{
    int min_ms = 0; // minimum splash time
    int fade_ms = 0; // time of each fade, splash and veil
    int fade_steps = 1; // opacity steps of each fade
    QSize fallback_splash; // splash size when the picture cannot be loaded
    RevealVariant reveal = RevealVariant::EarlyShow;
    QSize pulse_size; // LateRevealOnTopPulse: the main window's size, centred, at the reveal
};

// Call first thing in main(), before the QApplication is made. The night-kit programs draw no
// OpenGL, so on X11 the platform is told not to probe for it: that probe alone holds back the
// first window, the veil, by about 100 ms. A value already set in the environment is kept. On
// Windows the windows follow the desktop's scale factor (200 %: twice the size).
void prepare_night_application();

// The progress of one start-up, a child of the main window (so it ends with it).
class StartupRun : public QObject
{
    Q_OBJECT

public:
    StartupRun(QWidget *root, RevealVariant reveal);

    // One of the last parts (veil fade, on-top pulse) is over; the last emits `finished`.
    void part_done();

signals:
    // The splash fade begins (the minimum splash time is over).
    void splash_fade_started(WindowFade *fade);
    // The splash is gone; the veil fade begins.
    void veil_fade_started(WindowFade *fade);
    // The main window of the on-top pulse variant is no longer on top.
    void on_top_pulse_over();
    // The veil is gone and, after an on-top pulse, the main window is no longer on top.
    void finished();

private:
    int _pending;
};

// The two windows of a start-up, either null once its fade has destroyed it, and its progress.
struct StartupWindows
{
    QPointer<QWidget> veil;
    QPointer<QWidget> splash;
    QPointer<StartupRun> run;
};

// Covers the screen with the veil and the splash, applies the early-show steps for that variant,
// schedules the splash fade `min_ms` later and returns at once. `root` must exist and be hidden.
// Returns false, making nothing, when there is no main window or no screen to cover; the program
// then shows its main window directly.
bool night_safe_startup(QWidget *root, const QString &splash_png_path,
                        const StartupOptions &options, StartupWindows *made = nullptr);

// A program's start-up, run from its main() once the main window `root` is built: `root` hidden
// (and transparent for the on-top pulse), the night-safe start-up with the program's values, then
// `at_min_ms`, when given, at the minimum splash time (armed after the start-up's own timer of that
// length, so the splash fade begins first). The on-top pulse variant is centred at its pulse size
// once more 10 ms in. When the start-up cannot be made the window comes out directly: shown (early
// show); centred at the pulse size, shown and opaque (on-top pulse); left to `at_min_ms` (late
// reveal). Returns what the start-up made (all null when it could not be made).
StartupWindows start_night_program(QWidget *root, const QString &splash_png_path,
                                   const StartupOptions &values,
                                   std::function<void()> at_min_ms = {});

// The late reveal of the main window, run when the splash has faded: transparent, shown, opaque
// 40 ms later; the on-top pulse variant also centres it at the pulse size and keeps it on top for
// 500 ms, then calls `pulse_over`. Does nothing for the early-show variant.
void reveal_main(QWidget *root, const StartupOptions &options,
                 std::function<void()> pulse_over = {});

// A borderless, always-on-top black window, child of `parent`, at `geometry`, black from its
// very first mapped frame (palette, style and native background set before it is shown). Veil,
// splash and restore shield are made with it. Not shown yet.
QWidget *make_black_window(QWidget *parent, const QRect &geometry);

// Turns always-on-top on or off. A window that has its native window is changed there only, so it
// is neither hidden nor made anew.
void set_on_top(QWidget *win, bool on);

// Times of the reveal steps.
inline constexpr int REVEAL_OPAQUE_MS = 40;
inline constexpr int REVEAL_ON_TOP_MS = 500;
inline constexpr int EARLY_RECENTRE_MS = 10;
inline constexpr int PULSE_RECENTRE_MS = 10;

} // namespace velmora::night
