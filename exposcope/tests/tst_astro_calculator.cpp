/*
 * Drives the real calculator window with mouse, key and hover events and checks what a user would
 * see, hear or find on disk. A modal dialog blocks the call that opens it, so a test first sets up
 * a ModalScript, whose timer fires inside the dialog's event loop and answers the dialogs in
 * order. Tests of the form get their window from built_app(), which skips the splash, and
 * cleanup() removes leftover windows after each test. The night look and one temporary folder
 * serve the whole run, so files there outlast the test that wrote them.
 */
#include "astro_calculation.h"
#include "astro_calculator.h"
#include "astro_files.h"
#include "exposcope_look.h"
#include "tests/odd_files.h"
#include "tests/quiet_offscreen.h"
#include "tests/widget_fixture.h"
#include "ui/content_scroll.h"
#include "ui/custom_dropdown.h"
#include "ui/dock.h"
#include "ui/night_style.h"
#include "ui/observable_text.h"
#include "ui/tool_tip.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTemporaryDir>
#include <QTimer>

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

namespace night = velmora::night;
using namespace velmora::exposcope;
using velmora::night::ToolTip;

namespace {

// Guards against a hang only; no step is held to an upper time bound.
constexpr int HANG_GUARD_MS = 30000;

// Handles the modal dialogs that open next, one handler each, in order.
class ModalScript : public QObject
{
public:
    using Handler = std::function<void(QDialog *)>;

    // Build it before the call that opens the dialog, since that call does not return until the
    // dialog closes. The list must hold at least one handler, because the first poll takes one
    // without asking. The timers are bound to this object, so polling ends when it goes out of
    // scope, even with handlers left.
    explicit ModalScript(std::initializer_list<Handler> handlers)
        : _handlers(handlers)
    {
        QTimer::singleShot(10, this, [this] { poll(); });
    }

    // True once the last handler has been taken. A test asks this after the blocking call to prove
    // that each expected dialog did open.
    bool done() const { return _handlers.empty(); }

private:
    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A dialog already handled may still be open or closing 10 ms later. Comparing with
        // `_last` keeps it from using up the handler meant for the next one: after choose_file(),
        // the same file dialog must not reach read_box().
        if (dialog && dialog != _last && dialog->isVisible()) {
            _last = dialog;
            const Handler handler = _handlers.front();
            _handlers.pop_front();
            handler(dialog);
        }
        // The next poll is set after the handler has returned. A dialog that opens from inside a
        // handler would thus find nobody to answer it, which is why choose_file() can queue its
        // accept.
        if (!_handlers.empty())
            QTimer::singleShot(10, this, [this] { poll(); });
    }

    std::deque<Handler> _handlers;
    // Clears itself when the dialog is deleted, so a later dialog that happens to get the same
    // address still counts as new.
    QPointer<QDialog> _last;
};

// Both texts stay empty when no box opened, so an empty title tells a call that went through
// quietly from one that showed a message.
struct Box
{
    QString title;
    QString text;
};

// Reads a message box into `box` and closes it.
ModalScript::Handler read_box(Box *box)
{
    // Keeps the bare pointer until the dialog opens, so the Box must outlive the script.
    return [box](QDialog *dialog) {
        box->title = dialog->windowTitle();
        if (auto *text = dialog->findChild<QLabel *>(QStringLiteral("message_text")))
            box->text = text->text();
        // Closing the box lets the call under test return.
        dialog->accept();
    };
}

// Answers Yes in a question box.
ModalScript::Handler answer_yes(QString *text = nullptr)
{
    return [text](QDialog *dialog) {
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("message_text"));
            label && text)
            *text = label->text();
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        // Without a Yes button the dialog is rejected, so the blocked call still comes back and
        // the test can fail on its checks.
        if (QAbstractButton *yes = buttons ? buttons->button(QDialogButtonBox::Yes) : nullptr)
            yes->click();
        else
            dialog->reject();
    };
}

// Picks `path` in a file dialog, or cancels it when the path is empty.
// Queued, the dialog accepts after the handler has returned, so that a question it asks then
// reaches the next handler.
ModalScript::Handler choose_file(const QString &path, QString *title = nullptr, bool queued = false)
{
    return [path, title, queued](QDialog *dialog) {
        if (title)
            *title = dialog->windowTitle();
        // The file dialog is a child of the modal dialog around it, so it is searched for and not
        // cast from `dialog`.
        auto *files = dialog->findChild<QFileDialog *>();
        if (!files || path.isEmpty()) {
            dialog->reject();
            return;
        }
        files->selectFile(path);
        // Called by name because QFileDialog's accept() is protected. A direct call would open the
        // question about an existing file while the handler is still running.
        QMetaObject::invokeMethod(files, "accept",
                                  queued ? Qt::QueuedConnection : Qt::AutoConnection);
    };
}

// Picks the file type `filter` and then the name `name` in a file dialog.
ModalScript::Handler choose_typed(const QString &filter, const QString &name)
{
    return [filter, name](QDialog *dialog) {
        auto *files = dialog->findChild<QFileDialog *>();
        QVERIFY(files);
        // The type comes before the name, so that a name without an extension is accepted under
        // the chosen type.
        files->selectNameFilter(filter);
        files->selectFile(name);
        QMetaObject::invokeMethod(files, "accept");
    };
}

// Notes the folder a file dialog shows; then moves it to `move_to` (when given) and cancels.
ModalScript::Handler note_folder(QString *shown, const QString &move_to = QString())
{
    return [shown, move_to](QDialog *dialog) {
        auto *files = dialog->findChild<QFileDialog *>();
        QVERIFY(files);
        *shown = files->directory().absolutePath();
        // The folder is changed although the dialog is then cancelled: the program is expected to
        // remember it all the same.
        if (!move_to.isEmpty())
            files->setDirectory(move_to);
        dialog->reject();
    };
}

// Every text the accessibility tree below `node` offers: names, values and the texts of text
// fields.
void accessible_texts(QAccessibleInterface *node, QStringList *texts)
{
    // A node may have no interface for a child; the recursion ends there.
    if (!node)
        return;
    // A hidden node adds no text of its own, but its children are still visited and judged by
    // their own state.
    if (!node->state().invisible) {
        *texts << node->text(QAccessible::Name) << node->text(QAccessible::Value);
        if (QAccessibleTextInterface *text = node->textInterface())
            *texts << text->text(0, text->characterCount());
    }
    for (int i = 0; i < node->childCount(); ++i)
        accessible_texts(node->child(i), texts);
}

QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    // The marker for a file that can't be opened differs from the empty bytes of an empty file, so
    // a comparison shows which of the two it met.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray bytes_of(const std::string &text)
{
    // The size is passed along, so zero bytes inside the text don't end it early.
    return QByteArray(text.data(), int(text.size()));
}

// The part of `widget` the window's content area shows, in the area's viewport.
QRect shown_part(const AstroCalculator &app, QWidget *widget)
{
    // Positions are taken in the viewport, so scrolling counts. With a viewport 400 pixels high, a
    // label at y 390 and 20 high has a part of 10 pixels showing, and one at y 450 has an empty
    // part.
    QWidget *viewport = app.controls().frame.scroll->viewport();
    const QRect rect(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
    return rect.intersected(viewport->rect());
}

bool in_view(const AstroCalculator &app, QWidget *widget)
{
    // The intersection can't be larger than the widget, so equal sizes mean that the whole widget
    // shows.
    return shown_part(app, widget).size() == widget->size();
}

// The largest red value of a widget's pixels.
int brightest_red(QWidget *widget)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // For red text on black the maximum is the text colour itself, because smoothed glyph edges
    // are darker. This makes it a measure of how far a text is dimmed.
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red = std::max(red, qRed(image.pixel(x, y)));
    return red;
}

QString heard_name(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// Red pixels inside an entry, its 1-pixel ring and padding left out.
int text_pixels(QWidget *entry)
{
    const QImage image = entry->grab().toImage();
    return velmora::night::test::lit_pixels(image, image.rect().adjusted(3, 3, -3, -3));
}

// The control of each field, in field order.
QList<QWidget *> field_controls(const AstroCalculator &app)
{
    const AstroCalculator::Controls &c = app.controls();
    QList<QWidget *> controls;
    for (QLineEdit *entry : c.var_entries)
        controls << entry;
    // The order must follow Field, because set_field() and the label test use a field's number as
    // the index into this list. A control out of place would send texts to the wrong field.
    controls << c.camera_dropdown << c.iso_entry << c.gain_entry << c.offset_entry
             << c.bortle_dropdown << c.binning_dropdown << c.filter_dropdown << c.filter_entry
             << c.seeing_dropdown;
    return controls;
}

// Sets a field as a user would: the text typed into its entry, or written into its drop-down as
// a pick or a profile does (any text).
void set_field(const AstroCalculator &app, Field field, const QString &text)
{
    QWidget *control = field_controls(app).at(int(field));
    // Written through the drop-down's variable, which takes texts that are no choice and sets off
    // the enable rules. The remaining controls are line edits, which the cast below relies on.
    if (auto *dropdown = qobject_cast<night::CustomDropdown *>(control))
        dropdown->variable()->set(text);
    else
        static_cast<QLineEdit *>(control)->setText(text);
}

QString field_text(const AstroCalculator &app, Field field)
{
    return QString::fromStdString(app.form_values()[field]);
}

// The environment with both folders at `folder`.
ExposcopeEnvironment environment_in(const QString &folder)
{
    ExposcopeEnvironment env;
    // Both folders point into a test's own folder, so that neither "~" nor a bare name reaches the
    // user's real home.
    env.home_dir = folder;
    env.dialog_dir = folder;
    return env;
}

} // namespace

