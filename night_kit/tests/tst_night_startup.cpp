#include "dock_geometry.h"
#include "night_startup.h"
#include "program_values.h"
#include "quiet_offscreen.h"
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

using namespace velmora::night;

namespace {

// Generous upper slack for a loaded machine or a sanitizer build; lower bounds allow the 5 %
// early firing that Qt permits for coarse timers.
constexpr qint64 SLACK_MS = 1500;

qint64 early(qint64 nominal_ms)
{
    return nominal_ms * 95 / 100 - 2;
}

// Records when watched objects are destroyed and when a widget is first shown.
class Timeline : public QObject
{
public:
    Timeline() { clock.start(); }

    void watch_destroyed(QObject *o, qint64 *at)
    {
        connect(o, &QObject::destroyed, this, [this, at] { *at = clock.elapsed(); });
    }
    void watch_shown(QWidget *w, qint64 *at)
    {
        shown_at = at;
        w->installEventFilter(this);
    }

    QElapsedTimer clock;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && shown_at && *shown_at < 0)
            *shown_at = clock.elapsed();
        return false;
    }

private:
    qint64 *shown_at = nullptr;
};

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

    void splash_placement_data();
    void splash_placement();

    void fade_sequence_data();
    void fade_sequence();
    void fade_of_a_window_destroyed_midway();
    void fade_of_nothing_calls_done_at_once();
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
// the reveal, then the veil fade; each step in order and near its nominal time.
void TestNightStartup::timeline()
{
    QFETCH(int, program);
    const ProgramValues values[] = { SKYCLOCK_VALUES, TRAILSTOP_VALUES, EXPOSCOPE_VALUES };
    const ProgramValues v = values[program];
    const qint64 fade_total = qint64(v.fade_steps) * fade_tick_ms(v.fade_ms, v.fade_steps);

    auto *main = new QWidget;
    main->resize(300, 200);
    main->hide();
    main->winId();
    QSignalSpy main_opacity(main->windowHandle(), &QWindow::opacityChanged);

    Timeline t;
    qint64 main_shown = -1, splash_gone = -1, veil_gone = -1, pulse_off = -1;
    t.watch_shown(main, &main_shown);

    StartupWindows made;
    QVERIFY(night_safe_startup(main, QStringLiteral(NIGHT_SPLASH_PNG), v, &made));

    // At once: the veil over the screen, the splash on it, both black and on top.
    QVERIFY(made.veil && made.splash);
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

    QSignalSpy veil_opacity(made.veil->windowHandle(), &QWindow::opacityChanged);
    t.watch_destroyed(made.splash, &splash_gone);
    t.watch_destroyed(made.veil, &veil_gone);

    if (v.reveal == RevealVariant::LateRevealOnTopPulse) {
        // At the reveal: 420 x 220 centred, on top, then no longer on top 500 ms later.
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), int(v.min_ms + fade_total + SLACK_MS));
        QVERIFY(main->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(main->geometry(), QRect(190, 190, 420, 220));
        QTRY_VERIFY_WITH_TIMEOUT(!(main->windowFlags() & Qt::WindowStaysOnTopHint),
                                 int(REVEAL_ON_TOP_MS + SLACK_MS));
        pulse_off = t.clock.elapsed();
    }
    QTRY_VERIFY_WITH_TIMEOUT(made.veil.isNull(), int(v.min_ms + 2 * fade_total + 2 * SLACK_MS));

    // The splash goes after the minimum time and its fade, the veil one fade later.
    QVERIFY2(splash_gone >= early(v.min_ms + fade_total), qPrintable(QString::number(splash_gone)));
    QVERIFY2(splash_gone <= v.min_ms + fade_total + SLACK_MS,
             qPrintable(QString::number(splash_gone)));
    QVERIFY(veil_gone - splash_gone >= early(fade_total));
    QVERIFY(veil_gone - splash_gone <= fade_total + SLACK_MS);
    // The veil fade set every opacity after its first (1.0, unchanged): 11/12 ... 0.
    const std::vector<double> veil_steps = doubles(veil_opacity);
    QCOMPARE(int(veil_steps.size()), v.fade_steps);
    QCOMPARE(veil_steps.back(), 0.0);

    if (v.reveal == RevealVariant::EarlyShow) {
        // Shown at once behind the veil; nothing happens to it when the fades run.
        QVERIFY(main_shown >= 0 && main_shown < early(v.min_ms));
        QCOMPARE(main_opacity.count(), 0);
    } else {
        // Shown only once the splash is gone, transparent first, opaque 40 ms later.
        QVERIFY(main_shown >= splash_gone);
        QVERIFY(main_shown < veil_gone);
        QCOMPARE(doubles(main_opacity), (std::vector<double> { 0.0, 1.0 }));
    }
    if (v.reveal == RevealVariant::LateRevealOnTopPulse) {
        QVERIFY(pulse_off - main_shown >= early(REVEAL_ON_TOP_MS));
        QVERIFY(main->isVisible());
    }
    QCOMPARE(main->windowOpacity(), 1.0);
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
    QVERIFY(night_safe_startup(main, path, 100000, 420, 12, RevealVariant::LateReveal, fallback,
                               &made));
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

// steps + 1 opacities from 1.0 to 0.0, one tick apart; the window destroyed; `done` once.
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
    int done = 0;
    QElapsedTimer clock;
    clock.start();
    fade(win, total_ms, steps, [&done] { ++done; });
    QTRY_COMPARE(done, 1);
    const qint64 took = clock.elapsed();

    QVERIFY(win.isNull());
    const std::vector<double> seen = doubles(opacity);
    QCOMPARE(int(seen.size()), steps + 1);
    QCOMPARE(seen.front(), 1.0);
    QCOMPARE(seen.back(), 0.0);
    QVERIFY2(took >= qint64(steps) * tick_ms, qPrintable(QString::number(took)));
    QVERIFY2(took <= qint64(steps) * tick_ms + SLACK_MS, qPrintable(QString::number(took)));
    QTest::qWait(50);
    QCOMPARE(done, 1);
}

// Other code destroys the window mid-fade: the next tick ends the fade with `done`, once.
void TestNightStartup::fade_of_a_window_destroyed_midway()
{
    QWidget parent;
    QPointer<QWidget> win = new QWidget(&parent, Qt::Tool);
    win->show();
    int done = 0;
    fade(win, 400, 10, [&done] { ++done; });
    QTest::qWait(100);
    QCOMPARE(done, 0);
    delete win.data();
    QTRY_COMPARE(done, 1);
    QTest::qWait(450);
    QCOMPARE(done, 1);
}

void TestNightStartup::fade_of_nothing_calls_done_at_once()
{
    int done = 0;
    fade(nullptr, 420, 12, [&done] { ++done; });
    QCOMPARE(done, 1);
    fade(nullptr, 420, 12, {}); // an empty `done` is no crash
}

// Closing the main window at any moment takes veil and splash with it; the pending timers never
// fire (a sanitizer build would catch one that did).
void TestNightStartup::closing_the_main_window_ends_the_startup()
{
    for (const qint64 close_at : { 50, 900 }) {
        auto *main = new QWidget;
        StartupWindows made;
        QVERIFY(night_safe_startup(main, QString(), 800, 320, 10,
                                   RevealVariant::LateRevealOnTopPulse, QSize(420, 420), &made));
        QTest::qWait(int(close_at));
        delete main;
        QVERIFY(made.veil.isNull());
        QVERIFY(made.splash.isNull());
        QTest::qWait(1000);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }
}

QTEST_MAIN(TestNightStartup)
#include "tst_night_startup.moc"
