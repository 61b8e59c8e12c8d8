/*
 * Drives a drop-down control and its pop-up list through mouse, keyboard, focus and accessibility,
 * in two sets of options, one of which gives a modal pop-up. The control shows an ObservableText
 * and writes a pick back to it, so the tests watch that text and count its written signal. The
 * list is opened first, since the pop-up and its rows are asked for through the control. Events
 * then go to the list's viewport or, where modality matters, through the window system. Checks
 * that depend on focus or activation wait for it, because it may arrive later.
 */
#include "kit_looks.h"
#include "ui/custom_dropdown.h"
#include "ui/night_style.h"
#include "ui/observable_text.h"
#include "widget_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velmora::night;

// Lets Qt Test keep this pointer type in a data column and fetch it back with QFETCH.
Q_DECLARE_METATYPE(const velmora::night::DropdownOptions *)

namespace {

// The pop-up of these options blocks input to the program's other windows while it is open;
// PLAIN's does not. PLAIN also has lower rows, 20 pixels against 22, and no minimum width that
// shows in these tests.
const DropdownOptions *const MODAL = &velmora::night::test::ringed::DROPDOWN;
const DropdownOptions *const PLAIN = &velmora::night::test::themed::DROPDOWN;

const QStringList SENSORS
        = { "Full Frame (1.0)", "APS-C (Canon 1.6)",       "APS-C (Nikon/Sony/Fujifilm/Pentax 1.5)",
            "APS-H (1.3)",      "Micro Four Thirds (2.0)", "Four Thirds (2.0)",
            "1-inch (2.7)",     "Pentax Q (5.6)" };

// A shown main window holding one drop-down of a given width.
struct Form
{
    std::unique_ptr<QWidget> window;
    ObservableText value;
    // Owned by the window as its child; this pointer is for access alone.
    CustomDropdown *dropdown = nullptr;

    // A control width of 0 leaves the width to the control itself. Unless told otherwise the form
    // starts on the first sensor, so that picking any later row visibly changes the value.
    Form(const DropdownOptions *options, const QStringList &choices, int control_width = 0,
         const QString &initial = SENSORS.first())
        : window(std::make_unique<QWidget>())
        , value(initial)
    {
        auto *layout = new QHBoxLayout(window.get());
        dropdown = new CustomDropdown(window.get(), &value, choices, *options, 26);
        if (control_width > 0)
            dropdown->setFixedWidth(control_width);
        // The alignment keeps the layout from stretching the control over the window.
        layout->addWidget(dropdown, 0, Qt::AlignLeft | Qt::AlignTop);
        window->move(40, 30);
        window->show();
        window->activateWindow();
        // Key and focus events need an active window, so the form waits for that before a test
        // uses it.
        QVERIFY(velmora::night::test::wait_active(window.get()));
    }
};

// The result is in the viewport's coordinates, which is why the mouse events here go to
// list->viewport() and not to the list.
QPoint row_centre(QListWidget *list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

// Sends a move with the left button held: no button changes with the event itself, but the state
// says that the left one is down, which makes it a drag. sendEvent returns after the event has
// been handled, so a test can check or go on at once.
void send_move(QListWidget *list, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, list->viewport()->mapToGlobal(pos), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
}

} // namespace

class tst_CustomDropdown : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so every control here is built under the same look.
    void initTestCase() { install_night_look(velmora::night::test::ringed::LOOK); }
    void cleanup() { velmora::night::test::delete_top_level_windows(); }

    // Qt Test pairs functions by name: the one ending in _data fills a table, and its partner then
    // runs once per row.
    void popup_geometry_data();
    void popup_geometry();
    void press_and_release_on_a_row_picks_it();
    void drag_picks_the_row_under_the_pointer_at_release();
    void keyboard_opens_moves_and_picks_data();
    void keyboard_opens_moves_and_picks();
    void release_without_a_row_picks_nothing();
    void value_outside_the_choices_is_shown_unchanged();
    void escape_and_tab_data();
    void escape_and_tab();
    void opens_on_the_value_with_its_edge_and_scroll_bar();
    void near_the_bottom_the_list_opens_upwards();
    void focus_mark();
    void accessible_as_a_combo_box();
    void press_on_the_control_while_open_data();
    void press_on_the_control_while_open();
    void focus_going_to_another_program_closes();
    void destroying_the_control_takes_the_popup();
};