// Lets the test data tables hold OddFile values in a column. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(velmora::test::OddFile)

class TestAstroCalculator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void starts_hidden_and_builds_the_form_after_the_splash();
    void enable_rules_data();
    void enable_rules();
    void rules_run_on_every_write();
    void dropdowns_pick_and_show_any_text();
    void tool_tip_position();
    void form_tool_tips();
    void form_fields_carry_their_labels();
    void calculate_and_keep_results_on_error();
    void results_come_into_view_after_calculate();
    void tab_reaches_every_result();
    void stale_results_marked_until_a_good_calculate();
    void profile_save_and_load();
    void failed_load_changes_nothing_data();
    void failed_load_changes_nothing();
    void save_results_rules();
    void odd_files_data();
    void odd_files();
    void calc_tool_matches_save_results_data();
    void calc_tool_matches_save_results();
    void minimise_glyph_docks();
    void save_results_calculates_a_changed_form_data();
    void save_results_calculates_a_changed_form();
    void output_names_data();
    void output_names();
    void browse_adds_the_chosen_extension_data();
    void browse_adds_the_chosen_extension();
    void dialogs_open_where_the_last_was_left();
    void results_read_by_assistive_tools();
    void results_select_and_copy();
    void tool_tip_hides_when_the_list_opens_data();
    void tool_tip_hides_when_the_list_opens();
    void form_columns_and_button_rings();
    void long_error_box_wraps();
    void file_dialog_cancel_is_uncovered();

private:
    std::unique_ptr<AstroCalculator> built_app(const ExposcopeEnvironment &env
                                               = ExposcopeEnvironment::from_system());
    // Shared by the tests of the run and removed with the test object.
    QTemporaryDir _dir;
};

void TestAstroCalculator::initTestCase()
{
    quiet_offscreen_warnings();
    // Applied once to the application that QTEST_MAIN has made, before the first window is built.
    night::install_night_look(velmora::exposcope::LOOK);
    QVERIFY(_dir.isValid());
}

void TestAstroCalculator::cleanup()
{
    // Done here and not at the end of each test, because a failed check returns from the test
    // early and would leave its windows open for the next one.
    velmora::night::test::delete_top_level_windows();
}

// A window whose form is built at once rather than after the splash.
std::unique_ptr<AstroCalculator> TestAstroCalculator::built_app(const ExposcopeEnvironment &env)
{
    auto app = std::make_unique<AstroCalculator>(env);
    // The unique_ptr owns the window. With delete-on-close left on, closing it would delete it a
    // second time.
    app->setAttribute(Qt::WA_DeleteOnClose, false);
    // Builds and shows the form directly, without the wait of start().
    app->show_main();
    // Keyboard focus needs an active window.
    QApplication::setActiveWindow(app.get());
    return app;
}

// The real start-up: hidden and unbuilt until the splash fade begins after SPLASH_DURATION, then
// built right after it; revealed transparent when the splash has gone and opaque by the end.
void TestAstroCalculator::starts_hidden_and_builds_the_form_after_the_splash()
{
    QCOMPARE(AstroCalculator::SPLASH_DURATION, velmora::exposcope::STARTUP.min_ms);
    AstroCalculator app(ExposcopeEnvironment::from_system());
    // This window lives on the stack, so closing it must not delete it.
    app.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(!app.isVisible());
    QVERIFY(!app.controls().iso_entry);
    QElapsedTimer clock;
    clock.start();
    const night::StartupWindows made = app.start();
    QVERIFY(made.veil && made.splash && made.run);
    QVERIFY(!app.isVisible());

    // The five starting values are the opposite of what is expected further down, so a signal that
    // doesn't arrive fails the checks instead of passing by default.
    qint64 splash_fade_at = -1;
    bool built_at_splash_fade = true;
    bool shown_at_splash_fade = true;
    bool built_at_veil_fade = false;
    double opacity_at_veil_fade = -1;
    // The state is noted at the moment of the signal. Asked for after the wait, the form would be
    // built and shown in either case.
    connect(made.run, &night::StartupRun::splash_fade_started, this, [&] {
        splash_fade_at = clock.elapsed();
        built_at_splash_fade = app.controls().iso_entry != nullptr;
        shown_at_splash_fade = app.isVisible();
    });
    connect(made.run, &night::StartupRun::veil_fade_started, this, [&] {
        built_at_veil_fade = app.controls().iso_entry != nullptr && app.isVisible();
        opacity_at_veil_fade = app.windowOpacity();
    });
    QSignalSpy finished(made.run, &night::StartupRun::finished);
    QVERIFY(finished.wait(HANG_GUARD_MS));
    // Qt may fire a coarse timer 5 % early.
    QVERIFY2(splash_fade_at >= AstroCalculator::SPLASH_DURATION * 95 / 100,
             qPrintable(QString::number(splash_fade_at)));
    QVERIFY(!built_at_splash_fade);
    // At this moment, 1200 ms after the start or slightly earlier through the timer's slack, the
    // window is still neither built nor shown; both follow before the veil fades.
    QVERIFY(!shown_at_splash_fade);
    QVERIFY(built_at_veil_fade);
    // Shown but fully transparent when the veil begins to fade; the opacity of 1 is reached by the
    // end.
    QCOMPARE(opacity_at_veil_fade, 0.0);
    QVERIFY(made.veil.isNull() && made.splash.isNull());
    QVERIFY(app.controls().iso_entry && app.isVisible());
    QCOMPARE(app.windowOpacity(), 1.0);

    // Defaults, and the rules applied: ISO and bandwidth disabled and blank, with their values.
    for (std::size_t i = 0; i < VAR_COUNT; ++i)
        QCOMPARE(app.controls().var_entries[i]->text(), QString::fromUtf8(DEFAULTS[i]));
    QCOMPARE(app.controls().camera_dropdown->text_label()->text(), QStringLiteral("Monochrome"));
    QCOMPARE(app.controls().seeing_dropdown->text_label()->text(), QStringLiteral("Unknown"));
    QVERIFY(!app.controls().iso_entry->isEnabled());
    QVERIFY(!app.controls().filter_entry->isEnabled());
    QVERIFY(app.controls().gain_entry->isEnabled() && app.controls().offset_entry->isEnabled());
    // The entry is blank on screen, yet the form still returns its value: disabling changes what
    // is painted, not what is stored.
    QCOMPARE(field_text(app, ISO), QStringLiteral("1600"));
    QCOMPARE(field_text(app, FILTER_BANDWIDTH), QStringLiteral("7"));
    // No red pixel inside the ring means that the disabled entry paints no text; the enabled gain
    // entry below is the counter-check.
    QCOMPARE(text_pixels(app.controls().iso_entry), 0);
    QCOMPARE(text_pixels(app.controls().filter_entry), 0);
    QVERIFY(text_pixels(app.controls().gain_entry) > 0);
    for (QLabel *result : app.controls().result_labels)
        QVERIFY(result->text().isEmpty());

    // Its own size, fixed, centred, held inside the work area: taller than the area, it takes
    // the area's height (its content scrolls) at the area's top.
    const QRect area = app.screen()->availableGeometry();
    QCOMPARE(app.size(), app.sizeHint().boundedTo(area.size()));
    QCOMPARE(app.minimumSize(), app.maximumSize());
    QVERIFY(area.contains(app.geometry()));
    const QSize screen = app.screen()->size();
    // Halves and rounds down also below zero, where plain integer division rounds towards zero: -5
    // gives -3, not -2. The difference is negative when the window wants more room than the screen
    // has.
    const auto half = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    // The vertical centre is taken from the wanted height, not from the reduced one. A wanted
    // height of 700 on a 600-pixel screen gives half(-100) = -50, which max() then raises to the
    // top of the work area.
    QCOMPARE(app.pos(),
             QPoint(half(screen.width() - app.width()),
                    std::max(area.top(), half(screen.height() - app.sizeHint().height()))));
}

// `iso`, `mono` and `bandwidth` hold the expected enabled states of the ISO entry, of gain with
// offset, and of the filter bandwidth. The texts are compared exactly: just "Monochrome" enables
// gain and offset, another camera enables ISO, and just "None" disables the bandwidth.
void TestAstroCalculator::enable_rules_data()
{
    QTest::addColumn<QString>("camera");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("iso");
    QTest::addColumn<bool>("mono");
    QTest::addColumn<bool>("bandwidth");
    QTest::newRow("colour, H-alpha")
            << "Color (Bayer)" << QString::fromUtf8("H\u03b1") << true << false << true;
    QTest::newRow("mono, OIII") << "Monochrome"
                                << "OIII" << false << true << true;
    QTest::newRow("another camera, SII") << "Infrared"
                                         << "SII" << true << false << true;
    QTest::newRow("lower-case mono, none") << "monochrome"
                                           << "None" << true << false << false;
    // "none" in lower case is not the choice "None", so it counts as a filter and the bandwidth
    // stays enabled.
    QTest::newRow("a filter not offered") << "Monochrome"
                                          << "none" << false << true << true;
}

