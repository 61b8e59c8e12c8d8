#include "dock.h"
#include "dock_geometry.h"
#include "program_values.h"
#include "quiet_offscreen.h"
#include "widget_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <QSignalSpy>
#include <QtTest>

#include <vector>

using namespace velmora::night;

Q_DECLARE_METATYPE(velmora::night::DockIcon)

namespace {

constexpr int SLACK_MS = 1500;

// A stand-in main window with its dock bar reference, as a program keeps it.
struct Program
{
    Program(const ProgramValues &v = TRAILSTOP_VALUES)
        : values(v)
        , main(new QWidget)
    {
        main->setWindowFlag(Qt::FramelessWindowHint, v.borderless_on_restore);
        main->setGeometry(100, 100, 420, 220);
        main->show();
    }
    ~Program() { delete main.data(); }

    QWidget *dock(const QString &title) { return minimize_to_dock(main, bar, values, title); }
    QWidget *part(const char *name) const { return bar->findChild<QWidget *>(name); }
    QString title() const { return bar->findChild<QLabel *>(DOCK_TITLE_NAME)->text(); }

    ProgramValues values;
    QPointer<QWidget> main;
    QPointer<QWidget> bar;
};

void send_mouse(QWidget *target, QEvent::Type type, QPoint global, Qt::MouseButtons held)
{
    // Built by hand: QTest::mouseMove delivers no move while a button is held.
    QMouseEvent event(type, target->mapFromGlobal(global), global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

QWidget *shield_of(QWidget *main)
{
    return main->findChild<QWidget *>(RESTORE_SHIELD_NAME);
}

} // namespace

class TestDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { quiet_offscreen_warnings(); }
    void cleanup();

    void docking_places_the_bar_data();
    void docking_places_the_bar();
    void docking_twice_keeps_one_bar_and_its_first_title();
    void release_on_the_bar_restores_data();
    void release_on_the_bar_restores();
    void escape_on_the_bar_restores();
    void closing_the_bar_ends_the_program();
    void restore_sequence_and_shield_fade();
    void closing_during_the_shield_fade();
    void shield_destroyed_by_other_code();
    void icons_data();
    void icons();
};

void TestDock::cleanup()
{
    velmora::night::test::delete_top_level_windows();
}

void TestDock::docking_places_the_bar_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("left");
    // The offscreen screen: work area 0, 0, 800, 600, so every bar at y = 600 - 34 - 6.
    QTest::newRow("skyclock") << 0 << 548;
    QTest::newRow("trailstop") << 1 << 822;
    QTest::newRow("exposcope") << 2 << 282;
}

void TestDock::docking_places_the_bar()
{
    QFETCH(int, program);
    QFETCH(int, left);
    const ProgramValues values[] = { SKYCLOCK_VALUES, TRAILSTOP_VALUES, EXPOSCOPE_VALUES };
    Program p(values[program]);

    const velmora::winmgr::WorkArea area = _work_area(p.main);
    QCOMPARE(QRect(area.left, area.top, area.right, area.bottom), QRect(0, 0, 800, 600));

    QWidget *bar = p.dock(QStringLiteral("UTC / GPS / Weather"));
    QVERIFY(bar);
    QCOMPARE(p.bar.data(), bar);
    QVERIFY(!p.main->isVisible());
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->parentWidget(), p.main.data());
    QVERIFY(bar->isWindow());
    QVERIFY(bar->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(bar->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(bar->geometry(), QRect(left, 560, 260, 34));
    QCOMPARE(p.title(), QStringLiteral("UTC / GPS / Weather"));
    QVERIFY(p.part(DOCK_ICON_NAME));
    QCOMPARE(p.part(DOCK_GLYPH_NAME)->property("text").toString(), QStringLiteral("\u25A1"));
}

void TestDock::docking_twice_keeps_one_bar_and_its_first_title()
{
    Program p;
    QWidget *first = p.dock(QStringLiteral("500 Rule Calculator"));
    p.main->show(); // shown by other means, then docked by the other trigger
    QWidget *second = p.dock(QStringLiteral("trailstop"));
    QCOMPARE(second, first);
    QVERIFY(!p.main->isVisible());
    QCOMPARE(p.main->findChildren<QWidget *>(DOCK_BAR_NAME).size(), 1);
    QCOMPARE(p.title(), QStringLiteral("500 Rule Calculator"));
}

void TestDock::release_on_the_bar_restores_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("drags");
    QTest::newRow("title") << QString(DOCK_TITLE_NAME) << true;
    QTest::newRow("icon") << QString(DOCK_ICON_NAME) << true;
    QTest::newRow("restore glyph") << QString(DOCK_GLYPH_NAME) << false;
}