// Eight rows of 22 are 176 pixels, and the outline makes 178. One row or none is raised to 24, so
// 26 in all; 21 rows of 20 would be 420 and are held at 280, so 282. MODAL widens a 200-pixel
// control's list to 260 but follows a control of 320.
void tst_CustomDropdown::popup_geometry_data()
{
    QTest::addColumn<const DropdownOptions *>("options");
    QTest::addColumn<int>("control_width");
    QTest::addColumn<int>("choices");
    QTest::addColumn<QSize>("popup");

    const auto T = MODAL;
    const auto E = PLAIN;
    // The rows, held within 24 .. 280 pixels, and the 1-pixel outline above and below them.
    QTest::newRow("trailstop eight sensors, narrow control") << T << 200 << 8 << QSize(260, 178);
    QTest::newRow("trailstop wide control") << T << 320 << 8 << QSize(320, 178);
    QTest::newRow("trailstop one choice") << T << 200 << 1 << QSize(260, 26);
    QTest::newRow("trailstop no choice") << T << 200 << 0 << QSize(260, 26);
    QTest::newRow("exposcope one choice") << E << 150 << 1 << QSize(150, 26);
    QTest::newRow("exposcope no choice") << E << 150 << 0 << QSize(150, 26);
    QTest::newRow("exposcope nine") << E << 150 << 9 << QSize(150, 182);
    QTest::newRow("exposcope seeing, 21") << E << 150 << 21 << QSize(150, 282);
}

void tst_CustomDropdown::popup_geometry()
{
    QFETCH(const DropdownOptions *, options);
    QFETCH(int, control_width);
    QFETCH(int, choices);
    QFETCH(QSize, popup);

    QStringList texts;
    for (int i = 0; i < choices; ++i)
        texts << QString::number(i);
    // The text "x" is none of the numbered choices, so the geometry is measured with no row
    // matching the value.
    Form form(options, texts, control_width, QStringLiteral("x"));
    form.dropdown->open();
    QVERIFY(form.dropdown->popup());
    // The control's height, taken as y, is the first line below it. The point is turned into
    // screen coordinates because the pop-up is a window of its own.
    const QPoint below = form.dropdown->mapToGlobal(QPoint(0, form.dropdown->height()));
    QCOMPARE(form.dropdown->popup()->geometry(), QRect(below, popup));
    QCOMPARE(form.dropdown->list()->count(), choices);
}

void tst_CustomDropdown::press_and_release_on_a_row_picks_it()
{
    Form form(MODAL, SENSORS);
    // Counts the writes, so that a pick made twice, once on the press and once on the release,
    // would be noticed.
    QSignalSpy written(&form.value, &ObservableText::written);
    form.dropdown->toggle();
    QListWidget *list = form.dropdown->list();
    QVERIFY(list);
    QCOMPARE(list->selectedItems().size(), 1); // opens on the value shown
    QCOMPARE(list->selectedItems().first()->text(), SENSORS[0]);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row_centre(list, 3));
    QVERIFY(form.dropdown->is_open()); // the press alone picks nothing
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row_centre(list, 3));
    QCOMPARE(form.value.get(), SENSORS[3]);
    QCOMPARE(written.count(), 1);
    // The control's label follows the text, and the list closes with the pick.
    QCOMPARE(form.dropdown->text_label()->text(), SENSORS[3]);
    QVERIFY(!form.dropdown->is_open());
}