void TestAstroCalculator::enable_rules()
{
    QFETCH(QString, camera);
    QFETCH(QString, filter);
    QFETCH(bool, iso);
    QFETCH(bool, mono);
    QFETCH(bool, bandwidth);
    auto app = built_app();
    set_field(*app, CAMERA_TYPE, camera);
    set_field(*app, FILTER_TYPE, filter);
    QCOMPARE(app->controls().iso_entry->isEnabled(), iso);
    QCOMPARE(app->controls().gain_entry->isEnabled(), mono);
    QCOMPARE(app->controls().offset_entry->isEnabled(), mono);
    QCOMPARE(app->controls().filter_entry->isEnabled(), bandwidth);
    // An enabled entry shows its value; a disabled one is blank and keeps it.
    QCOMPARE(text_pixels(app->controls().iso_entry) > 0, iso);
    QCOMPARE(text_pixels(app->controls().filter_entry) > 0, bandwidth);
    // Compared in each row, whether the entry is enabled or not, because the rules must not alter
    // the texts.
    QCOMPARE(app->controls().iso_entry->text(), QStringLiteral("1600"));
    QCOMPARE(app->controls().filter_entry->text(), QStringLiteral("7"));
    QCOMPARE(app->form_values()[ISO], std::string("1600"));
}

// A write of the text already held runs the rule again.
void TestAstroCalculator::rules_run_on_every_write()
{
    auto app = built_app();
    // Enabled by hand, against the rules. The drop-downs already hold the texts written next, so
    // the entries can be disabled again just by a rule that also runs when the text doesn't
    // change.
    app->controls().iso_entry->setEnabled(true);
    app->controls().filter_entry->setEnabled(true);
    set_field(*app, CAMERA_TYPE, QStringLiteral("Monochrome"));
    set_field(*app, FILTER_TYPE, QStringLiteral("None"));
    QVERIFY(!app->controls().iso_entry->isEnabled());
    QVERIFY(!app->controls().filter_entry->isEnabled());
}

void TestAstroCalculator::dropdowns_pick_and_show_any_text()
{
    auto app = built_app();
    // Opens the list by a click on the label and picks a row by position. Rows count from 0, so
    // camera row 0 is "Color (Bayer)" and filter row 1 is the first real filter after "None".
    const auto pick = [](night::CustomDropdown *dropdown, int row) {
        QTest::mouseClick(dropdown->text_label(), Qt::LeftButton);
        QVERIFY(dropdown->is_open());
        QListWidget *list = dropdown->list();
        // Item rectangles are in the viewport's coordinates, so the mouse events go to the
        // viewport and not to the list itself.
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!dropdown->is_open());
    };
    pick(app->controls().camera_dropdown, 0);
    QCOMPARE(field_text(*app, CAMERA_TYPE), QStringLiteral("Color (Bayer)"));
    QVERIFY(app->controls().iso_entry->isEnabled());
    QVERIFY(!app->controls().gain_entry->isEnabled());
    pick(app->controls().filter_dropdown, 1);
    QCOMPARE(field_text(*app, FILTER_TYPE), QString::fromUtf8("H\u03b1"));
    QVERIFY(app->controls().filter_entry->isEnabled());
    // Back to "None": the bandwidth is disabled again, and its 7 outlasts both changes.
    pick(app->controls().filter_dropdown, 0);
    QVERIFY(!app->controls().filter_entry->isEnabled());
    QCOMPARE(field_text(*app, FILTER_BANDWIDTH), QStringLiteral("7"));

    // The seeing list: 21 texts, as wide as the control, 280 pixels of rows in a 1-pixel edge.
    night::CustomDropdown *seeing = app->controls().seeing_dropdown;
    QCOMPARE(seeing->choices().size(), 21);
    QCOMPARE(seeing->choices().first(), QStringLiteral("Unknown"));
    QCOMPARE(seeing->choices().last(), QStringLiteral("10.0"));
    QTest::mouseClick(seeing->arrow_label(), Qt::LeftButton);
    // 280 pixels of rows and a 1-pixel edge at top and bottom make 282. With rows of 20 pixels
    // that is 14 of the 21 texts at a time.
    QCOMPARE(seeing->popup()->size(), QSize(seeing->width(), 282));
    // A second click on the arrow closes the list instead of opening it anew.
    QTest::mouseClick(seeing->arrow_label(), Qt::LeftButton);
    QVERIFY(!seeing->is_open());

    // A text that is no choice shows as it is.
    set_field(*app, BINNING, QStringLiteral("8"));
    QCOMPARE(app->controls().binning_dropdown->text_label()->text(), QStringLiteral("8"));
}

void TestAstroCalculator::tool_tip_position()
{
    QWidget control(nullptr, Qt::Window | Qt::FramelessWindowHint);
    // A known place and size make the expected tip position plain numbers. The window has no
    // frame, so its own position is that of its content, as the check below confirms.
    control.setGeometry(100, 200, 80, 24);
    control.show();
    QVERIFY(velmora::night::test::wait_exposed(&control));
    QCOMPARE(control.mapToGlobal(QPoint(0, 0)), QPoint(100, 200));

    ToolTip tip(&control, QStringLiteral("Enter your f-stop"), TOOL_TIP);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&control, &enter);
    QVERIFY(tip.tipwindow);
    // 100 + 20 across, and 200 + 24 + 5 down: the offset counts from the control's left edge and
    // from its bottom.
    QCOMPARE(tip.tipwindow->pos(), QPoint(120, 229));
    QVERIFY(tip.tipwindow->isVisible());
    QVERIFY(tip.tipwindow->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(qobject_cast<QLabel *>(tip.tipwindow.data())->text(),
             QStringLiteral("Enter your f-stop"));
    const QImage look = tip.tipwindow->grab().toImage();
    QCOMPARE(velmora::night::test::bright_pixels(look), 0);
    QVERIFY(velmora::night::test::lit_pixels(look, look.rect()) > 0);

    // One tip window at a time; leaving closes and forgets it.
    QPointer<QWidget> first = tip.tipwindow;
    QApplication::sendEvent(&control, &enter);
    QCOMPARE(tip.tipwindow, first);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&control, &leave);
    QVERIFY(!tip.tipwindow);
    // The tip forgets its window at once, but the window may be deleted a little later by the
    // event loop, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(!first, HANG_GUARD_MS);

    ToolTip empty(&control, QString(), TOOL_TIP);
    // Without a text there is nothing to show, and no empty window is made.
    empty.show();
    QVERIFY(!empty.tipwindow);
}

void TestAstroCalculator::form_tool_tips()
{
    auto app = built_app();
    QStringList texts;
    for (ToolTip *tip : app->controls().tool_tips)
        texts << tip->text;
    QCOMPARE(texts,
             QStringList({ "Enter your focal length (mm)", "Enter your barlow multiplier",
                           "Enter your sensor width (mm)", "Enter your sensor height (mm)",
                           "Enter your resolution width (px)", "Enter your resolution height (px)",
                           QString::fromUtf8("Enter your pixel size (\u03bcm)"),
                           "Enter your f-stop", "Select sensor type" }));
    QCOMPARE(app->controls().tool_tips.back()->widget, app->controls().camera_dropdown);

    QLineEdit *fstop = app->controls().var_entries[F_STOP];
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(fstop, &enter);
    // The tips of the telescope fields come first and in field order, so the field number finds
    // its tip; the camera's tip is the last.
    ToolTip *tip = app->controls().tool_tips[F_STOP];
    QVERIFY(tip->tipwindow);
    // The same offset as in the test of a lone control, now measured from an entry inside the
    // form.
    QCOMPARE(tip->tipwindow->pos(),
             fstop->mapToGlobal(QPoint(0, 0)) + QPoint(20, fstop->height() + 5));
}

void TestAstroCalculator::form_fields_carry_their_labels()
{
    auto app = built_app();
    const QList<QWidget *> controls = field_controls(*app);
    // The loop below takes one control for each field number, so a missing control must be noticed
    // first.
    QCOMPARE(controls.size(), int(FIELD_COUNT));
    for (std::size_t i = 0; i < FIELD_COUNT; ++i) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(controls[int(i)]);
        QVERIFY(a);
        // A drop-down's name carries its value after the label ("Camera Type: Monochrome").
        QString name = QString::fromUtf8(FORM_LABELS[i]).chopped(1);
        if (auto *dropdown = qobject_cast<night::CustomDropdown *>(controls[int(i)]))
            name += QStringLiteral(": ") + dropdown->variable()->get();
        QCOMPARE(a->text(QAccessible::Name), name);
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(app->controls().out_entry)
                     ->text(QAccessible::Name),
             QStringLiteral("Output File"));
}

void TestAstroCalculator::calculate_and_keep_results_on_error()
{
    auto app = built_app();
    set_field(*app, FILTER_TYPE, QString::fromUtf8("H\u03b1"));
    set_field(*app, SEEING, QStringLiteral("2.0"));
    QTest::mouseClick(app->controls().calculate_button, Qt::LeftButton);
    QStringList shown;
    for (QLabel *label : app->controls().result_labels)
        shown << label->text();
    // The same figures as the row "H-alpha 7 nm, seeing 2.0" of the calculation tests. The
    // bandwidth is not set here because its default is 7 already.
    const QStringList expected
            = { "71.43", "350.0", "2.897", "2.193", "2.24", "2.00", "0.9", "884", "10.7", "19.0" };
    QCOMPARE(shown, expected);

    // The last character is a capital letter O, not a zero.
    set_field(*app, FOCAL_LENGTH, QStringLiteral("35O"));
    Box box;
    // Set up before the click, because the click does not return until the error box has been
    // closed.
    ModalScript script { read_box(&box) };
    QTest::mouseClick(app->controls().calculate_button, Qt::LeftButton);
    QVERIFY(script.done());
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(
            box.text,
            QStringLiteral("Focal Length (mm): could not convert text to a decimal number: '35O'"));
    // The failure leaves the earlier results in place, and the text that failed stays in its entry
    // to be corrected.
    QCOMPARE(app->controls().result_labels[0]->text(), QStringLiteral("71.43"));
    QCOMPARE(field_text(*app, FOCAL_LENGTH), QStringLiteral("35O"));
}