// Press, drag and release: the bar follows the pointer (except from the glyph), and the release
// restores the main window wherever the bar then is.
void TestDock::release_on_the_bar_restores()
{
    QFETCH(QString, part);
    QFETCH(bool, drags);
    Program p;
    p.dock(QStringLiteral("trailstop"));
    QWidget *source = p.bar->findChild<QWidget *>(part);
    QVERIFY(source);
    const QPoint start = p.bar->pos();
    const QPoint press = source->mapToGlobal(QPoint(3, 3));

    send_mouse(source, QEvent::MouseButtonPress, press, Qt::LeftButton);
    send_mouse(source, QEvent::MouseMove, press + QPoint(40, -30), Qt::LeftButton);
    QCOMPARE(p.bar->pos(), drags ? start + QPoint(40, -30) : start);
    QVERIFY(!p.main->isVisible());
    send_mouse(source, QEvent::MouseMove, press + QPoint(70, -50), Qt::LeftButton);
    send_mouse(source, QEvent::MouseButtonRelease, press + QPoint(70, -50), Qt::NoButton);

    QTRY_VERIFY(p.main->isVisible());
    QVERIFY(p.bar.isNull());
    QCOMPARE(p.main->geometry(), QRect(100, 100, 420, 220)); // where it was
    QVERIFY(p.main->windowFlags() & Qt::FramelessWindowHint);
    // Docking again makes a new bar at the dock position.
    QCOMPARE(p.dock(QStringLiteral("again"))->pos(), start);
}

