// The Windows paths of the night kit and the programs, run on Windows itself (under Wine in the
// test command, on its own X display): what user32 reports and does, read back through user32.
// testing/test_windows_desktop.py runs it once at 96 dpi and once with the desktop at 192 dpi
// (VELMORA_EXPECT_SCALE=2), so every check also holds at 200 %.

#include "clock_picture.h"
#include "control_window.h"
#include "core/dock_geometry.h"
#include "overlay_manager.h"
#include "skyclock_look.h"
#include "tests/widget_fixture.h"
#include "ui/borderless.h"
#include "ui/dock.h"
#include "ui/night_frame.h"
#include "ui/night_startup.h"
#include "ui/night_style.h"
#include "ui/window_fade.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <QTest>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <memory>
#include <windows.h>

namespace night = velmora::night;
namespace sky = velmora::sky;
using velmora::night::test::HANG_GUARD_MS;
using velmora::night::test::wait_exposed;

namespace {

HWND hwnd_of(QWidget *w)
{
    return reinterpret_cast<HWND>(w->winId());
}

QRect native_rect(QWidget *w)
{
    RECT r;
    GetWindowRect(hwnd_of(w), &r);
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

QRect client_on_screen(QWidget *w)
{
    RECT r;
    GetClientRect(hwnd_of(w), &r);
    MapWindowPoints(hwnd_of(w), nullptr, reinterpret_cast<POINT *>(&r), 2);
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

QRect virtual_screen()
{
    return QRect(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                 GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

int expected_scale()
{
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("VELMORA_EXPECT_SCALE", &ok);
    return ok ? scale : 1;
}

// A native rectangle in Qt's device-independent pixels, for the primary screen at the origin.
QRect logical(const QRect &native)
{
    const int s = expected_scale();
    return QRect(native.left() / s, native.top() / s, native.width() / s, native.height() / s);
}

// Real input through the system's queue, as a pointer makes it: positions in native pixels.
void send_mouse(DWORD flags, const QPoint &native_pos)
{
    const QRect v = virtual_screen();
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>(((native_pos.x() - v.left()) * 65535.0) / (v.width() - 1) + 0.5);
    in.mi.dy = static_cast<LONG>(((native_pos.y() - v.top()) * 65535.0) / (v.height() - 1) + 0.5);
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | MOUSEEVENTF_MOVE;
    SendInput(1, &in, sizeof in);
}

void click_at(const QPoint &native_pos)
{
    send_mouse(0, native_pos);
    send_mouse(MOUSEEVENTF_LEFTDOWN, native_pos);
    send_mouse(MOUSEEVENTF_LEFTUP, native_pos);
}

// Counts the system's move loops (WM_ENTERSIZEMOVE) of every window of the program.
struct MoveLoopCounter : QAbstractNativeEventFilter
{
    int entered = 0;
    bool nativeEventFilter(const QByteArray &, void *message, long *) override
    {
        if (static_cast<MSG *>(message)->message == WM_ENTERSIZEMOVE)
            ++entered;
        return false;
    }
};

// Counts the left presses a widget receives.
struct PressCounter : QObject
{
    int presses = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

// A night frame with skyclock's options, restyled as skyclock restyles its window: before the
// first show.
std::unique_ptr<QWidget> skyclock_window(night::NightFrame *frame)
{
    auto main = std::make_unique<QWidget>();
    main->resize(451, 600);
    night::restyle_native_frame(main.get());
    *frame = night::make_night_frame(
            main.get(), sky::FRAME, [] {}, [] {});
    main->move(200, 100);
    return main;
}

// Shows the window, then docks it as skyclock does; true once its dock bar shows.
bool show_then_dock(QWidget *main, QPointer<QWidget> &bar)
{
    main->show();
    if (!wait_exposed(main))
        return false;
    night::minimize_to_dock(main, bar, sky::DOCK, QStringLiteral("UTC / GPS / Weather"));
    return bar && wait_exposed(bar.data());
}

} // namespace

class TestWindowsDesktop : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { night::test::delete_top_level_windows(); }

    // The desktop's scale factor is followed: Qt's scale is the system's, and a window of 451
    // device-independent pixels is 451 times the scale wide on the screen.
    void follows_the_desktop_scale()
    {
        const int scale = expected_scale();
        QCOMPARE(qRound(qApp->primaryScreen()->devicePixelRatio()), scale);
        night::NightFrame frame;
        auto main = skyclock_window(&frame);
        main->show();
        QVERIFY(wait_exposed(main.get()));
        QCOMPARE(native_rect(main.get()).size(), main->size() * scale);
    }

    // skyclock's frame: no caption, no sizing border, the system menu and minimise box kept, and
    // not one pixel of a system frame around the client area.
    void skyclock_frame_is_restyled()
    {
        night::NightFrame frame;
        auto main = skyclock_window(&frame);
        main->show();
        QVERIFY(wait_exposed(main.get()));
        const LONG style = GetWindowLongW(hwnd_of(main.get()), GWL_STYLE);
        QCOMPARE(style & WS_CAPTION, 0L);
        QCOMPARE(style & WS_THICKFRAME, 0L);
        QCOMPARE(style & (WS_SYSMENU | WS_MINIMIZEBOX), LONG(WS_SYSMENU | WS_MINIMIZEBOX));
        QCOMPARE(client_on_screen(main.get()), native_rect(main.get()));
    }

    // A press on the title bar hands the drag to the system's move loop, which follows the
    // pointer until the button comes up.
    void title_bar_drag_moves_natively()
    {
        night::NightFrame frame;
        auto main = skyclock_window(&frame);
        main->show();
        QVERIFY(wait_exposed(main.get()));
        QTest::qWait(200);
        MoveLoopCounter loops;
        qApp->installNativeEventFilter(&loops);
        const QRect before = native_rect(main.get());
        const int s = expected_scale();
        const QPoint grip = before.topLeft() + QPoint(60, frame.bar->height() / 2) * s;
        const QPoint by(150 * s, 90 * s);
        send_mouse(0, grip);
        QTest::qWait(100);
        send_mouse(MOUSEEVENTF_LEFTDOWN, grip);
        // The move loop runs inside the system while these timers still fire.
        for (int step = 1; step <= 5; ++step)
            QTimer::singleShot(150 + 60 * step,
                               [grip, by, step] { send_mouse(0, grip + by * step / 5); });
        QTimer::singleShot(600, [grip, by] { send_mouse(MOUSEEVENTF_LEFTUP, grip + by); });
        QTRY_COMPARE_WITH_TIMEOUT(native_rect(main.get()).topLeft(), before.topLeft() + by,
                                  HANG_GUARD_MS);
        qApp->removeNativeEventFilter(&loops);
        QVERIFY2(loops.entered >= 1, "the window moved without the system's move loop");
    }

    // The dock bar stands in the work area that SystemParametersInfoW reports (here one whose
    // bottom 60 pixels a task bar holds), not on the whole screen.
    void dock_bar_stands_in_the_work_area()
    {
        RECT saved;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &saved, 0);
        RECT work = saved;
        work.bottom -= 60 * expected_scale();
        QVERIFY(SystemParametersInfoW(SPI_SETWORKAREA, 0, &work, 0));
        struct Restore
        {
            RECT r;
            ~Restore() { SystemParametersInfoW(SPI_SETWORKAREA, 0, &r, 0); }
        } restore { saved };

        night::NightFrame frame;
        auto main = skyclock_window(&frame);
        QPointer<QWidget> bar;
        QVERIFY(show_then_dock(main.get(), bar));
        const QRect area = logical(
                QRect(QPoint(work.left, work.top), QPoint(work.right - 1, work.bottom - 1)));
        const QRect expected = velmora::dock_geometry(
                { area.left(), area.top(), area.left() + area.width(), area.top() + area.height() },
                sky::DOCK.geometry);
        QCOMPARE(bar->geometry(), expected);
        QCOMPARE(native_rect(bar.data()).bottom() + 1,
                 int(work.bottom) - sky::DOCK.geometry.margin_bottom * expected_scale());
    }

    // Back from the dock, the restore shield covers the virtual screen, above everything, from
    // its first frame.
    void restore_shield_covers_the_virtual_screen()
    {
        night::NightFrame frame;
        auto main = skyclock_window(&frame);
        QPointer<QWidget> bar;
        QVERIFY(show_then_dock(main.get(), bar));
        night::restore_from_dock(main.get(), bar, false);
        auto *shield = main->findChild<QWidget *>(QLatin1String(night::RESTORE_SHIELD_NAME));
        QVERIFY(shield);
        QVERIFY(IsWindowVisible(hwnd_of(shield)));
        QCOMPARE(native_rect(shield), virtual_screen());
        QVERIFY(GetWindowLongW(hwnd_of(shield), GWL_EXSTYLE) & WS_EX_TOPMOST);
        QTRY_VERIFY_WITH_TIMEOUT(
                !main->findChild<QWidget *>(QLatin1String(night::RESTORE_SHIELD_NAME)),
                HANG_GUARD_MS);
    }

    // redpane: a click on the dimming layer lands on the window beneath it; a click on the
    // control window stays there.
    void overlays_pass_clicks_through()
    {
        QTemporaryDir dir;
        QWidget beneath;
        beneath.setGeometry(qApp->primaryScreen()->geometry());
        PressCounter beneath_presses;
        beneath.installEventFilter(&beneath_presses);
        beneath.show();
        QVERIFY(wait_exposed(&beneath));

        velmora::redpane::OverlayManager manager(qApp);
        velmora::redpane::ControlWindow control(&manager, dir.filePath("settings.json"));
        manager.create_overlays();
        QVERIFY(!manager.overlays.empty());
        for (auto &overlay : manager.overlays) {
            QVERIFY(wait_exposed(overlay.get()));
            const LONG ex = GetWindowLongW(hwnd_of(overlay.get()), GWL_EXSTYLE);
            QCOMPARE(ex & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
                     LONG(WS_EX_LAYERED | WS_EX_TRANSPARENT));
        }
        control.show();
        control.bring_to_front();
        QVERIFY(wait_exposed(&control));
        PressCounter control_presses;
        for (QWidget *w : control.findChildren<QWidget *>())
            w->installEventFilter(&control_presses);
        control.installEventFilter(&control_presses);
        QTest::qWait(300);

        // Well away from the control window, which stands in the middle, and from Wine's own
        // tray window in the top-left corner: the bottom-right corner.
        const QRect native_control = native_rect(&control);
        const QPoint away = native_rect(&beneath).bottomRight() - QPoint(40, 40);
        QVERIFY(!native_control.contains(away));
        QCOMPARE(WindowFromPoint(POINT { away.x(), away.y() }), hwnd_of(&beneath));
        click_at(away);
        QTRY_COMPARE_WITH_TIMEOUT(beneath_presses.presses, 1, HANG_GUARD_MS);

        click_at(native_control.center());
        QTRY_COMPARE_WITH_TIMEOUT(control_presses.presses, 1, HANG_GUARD_MS);
        QTest::qWait(300);
        QCOMPARE(beneath_presses.presses, 1);
        manager.destroy_overlays();
    }

    // The clock's font: arial.ttf from the Windows font folder, or the application's own font
    // where that file is missing, and the digits drawn either way.
    void clock_font_falls_back_without_arial()
    {
        QTemporaryDir windir;
        QVERIFY(QDir(windir.path()).mkpath(QStringLiteral("Fonts")));
        const QByteArray saved = qgetenv("WINDIR");
        qputenv("WINDIR", QDir::toNativeSeparators(windir.path()).toLocal8Bit());
        QTemporaryDir base; // no arial.ttf beside the program either

        const QFont fallback = sky::clock_font(base.path());
        QCOMPARE(fallback.family(), QApplication::font().family());
        // The digits drawn whole: ink as tall as their outline, none on the picture's edges.
        const sky::ClockPicture picture(fallback);
        const QImage drawn = picture.render(QStringLiteral("88:88:88"));
        const auto [top, bottom] = night::test::lit_rows(drawn);
        const QRect box = picture.text_box(QStringLiteral("88:88:88"));
        QVERIFY2(top > 0 && bottom < drawn.height() - 1,
                 qPrintable(QStringLiteral("digits cut at the picture's edge: ink rows %1 to %2 "
                                           "of %3, outline %4 + %5 in %6")
                                    .arg(top)
                                    .arg(bottom)
                                    .arg(drawn.height())
                                    .arg(box.top())
                                    .arg(box.height())
                                    .arg(fallback.family())));
        QVERIFY(bottom - top + 1 >= picture.text_box(QStringLiteral("88:88:88")).height() - 1);

        const QString ttf = qEnvironmentVariable("VELMORA_TEST_TTF");
        if (!ttf.isEmpty()) {
            QVERIFY(QFile::copy(ttf, windir.filePath(QStringLiteral("Fonts/arial.ttf"))));
            QVERIFY(sky::clock_font(base.path()).family() != QApplication::font().family());
        }
        qputenv("WINDIR", saved);
    }

    // At any scale the frame's 2-pixel rim band is whole: exactly twice the scale of rim colour
    // across, after its black line, and nothing on the screen is over the night threshold.
    void lines_stay_whole_and_dark()
    {
        night::install_night_look(sky::LOOK);
        night::NightFrame frame;
        auto main = skyclock_window(&frame);
        main->show();
        QVERIFY(wait_exposed(main.get()));
        QTest::qWait(400);
        const QRect r = native_rect(main.get());
        const QImage shot = qApp->primaryScreen()->grabWindow(0).toImage().convertToFormat(
                QImage::Format_RGB32);
        const int s = expected_scale();
        // Across the left edge at mid-height: black line, rim band, black inside.
        QString across;
        for (int x = 0; x < 8 * s; ++x)
            across += qRed(shot.pixel(r.left() + x, r.center().y())) > 128 ? '#' : '.';
        QCOMPARE(across, QString(2 * s, '.') + QString(2 * s, '#') + QString(4 * s, '.'));
        QCOMPARE(night::test::bright_pixels(shot.copy(r)), 0);
    }
};

int main(int argc, char *argv[])
{
    night::prepare_night_application();
    QApplication app(argc, argv);
    TestWindowsDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windows_desktop.moc"