// On the offscreen platform's 800 x 600 screen the window scrolls, its results below the edge:
// Calculate brings them into view, all ten where they fit, the first and the recommended exposure
// at least.
void TestAstroCalculator::results_come_into_view_after_calculate()
{
    auto app = built_app();
    QVERIFY(velmora::night::test::wait_exposed(app.get()));
    // The test means something just when the content is taller than its viewport, so this is
    // checked first. On a larger screen the results would show without scrolling.
    QVERIFY(app->controls().frame.scroll->scrolls_down());
    QLabel *first = app->controls().result_labels.front();
    QLabel *exposure = app->controls().result_labels[7];
    // Ties the bare index 7 to its label, so that a new order of the results is noticed here.
    QCOMPARE(QString::fromUtf8(RESULT_LABELS[7]), QStringLiteral("Recommended Exposure (sec)"));
    QVERIFY(shown_part(*app, first).isEmpty());

    QTest::mouseClick(app->controls().calculate_button, Qt::LeftButton);
    QCOMPARE(first->text(), QStringLiteral("71.43"));
    QVERIFY(in_view(*app, first));
    QVERIFY(in_view(*app, exposure));
    QVERIFY(in_view(*app, app->controls().result_labels.back()));
    // The least move: the button pressed stays in view above them.
    QVERIFY(in_view(*app, app->controls().calculate_button));
}

// Tab goes from Save Results through the ten results, each scrolled into view with the focus
// mark and its value selected, so that Control+C copies it; the selection goes with the focus.
void TestAstroCalculator::tab_reaches_every_result()
{
    auto app = built_app();
    QVERIFY(velmora::night::test::wait_active(app.get()));
    app->controls().save_results_button->setFocus();
    QTRY_VERIFY(app->controls().save_results_button->hasFocus());
    // Without values there is nothing to read or copy: no stops.
    QTest::keyClick(app->controls().save_results_button, Qt::Key_Tab);
    QWidget *next = QApplication::focusWidget();
    // The focus goes from the button past the empty results to the title bar. Either glyph is
    // accepted, as their order among themselves is not the point.
    QVERIFY(next == app->controls().frame.minimize_glyph
            || next == app->controls().frame.close_glyph);

    // Every result with a value.
    set_field(*app, FILTER_TYPE, QString::fromUtf8("H\u03b1"));
    set_field(*app, SEEING, QStringLiteral("2.0"));
    QTest::mouseClick(app->controls().calculate_button, Qt::LeftButton);
    // Calculate has scrolled the results into view. Going back to the top makes the Tab key
    // responsible for what is visible next.
    app->controls().frame.scroll->verticalScrollBar()->setValue(0);
    app->controls().save_results_button->setFocus();
    QTRY_VERIFY(app->controls().save_results_button->hasFocus());
    for (QLabel *value : app->controls().result_labels) {
        QVERIFY(!value->text().isEmpty());
        // Taken before the Tab, for the comparison that proves a visible change on focus.
        const QImage unfocused = value->grab().toImage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), value);
        QVERIFY2(in_view(*app, value), qPrintable(heard_name(value)));
        QCOMPARE(value->selectedText(), value->text());
        // A known text is put on the clipboard first, so that a copy that does nothing can't pass
        // with the text from an earlier round.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(value, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), value->text());
        // The focus mark: the kit's ring in the text colour along the edge.
        const QImage focused = value->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Sampled at the middle of the left edge and, below, near the middle of the top edge,
        // where the ring runs and no digit is expected.
        QCOMPARE(focused.pixel(0, focused.height() / 2), QColor(LOOK.text).rgb());
        QCOMPARE(focused.pixel(focused.width() / 2, 1), QColor(LOOK.text).rgb());
        QCOMPARE(velmora::night::test::bright_pixels(focused), 0);
        QVERIFY(focused != unfocused);
    }
    QTest::keyClick(app->controls().result_labels.back(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != app->controls().result_labels.back());
    // Leaving the field drops its selection, so at most the focused result looks selected.
    QVERIFY(!app->controls().result_labels.back()->hasSelectedText());
    QCOMPARE(heard_name(app->controls().result_labels.front()),
             QStringLiteral("Aperture (mm): 71.43"));
}

// Results beside an input that failed are marked as the earlier input's, dimmed and heard so,
// until a Calculate succeeds; a failure with no results marks nothing.
void TestAstroCalculator::stale_results_marked_until_a_good_calculate()
{
    auto app = built_app();
    QVERIFY(velmora::night::test::wait_exposed(app.get()));
    set_field(*app, FILTER_TYPE, QString::fromUtf8("H\u03b1"));
    set_field(*app, SEEING, QStringLiteral("2.0"));
    QLabel *first = app->controls().result_labels.front();
    const QString bad = QStringLiteral("35O");
    const QString good = field_text(*app, FOCAL_LENGTH);
    // Calculates with that focal length: the title of the box it showed, if any.
    const auto calculate = [&app](const QString &focal_length) {
        set_field(*app, FOCAL_LENGTH, focal_length);
        Box box;
        ModalScript script { read_box(&box) };
        QTest::mouseClick(app->controls().calculate_button, Qt::LeftButton);
        return box.title;
    };

    // The first failure comes before there are results, so there is nothing to mark and the name
    // heard is the bare label.
    QCOMPARE(calculate(bad), QStringLiteral("Error"));
    QVERIFY(!app->controls().stale_label->isVisible());
    QCOMPARE(heard_name(first), QStringLiteral("Aperture (mm)"));

    QCOMPARE(calculate(good), QString());
    const int fresh_red = brightest_red(first);
    // Pins the undimmed value to the look's text colour, so the dimming below is measured against
    // a known level.
    QCOMPARE(fresh_red, QColor(LOOK.text).red());
    QCOMPARE(calculate(bad), QStringLiteral("Error"));
    QCOMPARE(first->text(), QStringLiteral("71.43"));
    QVERIFY(app->controls().stale_label->isVisible());
    QVERIFY(in_view(*app, app->controls().stale_label));
    QCOMPARE(app->controls().stale_label->text(),
             QStringLiteral("Results are for the earlier input"));
    for (QLabel *value : app->controls().result_labels) {
        // Dimmed to the kit's dim red, still there to read, night-safe.
        const int red = brightest_red(value);
        // Both limits matter: above 0 the digits are still drawn, and at or below the dim red they
        // are no longer in the normal colour.
        QVERIFY2(red > 0 && red <= QColor(STALE_TEXT).red(), qPrintable(QString::number(red)));
        QCOMPARE(velmora::night::test::bright_pixels(value->grab().toImage()), 0);
    }
    QCOMPARE(heard_name(first), QStringLiteral("Aperture (mm): 71.43 (for the earlier input)"));
    // A second failure keeps it.
    QCOMPARE(calculate(bad), QStringLiteral("Error"));
    QVERIFY(app->controls().stale_label->isVisible());

    QCOMPARE(calculate(QStringLiteral("700")), QString());
    // 700 / 4.9 = 142.86, twice the earlier 71.43, so the value shown is known to be new and not
    // the old one without its mark.
    QCOMPARE(first->text(), QStringLiteral("142.86"));
    QVERIFY(!app->controls().stale_label->isVisible());
    QCOMPARE(brightest_red(first), fresh_red);
    QCOMPARE(heard_name(first), QStringLiteral("Aperture (mm): 142.86"));
}

