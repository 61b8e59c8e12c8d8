/*
 * Drives the real window with simulated mouse, keyboard and accessibility input and reads the
 * outcome from its labels. One test goes through the timed start-up; the tests that need a visible
 * window otherwise take it from revealed_app(), already centred and active. Where an error is
 * expected, expect_modal_box() has to be called before the key press, because the box is answered
 * from a timer while that key press is still being handled.
 */
#include "five_hundred_rule_app.h"
#include "tests/widget_fixture.h"
#include "trailstop_look.h"
#include "ui/custom_dropdown.h"
#include "ui/dock.h"
#include "ui/night_frame.h"
#include "ui/night_startup.h"
#include "ui/night_style.h"
#include "ui/window_place.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <QSignalSpy>
#include <QTest>

#include <clocale>
#include <memory>

namespace night = velmora::night;
using velmora::trailstop::FiveHundredRuleApp;

namespace {

// Guards against a hang only; no step is held to an upper time bound.
constexpr int HANG_GUARD_MS = 30000;

// The title and text of the next modal box, which is then closed.
struct ModalBox
{
    QString title;
    QString text;
    // Tells a box that was found and closed from one that never came, when both texts would be
    // empty as well.
    bool seen = false;
};

// Returns at once with an empty record and fills it in later from a timer. Every 20 ms the timer
// looks for an active modal dialog, copies its title and message, and rejects it. The caller keeps
// the shared record and reads it once the action that opened the box has returned.
std::shared_ptr<ModalBox> expect_modal_box()
{
    auto box = std::make_shared<ModalBox>();
    // The function is shared so that it can schedule itself again after this call has returned. It
    // holds a pointer to itself, a cycle that would keep it alive for good if it were not cleared
    // at the end. Clearing it there does not destroy the running code, since the timer runs its
    // own copy.
    auto check = std::make_shared<std::function<void()>>();
    *check = [box, check] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // No dialog is up yet, or the active modal widget is not a dialog: look again shortly.
        if (!dialog) {
            QTimer::singleShot(20, qApp, *check);
            return;
        }
        box->seen = true;
        box->title = dialog->windowTitle();
        if (auto *text = dialog->findChild<QLabel *>(QStringLiteral("message_text")))
            box->text = text->text();
        // Closing the dialog ends its event loop, which lets the key press that opened it return
        // to the test.
        dialog->reject();
        *check = nullptr; // drop the self-reference
    };
    QTimer::singleShot(20, qApp, *check);
    return box;
}

} // namespace

// QtTest calls the private slots as tests in the order declared, except initTestCase(), cleanup()
// and the slot ending in _data, which have special roles. revealed_app() is not a slot, so it is
// not run as a test.
class TestFiveHundredRuleApp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void starts_hidden_and_is_revealed_at_420_by_220();
    void pick_type_and_return();
    void errors_keep_the_previous_result_data();
    void errors_keep_the_previous_result();
    void control_m_docks_as_trailstop();
    void minimise_glyph_docks_as_500_rule_calculator();
    void form_fields_carry_their_labels();
    void keyboard_alone_picks_types_and_calculates();
    void text_set_by_an_assistive_tool_is_used();
    void the_window_keeps_its_size();
    void decimal_comma_locale_changes_nothing();

private:
    std::unique_ptr<FiveHundredRuleApp> revealed_app();
};

// Runs once before the tests. It installs the look that main() installs for the program, after
// QTEST_MAIN has created the application object.
void TestFiveHundredRuleApp::initTestCase()
{
    night::install_night_look(velmora::trailstop::LOOK);
}

// Runs after each test function and each data row, also when one has failed. The test's own window
// has already gone out of scope by then.
void TestFiveHundredRuleApp::cleanup()
{
    velmora::night::test::delete_top_level_windows();
}

