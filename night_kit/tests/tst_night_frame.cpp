#include "kit_looks.h"
#include "ui/borderless.h"
#include "ui/content_scroll.h"
#include "ui/night_frame.h"
#include "ui/night_style.h"
#include "ui/window_icon.h"
#include "ui/window_place.h"
#include "widget_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

#include <QTest>

#include <memory>

using namespace velmora::night;

namespace {

enum Variant { Sky, Trail, Expo };

// A shown main window framed by one variant, counting its glyphs.
struct Framed
{
    std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
    NightFrame frame;
    int minimized = 0;
    int closed = 0;

    explicit Framed(Variant variant)
    {
        auto on_min = [this] { ++minimized; };
        auto on_close = [this] { ++closed; };
        const FrameOptions *options[]
                = { &velmora::night::test::steady::FRAME, &velmora::night::test::ringed::FRAME,
                    &velmora::night::test::themed::FRAME };
        frame = make_night_frame(main.get(), *options[variant], on_min, on_close);
        auto *filler = new QWidget(frame.content);
        filler->setMinimumSize(300, 120);
        (new QVBoxLayout(frame.content))->addWidget(filler);
        make_borderless(main.get());
        main->setGeometry(100, 80, 460, 220);
        main->show();
        QVERIFY(velmora::night::test::wait_exposed(main.get()));
    }

    QPoint pos() const { return main->pos(); }
};

// A move with button 1 held, delivered as the window system would (QTest::mouseMove sends no
// buttons).
void drag_to(QWidget *item, const QPoint &local)
{
    QMouseEvent move(QEvent::MouseMove, local, item->mapToGlobal(local), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(item, &move);
}

} // namespace

Q_DECLARE_METATYPE(Variant)

class tst_NightFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { install_night_look(velmora::night::test::ringed::LOOK); }
    void cleanup() { velmora::night::test::delete_top_level_windows(); }