void TestAstroCalculator::profile_save_and_load()
{
    auto app = built_app();
    const QString path = _dir.filePath(QStringLiteral("saved_profile.json"));
    set_field(*app, SEEING, QStringLiteral("Unknown"));
    set_field(*app, ISO, QStringLiteral("800"));
    QString title;
    Box saved;
    {
        // Each script lives in its own block. It is gone before the next one starts, so two
        // scripts don't compete for the same dialog.
        ModalScript script { choose_file(path, &title), read_box(&saved) };
        app->save_profile();
        QVERIFY(script.done());
    }
    QCOMPARE(title, QStringLiteral("Save Profile"));
    QCOMPARE(saved.title, QStringLiteral("Saved"));
    QCOMPARE(saved.text, QStringLiteral("Profile saved to ") + path);
    QCOMPARE(file_bytes(path), bytes_of(profile_file_text(app->form_values())));

    // A profile holding only a filter type and a camera type changes those and their rules.
    const QString partial = _dir.filePath(QStringLiteral("partial.json"));
    write_file(partial, R"j({"Filter Type": "OIII", "Camera Type": "Color (Bayer)", "ISO": ""})j");
    // Taken from the form as it stands and changed in the two fields the file sets. The empty ISO
    // in the file must leave the 800 typed above.
    FormValues expected = app->form_values();
    expected[FILTER_TYPE] = "OIII";
    expected[CAMERA_TYPE] = "Color (Bayer)";
    Box loaded;
    {
        ModalScript script { choose_file(partial, &title), read_box(&loaded) };
        app->load_profile();
        QVERIFY(script.done());
    }
    QCOMPARE(title, QStringLiteral("Load Profile"));
    QCOMPARE(loaded.title, QStringLiteral("Loaded"));
    QCOMPARE(loaded.text, QStringLiteral("Profile loaded from ") + partial);
    QCOMPARE(app->form_values().values, expected.values);
    // Loading runs the same enable rules as a pick by hand: OIII enables the bandwidth and the
    // colour camera enables ISO.
    QVERIFY(app->controls().filter_entry->isEnabled());
    QVERIFY(app->controls().iso_entry->isEnabled());
    QCOMPARE(app->controls().iso_entry->text(), QStringLiteral("800"));
    QCOMPARE(app->controls().filter_dropdown->text_label()->text(), QStringLiteral("OIII"));

    // The saved profile brings the rest back; its empty seeing is "Unknown" again.
    set_field(*app, SEEING, QStringLiteral("4.5"));
    {
        ModalScript script { choose_file(path), read_box(&loaded) };
        app->load_profile();
        QVERIFY(script.done());
    }
    QCOMPARE(field_text(*app, SEEING), QStringLiteral("Unknown"));
    QCOMPARE(field_text(*app, CAMERA_TYPE), QStringLiteral("Monochrome"));
    QVERIFY(!app->controls().iso_entry->isEnabled());
    QVERIFY(!app->controls().filter_entry->isEnabled());

    // Cancelled dialogs do nothing and show nothing.
    const FormValues before = app->form_values();
    {
        // One handler, for the file dialog alone. A message box after the cancel would have nobody
        // to answer it.
        ModalScript script { choose_file(QString()) };
        app->load_profile();
        QVERIFY(script.done());
    }
    {
        ModalScript script { choose_file(QString()) };
        app->save_profile();
        QVERIFY(script.done());
    }
    QCOMPARE(app->form_values().values, before.values);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestAstroCalculator::failed_load_changes_nothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("not JSON") << QByteArray(R"j({"Filter Type": "OIII", )j")
                              << "Not a valid JSON file: ";
    QTest::newRow("a list") << QByteArray(R"j([{"Filter Type": "OIII"}])j")
                            << "Not a profile: the file holds JSON array, not an object";
    // Blanks up to the limit and then a valid profile, so the content would load if the size
    // didn't forbid it.
    QByteArray huge(int(MAX_PROFILE_BYTES), ' ');
    huge.append(R"j({"Filter Type": "OIII"})j");
    QTest::newRow("too large") << huge << "The file is too large for a profile";
}

void TestAstroCalculator::failed_load_changes_nothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    auto app = built_app();
    const QString path = _dir.filePath(QStringLiteral("bad.json"));
    write_file(path, content);
    const FormValues before = app->form_values();
    Box box;
    ModalScript script { choose_file(path), read_box(&box) };
    app->load_profile();
    QVERIFY(script.done());
    QCOMPARE(box.title, QStringLiteral("Load Error"));
    // Just the beginning is compared, because details such as the parser's own words may follow.
    QVERIFY2(box.text.startsWith(message), qPrintable(box.text));
    QCOMPARE(app->form_values().values, before.values);
    // Each of the three files names the filter OIII. Had it been applied, the bandwidth would now
    // be enabled.
    QVERIFY(!app->controls().filter_entry->isEnabled());
}

void TestAstroCalculator::save_results_rules()
{
    auto app = built_app();
    // Types an output name, saves and returns the box that answered. Both outcomes end in a box,
    // so one handler serves for success and failure.
    const auto save = [&](const QString &out) {
        app->controls().out_entry->setText(out);
        Box box;
        ModalScript script { read_box(&box) };
        app->save_results();
        return box;
    };

    // A path of blanks counts as none and gets its own message, not one about the extension.
    Box box = save(QStringLiteral("  \t "));
    QCOMPARE(box.title, QStringLiteral("No Output File"));
    QCOMPARE(box.text, QStringLiteral("Specify an output file path."));

    // Three ways to have no supported format: an unknown extension, none at all, and a name whose
    // single full stop leads it.
    for (const char *name : { "plan.dat", "plan", ".txt" }) {
        const QString path = _dir.filePath(QString::fromLatin1(name));
        box = save(path);
        QCOMPARE(box.title, QStringLiteral("Save Error"));
        QCOMPARE(box.text, QStringLiteral("Unsupported file extension: ") + path);
        QVERIFY(!QFile::exists(path));
    }

    // Blanks around the path are dropped and the upper-case extension counts.
    const QString plan = _dir.filePath(QStringLiteral("plan.TXT"));
    box = save(QStringLiteral("  ") + plan + QStringLiteral(" "));
    QCOMPARE(box.title, QStringLiteral("Saved"));
    QCOMPARE(box.text, QStringLiteral("Results saved to ") + plan);
    // The result texts are read after the save, which has calculated the form itself because
    // Calculate was not pressed in this test.
    QCOMPARE(file_bytes(plan), bytes_of(text_export(app->form_values(), app->result_texts())));

    // A file that can't be written: the box names the failure, nothing is left behind.
    const QString nowhere = _dir.filePath(QStringLiteral("no/such/folder/plan.json"));
    // The extension is supported, so this gets as far as writing. Missing folders are not created
    // on the way.
    box = save(nowhere);
    QCOMPARE(box.title, QStringLiteral("Save Error"));
    QVERIFY2(box.text.startsWith(QStringLiteral("Cannot write ") + nowhere), qPrintable(box.text));
    QVERIFY(!QFile::exists(nowhere));

    // Browse sets the output path; cancelled, it keeps it.
    const QString chosen = _dir.filePath(QStringLiteral("chosen.json"));
    QString title;
    {
        ModalScript script { choose_file(chosen, &title) };
        app->browse_output();
        QVERIFY(script.done());
    }
    QCOMPARE(title, QStringLiteral("Select Output File"));
    QCOMPARE(app->controls().out_entry->text(), chosen);
    QCOMPARE(app->controls().out_entry->text(), chosen);
    QVERIFY(!QFile::exists(chosen)); // nothing written yet
    {
        ModalScript script { choose_file(QString()) };
        app->browse_output();
        QVERIFY(script.done());
    }
    QCOMPARE(app->controls().out_entry->text(), chosen);
}

// A profile or an export that is a folder, a FIFO, a file the user may not read, or on a full file
// system: a box says what failed, the file stays as it was and nothing waits on a FIFO.
void TestAstroCalculator::odd_files_data()
{
    using velmora::test::OddFile;
    QTest::addColumn<OddFile>("kind");
    QTest::addColumn<QString>("load_error"); // the start of the load's error box; empty: it loads
    QTest::newRow("directory") << OddFile::Directory
                               << QStringLiteral("file to open is a directory");
    QTest::newRow("FIFO") << OddFile::Fifo << QStringLiteral("not a regular file");
    QTest::newRow("unreadable") << OddFile::Unreadable << QStringLiteral("Permission denied");
    QTest::newRow("full file system") << OddFile::FullDisk << QString();
}