// A window built and shown at once, placed as the start-up places it, without the start-up.
std::unique_ptr<FiveHundredRuleApp> TestFiveHundredRuleApp::revealed_app()
{
    auto app = std::make_unique<FiveHundredRuleApp>();
    // The unique_ptr owns the window; if closing it deleted it too, it would be destroyed twice.
    app->setAttribute(Qt::WA_DeleteOnClose, false);
    night::center_on_screen(app.get(), 420, 220);
    app->show();
    // Keyboard focus and window shortcuts work only in the active window, and the tests rely on
    // both.
    QApplication::setActiveWindow(app.get());
    return app;
}

// The real start-up: hidden and transparent under the veil until the splash has faded, centred at
// 420 x 220 before that, then shown above the veil, opaque, and on top until the pulse is over.
void TestFiveHundredRuleApp::starts_hidden_and_is_revealed_at_420_by_220()
{
    FiveHundredRuleApp app;
    // The window is on the stack here, so it must not delete itself on close.
    app.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(!app.isVisible());
    const FiveHundredRuleApp::Controls &controls = app.controls();
    QCOMPARE(controls.result_label->text(), QStringLiteral("Max Exposure: -- sec."));
    QCOMPARE(controls.sensor_dropdown->text_label()->text(), QStringLiteral("Full Frame (1.0)"));
    QCOMPARE(controls.focal_entry->text(), QStringLiteral("24"));

    const QSize screen = app.screen()->size();
    // On a 1920 x 1080 screen this is x = (1920 - 420) / 2 = 750 and y = (1080 - 220) / 2 = 430.
    const QRect centred((screen.width() - 420) / 2, (screen.height() - 220) / 2, 420, 220);
    QElapsedTimer clock;
    // Started before start(), so the time noted for the splash fade cannot come out shorter than
    // the real wait.
    clock.start();
    const night::StartupWindows made = app.start();
    QVERIFY(made.veil && made.splash && made.run);
    QVERIFY(!app.isVisible());
    QCOMPARE(app.windowOpacity(), 0.0);

    // What the window is when each step begins.
    struct Seen
    {
        // The defaults are values a real step cannot give, so a signal that never came fails the
        // checks below.
        qint64 at_ms = -1;
        bool visible = false;
        double opacity = -1;
        bool on_top = false;
        QRect geometry;
    } splash_fade, veil_fade, pulse_over;
    // Only records; the checks wait until the run is over, because a failing QVERIFY in a lambda
    // would leave the lambda and not the test.
    const auto look = [&](Seen *seen) {
        seen->at_ms = clock.elapsed();
        seen->visible = app.isVisible();
        seen->opacity = app.windowOpacity();
        seen->on_top = app.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen->geometry = app.geometry();
    };
    connect(made.run, &night::StartupRun::splash_fade_started, this, [&] { look(&splash_fade); });
    connect(made.run, &night::StartupRun::veil_fade_started, this, [&] { look(&veil_fade); });
    connect(made.run, &night::StartupRun::on_top_pulse_over, this, [&] { look(&pulse_over); });
    // The spy and the connections are all in place before wait() runs the event loop, so no timed
    // step passes unseen.
    QSignalSpy finished(made.run, &night::StartupRun::finished);
    QVERIFY(finished.wait(HANG_GUARD_MS));

    // Not before the splash has had its 800 ms (Qt may fire a coarse timer 5 % early); already
    // centred at 420 x 220 by then, and still hidden.
    QVERIFY2(splash_fade.at_ms >= 800 * 95 / 100, qPrintable(QString::number(splash_fade.at_ms)));
    QVERIFY(!splash_fade.visible);
    QCOMPARE(splash_fade.geometry, centred);
    // The splash gone: shown transparent and on top while the veil fades.
    QVERIFY(veil_fade.visible);
    QCOMPARE(veil_fade.opacity, 0.0);
    QVERIFY(veil_fade.on_top);
    QCOMPARE(veil_fade.geometry, centred);
    // Opaque 40 ms later; no longer on top once the pulse is over.
    QCOMPARE(pulse_over.opacity, 1.0);
    QVERIFY(!pulse_over.on_top);
    QVERIFY(made.veil.isNull() && made.splash.isNull());
    QVERIFY(app.isVisible());
    QCOMPARE(app.windowOpacity(), 1.0);
    QCOMPARE(app.geometry(), centred);
    // Equal minimum and maximum sizes mean the revealed window can no longer be resized.
    QCOMPARE(app.minimumSize(), app.maximumSize());
}

