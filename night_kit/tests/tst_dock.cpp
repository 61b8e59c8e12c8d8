#include "core/dock_geometry.h"
#include "kit_looks.h"
#include "quiet_offscreen.h"
#include "ui/dock.h"
#include "ui/screens.h"
#include "widget_fixture.h"

#include <QAccessible>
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

using namespace velmora;
using namespace velmora::night;

Q_DECLARE_METATYPE(velmora::night::DockIcon)

namespace {

// Guards against a hang only; no step is held to an upper time bound.
constexpr int HANG_GUARD_MS = 60000;

// A stand-in main window with its dock bar reference, as a program keeps it.
struct Program
{
    Program(const DockOptions &v = velmora::night::test::ringed::DOCK)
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

    DockOptions values;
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
    void restore_glyph_is_a_button_and_restores_inside_the_work_area();
    void press_on_the_rim_does_nothing();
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
    // The offscreen screen: work area 0, 0, 800, 600, so every bar at y = 600 - 34 - 6; a slot
    // past the right edge (548 and 822) stands at it, 800 - 260.
    QTest::newRow("skyclock") << 0 << 540;
    QTest::newRow("trailstop") << 1 << 540;
    QTest::newRow("exposcope") << 2 << 282;
}

void TestDock::docking_places_the_bar()
{
    QFETCH(int, program);
    QFETCH(int, left);
    const DockOptions values[]
            = { velmora::night::test::steady::DOCK, velmora::night::test::ringed::DOCK,
                velmora::night::test::themed::DOCK };
    Program p(values[program]);

    QCOMPARE(dock_work_area(p.main), QRect(0, 0, 800, 600));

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
    // Inside the 1-pixel rim, the icon has 8 pixels of space on its left and 7 above it.
    QCOMPARE(p.part(DOCK_ICON_NAME)->mapTo(bar, QPoint(0, 0)), QPoint(1 + 8, 1 + 7));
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

// The bar's 1-pixel rim is neither a drag source nor a restore trigger.
void TestDock::press_on_the_rim_does_nothing()
{
    Program p;
    p.dock(QStringLiteral("trailstop"));
    const QPoint start = p.bar->pos();
    const QPoint rim_point(0, p.bar->height() / 2);
    QWidget *rim = p.bar->childAt(rim_point);
    QVERIFY(rim);
    QVERIFY(rim->objectName().isEmpty()); // the rim frame, no named part
    const QPoint press = p.bar->mapToGlobal(rim_point);
    send_mouse(rim, QEvent::MouseButtonPress, press, Qt::LeftButton);
    send_mouse(rim, QEvent::MouseMove, press + QPoint(40, -30), Qt::LeftButton);
    send_mouse(rim, QEvent::MouseButtonRelease, press + QPoint(40, -30), Qt::NoButton);
    QCoreApplication::processEvents();
    QCOMPARE(p.bar->pos(), start);
    QVERIFY(p.bar);
    QVERIFY(!p.main->isVisible());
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

// Assistive tools meet the "□" as a button "Restore" whose press action restores; the restore
// brings a window that was dragged off the screen back inside the work area.
void TestDock::restore_glyph_is_a_button_and_restores_inside_the_work_area()
{
    Program p;
    p.main->move(700, -80); // partly off the 800 x 600 screen
    p.dock(QStringLiteral("trailstop"));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(p.part(DOCK_GLYPH_NAME));
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::Button);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Restore"));
    QVERIFY(a->actionInterface());
    QVERIFY(a->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(p.main->isVisible());
    QVERIFY(p.bar.isNull());
    QCOMPARE(p.main->geometry(), QRect(380, 0, 420, 220));
}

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

// Shield over the screen at once, main window transparent, bar gone; 60 ms later the main window
// opaque and the shield's fade begins: 1.0, 0.95 ... 0.05 one step per 40 ms, then 0.0 and gone.
void TestDock::restore_sequence_and_shield_fade()
{
    Program p(velmora::night::test::steady::DOCK);
    p.main->winId();
    QSignalSpy main_opacity(p.main->windowHandle(), &QWindow::opacityChanged);
    p.dock(QStringLiteral("UTC / GPS / Weather"));

    QElapsedTimer clock;
    clock.start();
    QPointer<WindowFade> fade = restore_from_dock(p.main, p.bar, false);
    QVERIFY(fade);

    QPointer<QWidget> shield = shield_of(p.main);
    QVERIFY(shield);
    QVERIFY(shield->isVisible());
    QCOMPARE(shield->geometry(), QRect(0, 0, 800, 600));
    QVERIFY(shield->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(shield->windowOpacity(), 1.0);
    QVERIFY(p.bar.isNull());
    QVERIFY(p.main->isVisible());
    QCOMPARE(p.main->windowOpacity(), 0.0);
    QCOMPARE(fade->interval_ms(), SHIELD_STEP_MS);

    // Main window opacity at each shield step, the shield's opacities, and when it went.
    std::vector<double> main_at_step, seen;
    qint64 first_step = -1, shield_gone = -1;
    connect(fade, &WindowFade::stepped, this, [&](int index, double opacity) {
        if (index == 0)
            first_step = clock.elapsed();
        main_at_step.push_back(p.main->windowOpacity());
        seen.push_back(opacity);
    });
    connect(shield, &QObject::destroyed, this, [&] { shield_gone = clock.elapsed(); });
    QSignalSpy finished(fade, &WindowFade::finished);
    QVERIFY(finished.wait(HANG_GUARD_MS));

    QVERIFY(shield.isNull());
    QCOMPARE(main_opacity.count(), 2); // 0.0, then 1.0 before the shield's first step
    QCOMPARE(int(seen.size()), SHIELD_STEPS + 1);
    for (int k = 0; k <= SHIELD_STEPS; ++k) {
        QVERIFY(qAbs(seen[std::size_t(k)] - (1.0 - 0.05 * k)) < 1e-9);
        QCOMPARE(main_at_step[std::size_t(k)], 1.0);
    }
    QCOMPARE(seen.back(), 0.0);
    QVERIFY2(first_step >= SHIELD_DELAY_MS * 95 / 100, qPrintable(QString::number(first_step)));
    QVERIFY2(shield_gone - first_step >= SHIELD_STEPS * SHIELD_STEP_MS * 95 / 100,
             qPrintable(QString::number(shield_gone)));
}

// Closing the main window during the fade takes the shield and its fade with it; no step fires
// afterwards.
void TestDock::closing_during_the_shield_fade()
{
    auto *p = new Program;
    p->dock(QStringLiteral("trailstop"));
    QPointer<WindowFade> fade = restore_from_dock(p->main, p->bar, true);
    QPointer<QWidget> shield = shield_of(p->main);
    QSignalSpy stepped(fade, &WindowFade::stepped);
    QSignalSpy finished(fade, &WindowFade::finished);
    QVERIFY(stepped.wait(HANG_GUARD_MS));
    QVERIFY(shield);
    delete p;
    QVERIFY(shield.isNull());
    QVERIFY(fade.isNull());
    const int steps = stepped.count();
    QTest::qWait(SHIELD_STEPS * SHIELD_STEP_MS); // any step left behind would run here
    QCOMPARE(stepped.count(), steps);
    QCOMPARE(finished.count(), 0);
}

// Other code destroys the shield before its fade: the fade ends at its first step, the main
// window is still made opaque.
void TestDock::shield_destroyed_by_other_code()
{
    Program p;
    p.dock(QStringLiteral("trailstop"));
    QPointer<WindowFade> fade = restore_from_dock(p.main, p.bar, true);
    QSignalSpy stepped(fade, &WindowFade::stepped);
    QSignalSpy finished(fade, &WindowFade::finished);
    QPointer<QWidget> shield = shield_of(p.main);
    kill_shield(shield);
    QVERIFY(shield.isNull());
    kill_shield(shield); // already gone: nothing happens
    QVERIFY(finished.wait(HANG_GUARD_MS));
    QCOMPARE(stepped.count(), 0);
    QCOMPARE(p.main->windowOpacity(), 1.0);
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
    QWidget *surface = draw_dock_icon(icon, &holder);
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