void TestDock::escape_on_the_bar_restores()
{
    Program p;
    p.dock(QStringLiteral("trailstop"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(p.bar, &escape);
    QTRY_VERIFY(p.main->isVisible());
    QVERIFY(p.bar.isNull());
}

// Shield over the virtual screen at once, main window transparent, bar gone; 60 ms later the main
// window opaque; the shield shows 1.0, 0.95 ... 0.05 one step per 40 ms, then goes.
void TestDock::closing_the_bar_ends_the_program()
{
    // As the window manager's close (Alt+F4) arrives: a spontaneous close event on the bar.
    Program p;
    p.main->setAttribute(Qt::WA_DeleteOnClose);
    QWidget *bar = p.dock(QStringLiteral("500 Rule Calculator"));
    QVERIFY(bar->windowHandle());
    bar->windowHandle()->close(); // goes the way of the window system's close request
    // The main window goes, the bar with it, and nothing of the program is left on screen.
    QTRY_VERIFY(!p.main);
    QVERIFY(!p.bar);
}

void TestDock::restore_sequence_and_shield_fade()
{
    Program p(SKYCLOCK_VALUES);
    p.main->winId();
    QSignalSpy main_opacity(p.main->windowHandle(), &QWindow::opacityChanged);
    p.dock(QStringLiteral("UTC / GPS / Weather"));

    QElapsedTimer clock;
    clock.start();
    _restore_from_dock(p.main, p.bar, false);

    QPointer<QWidget> shield = shield_of(p.main);
    QVERIFY(shield);
    QVERIFY(shield->isVisible());
    QCOMPARE(shield->geometry(), QRect(0, 0, 800, 600));
    QVERIFY(shield->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(shield->windowOpacity(), 1.0);
    QVERIFY(p.bar.isNull());
    QVERIFY(p.main->isVisible());
    QCOMPARE(p.main->windowOpacity(), 0.0);
    QSignalSpy shield_opacity(shield->windowHandle(), &QWindow::opacityChanged);
    qint64 shield_gone = -1;
    connect(shield, &QObject::destroyed, this, [&] { shield_gone = clock.elapsed(); });

    QTRY_COMPARE(p.main->windowOpacity(), 1.0);
    QVERIFY(clock.elapsed() >= SHIELD_DELAY_MS);
    QVERIFY(shield);
    QTRY_VERIFY_WITH_TIMEOUT(shield.isNull(), 860 + SLACK_MS);

    QCOMPARE(main_opacity.count(), 2); // 0.0, then 1.0
    // Step 0 keeps 1.0 (no change signalled), then 19 changes down to 0.05.
    std::vector<double> seen;
    for (const QList<QVariant> &args : shield_opacity)
        seen.push_back(args.at(0).toDouble());
    QCOMPARE(int(seen.size()), SHIELD_STEPS - 1);
    QVERIFY(qAbs(seen.front() - 0.95) < 1e-9);
    QVERIFY(qAbs(seen.back() - 0.05) < 1e-9);
    QVERIFY2(shield_gone >= SHIELD_DELAY_MS + SHIELD_STEPS * SHIELD_STEP_MS - 10,
             qPrintable(QString::number(shield_gone)));
}

// Closing the main window during the fade takes the shield with it; no step fires afterwards.
void TestDock::closing_during_the_shield_fade()
{
    auto *p = new Program;
    p->dock(QStringLiteral("trailstop"));
    _restore_from_dock(p->main, p->bar, true);
    QPointer<QWidget> shield = shield_of(p->main);
    QTest::qWait(200);
    QVERIFY(shield);
    delete p;
    QVERIFY(shield.isNull());
    QTest::qWait(900);
}

void TestDock::shield_destroyed_by_other_code()
{
    Program p;
    p.dock(QStringLiteral("trailstop"));
    _restore_from_dock(p.main, p.bar, true);
    QPointer<QWidget> shield = shield_of(p.main);
    _kill_shield(shield);
    QVERIFY(shield.isNull());
    _kill_shield(shield); // already gone: nothing happens
    QTRY_COMPARE(p.main->windowOpacity(), 1.0);
    QTest::qWait(200);
    QVERIFY(!shield_of(p.main));
}

void TestDock::icons_data()
{
    QTest::addColumn<DockIcon>("icon");
    QTest::addColumn<QPoint>("lit");
    QTest::newRow("clock face: minute hand") << DockIcon::ClockFace << QPoint(10, 7);
    QTest::newRow("star: top point") << DockIcon::Star << QPoint(10, 3);
    QTest::newRow("telescope: tube") << DockIcon::Telescope << QPoint(6, 9);
}

// Each icon is 20 x 20, red strokes on black and nothing a night eye would call bright.
void TestDock::icons()
{
    QFETCH(DockIcon, icon);
    QFETCH(QPoint, lit);
    QWidget holder;
    new QVBoxLayout(&holder);
    QWidget *surface = _draw_dock_icon(icon, &holder);
    QCOMPARE(surface->size(), QSize(20, 20));
    QCOMPARE(surface->parentWidget(), &holder);
    const QImage image = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(20, 20));
    QCOMPARE(velmora::night::test::bright_pixels(image), 0);
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            red += image.pixelColor(x, y).red() > 100;
    }
    QVERIFY(red >= 20);
    QVERIFY(image.pixelColor(lit).red() > 100);
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
}

QTEST_MAIN(TestDock)
#include "tst_dock.moc"