void TestFiveHundredRuleApp::pick_type_and_return()
{
    auto app = revealed_app();
    const FiveHundredRuleApp::Controls &controls = app->controls();
    night::CustomDropdown *dropdown = controls.sensor_dropdown;
    QTest::mouseClick(dropdown->text_label(), Qt::LeftButton);
    QVERIFY(dropdown->is_open());
    QListWidget *list = dropdown->list();
    // One row for each entry of SENSOR_OPTIONS.
    QCOMPARE(list->count(), 8);
    // visualItemRect() is in viewport coordinates, so the mouse events go to the viewport and not
    // to the list itself.
    const QPoint row = list->visualItemRect(list->item(1)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row);
    QVERIFY(!dropdown->is_open());
    QCOMPARE(dropdown->text_label()->text(), QStringLiteral("APS-C (Canon 1.6)"));

    controls.focal_entry->setFocus();
    // The field starts with "24"; without the selection the typed digits would be added to it
    // instead of replacing it.
    controls.focal_entry->selectAll();
    QTest::keyClicks(controls.focal_entry, QStringLiteral("50"));
    QTest::keyClick(controls.focal_entry, Qt::Key_Return);
    // 500 / (1.6 x 50) is exactly 6.25, a tie that goes to the even digit, 6.2.
    QCOMPARE(controls.result_label->text(), QStringLiteral("Max Exposure: 6.2 sec."));

    // Sets the observable text without touching the list; the calculation must pick it up. 500 /
    // (1.3 x 35) is 10.99, shown as 11.0.
    dropdown->variable()->set(QStringLiteral("APS-H (1.3)"));
    controls.focal_entry->setText(QStringLiteral("35"));
    QTest::mouseClick(controls.calculate_button, Qt::LeftButton);
    QCOMPARE(controls.result_label->text(), QStringLiteral("Max Exposure: 11.0 sec."));
}

// Supplies the rows for the test of the same name without _data, which runs once for each. "0" and
// "-50" parse and then fail the check on the sign; the other texts are turned down by the parser.
void TestFiveHundredRuleApp::errors_keep_the_previous_result_data()
{
    QTest::addColumn<QString>("focal");
    QTest::addColumn<QString>("message");
    QTest::newRow("zero") << "0"
                          << "Focal length must be > 0";
    QTest::newRow("negative") << "-50"
                              << "Focal length must be > 0";
    QTest::newRow("decimal comma") << "24,5"
                                   << "could not convert text to a number: '24,5'";
    QTest::newRow("letters") << "fifty"
                             << "could not convert text to a number: 'fifty'";
    QTest::newRow("empty") << ""
                           << "could not convert an empty text to a number";
    QTest::newRow("infinity") << "inf"
                              << "could not convert text to a number: 'inf'";
}

void TestFiveHundredRuleApp::errors_keep_the_previous_result()
{
    QFETCH(QString, focal);
    QFETCH(QString, message);
    auto app = revealed_app();
    const FiveHundredRuleApp::Controls &controls = app->controls();
    // Calculates with the starting values first, 500 / 24 = 20.8, so that a kept result can be
    // told from the initial "--" line.
    QTest::keyClick(controls.focal_entry, Qt::Key_Return);
    QCOMPARE(controls.result_label->text(), QStringLiteral("Max Exposure: 20.8 sec."));

    controls.focal_entry->setText(focal);
    // Has to come before the key press, which does not return until the box has been closed.
    auto box = expect_modal_box();
    QTest::keyClick(controls.focal_entry, Qt::Key_Return);
    QVERIFY(box->seen);
    QCOMPARE(box->title, QStringLiteral("Error"));
    QCOMPARE(box->text, message);
    QCOMPARE(controls.result_label->text(), QStringLiteral("Max Exposure: 20.8 sec."));
}