    void glyphs_fire_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<bool>("minimize");
        QTest::addColumn<bool>("on_press");
        QTest::newRow("skyclock minimise") << Sky << true << true;
        QTest::newRow("skyclock close") << Sky << false << true;
        QTest::newRow("trailstop minimise") << Trail << true << false;
        QTest::newRow("trailstop close") << Trail << false << false;
        QTest::newRow("exposcope minimise") << Expo << true << true;
        QTest::newRow("exposcope close") << Expo << false << true;
    }

    void glyphs_fire()
    {
        QFETCH(Variant, variant);
        QFETCH(bool, minimize);
        QFETCH(bool, on_press);
        Framed w(variant);
        QWidget *glyph = minimize ? w.frame.minimize_glyph : w.frame.close_glyph;
        int &fired = minimize ? w.minimized : w.closed;
        const int &other = minimize ? w.closed : w.minimized;

        QTest::mousePress(glyph, Qt::LeftButton);
        QCOMPARE(fired, on_press ? 1 : 0);
        QTest::mouseRelease(glyph, Qt::LeftButton);
        QCOMPARE(fired, 1);
        QCOMPARE(other, 0);
        QTest::mouseClick(glyph, Qt::RightButton);
        QCOMPARE(fired, 1);
    }

    void glyphs_stand_right_minimise_rightmost_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<QString>("close_text");
        QTest::newRow("skyclock") << Sky << QStringLiteral("\u2715");
        QTest::newRow("trailstop") << Trail << QStringLiteral("\u2716");
        QTest::newRow("exposcope") << Expo << QStringLiteral("\u2716");
    }

    void glyphs_stand_right_minimise_rightmost()
    {
        QFETCH(Variant, variant);
        QFETCH(QString, close_text);
        Framed w(variant);
        auto text = [](QWidget *glyph) {
            if (auto *label = qobject_cast<QLabel *>(glyph))
                return label->text();
            return qobject_cast<QPushButton *>(glyph)->text();
        };
        QCOMPARE(text(w.frame.minimize_glyph), QStringLiteral("\u2014"));
        QCOMPARE(text(w.frame.close_glyph), close_text);
        QVERIFY(w.frame.close_glyph->geometry().right() < w.frame.minimize_glyph->x());
        QVERIFY(w.frame.title->geometry().right() < w.frame.close_glyph->x());
    }

    void press_on_a_glyph_starts_no_drag_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::newRow("skyclock") << Sky;
        QTest::newRow("exposcope") << Expo;
    }

    void press_on_a_glyph_starts_no_drag()
    {
        QFETCH(Variant, variant);
        Framed w(variant);
        const QPoint start = w.pos();
        QWidget *glyph = w.frame.minimize_glyph;
        const QPoint at = glyph->rect().center();
        QTest::mousePress(glyph, Qt::LeftButton, {}, at);
        drag_to(glyph, at + QPoint(40, 25));
        QTest::mouseRelease(glyph, Qt::LeftButton, {}, at + QPoint(40, 25));
        QCOMPARE(w.pos(), start);
        QCOMPARE(w.minimized, 1);
    }

    void trailstop_drag_keeps_the_pointer_on_its_spot_in_the_item()
    {
        Framed w(Trail);
        const QPoint start = w.pos();
        QLabel *title = w.frame.title;
        QTest::mousePress(title, Qt::LeftButton, {}, QPoint(30, 5));
        drag_to(title, QPoint(45, -3));
        QTRY_COMPARE(w.pos(), start + QPoint(15, -8));
        // The window moved under the pointer: the same screen spot is (30, 5) in the title again.
        drag_to(title, QPoint(30, 5));
        QCOMPARE(w.pos(), start + QPoint(15, -8));
        QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(30, 5));
        drag_to(title, QPoint(90, 5)); // button up: no drag
        QCOMPARE(w.pos(), start + QPoint(15, -8));
    }

    void trailstop_glyph_wobbled_is_still_a_click()
    {
        // Moves within the drag distance leave the window and the button as they are.
        Framed w(Trail);
        const QPoint start = w.pos();
        QWidget *glyph = w.frame.minimize_glyph;
        const QPoint at = glyph->rect().center();
        QTest::mousePress(glyph, Qt::LeftButton, {}, at);
        const int near = QApplication::startDragDistance() / 2 - 1;
        drag_to(glyph, at + QPoint(near, 0));
        drag_to(glyph, at + QPoint(0, -near));
        QCOMPARE(w.pos(), start);
        QVERIFY(qobject_cast<QPushButton *>(glyph)->isDown());
        QTest::mouseRelease(glyph, Qt::LeftButton, {}, at);
        QCOMPARE(w.minimized, 1);
        QCOMPARE(w.closed, 0);
    }

    void trailstop_glyph_drag_moves_the_window_with_the_pointer_only()
    {
        // Once the pointer is off the button, the button passes the move on to the bar; the
        // window must move by it once, not again from the bar.
        Framed w(Trail);
        const QPoint start = w.pos();
        auto *glyph = qobject_cast<QPushButton *>(w.frame.close_glyph);
        const QPoint at = glyph->rect().center();
        const QPoint global_at = glyph->mapToGlobal(at);
        QTest::mousePress(glyph, Qt::LeftButton, {}, at);
        const QPoint steps[] = { { -40, 30 }, { -80, 50 }, { -60, 20 }, { 15, -10 } };
        for (const QPoint &step : steps) {
            // The pointer's place on the screen, as the window system reports it.
            const QPoint global = global_at + step;
            QMouseEvent move(QEvent::MouseMove, glyph->mapFromGlobal(global), global, Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(glyph, &move);
            QCOMPARE(w.pos(), start + step);
        }
        // A drag is no click: released over the glyph it neither closes nor stays pressed.
        QVERIFY(!glyph->isDown());
        QTest::mouseRelease(glyph, Qt::LeftButton, {}, at);
        QCOMPARE(w.closed, 0);
        QCOMPARE(w.pos(), start + steps[3]);
    }

    void trailstop_glyph_drag_with_a_lagging_event_position()
    {
        // The window system reports the pointer within the window as it was before the last
        // move had reached the screen: only the screen position is to be trusted.
        Framed w(Trail);
        const QPoint start = w.pos();
        QWidget *title = w.frame.title;
        const QPoint at(30, 5);
        QTest::mousePress(title, Qt::LeftButton, {}, at);
        const QPoint global = title->mapToGlobal(at);
        for (int step = 1; step <= 4; ++step) {
            const QPoint pointer = global + step * QPoint(10, 6);
            // The local position is relative to the window's place one move ago.
            const QPoint stale = at + QPoint(10, 6) * (step == 1 ? 1 : 2);
            QMouseEvent move(QEvent::MouseMove, stale, pointer, Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(title, &move);
            QCOMPARE(w.pos(), start + step * QPoint(10, 6));
        }
        QTest::mouseRelease(title, Qt::LeftButton, {}, at);
    }

    void exposcope_drag_follows_the_pointer_on_the_screen()
    {
        Framed w(Expo);
        const QPoint start = w.pos();
        QWidget *bar = w.frame.bar;
        const QPoint press(200, 10);
        const QPoint global = bar->mapToGlobal(press);
        QTest::mousePress(bar, Qt::LeftButton, {}, press);
        auto move_global = [&](const QPoint &g) {
            QMouseEvent move(QEvent::MouseMove, bar->mapFromGlobal(g), g, Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &move);
        };
        move_global(global + QPoint(20, 30));
        QTRY_COMPARE(w.pos(), start + QPoint(20, 30));
        move_global(global + QPoint(25, 28));
        QTRY_COMPARE(w.pos(), start + QPoint(25, 28));
        // The title text drags as well; the separator and the content do not.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, press);
        QVERIFY(w.frame.drag->method() == DragMethod::ScreenDelta);
        QTest::mousePress(w.frame.title, Qt::LeftButton, {}, QPoint(5, 5));
        drag_to(w.frame.title, QPoint(15, 5));
        QTRY_COMPARE(w.pos(), start + QPoint(35, 28));
        QTest::mouseRelease(w.frame.title, Qt::LeftButton, {}, QPoint(15, 5));
        QTest::mousePress(w.frame.content, Qt::LeftButton, {}, QPoint(50, 50));
        drag_to(w.frame.content, QPoint(80, 80));
        QCOMPARE(w.pos(), start + QPoint(35, 28));
    }

    void skyclock_falls_back_to_the_geometry_drag()
    {
        Framed w(Sky);
        QLabel *title = w.frame.title;
        QTest::mousePress(title, Qt::LeftButton, {}, QPoint(120, 10));
        // The offscreen platform has no system move, so the drag stays with the kit.
        QVERIFY(!w.frame.drag->native_mode());
        QCOMPARE(w.frame.drag->press_position(), std::optional<QPoint>(QPoint(120, 10)));
        QMouseEvent move(QEvent::MouseMove, QPoint(0, 0), QPoint(500, 300), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(title, &move);
        QTRY_COMPARE(w.pos(), QPoint(380, 290));
    }

    void rims_from_the_edge_inwards_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<QStringList>("edge"); // pixels 0..4 from the left edge, mid-height
        QTest::newRow("skyclock") << Sky
                                  << QStringList { "#000000", "#000000", "#ff0000", "#ff0000",
                                                   "#000000" };
        QTest::newRow("trailstop")
                << Trail << QStringList { "#ff0000", "#ff0000", "#000000", "#000000", "#000000" };
        QTest::newRow("exposcope")
                << Expo << QStringList { "#000000", "#000000", "#ff2a2a", "#ff2a2a", "#000000" };
    }

    void rims_from_the_edge_inwards()
    {
        QFETCH(Variant, variant);
        QFETCH(QStringList, edge);
        Framed w(variant);
        const QImage shot = w.main->grab().toImage();
        const int y = shot.height() / 2;
        for (int x = 0; x < edge.size(); ++x) {
            QCOMPARE(shot.pixelColor(x, y).name(), edge[x]);
            QCOMPARE(shot.pixelColor(shot.width() - 1 - x, y).name(), edge[x]);
        }
        QCOMPARE(velmora::night::test::bright_pixels(shot), 0);
    }

    void title_bar_heights()
    {
        Framed sky(Sky);
        QVERIFY(sky.frame.bar->height() >= 24);
        QVERIFY(sky.frame.bar->height() >= sky.frame.minimize_glyph->sizeHint().height());
        Framed expo(Expo);
        QCOMPARE(expo.frame.bar->height(), 26);
        QCOMPARE(expo.frame.title->height(), 26); // as tall as the bar
        // the 2-pixel separator right under the bar
        const QImage shot = expo.main->grab().toImage();
        const QPoint below = expo.frame.bar->mapTo(expo.main.get(), QPoint(100, 26));
        QCOMPARE(shot.pixelColor(below).name(), QStringLiteral("#ff2a2a"));
        QCOMPARE(shot.pixelColor(below + QPoint(0, 1)).name(), QStringLiteral("#ff2a2a"));
        QCOMPARE(shot.pixelColor(below + QPoint(0, 2)).name(), QStringLiteral("#000000"));
    }

    void centring_with_floor_halves_data()
    {
        // Qt's offscreen platform has one 800 x 600 screen, its work area the whole of it.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("420 x 220") << QSize(420, 220) << QRect(190, 190, 420, 220);
        QTest::newRow("odd") << QSize(421, 221) << QRect(189, 189, 421, 221);
        QTest::newRow("the screen's size") << QSize(800, 600) << QRect(0, 0, 800, 600);
        // Larger than the work area: cut to it, never outside (x would be -1, y -3).
        QTest::newRow("one pixel wider") << QSize(801, 600) << QRect(0, 0, 800, 600);
        QTest::newRow("taller") << QSize(300, 605) << QRect(250, 0, 300, 600);
    }

    void centring_with_floor_halves()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, placed);
        QWidget a;
        center_on_screen(&a, size.width(), size.height());
        QCOMPARE(a.geometry(), placed);
        QCOMPARE(a.minimumSize(), a.maximumSize());
        QWidget b;
        b.resize(size);
        _center_window(&b);
        QCOMPARE(b.geometry(), placed);
    }

    void center_to_widget()
    {
        QWidget splash;
        splash.setGeometry(100, 50, 480, 720); // centre (340, 410)

        QWidget bare; // neither shown nor sized, no layout: 800 x 600
        _center_to_widget(&bare, &splash);
        QCOMPARE(bare.geometry(), QRect(0, 0, 800, 600)); // held in: x would be -60, y 110

        QWidget requested; // its layout asks for a size
        auto *filler = new QWidget(&requested);
        filler->setFixedSize(301, 201);
        auto *layout = new QVBoxLayout(&requested);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(filler);
        _center_to_widget(&requested, &splash);
        QCOMPARE(requested.geometry(), QRect(190, 310, 301, 201));

        QWidget sized;
        sized.resize(600, 800);
        _center_to_widget(&sized, &splash);
        QCOMPARE(sized.geometry(), QRect(40, 0, 600, 600)); // cut to the work area
    }

    void frame_built_into_a_shown_window_is_sized_and_centred()
    {
        // exposcope shows its main window first and builds the frame and form into it; what was
        // added must count when the window takes its requested size and is centred.
        QWidget main;
        main.show();
        NightFrame f = make_night_frame(&main, velmora::night::test::themed::FRAME, {}, {});
        auto *filler = new QWidget(f.content);
        filler->setFixedSize(301, 151);
        (new QVBoxLayout(f.content))->addWidget(filler);
        process_pending_layout(&main);
        QVERIFY(filler->isVisible());
        const QSize requested = main.sizeHint();
        QVERIFY(requested.width() > 301 && requested.height() > 151 + 26);
        main.setFixedSize(requested);
        _center_window(&main);
        QCOMPARE(main.geometry(),
                 QRect(QPoint((800 - requested.width()) / 2, (600 - requested.height()) / 2),
                       requested));

        // A child hidden on purpose stays hidden.
        auto *hidden = new QWidget(f.content);
        hidden->hide();
        process_pending_layout(&main);
        QVERIFY(!hidden->isVisible());
    }

    void glyphs_are_buttons_to_assistive_tools_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::newRow("skyclock, labels") << Sky;
        QTest::newRow("trailstop, flat buttons") << Trail;
        QTest::newRow("exposcope, labels") << Expo;
    }

    // Whatever the glyphs are made of, assistive tools meet two push buttons, "Close" and
    // "Minimise to dock", whose press action does what a click does.
    void glyphs_are_buttons_to_assistive_tools()
    {
        QFETCH(Variant, variant);
        Framed f(variant);
        const struct
        {
            QWidget *glyph;
            const char *name;
            const int *count;
        } glyphs[] = { { f.frame.close_glyph, "Close", &f.closed },
                       { f.frame.minimize_glyph, "Minimise to dock", &f.minimized } };
        for (const auto &g : glyphs) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(g.glyph);
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::Button);
            QCOMPARE(a->text(QAccessible::Name), QString::fromLatin1(g.name));
            QVERIFY(a->actionInterface());
            QVERIFY(a->actionInterface()->actionNames().contains(
                    QAccessibleActionInterface::pressAction()));
            const int before = *g.count;
            a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTRY_COMPARE(*g.count, before + 1);
        }
    }

    void glyphs_by_keyboard_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<int>("key");
        QTest::newRow("skyclock, Return") << Sky << int(Qt::Key_Return);
        QTest::newRow("trailstop, keypad Enter") << Trail << int(Qt::Key_Enter);
        QTest::newRow("trailstop, Space") << Trail << int(Qt::Key_Space);
        QTest::newRow("exposcope, Space") << Expo << int(Qt::Key_Space);
        QTest::newRow("exposcope, keypad Enter") << Expo << int(Qt::Key_Enter);
    }

    // Tab runs from the content's last control to the glyphs, close then minimise, and back to
    // its first; a glyph that held the focus when the content was built gives it to the first
    // control. Focused, each glyph shows a bright ring along its edge, and its key presses it even
    // where the window has a Return shortcut of its own (as trailstop's Calculate).
    void glyphs_by_keyboard()
    {
        QFETCH(Variant, variant);
        QFETCH(int, key);
        Framed f(variant);
        auto *first = new QLineEdit(f.frame.content);
        auto *second = new QLineEdit(f.frame.content);
        f.frame.content->layout()->addWidget(first);
        f.frame.content->layout()->addWidget(second);
        int shortcut = 0;
        for (const int k : { Qt::Key_Return, Qt::Key_Enter })
            connect(new QShortcut(QKeySequence(k), f.main.get()), &QShortcut::activated,
                    [&shortcut] { ++shortcut; });
        f.main->activateWindow();
        f.frame.close_glyph->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), f.frame.close_glyph);

        focus_content_first(f.main.get());
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QWidget *const cycle[] = { second, f.frame.close_glyph, f.frame.minimize_glyph, first,
                                   second, f.frame.close_glyph };
        for (QWidget *next : cycle) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), next);
        }

        QWidget *glyph = f.frame.close_glyph;
        // The ring: the glyph's corner pixels bright red when focused, black when not.
        const auto corner_red = [glyph] {
            const QImage shot = glyph->grab().toImage();
            return qRed(shot.pixel(0, 0)) > 200
                   && qRed(shot.pixel(shot.width() - 1, shot.height() - 1)) > 200;
        };
        QTRY_VERIFY(corner_red());
        const int closed = f.closed;
        QTest::keyClick(glyph, Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTRY_COMPARE(f.closed, closed + 1);
        QCOMPARE(shortcut, 0);
        first->setFocus();
        QTRY_VERIFY(!corner_red());
    }

    // On a screen too low for the content (the offscreen screen is 800 x 600): the window takes
    // the work area's height, the title bar stays at the top, the content scrolls under it with a
    // night scroll bar beside it at its own width, and its last line can be scrolled into view.
    // Where it fits nothing scrolls and the window has its size.
    void content_taller_than_the_work_area_scrolls()
    {
        for (const int tall : { 400, 1000 }) {
            QWidget main;
            NightFrame f = make_night_frame(&main, velmora::night::test::themed::FRAME, {}, {});
            auto *column = new QVBoxLayout(f.content);
            auto *top = new QLabel(QStringLiteral("first"), f.content);
            auto *filler = new QWidget(f.content);
            filler->setFixedSize(300, tall);
            auto *last = new QLineEdit(f.content);
            column->addWidget(top);
            column->addWidget(filler);
            column->addWidget(last);
            make_borderless(&main);
            process_pending_layout(&main);
            const QSize whole = main.sizeHint();
            center_in_work_area(&main, whole, true);
            main.show();
            QVERIFY(velmora::night::test::wait_exposed(&main));
            const QRect area = work_area_of(&main);
            QCOMPARE(area, QRect(0, 0, 800, 600));
            QVERIFY(area.contains(main.geometry()));
            QCOMPARE(main.minimumSize(), main.maximumSize());
            QScrollBar *bar = f.scroll->verticalScrollBar();
            if (whole.height() <= area.height()) {
                QCOMPARE(main.size(), whole);
                QVERIFY(!bar->isVisible());
                QCOMPARE(main.pos(), QPoint((800 - whole.width()) / 2, (600 - whole.height()) / 2));
                continue;
            }
            QCOMPARE(main.height(), 600);
            QCOMPARE(main.y(), 0);
            QCOMPARE(main.width(), whole.width() + f.scroll->bar_extent());
            QVERIFY(bar->isVisible());
            QVERIFY(!f.scroll->horizontalScrollBar()->isVisible());
            // The content as wide as without the bar, beside it: not squeezed.
            QCOMPARE(f.scroll->viewport()->width(),
                     whole.width() - (main.width() - f.scroll->width()));
            QCOMPARE(f.scroll->widget()->width(), f.scroll->viewport()->width());
            const QPoint bar_at = f.bar->mapTo(&main, QPoint(0, 0));
            QVERIFY(bar_at.y() < 8); // the title bar at the window's top, on the screen
            f.scroll->ensureWidgetVisible(last);
            QVERIFY(bar->value() > 0);
            QCOMPARE(f.bar->mapTo(&main, QPoint(0, 0)), bar_at); // the title bar stays
            const QRect last_in_view(last->mapTo(f.scroll->viewport(), QPoint(0, 0)), last->size());
            QVERIFY(f.scroll->viewport()->rect().contains(last_in_view));
            const QImage shot = main.grab().toImage();
            QCOMPARE(velmora::night::test::bright_pixels(shot), 0);
            // The bar: a black trough, its ring and handle red.
            const QImage trough = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(qRed(trough.pixel(0, trough.height() / 2)), 0xff);
            QCOMPARE(trough.pixel(trough.width() / 2, 1), qRgb(0, 0, 0));
        }
    }

    void make_borderless_keeps_a_shown_window_in_place()
    {
        QWidget window;
        window.setGeometry(120, 90, 300, 200);
        window.show();
        QVERIFY(velmora::night::test::wait_exposed(&window));
        QWindow *handle = window.windowHandle();
        make_borderless(&window);
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowHandle(), handle); // same native window, not re-created
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(handle->flags() & Qt::FramelessWindowHint);
        QCOMPARE(window.geometry(), QRect(120, 90, 300, 200));
        make_borderless(&window); // again: nothing changes
        QVERIFY(window.isVisible());
    }

    void window_icon()
    {
        QWidget window;
        QVERIFY(!apply_window_icon(&window, QDir::temp().filePath("no_such_icon.ico")));
        QVERIFY(window.windowIcon().isNull());
        for (const char *name : { "500_rule.ico", "utc_time.ico" }) {
            const QString path = QStringLiteral(KIT_RESOURCES "/") + QLatin1String(name);
            QVERIFY2(apply_window_icon(&window, path), name);
            const QList<QSize> sizes = window.windowIcon().availableSizes();
            QVERIFY(sizes.contains(QSize(16, 16)));
            QVERIFY(sizes.contains(QSize(32, 32)));
            QVERIFY(sizes.contains(QSize(256, 256)));
        }
    }
};

QTEST_MAIN(tst_NightFrame)
#include "tst_night_frame.moc"