void TestAstroCalculator::odd_files()
{
    using namespace velmora::test;
    QFETCH(OddFile, kind);
    QFETCH(QString, load_error);
    // A kind of file that can't be made on this system skips its row with the reason.
    if (const char *why = odd_file_unsupported(kind))
        QSKIP(why);
    QTemporaryDir dir;
    QString folder = dir.path();
    const QByteArray profile = R"j({"Filter Type": "OIII", "Camera Type": "Color (Bayer)"})j";
    std::unique_ptr<FullFileSystem> full;
    std::unique_ptr<AsNobody> nobody;
    QString profile_path, export_path;
    // Works out both paths from the current folder. It runs again for the full file system, which
    // has a folder of its own.
    const auto place = [&] {
        profile_path = folder + QStringLiteral("/profile.json");
        export_path = folder + QStringLiteral("/plan.csv");
    };
    place();
    switch (kind) {
    case OddFile::Directory:
        QVERIFY(QDir().mkpath(profile_path) && QDir().mkpath(export_path));
        break;
    case OddFile::Fifo:
        QVERIFY(make_fifo(profile_path) && make_fifo(export_path));
        break;
    case OddFile::Unreadable:
        QVERIFY(make_unreadable(profile_path, profile) && make_unreadable(export_path, "old plan"));
        nobody = std::make_unique<AsNobody>();
        break;
    case OddFile::FullDisk:
        folder = dir.filePath(QStringLiteral("full"));
        full = std::make_unique<FullFileSystem>(folder);
        if (!full->ok())
            QSKIP(qPrintable(full->error()));
        place();
        // Both files are written before the file system is filled, as there would be no room for
        // them afterwards.
        QVERIFY(write_bytes(profile_path, profile) && write_bytes(export_path, "old plan"));
        QVERIFY(full->fill());
        break;
    }
    FifoRelease release_profile(profile_path, 3000);
    FifoRelease release_export(export_path, 3000);
    // A listing from before the window does anything. Hidden and system entries are included, the
    // latter because Qt lists a FIFO under them, so a temporary file left by a failed save shows
    // up at the end.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden
                                                       | QDir::System | QDir::NoDotAndDotDot);
    auto app = built_app();

    // Load: through the dialog where it can pick the name (it opens a folder instead).
    const FormValues before = app->form_values();
    if (kind == OddFile::Directory) {
        const ProfileLoad load = load_profile_file(profile_path);
        QVERIFY(!load.ok);
        QCOMPARE(QString::fromStdString(load.error),
                 QStringLiteral("Cannot open %1: %2").arg(profile_path, load_error));
    } else {
        Box box;
        ModalScript script { choose_file(profile_path), read_box(&box) };
        app->load_profile();
        QVERIFY(script.done());
        // Reading needs no free space, so on the full file system the load succeeds and just the
        // saves fail.
        if (load_error.isEmpty()) {
            QCOMPARE(box.title, QStringLiteral("Loaded"));
            QCOMPARE(field_text(*app, FILTER_TYPE), QStringLiteral("OIII"));
        } else {
            QCOMPARE(box.title, QStringLiteral("Load Error"));
            QCOMPARE(box.text, QStringLiteral("Cannot open %1: %2").arg(profile_path, load_error));
            QCOMPARE(app->form_values().values, before.values);
        }
    }

    // Export over the odd file.
    {
        app->controls().out_entry->setText(export_path);
        Box box;
        ModalScript script { read_box(&box) };
        app->save_results();
        QVERIFY(script.done());
        // The four kinds all end in this title; the system's own reason differs, so just the fixed
        // beginning with the path is compared.
        QCOMPARE(box.title, QStringLiteral("Save Error"));
        QVERIFY2(box.text.startsWith(QStringLiteral("Cannot write %1: ").arg(export_path)),
                 qPrintable(box.text));
    }

    // Profile save over it, after the dialog's question (a folder cannot be picked to save).
    if (kind != OddFile::Directory) {
        Box box;
        QString question;
        // Three dialogs in a row: the file dialog, its question about the existing file, and the
        // error box. The queued accept lets the first handler return, so that the question finds
        // the second one.
        ModalScript script { choose_file(profile_path, nullptr, true), answer_yes(&question),
                             read_box(&box) };
        app->save_profile();
        QVERIFY(script.done());
        QVERIFY2(question.contains(QStringLiteral("already exists")), qPrintable(question));
        QCOMPARE(box.title, QStringLiteral("Save Error"));
        QVERIFY2(box.text.startsWith(QStringLiteral("Cannot write %1: ").arg(profile_path)),
                 qPrintable(box.text));
    }
    // Ends before the checks below, which read the unreadable files back.
    nobody.reset();

    // Every file as it was, nothing beside them; no one waited on a FIFO for its release.
    QVERIFY(!release_profile.released());
    QVERIFY(!release_export.released());
    for (const QString &path : { profile_path, export_path }) {
        const QFileInfo info(path);
        switch (kind) {
        case OddFile::Directory:
            QVERIFY(info.isDir());
            break;
        case OddFile::Fifo:
            // A FIFO exists but is neither a regular file nor a folder. It is judged by its type,
            // because opening it to read could wait for a writer.
            QVERIFY(info.exists() && !info.isFile() && !info.isDir());
            break;
        case OddFile::Unreadable:
        case OddFile::FullDisk:
            // The old bytes must be intact, so a failed save may not empty or shorten the file
            // first.
            QCOMPARE(read_bytes(path), path == profile_path ? profile : QByteArray("old plan"));
            break;
        }
    }
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                    | QDir::NoDotAndDotDot),
             entries);
}

void TestAstroCalculator::calc_tool_matches_save_results_data()
{
    QTest::addColumn<QByteArray>("profile");
    // Sets nothing, so the window and the tool both work on the defaults.
    QTest::newRow("empty profile") << QByteArray("{}");
    QTest::newRow("H-alpha, seeing, Bortle 9")
            << QByteArray(R"j({"Filter Type": "H\u03b1", "Filter Bandwidth": "3", "Seeing": "1.5",
                              "Bortle": "9", "Binning": "2", "Pixel Size (\u03bcm)": "2.4"})j");
    // Texts that strain the exports: a comma, quotes and a line end inside values. The numbers
    // still calculate: 250 mm times -2 is -500 mm, and -500 / -5 gives a positive aperture of 100
    // mm.
    QTest::newRow("odd texts") << QByteArray(
            R"j({"Camera Type": "Color, \"OSC\"", "ISO": "", "Gain": 139, "Offset": null,
                "Resolution Width (px)": "6248\n", "Seeing": "", "Extra": "x",
                "Focal Length (mm)": " 2.5e2 ", "F-Stop": "-5", "Barlow Multiplier": "-2"})j");
    QTest::newRow("focal length that fails") << QByteArray(R"j({"Focal Length (mm)": "12 mm"})j");
    QTest::newRow("bandwidth zero")
            << QByteArray(R"j({"Filter Type": "SII", "Filter Bandwidth": 0})j");
    QTest::newRow("not a profile") << QByteArray(R"j(["Seeing"])j");
}

// The command-line tool writes what the window's "Save Results" writes, and fails with what its
// boxes say.
void TestAstroCalculator::calc_tool_matches_save_results()
{
    QFETCH(QByteArray, profile);
    const QString profile_path = _dir.filePath(QStringLiteral("calc_profile.json"));
    write_file(profile_path, profile);

    auto app = built_app();
    Box load_box;
    {
        ModalScript script { choose_file(profile_path), read_box(&load_box) };
        app->load_profile();
        QVERIFY(script.done());
    }
    Box calc_box;
    // Calculates just after a good load. When that succeeds no box opens, `calc_box` stays empty
    // and the script ends with its handler unused.
    if (load_box.title == QLatin1String("Loaded")) {
        ModalScript script { read_box(&calc_box) };
        QTest::mouseClick(app->controls().calculate_button, Qt::LeftButton);
        if (!calc_box.title.isEmpty())
            QCOMPARE(calc_box.title, QStringLiteral("Error"));
    }
    // The text of whichever step failed, the load or the calculation; empty when both went well.
    const QString failure
            = load_box.title == QLatin1String("Load Error") ? load_box.text : calc_box.text;

    for (const char *format : { "txt", "csv", "json" }) {
        QProcess tool;
        tool.start(QStringLiteral(EXPOSCOPE_CALC), { profile_path, QString::fromLatin1(format) });
        // Both streams are read after the program has ended, so they are complete.
        QVERIFY(tool.waitForFinished(10000));
        const QByteArray out = tool.readAllStandardOutput();
        const QByteArray err = tool.readAllStandardError();
        if (!failure.isEmpty()) {
            // A profile that can't be loaded or calculated ends in the status that wrong arguments
            // give too.
            QCOMPARE(tool.exitCode(), 2);
            QVERIFY(out.isEmpty());
            // Standard error carries the box's text and one line end, and nothing is written to
            // standard output.
            QCOMPARE(QString::fromUtf8(err), failure + QLatin1Char('\n'));
            continue;
        }
        QCOMPARE(tool.exitCode(), 0);
        QVERIFY(err.isEmpty());
        const QString path = _dir.filePath(QStringLiteral("window.") + QLatin1String(format));
        app->controls().out_entry->setText(path);
        Box saved;
        ModalScript script { read_box(&saved) };
        app->save_results();
        QCOMPARE(saved.title, QStringLiteral("Saved"));
        // Byte for byte, line ends included, because both must write the same export.
        QCOMPARE(out, file_bytes(path));
    }

    // Without a format the text export.
    if (failure.isEmpty()) {
        QProcess tool;
        tool.start(QStringLiteral(EXPOSCOPE_CALC), { profile_path });
        QVERIFY(tool.waitForFinished(10000));
        // "txt" is first in the loop above, so window.txt holds the window's text export by now.
        QCOMPARE(tool.readAllStandardOutput(), file_bytes(_dir.filePath("window.txt")));
    }
}

void TestAstroCalculator::minimise_glyph_docks()
{
    auto app = built_app();
    app->show();
    // A press without a release is enough: the glyph acts when the button goes down.
    QTest::mousePress(app->controls().frame.minimize_glyph, Qt::LeftButton);
    QVERIFY(!app->isVisible());
    QVERIFY(app->controls().dock_bar);
    auto *title = app->controls().dock_bar->findChild<QLabel *>(
            QString::fromLatin1(night::DOCK_TITLE_NAME));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Exposure Calculator"));
    // 12 pixels from the left, then one bar of 260 and a gap of 10, since this program has slot 1
    // and slots count from 0: 12 + 260 + 10 = 282.
    QCOMPARE(app->controls().dock_bar->geometry().left(), 282);
}

void TestAstroCalculator::save_results_calculates_a_changed_form_data()
{
    QTest::addColumn<bool>("calculated"); // Calculate pressed first
    QTest::addColumn<int>("field"); // then this field set (-1: none)
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("recalculated"); // false: the results as they stood are saved
    QTest::addColumn<QString>("error"); // the Error box's text; empty: saved
    const QString no_number = QStringLiteral(
            "Focal Length (mm): could not convert text to a decimal number: '35O'");
    QTest::newRow("never calculated") << false << -1 << QString() << true << QString();
    QTest::newRow("never calculated, failing")
            << false << int(FOCAL_LENGTH) << "35O" << false << no_number;
    QTest::newRow("unchanged") << true << -1 << QString() << false << QString();
    // Writing the text a field already holds is no change, so the results as they stood are saved.
    QTest::newRow("set to the same text") << true << int(F_STOP) << "4.9" << false << QString();
    QTest::newRow("focal length changed")
            << true << int(FOCAL_LENGTH) << "2800" << true << QString();
    QTest::newRow("seeing changed") << true << int(SEEING) << "3.5" << true << QString();
    QTest::newRow("changed, failing") << true << int(FOCAL_LENGTH) << "35O" << false << no_number;
}