// Gives an empty text for a null bar or a bar without a title label, so the comparison fails
// instead of the test crashing.
static QString dock_title(QWidget *bar)
{
    auto *label
            = bar ? bar->findChild<QLabel *>(QString::fromLatin1(night::DOCK_TITLE_NAME)) : nullptr;
    return label ? label->text() : QString();
}

void TestFiveHundredRuleApp::control_m_docks_as_trailstop()
{
    auto app = revealed_app();
    const FiveHundredRuleApp::Controls &controls = app->controls();
    // Focus is in the text field on purpose: the window's shortcut must work while the user is
    // typing there.
    controls.focal_entry->setFocus();
    QTest::keyClick(controls.focal_entry, Qt::Key_M, Qt::ControlModifier);
    QVERIFY(!app->isVisible());
    QVERIFY(controls.dock_bar);
    QCOMPARE(dock_title(controls.dock_bar), QStringLiteral("trailstop"));
    // Docking again keeps the one bar and its first title.
    QPointer<QWidget> first = controls.dock_bar;
    // The window is hidden by now, so the second request goes straight to the method, with another
    // title to show which one is kept.
    app->minimize_to_dock(QStringLiteral("500 Rule Calculator"));
    QCOMPARE(controls.dock_bar, first);
    QCOMPARE(dock_title(controls.dock_bar), QStringLiteral("trailstop"));
}

void TestFiveHundredRuleApp::minimise_glyph_docks_as_500_rule_calculator()
{
    auto app = revealed_app();
    // The frame gives the glyph as a more general type; the cast also checks that it really is a
    // push button.
    auto *glyph = qobject_cast<QPushButton *>(app->controls().frame.minimize_glyph);
    QVERIFY(glyph);
    QTest::mouseClick(glyph, Qt::LeftButton);
    QVERIFY(!app->isVisible());
    QCOMPARE(dock_title(app->controls().dock_bar), QStringLiteral("500 Rule Calculator"));
}

// The window is never shown, because the accessible names and the buddies are set while the
// constructor builds the form.
void TestFiveHundredRuleApp::form_fields_carry_their_labels()
{
    FiveHundredRuleApp app;
    app.setAttribute(Qt::WA_DeleteOnClose, false);
    const FiveHundredRuleApp::Controls &controls = app.controls();
    QCOMPARE(controls.sensor_dropdown->accessibleName(), QStringLiteral("Camera Sensor:"));
    QCOMPARE(controls.focal_entry->accessibleName(), QStringLiteral("Lens Focal Length (mm):"));
    int buddies = 0;
    // A label has at most one buddy, so it adds 0 or 1, and a total of 2 means one label for each
    // field.
    for (QLabel *label : app.findChildren<QLabel *>())
        buddies += label->buddy() == controls.focal_entry
                   || label->buddy() == controls.sensor_dropdown;
    QCOMPARE(buddies, 2);
}

