#include "core/dock_geometry.h"
#include "kit_looks.h"
#include "quiet_offscreen.h"
#include "ui/night_startup.h"
#include "widget_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <QSignalSpy>
#include <QtTest>

#include <vector>

using namespace velmora;
using namespace velmora::night;

namespace {

// Guards against a hang only; no step is held to an upper time bound.
constexpr int HANG_GUARD_MS = 60000;

// Lower bounds allow the 5 % early firing that Qt permits for coarse timers.
qint64 early(qint64 nominal_ms)
{
    return nominal_ms * 95 / 100 - 2;
}

std::vector<double> doubles(const QSignalSpy &spy)
{
    std::vector<double> out;
    for (const QList<QVariant> &args : spy)
        out.push_back(args.at(0).toDouble());
    return out;
}

} // namespace

class TestNightStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { quiet_offscreen_warnings(); }
    void cleanup();

    void timeline_data();
    void timeline();

    void program_start_data();
    void program_start();

    void splash_placement_data();
    void splash_placement();

    void fade_sequence_data();
    void fade_sequence();
    void fade_of_a_window_destroyed_midway();
    void fade_of_nothing_and_fade_of_an_orphan();
    void closing_the_main_window_ends_the_startup();
};

void TestNightStartup::cleanup()
{
    velmora::night::test::delete_top_level_windows();
}

void TestNightStartup::timeline_data()
{
    QTest::addColumn<int>("program");
    QTest::newRow("skyclock: early show") << 0;
    QTest::newRow("trailstop: late reveal with on-top pulse") << 1;
    QTest::newRow("exposcope: late reveal") << 2;
}