// The press lands on row 1 and the pointer passes row 4 before it is let go on row 6. Three
// different rows, none of them the starting value, tell which moment decided the pick.
void tst_CustomDropdown::drag_picks_the_row_under_the_pointer_at_release()
{
    Form form(PLAIN, SENSORS);
    form.dropdown->open_list();
    QListWidget *list = form.dropdown->list();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row_centre(list, 1));
    send_move(list, row_centre(list, 4));
    send_move(list, row_centre(list, 6));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row_centre(list, 6));
    QCOMPARE(form.value.get(), SENSORS[6]);
    QVERIFY(!form.dropdown->is_open());
}

// Keys and modifiers are kept as int columns and cast back where they are used.
void tst_CustomDropdown::keyboard_opens_moves_and_picks_data()
{
    QTest::addColumn<const DropdownOptions *>("options");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("trailstop, Space") << MODAL << int(Qt::Key_Space) << 0;
    QTest::newRow("trailstop, Alt+Down") << MODAL << int(Qt::Key_Down) << int(Qt::AltModifier);
    QTest::newRow("trailstop, F4") << MODAL << int(Qt::Key_F4) << 0;
    QTest::newRow("exposcope, Space") << PLAIN << int(Qt::Key_Space) << 0;
}

void tst_CustomDropdown::keyboard_opens_moves_and_picks()
{
    QFETCH(const DropdownOptions *, options);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Form form(options, SENSORS);
    QCOMPARE(form.dropdown->focusPolicy(), Qt::StrongFocus);
    // Focus is given as the Tab key would give it, without a click that could open the list.
    form.dropdown->setFocus(Qt::TabFocusReason);
    QVERIFY(form.dropdown->hasFocus());
    // Down alone moves nothing while closed.
    QTest::keyClick(form.dropdown, Qt::Key_Down);
    QVERIFY(!form.dropdown->is_open());

    QTest::keyClick(form.dropdown, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(form.dropdown->is_open());
    QListWidget *list = form.dropdown->list();
    // The pop-up is a separate window and may get the keyboard a little after it opens, hence the
    // wait before any key is sent.
    QTRY_VERIFY(list->hasFocus());
    // From the value shown, the first row: three down, one up.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    // From row 0, three steps down and one up end on row 2, which shows that both directions work.
    QTest::keyClick(list, Qt::Key_Up);
    QVERIFY(form.dropdown->is_open());
    // Moving through the rows leaves the value alone; Return is what writes it.
    QCOMPARE(form.value.get(), SENSORS[0]);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!form.dropdown->is_open());
    QCOMPARE(form.value.get(), SENSORS[2]);
    // The keyboard is back on the control, which opens again.
    QTRY_VERIFY(form.dropdown->hasFocus());
    // Opening once more shows that closing by a pick leaves the control ready for use.
    QTest::keyClick(form.dropdown, Qt::Key_Space);
    QVERIFY(form.dropdown->is_open());
}

// A click inside the list but below its last row closes it without a pick. The starting value is
// not among the choices, so even picking the single row would show up as a change.
void tst_CustomDropdown::release_without_a_row_picks_nothing()
{
    Form form(PLAIN, { "only" }, 150, QStringLiteral("kept"));
    QSignalSpy written(&form.value, &ObservableText::written);
    form.dropdown->open_list();
    QListWidget *list = form.dropdown->list();
    // One row of 20 in a 24-pixel pop-up: the bottom lines hold no row.
    const QPoint below_rows(10, list->viewport()->height() - 1);
    QVERIFY(!list->itemAt(below_rows));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below_rows);
    QVERIFY(!form.dropdown->is_open());
    QCOMPARE(written.count(), 0);
    QCOMPARE(form.value.get(), QStringLiteral("kept"));
}

// A value set from elsewhere need not be one of the choices. The control shows it as it is, and
// the list neither gains a row for it nor selects another in its place.
void tst_CustomDropdown::value_outside_the_choices_is_shown_unchanged()
{
    Form form(PLAIN, { "Color (Bayer)", "Monochrome" });
    form.value.set(QStringLiteral("Colour, from an old profile"));
    QCOMPARE(form.dropdown->text_label()->text(), QStringLiteral("Colour, from an old profile"));
    form.dropdown->open_list();
    QListWidget *list = form.dropdown->list();
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Color (Bayer)"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("Monochrome"));
    QVERIFY(list->selectedItems().isEmpty());
}