void TestFiveHundredRuleApp::keyboard_alone_picks_types_and_calculates()
{
    auto app = revealed_app();
    const FiveHundredRuleApp::Controls &controls = app->controls();
    // Tab goes from the sensor drop-down to the focal field; Shift+Tab back.
    controls.focal_entry->setFocus(Qt::TabFocusReason);
    QTest::keyClick(controls.focal_entry, Qt::Key_Backtab, Qt::ShiftModifier);
    // The cast gives both sides the type QWidget *, which QCOMPARE needs to compare them.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(controls.sensor_dropdown));

    QTest::keyClick(controls.sensor_dropdown, Qt::Key_Space);
    QVERIFY(controls.sensor_dropdown->is_open());
    QListWidget *list = controls.sensor_dropdown->list();
    // The list may receive focus only after further events are handled, so the test waits for it
    // before sending keys.
    QTRY_VERIFY_WITH_TIMEOUT(list->hasFocus(), HANG_GUARD_MS);
    // The list opens on the value shown, the first sensor; Down moves to the second.
    QCOMPARE(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!controls.sensor_dropdown->is_open());
    QCOMPARE(controls.sensor_dropdown->text_label()->text(), QStringLiteral("APS-C (Canon 1.6)"));
    // Return in the list only picks the sensor; it must not also reach the window's shortcut and
    // calculate.
    QCOMPARE(controls.result_label->text(), QStringLiteral("Max Exposure: -- sec."));

    // Focus returning to the drop-down may also take further events, and Tab has to start from
    // there.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                              static_cast<QWidget *>(controls.sensor_dropdown), HANG_GUARD_MS);
    QTest::keyClick(controls.sensor_dropdown, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(controls.focal_entry));
    controls.focal_entry->selectAll();
    QTest::keyClicks(controls.focal_entry, QStringLiteral("50"));
    // The keypad's Enter calculates as Return does.
    QTest::keyClick(controls.focal_entry, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(controls.result_label->text(), QStringLiteral("Max Exposure: 6.2 sec."));
}

void TestFiveHundredRuleApp::text_set_by_an_assistive_tool_is_used()
{
    auto app = revealed_app();
    QLineEdit *focal = app->controls().focal_entry;
    // What an assistive-technology client's "set text contents" comes to.
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(focal);
    QVERIFY(field && field->editableTextInterface() && field->textInterface());
    // Replaces the range from 0 to the full character count, so nothing of the old "24" remains.
    field->editableTextInterface()->replaceText(0, field->textInterface()->characterCount(),
                                                QStringLiteral("50"));
    QCOMPARE(focal->text(), QStringLiteral("50"));
    // 500 / 50 = 10.0 shows that the new text reached the value calculate() reads, and not just
    // the field.
    app->calculate();
    QCOMPARE(app->controls().result_label->text(), QStringLiteral("Max Exposure: 10.0 sec."));
}

void TestFiveHundredRuleApp::the_window_keeps_its_size()
{
    auto app = revealed_app();
    QCOMPARE(app->minimumSize(), QSize(420, 220));
    QCOMPARE(app->maximumSize(), QSize(420, 220));
    // A resize beyond the fixed limits is clamped, so the size stays as it was.
    app->resize(680, 420);
    QCOMPARE(app->size(), QSize(420, 220));
}

void TestFiveHundredRuleApp::decimal_comma_locale_changes_nothing()
{
    // CTest runs this program a second time with LC_ALL=de_DE.UTF-8; QApplication has then put
    // the C library into that locale, where printf and strtod use a decimal comma.
    if (qgetenv("LC_ALL").startsWith("de_DE"))
        QCOMPARE(std::localeconv()->decimal_point[0], ',');
    auto app = revealed_app();
    const FiveHundredRuleApp::Controls &controls = app->controls();
    QTest::keyClick(controls.focal_entry, Qt::Key_Return);
    QCOMPARE(controls.result_label->text(), QStringLiteral("Max Exposure: 20.8 sec."));
    // A comma must be refused even where the C library itself would read "24,5" as a number; the
    // earlier result then stays.
    controls.focal_entry->setText(QStringLiteral("24,5"));
    auto box = expect_modal_box();
    QTest::keyClick(controls.focal_entry, Qt::Key_Return);
    QVERIFY(box->seen);
    QCOMPARE(controls.result_label->text(), QStringLiteral("Max Exposure: 20.8 sec."));
}

// Creates the QApplication and runs the slots. The class with Q_OBJECT is defined in this source
// file, so its moc output is included after it.
QTEST_MAIN(TestFiveHundredRuleApp)
#include "tst_five_hundred_rule_app.moc"
