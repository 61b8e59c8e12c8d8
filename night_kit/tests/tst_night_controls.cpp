/*
 * Checks how the red-on-black controls look and react by building real widgets under an installed
 * look, grabbing them into images and counting or reading pixels. The test functions follow one
 * path: install the look, build the control, show the window and wait until it is exposed or
 * active, then measure. The look goes in first so that the controls are built and painted under
 * it. The tables with a look column pass it as a pointer, so one test body runs under several
 * programs' settings. Clicks and keys are judged by counters that the buttons' commands raise
 * through captured references.
 */
#include "kit_looks.h"
#include "ui/night_controls.h"
#include "ui/night_style.h"
#include "ui/observable_text.h"
#include "widget_fixture.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <QTest>

using namespace velmora::night;

// Lets a QTest data column hold the pointer. The rows store just the address of a look, so that
// object has to outlive the run, as the namespace-level looks do.
Q_DECLARE_METATYPE(const velmora::night::LookOptions *)

class tst_NightControls : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this after each data row as well as after each plain test, also when a check
    // failed, so a window left open cannot take the focus or activation from the next one.
    void cleanup() { velmora::night::test::delete_top_level_windows(); }

    void disabled_entry_shows_no_text_data()
    {
        QTest::addColumn<const LookOptions *>("look");
        QTest::newRow("trailstop") << &velmora::night::test::ringed::LOOK;
        QTest::newRow("exposcope") << &velmora::night::test::themed::LOOK;
    }

    void disabled_entry_shows_no_text()
    {
        QFETCH(const LookOptions *, look);
        install_night_look(*look);
        // Declared before the window and so destroyed after it: the entry is handed this object's
        // address and must not outlive it.
        ObservableText iso(QStringLiteral("1600"));
        QWidget window;
        auto *layout = new QGridLayout(&window);
        QLineEdit *entry = make_night_entry(&window, &iso, 10);
        layout->addWidget(entry);
        window.show();
        QVERIFY(velmora::night::test::wait_exposed(&window));

        // QRect's right and bottom are the last pixels inside, so for an entry 100 wide this keeps
        // columns 2 to 96 and leaves out 0, 1 and 97 to 99.
        const QRect inside = entry->rect().adjusted(2, 2, -3, -3); // within the ring
        // Proves that the enabled text is seen by this measurement; without it the zero below
        // could also come from an entry that never painted its text.
        QVERIFY(velmora::night::test::lit_pixels(entry->grab().toImage(), inside) > 0);
        entry->setEnabled(false);
        const QImage disabled = entry->grab().toImage();
        QCOMPARE(velmora::night::test::lit_pixels(disabled, inside), 0);
        QVERIFY(qRed(disabled.pixel(0, entry->height() / 2)) > 0); // the ring stays
        // The text has to vanish by painting alone. Both the widget and the bound text are
        // compared, since clearing either would also give a dark image.
        QCOMPARE(entry->text(), QStringLiteral("1600")); // the value is kept
        QCOMPARE(iso.get(), QStringLiteral("1600"));
    }

    void bordered_button_is_a_one_pixel_outline_and_runs_its_command()
    {
        install_night_look(*&velmora::night::test::ringed::LOOK);
        int runs = 0;
        QWidget window;
        auto *layout = new QGridLayout(&window);
        BorderedButton b = wrap_red_button(&window, QStringLiteral("Calculate"), [&] { ++runs; });
        layout->addWidget(b.frame);
        window.show();
        QVERIFY(velmora::night::test::wait_exposed(&window));

        // The button fills its frame but for one pixel on each side: in a frame of 80 x 30 it sits
        // at 1, 1 and measures 78 x 28.
        QCOMPARE(b.button->geometry(), b.frame->rect().adjusted(1, 1, -1, -1));
        window.setFocus(); // unfocused: the focus mark is another test's
        const QImage frame = b.frame->grab().toImage();
        // Pixel 0, 0 belongs to the frame and 1, 1 is the button's first own pixel, so red
        // followed by black means an outline exactly one pixel thick.
        QCOMPARE(frame.pixelColor(0, 0), QColor("#ff0000"));
        QCOMPARE(frame.pixelColor(1, 1), QColor("#000000"));
        QTest::mouseClick(b.button, Qt::LeftButton);
        QCOMPARE(runs, 1);
        QTest::mousePress(b.button, Qt::LeftButton);
        QCOMPARE(runs, 1); // on release, not on press
        QTest::mouseRelease(b.button, Qt::LeftButton);
        QCOMPARE(runs, 2);
    }

    void custom_button_places_itself_in_row_zero()
    {
        install_night_look(*&velmora::night::test::themed::LOOK);
        QWidget row;
        int loads = 0;
        QPushButton *load = _custom_button(
                &row, QStringLiteral("Load Profile"), [&] { ++loads; }, 0);
        QPushButton *save = _custom_button(&row, QStringLiteral("Save Profile"), {}, 1);
        // The test gives the row no layout, so the grid found here comes from the _custom_button
        // calls.
        auto *grid = qobject_cast<QGridLayout *>(row.layout());
        QVERIFY(grid);
        row.show();
        QVERIFY(velmora::night::test::wait_exposed(&row));
        for (const auto &[button, column] : { std::pair { load, 0 }, std::pair { save, 1 } }) {
            // The values of -1 stay as they are when the holder is not in the grid, so a misplaced
            // button fails the row check instead of passing as row 0.
            int r = -1, c = -1, rs = 0, cs = 0;
            // Two levels up: the button's parent is the outline frame, and the frame's parent is
            // the widget that occupies the grid cell.
            QWidget *holder = button->parentWidget()->parentWidget();
            grid->getItemPosition(grid->indexOf(holder), &r, &c, &rs, &cs);
            QCOMPARE(r, 0);
            QCOMPARE(c, column);
            // 3 pixels of space on each side of the outline frame
            QCOMPARE(button->parentWidget()->geometry().left(), 3);
            // The extra 1 is there because right() is the last pixel inside: a frame 100 wide at x
            // = 3 ends at 102, and in a holder of 106 that gives 106 - 102 - 1 = 3.
            QCOMPARE(holder->width() - button->parentWidget()->geometry().right() - 1, 3);
        }
        QTest::mouseClick(load, Qt::LeftButton);
        QCOMPARE(loads, 1);
        QTest::mouseClick(save, Qt::LeftButton); // no command: nothing happens
    }

    // Every focusable control of the kit, in each look that uses it: with the focus its outline
    // is twice as thick. Measured on the pixel ring just inside the outer one: black (or the
    // fill) without the focus, the mark's red with it, along nearly all of its length.
    void focus_mark_is_unmistakable_data()
    {
        QTest::addColumn<const LookOptions *>("look");
        // Selects the branch that builds the control. "push_button" has no branch of its own and
        // falls through to the last one, which "red_tbutton" shares with a style added.
        QTest::addColumn<QString>("control");
        const LookOptions *sky = &velmora::night::test::steady::LOOK;
        const LookOptions *trail = &velmora::night::test::ringed::LOOK;
        const LookOptions *expo = &velmora::night::test::themed::LOOK;
        QTest::newRow("skyclock SteadyButton") << sky << "night_bordered_button";
        QTest::newRow("skyclock coordinate entry") << sky << "coordinate_entry";
        QTest::newRow("trailstop red button") << trail << "wrap_red_button";
        QTest::newRow("trailstop entry") << trail << "entry";
        QTest::newRow("trailstop plain button") << trail << "push_button";
        QTest::newRow("exposcope custom button") << expo << "custom_button";
        QTest::newRow("exposcope entry") << expo << "entry";
        QTest::newRow("exposcope themed button") << expo << "push_button";
        QTest::newRow("exposcope ActionButton") << expo << "red_tbutton";
    }

    void focus_mark_is_unmistakable()
    {
        QFETCH(const LookOptions *, look);
        QFETCH(QString, control);
        install_night_look(*look);
        QWidget window;
        auto *layout = new QGridLayout(&window);
        // For framed buttons these are two widgets, the frame and the button in it; entries and
        // plain buttons draw their own outline, so both point to the same one.
        QWidget *outline = nullptr; // what draws the outline
        QWidget *focus = nullptr; // what takes the focus
        if (control == QLatin1String("night_bordered_button")) {
            const BorderedButton b = night_bordered_button(&window, QStringLiteral("Start"), {});
            outline = b.frame;
            focus = b.button;
        } else if (control == QLatin1String("wrap_red_button")) {
            const BorderedButton b = wrap_red_button(&window, QStringLiteral("Calculate"), {});
            outline = b.frame;
            focus = b.button;
        } else if (control == QLatin1String("custom_button")) {
            auto *row = new QWidget(&window);
            focus = _custom_button(row, QStringLiteral("Load Profile"), {}, 0);
            outline = focus->parentWidget();
            layout->addWidget(row);
        } else if (control == QLatin1String("coordinate_entry")) {
            outline = focus = make_coordinate_entry(&window, 4);
        } else if (control == QLatin1String("entry")) {
            outline = focus = make_night_entry(&window, nullptr, 10);
        } else {
            auto *button = new QPushButton(QStringLiteral("OK"), &window);
            if (control == QLatin1String("red_tbutton"))
                set_night_style(button, "ActionButton");
            outline = focus = button;
        }
        // The window already has a layout, so controls made directly in it qualify through the
        // second condition. The custom button's frame stays where its holder's layout put it;
        // adding it here would pull it out.
        if (!outline->parentWidget()->layout() || outline->parentWidget() == &window)
            layout->addWidget(outline);
        auto *other = new QLineEdit(&window); // somewhere else for the focus to be
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window; the hasFocus checks below would otherwise time
        // out.
        QVERIFY(velmora::night::test::wait_active(&window));

        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        const QImage off = outline->grab().toImage().convertToFormat(QImage::Format_RGB32);
        focus->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(focus->hasFocus());
        const QImage on = outline->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The ring's points are taken from one image and read in both, and a focus mark must not
        // resize the control.
        QCOMPARE(on.size(), off.size());

        // The ring one pixel in from the edge, corners left out (a style may round them).
        QList<QPoint> ring;
        // For a control of 100 x 30 this takes columns 3 to 96 in two rows and, below, rows 3 to
        // 26 in two columns: 188 + 48 = 236 points.
        for (int x = 3; x < on.width() - 3; ++x)
            ring << QPoint(x, 1) << QPoint(x, on.height() - 2);
        for (int y = 3; y < on.height() - 3; ++y)
            ring << QPoint(1, y) << QPoint(on.width() - 2, y);
        int changed = 0;
        // Any difference counts here, whatever the colour; the red itself is checked on the outer
        // edge below.
        for (const QPoint &p : ring)
            changed += on.pixel(p) != off.pixel(p) ? 1 : 0;
        // Nine tenths in whole numbers, without rounding: of 236 points at least 213 must change,
        // as 2130 reaches 2124 and 2120 does not.
        QVERIFY2(changed * 10 >= ring.size() * 9,
                 qPrintable(QStringLiteral("%1 of %2").arg(changed).arg(ring.size())));
        // The outer pixel is the mark's red with the focus, all round.
        for (const QPoint &p :
             { QPoint(on.width() / 2, 0), QPoint(0, on.height() / 2),
               QPoint(on.width() / 2, on.height() - 1), QPoint(on.width() - 1, on.height() / 2) })
            QVERIFY(qRed(on.pixel(p)) >= 0xff && qGreen(on.pixel(p)) <= 0x2a);
        QCOMPARE(velmora::night::test::bright_pixels(on), 0);
        QCOMPARE(velmora::night::test::bright_pixels(off), 0);
    }

    // Return and keypad Enter press a focused button as Space does, once per press (a key held
    // down repeats nothing); in an entry, Return stays the entry's.
    void return_and_enter_press_a_focused_button_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("presses");
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        // Keypad Enter arrives with KeypadModifier set, so a handler that insists on no modifiers
        // at all would fail this row, while Ctrl+Return must still be refused.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
        QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << 0;
    }

    void return_and_enter_press_a_focused_button()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, presses);
        install_night_look(*&velmora::night::test::steady::LOOK);
        int runs = 0;
        QWidget window;
        auto *layout = new QGridLayout(&window);
        // Created before the button because Qt's default tab order is the order of creation; the
        // Tab below relies on it.
        QLineEdit *entry = make_coordinate_entry(&window, 4);
        int returns = 0;
        connect(entry, &QLineEdit::returnPressed, &window, [&] { ++returns; });
        const BorderedButton start
                = night_bordered_button(&window, QStringLiteral("Start"), [&] { ++runs; });
        layout->addWidget(entry, 0, 0);
        layout->addWidget(start.frame, 0, 1);
        window.show();
        window.activateWindow();
        QVERIFY(velmora::night::test::wait_active(&window));

        // Tab reaches the button.
        entry->setFocus();
        QTest::keyClick(entry, Qt::Key_Tab);
        QTRY_VERIFY(start.button->hasFocus());
        QTest::keyClick(start.button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Polls, so a click that completes through the event loop still counts. With 0 expected it
        // passes at once, and the later comparisons of runs catch a late press.
        QTRY_COMPARE(runs, presses);
        // A held key's repeats press nothing more.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), true);
        // The event's last argument marks it as an auto-repeat. No release follows, so a press
        // wrongly begun would leave the button down.
        QApplication::sendEvent(start.button, &repeat);
        QVERIFY(!start.button->isDown()); // no press begun
        QCOMPARE(runs, presses);

        entry->setFocus();
        // The same key in the entry must leave the button's count alone.
        QTest::keyClick(entry, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(runs, presses);
        // Leaves Return and keypad Enter, which must reach the entry once; the same keys pressed
        // on the button before must not have added to this count.
        if (presses == 1 && key != Qt::Key_Space)
            QCOMPARE(returns, 1);
    }
};

// Supplies a main that creates the QApplication and runs the private slots, pairing a test with
// its _data function by name.
QTEST_MAIN(tst_NightControls)
#include "tst_night_controls.moc"
