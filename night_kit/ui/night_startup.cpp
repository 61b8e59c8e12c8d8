#include "night_startup.h"

#include "geometry.h"
#include "title_frame.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace velmora::night {

namespace {

// Timers of a fade run in the context of the faded window's parent: they must outlive the window
// (its destruction by other code still ends in `done`) but die with the program's windows.
QObject *fade_context(QWidget *win)
{
    if (win && win->parent())
        return win->parent();
    return QCoreApplication::instance();
}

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

void fade_tick(QPointer<QWidget> win, int tick, int steps, int interval_ms,
               std::shared_ptr<std::function<void()>> done, QObject *context)
{
    if (!win) {
        (*done)();
        return;
    }
    win->setWindowOpacity(fade_opacity(tick, steps));
    if (tick < steps) {
        QTimer::singleShot(interval_ms, context,
                           [=] { fade_tick(win, tick + 1, steps, interval_ms, done, context); });
        return;
    }
    delete win.data();
    (*done)();
}

} // namespace

void prepare_night_application()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

QWidget *_make_black_window(QWidget *parent, const QRect &geometry)
{
    auto *w = new QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                          | Qt::NoDropShadowWindowHint);
    paint_black(w);
    w->setGeometry(geometry);
    w->setWindowOpacity(1.0);
    // No native window is made here: asking for one now would also make the hidden main
    // window's, whose later show then draws into a window already gone.
    return w;
}

void _set_on_top(QWidget *win, bool on)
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
    win->setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

void fade(QWidget *win, int total_ms, int steps, std::function<void()> done)
{
    auto once = std::make_shared<std::function<void()>>(std::move(done));
    if (!*once)
        *once = [] {};
    if (!win) {
        (*once)();
        return;
    }
    fade_tick(QPointer<QWidget>(win), 0, std::max(0, steps), fade_tick_ms(total_ms, steps), once,
              fade_context(win));
}

void start_veil_fade(QWidget *veil, int fade_ms, int fade_steps)
{
    fade(veil, fade_ms, fade_steps, [] {});
}

void reveal_main(QWidget *root, RevealVariant reveal)
{
    if (!root || reveal == RevealVariant::EarlyShow)
        return;
    root->setWindowOpacity(0.0);
    if (reveal == RevealVariant::LateRevealOnTopPulse) {
        center_on_screen(root, PULSE_MAIN_SIZE.width(), PULSE_MAIN_SIZE.height());
        _set_on_top(root, true);
    }
    root->show();
    QPointer<QWidget> main(root);
    QTimer::singleShot(REVEAL_OPAQUE_MS, root, [main] { main->setWindowOpacity(1.0); });
    if (reveal == RevealVariant::LateRevealOnTopPulse)
        QTimer::singleShot(REVEAL_ON_TOP_MS, root, [main] { _set_on_top(main, false); });
}

bool night_safe_startup(QWidget *root, const QString &splash_png_path, int min_ms, int fade_ms,
                        int fade_steps, RevealVariant reveal, QSize fallback_splash,
                        StartupWindows *made)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!root || !screen)
        return false;
    const QSize screen_size = screen->geometry().size();

    QWidget *veil = _make_black_window(root, QRect(QPoint(0, 0), screen_size));

    const QPixmap picture(splash_png_path);
    const QSize splash_size = picture.isNull() ? fallback_splash : picture.size();
    QWidget *splash = _make_black_window(veil, centered_on_screen(screen_size, splash_size));
    auto *label = new QLabel(splash);
    paint_black(label);
    label->setGeometry(QRect(QPoint(0, 0), splash_size));
    if (!picture.isNull())
        label->setPixmap(picture);

    veil->show();
    splash->show();
    splash->raise();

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

    QPointer<QWidget> veil_ref(veil);
    QPointer<QWidget> splash_ref(splash);
    QPointer<QWidget> main(root);
    QTimer::singleShot(min_ms, root, [=] {
        fade(splash_ref, fade_ms, fade_steps, [=] {
            if (reveal == RevealVariant::EarlyShow) {
                start_veil_fade(veil_ref, fade_ms, fade_steps);
                return;
            }
            reveal_main(main, reveal);
            fade(veil_ref, fade_ms, fade_steps, [] {});
        });
    });

    if (made)
        *made = StartupWindows { veil, splash };
    return true;
}

bool night_safe_startup(QWidget *root, const QString &splash_png_path, const ProgramValues &values,
                        StartupWindows *made)
{
    return night_safe_startup(root, splash_png_path, values.min_ms, values.fade_ms,
                              values.fade_steps, values.reveal, values.fallback_splash, made);
}

} // namespace velmora::night