// Save Results never writes results beside inputs they were not calculated from.
void TestAstroCalculator::save_results_calculates_a_changed_form()
{
    QFETCH(bool, calculated);
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(bool, recalculated);
    QFETCH(QString, error);
    auto app = built_app();
    if (calculated) {
        QTest::mouseClick(app->controls().calculate_button, Qt::LeftButton);
        // A failed Calculate and the field set back: the results are the form's and marked as
        // the earlier input's, a mark that only a calculation clears. So a save without
        // calculating is told from one with.
        const QString focal_length = field_text(*app, FOCAL_LENGTH);
        set_field(*app, FOCAL_LENGTH, QStringLiteral("35O"));
        Box failed;
        ModalScript script { read_box(&failed) };
        QTest::mouseClick(app->controls().calculate_button, Qt::LeftButton);
        QVERIFY(script.done());
        set_field(*app, FOCAL_LENGTH, focal_length);
        QVERIFY(app->controls().stale_label->isVisible());
    }
    if (field >= 0)
        set_field(*app, Field(field), value);
    // Read after the field is set: a change alone must leave the results as they are until
    // something calculates.
    const ResultTexts before = app->result_texts();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.csv"));
    app->controls().out_entry->setText(path);
    Box box;
    ModalScript script { read_box(&box) };
    app->save_results();
    QVERIFY(script.done());
    // The mark outlasts the save just when it was set before and no new calculation succeeded. For
    // the unchanged form that is true and not false, so it stays; for a changed focal length it is
    // cleared; without a first Calculate there was none.
    QCOMPARE(app->controls().stale_label->isVisible(), calculated && !recalculated);

    if (!error.isEmpty()) {
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.text, error);
        // When the calculation fails, the save stops before a file is made, and the earlier
        // results stay.
        QVERIFY(!QFile::exists(path));
        QVERIFY(app->result_texts() == before);
        return;
    }
    QCOMPARE(box.title, QStringLiteral("Saved"));
    const FormValues form = app->form_values();
    // Worked out apart from the window by the free function, so the window's texts are checked
    // against the calculation and not against themselves.
    const ResultTexts expected = recalculated ? calculate(form).results : before;
    QVERIFY(app->result_texts() == expected);
    QCOMPARE(file_bytes(path), bytes_of(csv_export(form, expected)));
}

void TestAstroCalculator::output_names_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written"); // "HOME" and "DIALOGS" stand for the two folders
    QTest::addColumn<QString>("title");
    QTest::newRow("relative") << "plan.txt"
                              << "DIALOGS/plan.txt"
                              << "Saved";
    QTest::newRow("relative with folders") << "./nights/../plan.csv"
                                           << "DIALOGS/plan.csv"
                                           << "Saved";
    // The blank before "~" is dropped before the home folder is recognised.
    QTest::newRow("home") << " ~/plan.json"
                          << "HOME/plan.json"
                          << "Saved";
    QTest::newRow("absolute") << "HOME/other.txt"
                              << "HOME/other.txt"
                              << "Saved";
    // The name resolves well but its folder doesn't exist, and saving does not create it; the box
    // must still name the full path.
    QTest::newRow("home, missing folder") << "~/no/plan.txt"
                                          << "HOME/no/plan.txt"
                                          << "Save Error";
    QTest::newRow("relative, wrong extension") << "plan.dat"
                                               << "DIALOGS/plan.dat"
                                               << "Save Error";
}

// A typed output name lands in the home folder or the dialogs' folder, and the box names the
// full path.
void TestAstroCalculator::output_names()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QString, title);
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString dialogs = dir.filePath(QStringLiteral("dialogs"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(dialogs));
    // The rows exist before the temporary folders do, so they hold placeholders that are replaced
    // here. The text is taken by value, which leaves the row's own text alone.
    const auto placed = [&](QString text) {
        return text.replace(QLatin1String("HOME"), home).replace(QLatin1String("DIALOGS"), dialogs);
    };
    ExposcopeEnvironment env;
    env.home_dir = home;
    env.dialog_dir = dialogs;
    auto app = built_app(env);
    app->controls().out_entry->setText(placed(typed));
    const QString path = placed(written);
    Box box;
    ModalScript script { read_box(&box) };
    app->save_results();
    QVERIFY(script.done());
    QCOMPARE(box.title, title);
    QVERIFY2(box.text.contains(path), qPrintable(box.text));
    // A file must be there after "Saved" and must not be there after an error.
    QCOMPARE(QFile::exists(path), title == QLatin1String("Saved"));
    if (QFile::exists(path))
        QCOMPARE(file_bytes(path).isEmpty(), false);
}

void TestAstroCalculator::browse_adds_the_chosen_extension_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("text") << "Text (*.txt)"
                          << "plan"
                          << "plan.txt";
    QTest::newRow("CSV") << "CSV (*.csv)"
                         << "plan"
                         << "plan.csv";
    QTest::newRow("JSON") << "JSON (*.json)"
                          << "plan"
                          << "plan.json";
    QTest::newRow("hidden name") << "CSV (*.csv)"
                                 << ".plan"
                                 << ".plan.csv";
    // An extension in the typed name wins over the chosen type, even where it is one the program
    // can't write, as in the row after this.
    QTest::newRow("an extension of its own") << "CSV (*.csv)"
                                             << "plan.txt"
                                             << "plan.txt";
    QTest::newRow("an unsupported one") << "JSON (*.json)"
                                        << "plan.dat"
                                        << "plan.dat";
}

void TestAstroCalculator::browse_adds_the_chosen_extension()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    // The dialog starts in the test's folder, so a bare name typed there gives a path that is
    // known in advance.
    auto app = built_app(environment_in(dir.path()));
    {
        ModalScript script { choose_typed(filter, typed) };
        app->browse_output();
        QVERIFY(script.done());
    }
    QCOMPARE(app->controls().out_entry->text(), dir.filePath(chosen));
    // Browsing fills in the output entry and writes nothing.
    QVERIFY(!QFile::exists(dir.filePath(chosen)));
}

// The dialogs open in the home folder first, then where the last one was left, chosen or
// cancelled; a typed relative name goes there too.
void TestAstroCalculator::dialogs_open_where_the_last_was_left()
{
    const ExposcopeEnvironment system = ExposcopeEnvironment::from_system();
    QCOMPARE(system.home_dir, QDir::homePath());
    QCOMPARE(system.dialog_dir, QDir::homePath());
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString nights = dir.filePath(QStringLiteral("nights"));
    const QString profiles = dir.filePath(QStringLiteral("profiles"));
    for (const QString &folder : { home, nights, profiles })
        QVERIFY(QDir().mkpath(folder));
    auto app = built_app(environment_in(home));

    QString shown;
    {
        // Notes the folder on show and then hands the same dialog to an ordinary choose_file()
        // handler. The expected chain is home at first, nights after the file chosen there, and
        // profiles after the cancelled dialog that moved there.
        ModalScript script { [&](QDialog *dialog) {
            shown = dialog->findChild<QFileDialog *>()->directory().absolutePath();
            choose_file(nights + QStringLiteral("/m31.csv"))(dialog);
        } };
        app->browse_output();
        QVERIFY(script.done());
    }
    QCOMPARE(shown, home);
    {
        ModalScript script { note_folder(&shown, profiles) };
        app->load_profile();
        QVERIFY(script.done());
    }
    QCOMPARE(shown, nights);
    {
        ModalScript script { note_folder(&shown) };
        app->save_profile();
        QVERIFY(script.done());
    }
    QCOMPARE(shown, profiles);
    // A bare name, so the path in the box tells which folder counts now: the one where the last
    // dialog was cancelled.
    app->controls().out_entry->setText(QStringLiteral("m33.txt"));
    Box saved;
    ModalScript script { read_box(&saved) };
    app->save_results();
    QVERIFY(script.done());
    QCOMPARE(saved.text,
             QStringLiteral("Results saved to ") + profiles + QStringLiteral("/m33.txt"));
    QVERIFY(QFile::exists(profiles + QStringLiteral("/m33.txt")));
}

// Each value a user sees is found in the accessibility tree, the results with their labels and
// kept current.
void TestAstroCalculator::results_read_by_assistive_tools()
{
    auto app = built_app();
    set_field(*app, FILTER_TYPE, QString::fromUtf8("H\u03b1"));
    set_field(*app, SEEING, QStringLiteral("2.0"));
    // Two rounds, because a name set just at the first calculation would still read 71.43 in the
    // second.
    for (const char *focal_length : { "350", "700" }) {
        set_field(*app, FOCAL_LENGTH, QString::fromLatin1(focal_length));
        QTest::mouseClick(app->controls().calculate_button, Qt::LeftButton);
        QStringList texts;
        // Asked for anew in each round, from the window down.
        accessible_texts(QAccessible::queryAccessibleInterface(app.get()), &texts);
        for (std::size_t i = 0; i < RESULT_COUNT; ++i) {
            const QString heard = QString::fromUtf8(RESULT_LABELS[i]) + QStringLiteral(": ")
                                  + app->controls().result_labels[i]->text();
            QVERIFY2(texts.contains(heard), qPrintable(heard));
        }
        // Turned into a std::string so that the characters are compared and not two pointers. 350
        // / 4.9 gives 71.43 and 700 / 4.9 gives 142.86.
        QVERIFY(texts.contains(QStringLiteral("Aperture (mm): ")
                               + (focal_length == std::string("350") ? "71.43" : "142.86")));
        for (QLabel *label : app->controls().frame.content->findChildren<QLabel *>()) {
            // Hidden labels are left out. A visible one may be heard inside a longer name, as a
            // result is after its label, so a partial match is enough.
            if (label->isVisibleTo(app.get()) && !label->text().isEmpty())
                QVERIFY2(texts.filter(label->text()).size() > 0, qPrintable(label->text()));
        }
        for (QLineEdit *entry : app->controls().frame.content->findChildren<QLineEdit *>()) {
            // Disabled entries are left out, as they show no text.
            if (entry->isEnabled() && !entry->text().isEmpty())
                QVERIFY2(texts.contains(entry->text()), qPrintable(entry->text()));
        }
    }
}

