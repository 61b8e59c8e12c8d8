/*
 * Runs the start-up as a chain of one-shot timers and fade signals, so it needs a running event
 * loop after the calls return. The veil and splash are shown at once; after the minimum time the
 * splash fades, and its end starts both the reveal of the main window and the veil's fade. A
 * counter in StartupRun joins those two ends into one `finished` signal. The windows and the
 * counter descend from the main window, and the timers have it as their context, so destroying it
 * ends the whole chain.
 */
#include "night_startup.h"

#include "core/geometry.h"
#include "window_place.h"
#include "winmgr/win_manager.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace velmora::night {

namespace {

// Sets black by palette and by style sheet, so the widget does not depend on which of the two the
// active style paints its background from.
void paint_black(QWidget *w)
{
    QPalette pal = w->palette();
    for (auto role : { QPalette::Window, QPalette::Base, QPalette::Button })
        pal.setColor(role, Qt::black);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    w->setAttribute(Qt::WA_StyledBackground, true);
    w->setStyleSheet(QStringLiteral("background-color: black; border: none;"));
}

} // namespace

void prepare_night_application()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // Windows laptops commonly run at 150 or 200 %: the windows follow the desktop's scale
    // factor, per monitor, as it is (no rounding), so at 100 % nothing changes. Elsewhere the
    // programs keep their pixel sizes, as before.
    if (winmgr::is_windows()) {
        // Qt reads these settings when the application object is made; set later they have no
        // effect. With PassThrough, 100 logical pixels at 150 % become 150, where rounding to a
        // whole factor would give 200.
        QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
        QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
                Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    }
}

QWidget *make_black_window(QWidget *parent, const QRect &geometry)
{
    // The flags make this a top-level window in spite of its parent, so `geometry` is in screen
    // coordinates, while the parent still owns and deletes it.
    auto *w = new QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                          | Qt::NoDropShadowWindowHint);
    paint_black(w);
    w->setGeometry(geometry);
    w->setWindowOpacity(1.0);
    // No native window is made here: asking for one now would also make the hidden main
    // window's, whose later show then draws into a window already gone.
    return w;
}