void tst_CustomDropdown::escape_and_tab_data()
{
    QTest::addColumn<const DropdownOptions *>("options");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus"); // where the keyboard goes: the control, after, before
    QTest::newRow("trailstop, Escape") << MODAL << int(Qt::Key_Escape) << "control";
    QTest::newRow("exposcope, Escape") << PLAIN << int(Qt::Key_Escape) << "control";
    QTest::newRow("trailstop, Tab") << MODAL << int(Qt::Key_Tab) << "after";
    QTest::newRow("exposcope, Tab") << PLAIN << int(Qt::Key_Tab) << "after";
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, and not as Key_Tab with Shift.
    QTest::newRow("exposcope, Shift+Tab") << PLAIN << int(Qt::Key_Backtab) << "before";
}

// Escape closes the list without a pick, keeping the keyboard on the control; Tab and Shift+Tab
// close it and go on to the next or the previous control. A row moved to is not picked.
void tst_CustomDropdown::escape_and_tab()
{
    QFETCH(const DropdownOptions *, options);
    QFETCH(int, key);
    QFETCH(QString, focus);
    // Made before the window, so it is destroyed after it: the drop-down is given this text's
    // address and must go first.
    ObservableText value(SENSORS[0]);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    // Tab order follows the order in which the widgets are made, so these three are created in the
    // order the test expects focus to travel.
    auto *before = new QLineEdit(&window);
    auto *dropdown = new CustomDropdown(&window, &value, SENSORS, *options, 26);
    auto *after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(dropdown);
    layout->addWidget(after);
    window.show();
    window.activateWindow();
    QVERIFY(velmora::night::test::wait_active(&window));
    dropdown->setFocus(Qt::TabFocusReason);
    QSignalSpy written(&value, &ObservableText::written);
    QTest::keyClick(dropdown, Qt::Key_Space);
    QVERIFY(dropdown->is_open());
    QTRY_VERIFY(dropdown->list()->hasFocus());
    // Puts the current row off the shown value; without this step a wrong pick on closing would
    // write the same text and could pass unseen.
    QTest::keyClick(dropdown->list(), Qt::Key_Down);
    // Shift goes with Key_Backtab, as it does when the keys are really pressed.
    QTest::keyClick(dropdown->list(), Qt::Key(key),
                    key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(!dropdown->is_open());
    QCOMPARE(written.count(), 0);
    QCOMPARE(value.get(), SENSORS[0]);
    // The cast gives the branches a common type, since a drop-down and a line edit do not convert
    // to each other.
    QWidget *expected = focus == QLatin1String("control") ? static_cast<QWidget *>(dropdown)
                        : focus == QLatin1String("after") ? after
                                                          : before;
    QTRY_COMPARE(QApplication::focusWidget(), expected);
}

// The list opens on the value shown: its row current, selected and in view, below rows that do
// not fit; a scroll bar tells that rows lie beyond the list's end, and a 1-pixel outline in the
// text colour gives the list its edge. The signal comes with the open list.
void tst_CustomDropdown::opens_on_the_value_with_its_edge_and_scroll_bar()
{
    // "Unknown" is row 0 and the numbers run from 0.5 to 10.0 in halves, so "9.0" is the 18th
    // number and sits on row 18. The pop-up shows 280 / 20 = 14 rows, so the list must scroll to
    // bring that row into view.
    QStringList seeing { QStringLiteral("Unknown") };
    for (int i = 0; i < 20; ++i)
        seeing << QString::number(0.5 * (i + 1), 'f', 1);
    Form form(PLAIN, seeing, 150, QStringLiteral("9.0"));
    QSignalSpy opened(form.dropdown, &CustomDropdown::popup_opened);
    form.dropdown->open_list();
    // A plain check without waiting: the signal has to come before open_list() returns.
    QCOMPARE(opened.count(), 1);
    QListWidget *list = form.dropdown->list();
    QCOMPARE(list->currentRow(), 18);
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().first()->text(), QStringLiteral("9.0"));
    QTRY_VERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(18))));
    QVERIFY(list->verticalScrollBar()->isVisible());
    QVERIFY(list->verticalScrollBar()->value() > 0);

    QWidget *popup = form.dropdown->popup();
    // The picture is taken once the pop-up is really on the screen.
    QVERIFY(velmora::night::test::wait_exposed(popup));
    const QImage shot = popup->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor text(PLAIN->text);
    // Two points on the top edge and one on each other side, all in the outermost line of pixels,
    // where the outline lies.
    for (const QPoint &p :
         { QPoint(0, 0), QPoint(shot.width() / 2, 0), QPoint(0, shot.height() / 2),
           QPoint(shot.width() - 1, 5), QPoint(shot.width() / 2, shot.height() - 1) })
        QCOMPARE(shot.pixelColor(p), text);
    QCOMPARE(velmora::night::test::bright_pixels(shot), 0);

    // A list whose rows all fit shows no scroll bar.
    form.dropdown->close_list();
    // Three rows of 20 are 60 pixels, well under the 280 at which a list begins to scroll.
    Form few(PLAIN, { "a", "b", "c" }, 150, QStringLiteral("c"));
    few.dropdown->open_list();
    QCOMPARE(few.dropdown->list()->currentRow(), 2);
    QVERIFY(!few.dropdown->list()->verticalScrollBar()->isVisible());
}