// The whole start-up on real timers: veil and splash at once, splash fade after the minimum time,
// the reveal, then the veil fade; each step in order, with its opacities, and no earlier than its
// nominal time.
void TestNightStartup::timeline()
{
    QFETCH(int, program);
    const StartupOptions values[]
            = { velmora::night::test::steady::STARTUP, velmora::night::test::ringed::STARTUP,
                velmora::night::test::themed::STARTUP };
    const StartupOptions v = values[program];
    const qint64 fade_total = qint64(v.fade_steps) * fade_tick_ms(v.fade_ms, v.fade_steps);

    auto *main = new QWidget;
    main->resize(300, 200);
    main->hide();
    main->winId();
    QSignalSpy main_opacity(main->windowHandle(), &QWindow::opacityChanged);

    QElapsedTimer clock;
    clock.start();
    StartupWindows made;
    QVERIFY(night_safe_startup(main, QStringLiteral(NIGHT_SPLASH_PNG), v, &made));

    // At once: the veil over the screen, the splash on it, both black and on top.
    QVERIFY(made.veil && made.splash && made.run);
    QVERIFY(made.veil->isVisible());
    QVERIFY(made.splash->isVisible());
    QCOMPARE(made.veil->geometry(), QGuiApplication::primaryScreen()->geometry());
    QCOMPARE(made.veil->parentWidget(), main);
    QCOMPARE(made.splash->parentWidget(), made.veil.data());
    QVERIFY(made.veil->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(made.splash->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(made.veil->windowOpacity(), 1.0);
    QCOMPARE(made.veil->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(main->isVisible(), v.reveal == RevealVariant::EarlyShow);

    // Each event in the order it happens, with the time it happened.
    QStringList events;
    qint64 splash_fade_at = -1, splash_gone = -1, veil_gone = -1, main_shown = -1, pulse_off = -1;
    std::vector<double> splash_steps, veil_steps;
    const auto note = [&](const QString &what, qint64 *at) {
        events << what;
        if (at)
            *at = clock.elapsed();
    };
    connect(made.veil, &QObject::destroyed, this,
            [&] { note(QStringLiteral("veil gone"), &veil_gone); });
    connect(made.splash, &QObject::destroyed, this,
            [&] { note(QStringLiteral("splash gone"), &splash_gone); });
    connect(made.run, &StartupRun::splash_fade_started, this, [&](WindowFade *f) {
        note(QStringLiteral("splash fade"), &splash_fade_at);
        connect(f, &WindowFade::stepped, this, [&](int, double o) { splash_steps.push_back(o); });
    });
    connect(made.run, &StartupRun::veil_fade_started, this, [&](WindowFade *f) {
        note(QStringLiteral("veil fade"), nullptr);
        if (v.reveal != RevealVariant::EarlyShow) {
            // The reveal ran just before: shown transparent, on top for the pulse.
            QCOMPARE(main->windowOpacity(), 0.0);
            QCOMPARE(bool(main->windowFlags() & Qt::WindowStaysOnTopHint),
                     v.reveal == RevealVariant::LateRevealOnTopPulse);
            if (v.reveal == RevealVariant::LateRevealOnTopPulse)
                QCOMPARE(main->geometry(), QRect(190, 190, 420, 220));
        }
        connect(f, &WindowFade::stepped, this, [&](int, double o) { veil_steps.push_back(o); });
    });
    struct ShownWatch : QObject
    {
        std::function<void()> shown;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Show && shown)
                shown();
            return false;
        }
    } watch;
    if (v.reveal != RevealVariant::EarlyShow) {
        watch.shown = [&] { note(QStringLiteral("main shown"), &main_shown); };
        main->installEventFilter(&watch);
    }
    if (v.reveal == RevealVariant::LateRevealOnTopPulse) {
        connect(made.run, &StartupRun::on_top_pulse_over, this, [&] {
            QVERIFY(!(main->windowFlags() & Qt::WindowStaysOnTopHint));
            note(QStringLiteral("pulse over"), &pulse_off);
        });
    }

    QSignalSpy finished(made.run, &StartupRun::finished);
    QVERIFY(finished.wait(HANG_GUARD_MS));
    note(QStringLiteral("finished"), nullptr);

    // The order of the steps.
    QStringList expected { QStringLiteral("splash fade"), QStringLiteral("splash gone") };
    if (v.reveal != RevealVariant::EarlyShow)
        expected << QStringLiteral("main shown");
    expected << QStringLiteral("veil fade") << QStringLiteral("veil gone");
    if (v.reveal == RevealVariant::LateRevealOnTopPulse)
        expected << QStringLiteral("pulse over");
    expected << QStringLiteral("finished");
    QCOMPARE(events, expected);

    // Both fades showed every opacity, 1.0 first and 0.0 last.
    QCOMPARE(splash_steps, fade_opacities(v.fade_steps));
    QCOMPARE(veil_steps, fade_opacities(v.fade_steps));

    // No step before its time: the splash fade after the minimum time, each fade its whole length.
    QVERIFY2(splash_fade_at >= early(v.min_ms), qPrintable(QString::number(splash_fade_at)));
    QVERIFY(splash_gone - splash_fade_at >= early(fade_total));
    QVERIFY(veil_gone - splash_gone >= early(fade_total));
    if (v.reveal == RevealVariant::LateRevealOnTopPulse)
        QVERIFY(pulse_off - main_shown >= early(REVEAL_ON_TOP_MS));

    if (v.reveal == RevealVariant::EarlyShow) {
        // Shown at once behind the veil; nothing happens to it when the fades run.
        QCOMPARE(main_opacity.count(), 0);
    } else {
        // Transparent when shown, opaque 40 ms later.
        QCOMPARE(doubles(main_opacity), (std::vector<double> { 0.0, 1.0 }));
    }
    QVERIFY(main->isVisible());
    QVERIFY(!(main->windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(main->windowOpacity(), 1.0);
}

void TestNightStartup::program_start_data()
{
    timeline_data();
}

// A program's start-up from its main(): the window hidden (transparent for the on-top pulse), the
// program's build at the minimum time right after the splash fade begins, and the pulse variant
// centred at its pulse size before that.
void TestNightStartup::program_start()
{
    QFETCH(int, program);
    const StartupOptions values[]
            = { velmora::night::test::steady::STARTUP, velmora::night::test::ringed::STARTUP,
                velmora::night::test::themed::STARTUP };
    const StartupOptions v = values[program];
    const bool pulse = v.reveal == RevealVariant::LateRevealOnTopPulse;

    auto *main = new QWidget;
    main->resize(300, 200);
    QStringList events;
    QRect at_splash_fade;
    const StartupWindows made = start_night_program(main, QStringLiteral(NIGHT_SPLASH_PNG), v,
                                                    [&] { events << QStringLiteral("build"); });
    QVERIFY(made.veil && made.splash && made.run);
    QCOMPARE(main->isVisible(), v.reveal == RevealVariant::EarlyShow);
    QCOMPARE(main->windowOpacity(), pulse ? 0.0 : 1.0);
    connect(made.run, &StartupRun::splash_fade_started, this, [&] {
        events << QStringLiteral("splash fade");
        at_splash_fade = main->geometry();
    });
    QSignalSpy finished(made.run, &StartupRun::finished);
    QVERIFY(finished.wait(HANG_GUARD_MS));

    QCOMPARE(events, QStringList({ QStringLiteral("splash fade"), QStringLiteral("build") }));
    if (pulse) {
        QCOMPARE(at_splash_fade, QRect(190, 190, 420, 220));
        QCOMPARE(main->minimumSize(), main->maximumSize());
    }
    QVERIFY(main->isVisible());
    QCOMPARE(main->windowOpacity(), 1.0);

    // Nothing to start: nothing made, nothing run.
    QVERIFY(!start_night_program(nullptr, QString(), v, [] { QFAIL("ran"); }).run);
}

void TestNightStartup::splash_placement_data()
{
    QTest::addColumn<QSize>("picture"); // empty: no picture file
    QTest::addColumn<QSize>("fallback");
    QTest::addColumn<QRect>("expected");
    // The offscreen screen is 800 x 600.
    QTest::newRow("picture") << QSize(420, 420) << QSize(480, 720) << QRect(190, 90, 420, 420);
    QTest::newRow("missing, trailstop") << QSize() << QSize(420, 420) << QRect(190, 90, 420, 420);
    QTest::newRow("missing, skyclock") << QSize() << QSize(480, 720) << QRect(160, -60, 480, 720);
    QTest::newRow("larger than the screen")
            << QSize(1001, 700) << QSize(420, 420) << QRect(-101, -50, 1001, 700);
}

// The splash takes the picture's size, or the fallback size without one, and is centred with
// floor halves, at negative coordinates when larger than the screen.
void TestNightStartup::splash_placement()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, fallback);
    QFETCH(QRect, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("splash.png"));
    if (picture.isValid()) {
        QImage image(picture, QImage::Format_RGB32);
        image.fill(QColor(60, 0, 0));
        QVERIFY(image.save(path));
    }
    auto *main = new QWidget;
    StartupWindows made;
    QVERIFY(night_safe_startup(
            main, path, { 100000, 420, 12, fallback, RevealVariant::LateReveal, QSize() }, &made));
    QCOMPARE(made.splash->geometry(), expected);
    QCOMPARE(made.splash->palette().color(QPalette::Window), QColor(Qt::black));
}

void TestNightStartup::fade_sequence_data()
{
    QTest::addColumn<int>("total_ms");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("tick_ms");
    QTest::newRow("trailstop") << 320 << 10 << 32;
    QTest::newRow("skyclock, exposcope") << 420 << 12 << 35;
    QTest::newRow("less time than steps") << 5 << 10 << 1;
}

// steps + 1 opacities from 1.0 to 0.0, one tick apart; the window destroyed; `finished` once.
void TestNightStartup::fade_sequence()
{
    QFETCH(int, total_ms);
    QFETCH(int, steps);
    QFETCH(int, tick_ms);

    QWidget parent;
    QPointer<QWidget> win = new QWidget(&parent, Qt::Tool);
    win->winId();
    win->setWindowOpacity(0.5); // so that the first step, 1.0, shows in the spy
    QSignalSpy opacity(win->windowHandle(), &QWindow::opacityChanged);
    QPointer<WindowFade> f = make_fade(win, total_ms, steps);
    QVERIFY(f);
    QCOMPARE(f->interval_ms(), tick_ms);
    QCOMPARE(f->parent(), &parent);
    QSignalSpy stepped(f, &WindowFade::stepped);
    QSignalSpy finished(f, &WindowFade::finished);
    QElapsedTimer clock;
    clock.start();
    f->start();
    QCOMPARE(stepped.count(), 1); // the first step at once
    QVERIFY(finished.wait(HANG_GUARD_MS));
    const qint64 took = clock.elapsed();

    QVERIFY(win.isNull());
    QCOMPARE(doubles(opacity), fade_opacities(steps));
    QCOMPARE(stepped.count(), steps + 1);
    for (int i = 0; i < stepped.count(); ++i)
        QCOMPARE(stepped.at(i).at(0).toInt(), i);
    QVERIFY2(took >= early(qint64(steps) * tick_ms), qPrintable(QString::number(took)));
    // The fade goes after its end; nothing more comes from it.
    QTRY_VERIFY(f.isNull());
    QCOMPARE(finished.count(), 1);
}

// Other code destroys the window mid-fade: the next step ends the fade with `finished`, once.
void TestNightStartup::fade_of_a_window_destroyed_midway()
{
    QWidget parent;
    QPointer<QWidget> win = new QWidget(&parent, Qt::Tool);
    win->show();
    QPointer<WindowFade> f = make_fade(win, 400, 10);
    QSignalSpy stepped(f, &WindowFade::stepped);
    QSignalSpy finished(f, &WindowFade::finished);
    f->start();
    QVERIFY(stepped.wait(HANG_GUARD_MS)); // the second step
    QCOMPARE(finished.count(), 0);
    delete win.data();
    QVERIFY(finished.wait(HANG_GUARD_MS));
    QCOMPARE(stepped.count(), 2);
    QTRY_VERIFY(f.isNull());
    QCOMPARE(finished.count(), 1);
}

// Nothing to fade gives no fade; a fade whose parent goes ends without a word.
void TestNightStartup::fade_of_nothing_and_fade_of_an_orphan()
{
    QCOMPARE(make_fade(nullptr, 420, 12), nullptr);
    auto *parent = new QWidget;
    QPointer<QWidget> win = new QWidget(parent, Qt::Tool);
    QPointer<WindowFade> f = make_fade(win, 420, 12);
    QSignalSpy finished(f, &WindowFade::finished);
    f->start();
    delete parent;
    QVERIFY(win.isNull());
    QVERIFY(f.isNull());
    QCOMPARE(finished.count(), 0);
}

// Closing the main window at any moment takes veil, splash and the start-up's progress with it;
// nothing of the start-up runs afterwards (a sanitizer build would catch a step that did).
void TestNightStartup::closing_the_main_window_ends_the_startup()
{
    for (const bool during_fade : { false, true }) {
        auto *main = new QWidget;
        StartupWindows made;
        QVERIFY(night_safe_startup(main, QString(),
                                   { 800, 320, 10, QSize(420, 420),
                                     RevealVariant::LateRevealOnTopPulse, QSize(420, 220) },
                                   &made));
        if (during_fade) {
            QSignalSpy fade_started(made.run, &StartupRun::splash_fade_started);
            QVERIFY(fade_started.wait(HANG_GUARD_MS));
            QPointer<WindowFade> f = fade_started.at(0).at(0).value<WindowFade *>();
            QSignalSpy stepped(f, &WindowFade::stepped);
            QVERIFY(stepped.wait(HANG_GUARD_MS));
        }
        delete main;
        QVERIFY(made.veil.isNull());
        QVERIFY(made.splash.isNull());
        QVERIFY(made.run.isNull());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        QTest::qWait(1000); // any step left behind would run (and be caught) here
    }
}

QTEST_MAIN(TestNightStartup)
#include "tst_night_startup.moc"