// A result is selected with the mouse and copied with Control+C; unselected it looks as a plain
// label does, selected it stays dark.
void TestAstroCalculator::results_select_and_copy()
{
    auto app = built_app();
    QVERIFY(velmora::night::test::wait_exposed(app.get()));
    QTest::mouseClick(app->controls().calculate_button, Qt::LeftButton);
    QLabel *value = app->controls().result_labels[0];
    QCOMPARE(value->text(), QStringLiteral("71.43"));

    // A plain label with the same text, place and alignment. Comparing the images pixel by pixel
    // shows that being selectable changes nothing in the look until something is selected.
    QLabel plain(value->text(), value->parentWidget());
    plain.setAlignment(value->alignment());
    plain.setGeometry(value->geometry());
    plain.show();
    const QImage unselected = value->grab().toImage();
    QCOMPARE(unselected, plain.grab().toImage());
    plain.hide();

    // A drag across the right-aligned text, from left of it to its end.
    const QRect box = value->contentsRect();
    const int advance = value->fontMetrics().horizontalAdvance(value->text());
    // Starts 4 pixels left of the first digit, worked out from the right edge and the width of the
    // text, so the drag covers the whole value.
    const QPoint from(box.right() - advance - 4, box.center().y());
    const QPoint to(box.right(), box.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, from, value->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(value, &press);
    // The move reports the left button as held; without it the label would see a pointer passing
    // by and select nothing.
    QMouseEvent move(QEvent::MouseMove, to, value->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(value, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, value->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(value, &release);
    QCOMPARE(value->selectedText(), QStringLiteral("71.43"));

    const QImage selected = value->grab().toImage();
    QVERIFY(selected != unselected);
    // A selection in the usual bright system colours would show here.
    QCOMPARE(velmora::night::test::bright_pixels(selected), 0);

    // Replaces what the clipboard held, so the copied value must come from this key press.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(value, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("71.43"));
    QCOMPARE(value->text(), QStringLiteral("71.43"));
}

void TestAstroCalculator::tool_tip_hides_when_the_list_opens_data()
{
    QTest::addColumn<bool>("by_keyboard");
    QTest::newRow("clicked open") << false;
    QTest::newRow("opened by F4") << true;
}

// The camera type's tip would cover the list's first choice: opening the list hides it, and
// none shows while the list is open.
void TestAstroCalculator::tool_tip_hides_when_the_list_opens()
{
    QFETCH(bool, by_keyboard);
    auto app = built_app();
    QVERIFY(velmora::night::test::wait_exposed(app.get()));
    night::CustomDropdown *camera = app->controls().camera_dropdown;
    ToolTip *tip = app->controls().tool_tips.back();
    // The camera's tip is the last of the list; this check guards the test against a new order.
    QCOMPARE(tip->widget, camera);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(camera, &enter);
    QVERIFY(tip->tipwindow && tip->tipwindow->isVisible());
    if (by_keyboard)
        QTest::keyClick(camera, Qt::Key_F4);
    else
        QTest::mouseClick(camera->text_label(), Qt::LeftButton);
    QVERIFY(camera->is_open());
    QVERIFY(!tip->tipwindow);
    // The pointer comes in again while the list is open, and the tip must stay away.
    QApplication::sendEvent(camera, &enter);
    QVERIFY(!tip->tipwindow);

    camera->close_list();
    QVERIFY(!camera->is_open());
    // With the list closed the tip works as before, so it was held back and not switched off for
    // good.
    QApplication::sendEvent(camera, &enter);
    QVERIFY(tip->tipwindow && tip->tipwindow->isVisible());
}

// The controls of both parameter groups start at one x; the taller "Calculate" leaves the two
// profile buttons their 1-pixel outline.
void TestAstroCalculator::form_columns_and_button_rings()
{
    auto app = built_app();
    const QList<QWidget *> controls = field_controls(*app);
    const int x = controls.first()->mapTo(app.get(), QPoint()).x();
    // Positions are mapped to the window, as the two groups are separate parents with their own
    // coordinates.
    for (QWidget *control : controls)
        QCOMPARE(control->mapTo(app.get(), QPoint()).x(), x);

    for (QPushButton *button :
         { app->controls().load_button, app->controls().save_profile_button }) {
        QWidget *frame = button->parentWidget();
        // The precondition of the test: the neighbour is taller, so a frame that filled the row's
        // height would show more than its outline.
        QVERIFY(app->controls().calculate_button->height() > frame->height());
        QCOMPARE(frame->height(), button->height() + 2);
        const QImage image = frame->grab().toImage();
        const int middle = image.width() / 2;
        // The top and bottom pixel rows hold the outline, sampled halfway along the frame.
        for (int y : { 0, image.height() - 1 })
            QVERIFY2(qRed(image.pixel(middle, y)) > 200, qPrintable(QString::number(y)));
        // The two rows next to the outline must be dark already, so it is 1 pixel thick and has
        // not grown with the row.
        for (int y : { 1, 2, image.height() - 2, image.height() - 3 })
            QVERIFY2(qRed(image.pixel(middle, y)) < 60, qPrintable(QString::number(y)));
    }
}

// A long typed value wraps inside an error box of bounded width, and all of it is shown.
void TestAstroCalculator::long_error_box_wraps()
{
    auto app = built_app();
    // 200 digits without a blank, where ordinary word wrap finds no place to break. The final x
    // makes it no number.
    const QString value = QString(200, QLatin1Char('9')) + QLatin1Char('x');
    set_field(*app, FOCAL_LENGTH, value);
    int box_width = 0;
    int bright = -1;
    bool all_shown = false;
    QString text;
    // The measures are taken while the box is open, since it is closed by the time the click
    // returns. Their starting values fail the checks if the handler doesn't get that far.
    ModalScript script { [&](QDialog *dialog) {
        QVERIFY(velmora::night::test::wait_exposed(dialog));
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("message_text"));
        QVERIFY(label);
        box_width = dialog->width();
        // The height the text needs at its actual width must fit in the label, otherwise lines
        // would be cut off.
        all_shown
                = label->heightForWidth(label->width()) <= label->height() && label->width() <= 480;
        bright = velmora::night::test::bright_pixels(dialog->grab().toImage());
        text = label->text();
        dialog->accept();
    } };
    QTest::mouseClick(app->controls().calculate_button, Qt::LeftButton);
    QVERIFY(script.done());
    QVERIFY2(box_width > 0 && box_width <= 600, qPrintable(QString::number(box_width)));
    QVERIFY(all_shown);
    QCOMPARE(bright, 0);
    // Zero-width spaces give the long value its break points. They are removed before comparing,
    // so the rest must be the plain message.
    QCOMPARE(text.remove(QChar(0x200B)),
             QStringLiteral("Focal Length (mm): could not convert text to a decimal number: '")
                     + value + QLatin1Char('\''));
}

// Nothing covers the file dialog's Cancel button: its outline is whole at every corner.
void TestAstroCalculator::file_dialog_cancel_is_uncovered()
{
    auto app = built_app();
    QRect cancel, grip;
    QImage look;
    ModalScript script { [&](QDialog *dialog) {
        QVERIFY(velmora::night::test::wait_exposed(dialog));
        auto *buttons = dialog->findChild<QFileDialog *>()->findChild<QDialogButtonBox *>();
        QAbstractButton *button = buttons->button(QDialogButtonBox::Cancel);
        // Both rectangles are mapped to the outer dialog, where the picture is taken, so they can
        // be compared with each other and used as pixel positions.
        cancel = QRect(button->mapTo(dialog, QPoint()), button->size());
        QSizeGrip *size_grip = dialog->findChild<QSizeGrip *>();
        grip = QRect(size_grip->mapTo(dialog, QPoint()), size_grip->size());
        look = dialog->grab().toImage();
        dialog->reject();
    } };
    app->browse_output();
    QVERIFY(script.done());
    // Empty rectangles would pass the overlap check below without proving anything.
    QVERIFY(!cancel.isEmpty() && !grip.isEmpty());
    QVERIFY(!cancel.intersects(grip));
    // The outline at each corner: the corner pixel or the one diagonally inside it is red.
    const QPoint centre = cancel.center();
    for (const QPoint corner :
         { cancel.topLeft(), cancel.topRight(), cancel.bottomLeft(), cancel.bottomRight() }) {
        // One step towards the centre on both axes: (1, 1) from the top left, (-1, -1) from the
        // bottom right. A rounded corner may leave the corner pixel itself dark.
        const QPoint inside(corner.x() < centre.x() ? 1 : -1, corner.y() < centre.y() ? 1 : -1);
        QVERIFY2(qRed(look.pixel(corner)) > 150 || qRed(look.pixel(corner + inside)) > 150,
                 qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
    }
    QCOMPARE(velmora::night::test::bright_pixels(look), 0);
}

QTEST_MAIN(TestAstroCalculator)
#include "tst_astro_calculator.moc"