// A control near the bottom of the screen opens its list upwards, inside the screen.
void tst_CustomDropdown::near_the_bottom_the_list_opens_upwards()
{
    Form form(PLAIN, SENSORS, 150);
    // Leaves 10 pixels under the window on a screen 600 high, far too few for a list of 162. The
    // control's place is read after the move, because the expected position is worked out from it.
    form.window->move(40, 600 - form.window->height() - 10);
    const QRect control(form.dropdown->mapToGlobal(QPoint(0, 0)), form.dropdown->size());
    form.dropdown->open_list();
    const QRect popup = form.dropdown->popup()->geometry();
    // bottom() is the last line inside the pop-up, so one less than the control's top means that
    // they touch without overlapping.
    QCOMPARE(popup.bottom(), control.top() - 1);
    // Eight full rows and the outline: the list has changed sides and not been shortened.
    QCOMPARE(popup.height(), 8 * PLAIN->row_height + 2);
    QVERIFY(QRect(0, 0, 800, 600).contains(popup));
}

// The focus mark: the control's outline twice as thick, also under its labels' edges.
void tst_CustomDropdown::focus_mark()
{
    for (const DropdownOptions *options : { MODAL, PLAIN }) {
        Form form(options, SENSORS);
        // A second widget that can hold the keyboard, so that the first picture shows the control
        // without its mark.
        auto *other = new QLineEdit(form.window.get());
        form.window->layout()->addWidget(other);
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        const QImage off = form.dropdown->grab().toImage().convertToFormat(QImage::Format_RGB32);
        form.dropdown->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form.dropdown->hasFocus());
        const QImage on = form.dropdown->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The mark is looked for in the second line of pixels from every edge. A pixel counts when
        // it has the text colour with focus and did not have it without, so what was drawn there
        // before cannot pass for the mark.
        const QRgb text = QColor(options->text).rgb();
        int ring = 0;
        int marked = 0;
        for (int x = 1; x < on.width() - 1; ++x) {
            for (const int y : { 1, on.height() - 2 }) {
                ++ring;
                marked += on.pixel(x, y) == text && off.pixel(x, y) != text ? 1 : 0;
            }
        }
        // The four corner pixels are met in both loops, but they raise ring and marked alike, so
        // the two totals can still be compared.
        for (int y = 1; y < on.height() - 1; ++y) {
            for (const int x : { 1, on.width() - 2 }) {
                ++ring;
                marked += on.pixel(x, y) == text && off.pixel(x, y) != text ? 1 : 0;
            }
        }
        // One missing pixel is enough to fail, for instance where a label's edge covers the mark.
        QCOMPARE(marked, ring);
        QCOMPARE(velmora::night::test::bright_pixels(on), 0);
    }
}