void set_on_top(QWidget *win, bool on)
{
    if (!win)
        return;
    QWindow *handle = win->windowHandle();
    if (handle) {
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
        // Keep the widget's own record in step without re-creating the window.
        win->overrideWindowFlags(on ? win->windowFlags() | Qt::WindowStaysOnTopHint
                                    : win->windowFlags() & ~Qt::WindowStaysOnTopHint);
        return;
    }
    // setWindowFlag() hides a widget that is showing, so it is used only while there is no native
    // window.
    win->setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

// Counts the ends to wait for: the veil fade, plus the on-top pulse in the variant that has one.
StartupRun::StartupRun(QWidget *root, RevealVariant reveal)
    : QObject(root)
    , _pending(reveal == RevealVariant::LateRevealOnTopPulse ? 2 : 1)
{ }

// The order of the ends does not matter: with a pulse the count goes 2, 1, 0 and `finished` comes
// on the second call. A call too many takes it below zero and emits nothing.
void StartupRun::part_done()
{
    if (--_pending == 0)
        emit finished();
}

void reveal_main(QWidget *root, const StartupOptions &options, std::function<void()> pulse_over)
{
    const RevealVariant reveal = options.reveal;
    if (!root || reveal == RevealVariant::EarlyShow)
        return;
    // Must come before show(), or the first frame would appear at full opacity.
    root->setWindowOpacity(0.0);
    if (reveal == RevealVariant::LateRevealOnTopPulse) {
        center_on_screen(root, options.pulse_size.width(), options.pulse_size.height());
        set_on_top(root, true);
    }
    root->show();
    QPointer<QWidget> main(root);
    QTimer::singleShot(REVEAL_OPAQUE_MS, root, [main] { main->setWindowOpacity(1.0); });
    if (reveal == RevealVariant::LateRevealOnTopPulse)
        QTimer::singleShot(REVEAL_ON_TOP_MS, root, [main, pulse_over] {
            set_on_top(main, false);
            if (pulse_over)
                pulse_over();
        });
}

bool night_safe_startup(QWidget *root, const QString &splash_png_path,
                        const StartupOptions &options, StartupWindows *made)
{
    const int fade_ms = options.fade_ms;
    const int fade_steps = options.fade_steps;
    const RevealVariant reveal = options.reveal;
    QScreen *screen = QGuiApplication::primaryScreen();
    // Checked before anything is made, so on false there is nothing to undo and `made` is
    // untouched.
    if (!root || !screen)
        return false;
    const QSize screen_size = screen->geometry().size();

    QWidget *veil = make_black_window(root, QRect(QPoint(0, 0), screen_size));

    const QPixmap picture(splash_png_path);
    // A picture that fails to load leaves a plain black splash of the fallback size; the timing
    // stays the same.
    const QSize splash_size = picture.isNull() ? options.fallback_splash : picture.size();
    // As a child of the veil, the splash is destroyed with it at the latest.
    QWidget *splash = make_black_window(veil, centered_on_screen(screen_size, splash_size));
    auto *label = new QLabel(splash);
    paint_black(label);
    label->setGeometry(QRect(QPoint(0, 0), splash_size));
    if (!picture.isNull())
        label->setPixmap(picture);

    veil->show();
    splash->show();
    splash->raise();

    // The layout is settled before the first centring. The second centring comes once the event
    // loop has run, and is skipped when the splash is already gone.
    if (reveal == RevealVariant::EarlyShow) {
        process_pending_layout(root);
        _center_to_widget(root, splash);
        root->show();
        QPointer<QWidget> main(root);
        QPointer<QWidget> over(splash);
        QTimer::singleShot(EARLY_RECENTRE_MS, root, [main, over] {
            if (over)
                _center_to_widget(main, over);
        });
    }

    auto *run = new StartupRun(root, reveal);
    QPointer<QWidget> veil_ref(veil);
    QPointer<QWidget> splash_ref(splash);
    QPointer<QWidget> main(root);
    QPointer<StartupRun> run_ref(run);
    const auto fade_veil = [=] {
        WindowFade *veil_fade = make_fade(veil_ref, fade_ms, fade_steps);
        // Without a fade the part counts as done at once, since `finished` would otherwise never
        // come.
        if (!veil_fade) {
            run_ref->part_done();
            return;
        }
        // Connected and announced before start(), so that neither the counter nor a listener
        // misses the fade's beginning or end.
        QObject::connect(veil_fade, &WindowFade::finished, run, [run] { run->part_done(); });
        emit run->veil_fade_started(veil_fade);
        veil_fade->start();
    };
    // The [=] capture copies `options` although it is a reference, so the caller's object may be
    // gone when the timer fires. With min_ms 2000, fade_ms 400 and the pulse variant, the splash
    // fades from 2000 to about 2400, the main window is opaque at 2440, the veil is gone at about
    // 2800, and the pulse ends at 2900, which emits `finished`.
    QTimer::singleShot(options.min_ms, root, [=] {
        WindowFade *splash_fade = make_fade(splash_ref, fade_ms, fade_steps);
        const auto splash_gone = [=] {
            if (!run_ref)
                return;
            // The main window is shown before the veil starts to fade, so there is something
            // beneath it as it thins.
            if (reveal != RevealVariant::EarlyShow)
                reveal_main(main, options, [run_ref] {
                    if (!run_ref)
                        return;
                    // Emitted before the part is counted, so listeners get it ahead of `finished`.
                    emit run_ref->on_top_pulse_over();
                    run_ref->part_done();
                });
            fade_veil();
        };
        if (!splash_fade) {
            splash_gone();
            return;
        }
        QObject::connect(splash_fade, &WindowFade::finished, run, splash_gone);
        emit run->splash_fade_started(splash_fade);
        splash_fade->start();
    });

    if (made)
        *made = StartupWindows { veil, splash, run };
    return true;
}

StartupWindows start_night_program(QWidget *root, const QString &splash_png_path,
                                   const StartupOptions &values, std::function<void()> at_min_ms)
{
    if (!root)
        return {};
    const bool pulse = values.reveal == RevealVariant::LateRevealOnTopPulse;
    // night_safe_startup() expects a hidden main window.
    root->hide();
    if (pulse)
        root->setWindowOpacity(0.0);

    StartupWindows made;
    if (!night_safe_startup(root, splash_png_path, values, &made)) {
        switch (values.reveal) {
        case RevealVariant::EarlyShow:
            root->show();
            break;
        case RevealVariant::LateRevealOnTopPulse:
            center_on_screen(root, values.pulse_size.width(), values.pulse_size.height());
            root->show();
            // Undoes the transparency set above; no reveal will run to do it in this case.
            root->setWindowOpacity(1.0);
            break;
        case RevealVariant::LateReveal:
            break; // the window comes out when `at_min_ms` builds and shows it
        }
    }
    // Armed even when the start-up could not be made, because the late reveal then depends on it
    // to show the window.
    if (at_min_ms)
        QTimer::singleShot(values.min_ms, root, std::move(at_min_ms));
    if (pulse) {
        // Armed after the splash timer but due first.
        const QSize size = values.pulse_size;
        QTimer::singleShot(PULSE_RECENTRE_MS, root,
                           [root, size] { center_on_screen(root, size.width(), size.height()); });
    }
    return made;
}

} // namespace velmora::night