// Assistive tools meet a combo box named after its label with the value it shows, which follows
// every pick.
void tst_CustomDropdown::accessible_as_a_combo_box()
{
    Form form(PLAIN, SENSORS);
    form.dropdown->setAccessibleName(QStringLiteral("Camera Sensor:"));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(form.dropdown);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::ComboBox);
    // The spoken name is the given label, a space and the value, so a change of value has to
    // change the name too.
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Camera Sensor: Full Frame (1.0)"));
    QCOMPARE(a->text(QAccessible::Value), SENSORS[0]);
    form.value.set(SENSORS[3]);
    QCOMPARE(a->text(QAccessible::Value), SENSORS[3]);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Camera Sensor: APS-H (1.3)"));
    // An interface may have no actions at all and then returns null here, so this is checked
    // before its list of actions is read.
    QVERIFY(a->actionInterface());
    QVERIFY(a->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::showMenuAction()));
    // Opens the list without mouse or keyboard, the way an assistive tool would.
    a->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QVERIFY(form.dropdown->is_open());
}

void tst_CustomDropdown::press_on_the_control_while_open_data()
{
    QTest::addColumn<const DropdownOptions *>("options");
    QTest::addColumn<bool>("stays_open");
    // trailstop's pop-up holds the program's input: the press never reaches the control.
    QTest::newRow("trailstop") << MODAL << true;
    // Here the press does reach the program. The list must close and must stay closed after the
    // release, not be opened afresh by the same click.
    QTest::newRow("exposcope") << PLAIN << false;
}

void tst_CustomDropdown::press_on_the_control_while_open()
{
    QFETCH(const DropdownOptions *, options);
    QFETCH(bool, stays_open);
    Form form(options, SENSORS);
    form.dropdown->open();
    QVERIFY(form.dropdown->is_open());
    // Through the window system, as a real click arrives, so that modality applies.
    QLabel *arrow = form.dropdown->arrow_label();
    // The point is mapped to the window's coordinates, because the press goes to the native window
    // and not to the arrow label.
    const QPoint at = arrow->mapTo(form.window.get(), arrow->rect().center());
    QTest::mousePress(form.window->windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(form.window->windowHandle(), Qt::LeftButton, {}, at);
    QCOMPARE(form.dropdown->is_open(), stays_open);
    // Whether the list stays open or closes, a click outside it picks nothing.
    QCOMPARE(form.value.get(), SENSORS[0]);
}

void tst_CustomDropdown::focus_going_to_another_program_closes()
{
    for (const DropdownOptions *options : { MODAL, PLAIN }) {
        Form form(options, SENSORS);
        form.dropdown->open();
        // The pop-up has to be active first, or taking the active window away would change nothing
        // for it.
        QTRY_COMPARE(QApplication::activeWindow(), form.dropdown->popup());
        // With no active window in the program, the state is the same as when the user has
        // switched to another one.
        QApplication::setActiveWindow(nullptr);
        // Checked at once and not with a wait: the list closes while the change of window is being
        // handled.
        QVERIFY(!form.dropdown->is_open());
        QCOMPARE(form.value.get(), SENSORS[0]);
    }
}

void tst_CustomDropdown::destroying_the_control_takes_the_popup()
{
    Form form(MODAL, SENSORS);
    form.dropdown->open();
    // A QPointer turns null when its object is destroyed, so the check after the delete reads no
    // dead pointer.
    QPointer<QWidget> popup = form.dropdown->popup();
    QVERIFY(popup);
    // Deleting a child takes it out of its parent's list, so the window does not delete it a
    // second time.
    delete form.dropdown;
    QVERIFY(!popup);
    // A modal window left behind would go on blocking the rest of the program.
    QVERIFY(!QApplication::activeModalWidget());
}

// Supplies main() with the QApplication that widgets need, and runs the slots above in the order
// of their declaration.
QTEST_MAIN(tst_CustomDropdown)
#include "tst_custom_dropdown.moc"
