/*
 * Drives the control window, its overlays, the tray menu and the single-instance socket through Qt
 * Test, comparing what the sliders show, what the overlays hold and what the settings file says.
 * Most tests build a Redpane: a temporary folder, then the overlay manager, then the window, which
 * reads the file as it is built, so a test that needs a certain file writes it before start().
 * Changes then come in through sliders, keys, menu actions or mouse events, and the file is read
 * back from disk. Key tests activate the window first. The socket tests use SingleInstance alone.
 */
#include "control_window.h"
#include "overlay_manager.h"
#include "redpane_look.h"
#include "redpane_settings.h"
#include "single_instance.h"
#include "tests/odd_files.h"
#include "tests/quiet_offscreen.h"
#include "tests/widget_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLocalServer>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace redpane = velmora::redpane;
using namespace velmora::redpane;

namespace {

const QByteArray DEFAULT_FILE = "{\n    \"contrast\": 63,\n    \"red_saturation\": 100,\n"
                                "    \"red_brightness\": 255,\n    \"opacity\": 1.0,\n"
                                "    \"visible\": true\n}";

// A file that is missing or cannot be opened gives an empty array, the same as an empty file.
// Tests that care about the difference ask QFile::exists.
QByteArray read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_file(const QString &path, const QByteArray &bytes)
{
    // Opening for writing empties an existing file. The bytes are on disk once f goes out of
    // scope, so the window can read them right after the call.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// One program's worth of objects, built in the order main builds them.
struct Redpane
{
    // The order of the members matters: path is built from dir, and dir, being first, is destroyed
    // last, after the objects that use the file in it.
    QTemporaryDir dir;
    QString path = dir.filePath(redpane::SETTINGS_FILENAME);
    std::unique_ptr<OverlayManager> mgr;
    std::unique_ptr<ControlWindow> win;

    // Without screens the manager keeps the overlays it made for the application's own screens. A
    // list replaces them, and an empty list leaves none. This has to happen before the window is
    // built, because the window takes its starting state from the overlays that exist then.
    void start(const QVector<QRect> *screens = nullptr)
    {
        mgr = std::make_unique<OverlayManager>(qApp);
        if (screens)
            mgr->create_overlays_for(*screens);
        win = std::make_unique<ControlWindow>(mgr.get(), path);
    }
    // The window was given a bare pointer to the manager, so it goes first. A test may already
    // have reset win; a second reset does nothing.
    ~Redpane()
    {
        win.reset();
        mgr.reset();
    }
    // The order is that of the arguments of serialize_settings, with the opacity in hundredths, so
    // the result can be compared with one list of four numbers.
    QVector<int> sliders() const
    {
        const ControlWindow::Controls &c = win->controls();
        return { c.contrast_slider->value(), c.red_saturation_slider->value(),
                 c.red_brightness_slider->value(), c.opacity_slider->value() };
    }
};

QRgb rendered_pixel(FullscreenOverlay &overlay)
{
    // The image starts out transparent because render() paints over what is there. In this format
    // pixel() gives the stored, premultiplied value: red 255 at alpha 100 reads as red 100.
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    overlay.resize(40, 30);
    overlay.render(&image);
    return image.pixel(20, 15);
}

} // namespace

// QTest::addColumn and QFETCH carry their values in a QVariant, which needs the type declared to
// Qt.
Q_DECLARE_METATYPE(velmora::test::OddFile)

static void activate(QWidget *w);

// Qt Test runs the private slots as tests in the order declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row; initTestCase runs once before
// them and cleanup after each run.
class TestControlWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { quiet_offscreen_warnings(); }
    void cleanup();
    void first_start_writes_the_defaults();
    void start_from_a_settings_file_data();
    void start_from_a_settings_file();
    void unwritable_settings_are_lost_silently();
    void unreadable_settings_are_kept_aside_data();
    void unreadable_settings_are_kept_aside();
    void unreadable_settings_that_cannot_be_kept_are_not_replaced();
    void odd_settings_files_data();
    void odd_settings_files();
    void keyboard_focus_starts_on_a_slider_and_shows_red();
    void sliders_carry_their_labels_as_names();
    void title_buttons_are_named_for_what_they_do();
    void keys_press_a_focused_title_button_data();
    void keys_press_a_focused_title_button();
    void second_instance_hands_over();
    void socket_left_by_a_killed_instance_is_taken_over();
    void no_screen_means_no_write();
    void every_overlay_gets_every_change();
    void paint_rule_data();
    void paint_rule();
    void presets_change_values_not_visibility();
    void tray_menu_entries();
    void hovered_title_buttons_stay_night_safe();
    void tray_menu_marks_the_current_row();
    void toggle_with_f9();
    void collapse_keeps_the_corner();
    void drag_only_from_the_title_strip();
    void ctrl_s_writes_the_file();
    void escape_quits_with_zero();
};

void TestControlWindow::cleanup()
{
    // Whatever a failed test left open must not disturb the next one.
    velmora::night::test::delete_top_level_windows();
}

void TestControlWindow::first_start_writes_the_defaults()
{
    Redpane rp;
    rp.start();
    QCOMPARE(rp.sliders(), (QVector<int> { 63, 100, 255, 100 }));
    QCOMPARE(read_file(rp.path), DEFAULT_FILE);
    // There is one overlay per screen, so the count follows the platform the test runs on and is
    // not fixed at 1.
    QCOMPARE(int(rp.mgr->overlays.size()), int(QApplication::screens().size()));
    const FullscreenOverlay &o = *rp.mgr->overlays.front();
    QCOMPARE(o.contrast_alpha, 63);
    QCOMPARE(o.red_alpha, 100);
    QCOMPARE(o.red_brightness, 255);
    QCOMPARE(o.global_opacity, 1.0);
    QVERIFY(o.isVisible());
    // Clicks have to reach the programs beneath a full-screen overlay: the attribute lets mouse
    // events through within Qt, the window flag does so at the window system.
    QVERIFY(o.testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(o.windowFlags().testFlag(Qt::WindowTransparentForInput));
    QVERIFY(o.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(o.focusPolicy(), Qt::NoFocus);
    QCOMPARE(o.geometry(), QApplication::primaryScreen()->geometry());
    QCOMPARE(rp.win->size(), QSize(300, 270));
    // The window starts at the top edge, centred across the screen: on a screen 800 wide, x is
    // (800 - 300) / 2 = 250.
    QCOMPARE(rp.win->pos(),
             QPoint((QApplication::primaryScreen()->geometry().width() - 300) / 2, 0));
    // The listing must hold the settings file and nothing else, so a temporary file left by the
    // write, or a copy kept aside without cause, fails here.
    QVERIFY(QDir(rp.dir.path()).entryList(QDir::Files)
            == QStringList { redpane::SETTINGS_FILENAME });
}

void TestControlWindow::start_from_a_settings_file_data()
{
    QTest::addColumn<QByteArray>("file");
    // The sliders and the overlay strengths have separate columns because they can differ: a
    // contrast of -5 shows as slider 0 while the overlay holds -5.
    QTest::addColumn<QVector<int>>("sliders");
    QTest::addColumn<QVector<int>>("overlay_strengths");
    QTest::addColumn<double>("overlay_opacity");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QByteArray>("written");

    const QVector<int> defaults { 63, 100, 255, 100 };
    const QVector<int> default_strengths { 63, 100, 255 };
    QTest::newRow("empty") << QByteArray("") << defaults << default_strengths << 1.0 << true
                           << DEFAULT_FILE;
    QTest::newRow("not json") << QByteArray("{{{ nope") << defaults << default_strengths << 1.0
                              << true << DEFAULT_FILE;
    QTest::newRow("array") << QByteArray("[63, 100]") << defaults << default_strengths << 1.0
                           << true << DEFAULT_FILE;
    // Each key is of the wrong type, and each falls back to its own default; the text is still an
    // object.
    QTest::newRow("wrong types") << QByteArray(
            "{\"contrast\": \"10\", \"red_saturation\": 12.5, \"red_brightness\": "
            "null, \"opacity\": {\"x\": 1}, \"visible\": \"no\"}")
                                 << defaults << default_strengths << 1.0 << true << DEFAULT_FILE;
    QTest::newRow("only contrast")
            << QByteArray("{\"contrast\": 10}") << QVector<int> { 10, 100, 255, 100 }
            << QVector<int> { 10, 100, 255 } << 1.0 << true
            << QByteArray(DEFAULT_FILE).replace("63", "10");
    QTest::newRow("hidden") << QByteArray("{\"visible\": false}") << defaults << default_strengths
                            << 1.0 << false << QByteArray(DEFAULT_FILE).replace("true", "false");
    // The sliders cut the values to their ends: 300 becomes 255, 99999999999 is first cut to the
    // largest int and then to 255, and opacity 2.0 becomes 100. The sliders moved, so the overlays
    // and the file get the cut values.
    QTest::newRow("too large") << QByteArray(
            "{\"contrast\": 300, \"red_brightness\": 99999999999, \"opacity\": 2.0}")
                               << QVector<int> { 255, 100, 255, 100 }
                               << QVector<int> { 255, 100, 255 } << 1.0 << true
                               << QByteArray(DEFAULT_FILE).replace("63", "255");
    // At or below 0 the slider stays at 0 and emits nothing: the overlay keeps the value as
    // read, which paints as no layer.
    QTest::newRow("negative") << QByteArray("{\"contrast\": -5, \"opacity\": -0.5}")
                              << QVector<int> { 0, 100, 255, 0 } << QVector<int> { -5, 100, 255 }
                              << -0.5 << true
                              << QByteArray(DEFAULT_FILE).replace("63", "0").replace("1.0", "0.0");
    // 0.29 and 0.58 are fractions that a conversion without rounding would turn into 28 and 57,
    // and the file would then be written with the lower value.
    QTest::newRow("0.29 stays") << QByteArray("{\"opacity\": 0.29}")
                                << QVector<int> { 63, 100, 255, 29 } << default_strengths << 0.29
                                << true << QByteArray(DEFAULT_FILE).replace("1.0", "0.29");
    QTest::newRow("0.58 stays") << QByteArray("{\"opacity\": 0.58}")
                                << QVector<int> { 63, 100, 255, 58 } << default_strengths << 0.58
                                << true << QByteArray(DEFAULT_FILE).replace("1.0", "0.58");
    // Nothing moves a slider away from 0, so nothing is written: the file keeps its own form.
    const QByteArray zeros = "{\"contrast\":0,\"red_saturation\":0,\"red_brightness\":0,"
                             "\"opacity\":0,\"visible\":true,\"extra\":1}";
    QTest::newRow("all zero") << zeros << QVector<int> { 0, 0, 0, 0 } << QVector<int> { 0, 0, 0 }
                              << 0.0 << true << zeros;
}

void TestControlWindow::start_from_a_settings_file()
{
    QFETCH(QByteArray, file);
    QFETCH(QVector<int>, sliders);
    QFETCH(QVector<int>, overlay_strengths);
    QFETCH(double, overlay_opacity);
    QFETCH(bool, visible);
    QFETCH(QByteArray, written);

    Redpane rp;
    // The window reads the file while it is being built, so the file has to be there before
    // start().
    write_file(rp.path, file);
    rp.start();
    QCOMPARE(rp.sliders(), sliders);
    for (const auto &o : rp.mgr->overlays) {
        QCOMPARE((QVector<int> { o->contrast_alpha, o->red_alpha, o->red_brightness }),
                 overlay_strengths);
        QCOMPARE(o->global_opacity, overlay_opacity);
        // Qt keeps window opacity in 1/255 steps.
        QVERIFY(qAbs(o->windowOpacity() - qBound(0.0, overlay_opacity, 1.0)) <= 1.0 / 255);
        // A hidden start must hold for the overlays on every screen, not just the first.
        QCOMPARE(o->isVisible(), visible);
    }
    QCOMPARE(read_file(rp.path), written);
    // The window starts from what it shows: F9 turns the overlays the other way.
    rp.win->toggle_overlay();
    for (const auto &o : rp.mgr->overlays)
        QCOMPARE(o->isVisible(), !visible);
}

void TestControlWindow::unwritable_settings_are_lost_silently()
{
    Redpane rp;
    // A folder where the file should be: every write fails.
    QVERIFY(QDir().mkpath(rp.path));
    // The start finds no readable file and cannot write one, yet it must go through with the
    // defaults.
    rp.start();
    QCOMPARE(rp.sliders(), (QVector<int> { 63, 100, 255, 100 }));
    rp.win->controls().contrast_slider->setValue(20);
    QCOMPARE(rp.mgr->overlays.front()->contrast_alpha, 20);
    QVERIFY(QFileInfo(rp.path).isDir());
    // The listing takes plain files only, so the folder made above does not appear in it; a
    // temporary file left by a failed write would.
    QCOMPARE(QDir(rp.dir.path()).entryList(QDir::Files), QStringList());
}

void TestControlWindow::unreadable_settings_are_kept_aside_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("trailing comma") << QByteArray("{\"contrast\": 10,\n}");
    QTest::newRow("comment") << QByteArray("{\n    // dark site\n    \"contrast\": 10\n}");
    QTest::newRow("NaN") << QByteArray("{\"contrast\": 10, \"opacity\": NaN}");
    // The explicit length keeps the zero bytes, which would otherwise end the string after the
    // brace.
    QTest::newRow("UTF-16") << QByteArray("\xff\xfe{\0}\0", 6);
    QTest::newRow("array") << QByteArray("[10, 100]");
}

void TestControlWindow::unreadable_settings_are_kept_aside()
{
    QFETCH(QByteArray, file);
    Redpane rp;
    const QString kept = rp.path + redpane::UNREADABLE_SUFFIX;
    // The older copy is there to be replaced: the kept name holds the latest unreadable file, not
    // the first one.
    write_file(kept, "an older copy");
    write_file(rp.path, file);
    rp.start();
    // The defaults replace the file as ever; what the user wrote is beside it.
    QCOMPARE(rp.sliders(), (QVector<int> { 63, 100, 255, 100 }));
    QCOMPARE(read_file(rp.path), DEFAULT_FILE);
    QCOMPARE(read_file(kept), file);
    // By now the settings file holds valid defaults. Another save must not copy those over what
    // the user wrote.
    rp.win->controls().contrast_slider->setValue(20);
    QCOMPARE(read_file(kept), file);
}

void TestControlWindow::unreadable_settings_that_cannot_be_kept_are_not_replaced()
{
    Redpane rp;
    // The trailing comma makes the text unreadable, so the program would want to set it aside
    // before it writes its own.
    const QByteArray file = "{\"contrast\": 10,}";
    write_file(rp.path, file);
    // A folder where the copy should go: it cannot be made.
    QVERIFY(QDir().mkpath(rp.path + redpane::UNREADABLE_SUFFIX));
    rp.start();
    QCOMPARE(rp.sliders(), (QVector<int> { 63, 100, 255, 100 }));
    // The strength still changes for this session. The save that goes with it must leave the
    // user's file alone, just as the start did.
    rp.win->controls().contrast_slider->setValue(20);
    QCOMPARE(rp.mgr->overlays.front()->contrast_alpha, 20);
    QCOMPARE(read_file(rp.path), file);
}

// A settings file that is not a plain readable file (a folder where the file should be: see
// unwritable_settings_are_lost_silently): the defaults, or what the file holds where it reads, and
// the file as it was.
void TestControlWindow::odd_settings_files_data()
{
    using velmora::test::OddFile;
    QTest::addColumn<OddFile>("kind");
    QTest::addColumn<QVector<int>>("sliders");
    QTest::newRow("FIFO") << OddFile::Fifo << QVector<int> { 63, 100, 255, 100 };
    QTest::newRow("unreadable") << OddFile::Unreadable << QVector<int> { 63, 100, 255, 100 };
    // This file can be read and only writing fails, so the sliders show its values; in the two
    // rows above nothing can be read and the defaults apply.
    QTest::newRow("full file system") << OddFile::FullDisk << QVector<int> { 10, 20, 30, 50 };
}

void TestControlWindow::odd_settings_files()
{
    using namespace velmora::test;
    QFETCH(OddFile, kind);
    QFETCH(QVector<int>, sliders);
    Redpane rp;
    const QByteArray file = redpane::serialize_settings(10, 20, 30, 50, true);
    // These are declared after rp, so they are destroyed before it, and what they set up is undone
    // before the temporary folder is removed.
    std::unique_ptr<FullFileSystem> full;
    std::unique_ptr<FifoRelease> release;
    std::unique_ptr<AsNobody> nobody;
    switch (kind) {
    case OddFile::Fifo:
        QVERIFY(make_fifo(rp.path));
        // Opening a FIFO to read blocks until a writer comes. Should the start block there, the
        // release would end the wait, and released() would then fail the test below.
        release = std::make_unique<FifoRelease>(rp.path, 2000);
        break;
    case OddFile::Unreadable:
        QVERIFY(make_unreadable(rp.path, file));
        nobody = std::make_unique<AsNobody>();
        break;
    case OddFile::FullDisk:
        full = std::make_unique<FullFileSystem>(rp.dir.filePath(QStringLiteral("full")));
        if (!full->ok())
            QSKIP(qPrintable(full->error()));
        // The path has to change before start(), which hands it to the window.
        rp.path = rp.dir.filePath(QStringLiteral("full/") + redpane::SETTINGS_FILENAME);
        // The file goes in first; once the file system is filled there is no room left for it.
        QVERIFY(write_bytes(rp.path, file));
        QVERIFY(full->fill());
        break;
    default:
        QFAIL("no such row");
    }
    // QDir::System is needed to list a FIFO, and QDir::Hidden to notice a temporary file whose
    // name starts with a dot.
    const QStringList entries = QDir(QFileInfo(rp.path).path())
                                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                   | QDir::NoDotAndDotDot);
    rp.start();
    QCOMPARE(rp.sliders(), sliders);
    // The strength changes at once; the file stays as it was, and nothing is left beside it.
    rp.win->controls().contrast_slider->setValue(40);
    QCOMPARE(rp.mgr->overlays.front()->contrast_alpha, 40);
    // The window goes before the file is checked, so a write made while it is destroyed would be
    // seen too. The AsNobody object ends next, before the file is read back.
    rp.win.reset();
    nobody.reset();
    // The start never waited on the FIFO for its release.
    if (release)
        QVERIFY(!release->released());
    // Reading a FIFO to compare it could block, so its type is checked instead: a save that put a
    // plain file in its place would fail S_ISFIFO.
    if (kind == OddFile::Fifo) {
        struct stat st;
        QVERIFY(stat(QFile::encodeName(rp.path).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    } else {
        QCOMPARE(read_bytes(rp.path), file);
    }
    QCOMPARE(QDir(QFileInfo(rp.path).path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                | QDir::NoDotAndDotDot),
             entries);
}

// Pixels where two pictures of the same window differ, and how many of those are not red.
static QPair<int, int> changed_pixels(const QImage &a, const QImage &b)
{
    // Both pictures must have the same size, as the loops run over the first. Colour is judged in
    // the second alone, so the order of the arguments matters.
    int changed = 0, not_red = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            if (pa == pb)
                continue;
            ++changed;
            if (qGreen(pb) != 0 || qBlue(pb) != 0)
                ++not_red;
        }
    return { changed, not_red };
}

void TestControlWindow::keyboard_focus_starts_on_a_slider_and_shows_red()
{
    Redpane rp;
    rp.start();
    ControlWindow *w = rp.win.get();
    activate(w);
    // Space on a focused "_" would collapse the window, on "X" end the program.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->controls().contrast_slider));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!w->controls().content_frame->isHidden());

    // Every stop of the Tab chain shows a mark, drawn in red only.
    w->setFocus();
    // Focus sits on the window itself here, so no control draws a mark, and each later picture is
    // compared with this one. RGB32 leaves alpha out of the comparison.
    const QImage unfocused = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const ControlWindow::Controls &c = w->controls();
    const QList<QWidget *> chain { c.contrast_slider,       c.red_saturation_slider,
                                   c.red_brightness_slider, c.opacity_slider,
                                   c.collapse_button,       c.close_button };
    QWidget *at = c.contrast_slider;
    for (int stop = 0; stop < chain.size(); ++stop) {
        QWidget *expected = chain[stop];
        QCOMPARE(at, expected);
        // The focus is given with the reason a Tab press gives, so the control is drawn as a
        // keyboard user would see it.
        at->setFocus(Qt::TabFocusReason);
        const QImage focused = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto [changed, not_red] = changed_pixels(unfocused, focused);
        QVERIFY2(changed > 0, qPrintable(QString("stop %1 shows no focus mark").arg(stop)));
        QCOMPARE(not_red, 0);
        // Qt's focus chain also holds labels, frames and hidden widgets. Those are passed over,
        // leaving the places where Tab would stop.
        at = at->nextInFocusChain();
        while (at->focusPolicy() == Qt::NoFocus || !at->isVisible())
            at = at->nextInFocusChain();
    }
    // After six stops the walk must be back at the first slider, which shows that no further
    // control takes the focus.
    QCOMPARE(at, static_cast<QWidget *>(c.contrast_slider));
}

void TestControlWindow::sliders_carry_their_labels_as_names()
{
    Redpane rp;
    rp.start();
    const std::pair<QSlider *, QString> rows[] = {
        { rp.win->controls().contrast_slider, "Contrast (black level):" },
        { rp.win->controls().red_saturation_slider, "Red Saturation / Intensity:" },
        { rp.win->controls().red_brightness_slider, "Red Brightness:" },
        { rp.win->controls().opacity_slider, "Overlay Opacity:" },
    };
    for (const auto &[slider, name] : rows) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(slider);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        // The value an assistive tool reads is the slider's, and the label on screen names it.
        QVERIFY(accessible->valueInterface());
        QCOMPARE(accessible->valueInterface()->currentValue().toInt(), slider->value());
        // Choosing 8 when the slider already stands at 7 makes sure that the value really changes.
        slider->setValue(slider->value() == 7 ? 8 : 7);
        QCOMPARE(accessible->valueInterface()->currentValue().toInt(), slider->value());
        // The relations are followed from the slider to the widgets that label it. Exactly one is
        // expected, bearing the same text as the slider's name.
        QStringList labelled_by;
        for (const auto &[other, relation] : accessible->relations(QAccessible::Label))
            labelled_by << other->text(QAccessible::Name);
        QCOMPARE(labelled_by, QStringList { name });
    }
}

void TestControlWindow::title_buttons_are_named_for_what_they_do()
{
    Redpane rp;
    rp.start();
    ControlWindow *w = rp.win.get();
    // A widget without an accessible interface gives an empty name, which fails the comparison
    // instead of crashing.
    const auto name_of = [](QWidget *widget) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    };
    QCOMPARE(name_of(w->controls().close_button), QStringLiteral("Close"));
    // The "_" button says what a press does now, and says the opposite after it.
    const QString expected[] = { "Collapse controls", "Expand controls", "Collapse controls" };
    for (const QString &name : expected) {
        // The press action clicks a moment later, as a key on the button does.
        QTRY_COMPARE(name_of(w->controls().collapse_button), name);
        QAccessibleInterface *accessible
                = QAccessible::queryAccessibleInterface(w->controls().collapse_button);
        QVERIFY(accessible->actionInterface());
        QVERIFY(accessible->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()));
        // The last name is not followed by a press, so the controls end up expanded, as the check
        // after the loop expects.
        if (&name != &expected[std::size(expected) - 1])
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    QVERIFY(!w->controls().content_frame->isHidden());
}

void TestControlWindow::keys_press_a_focused_title_button_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void TestControlWindow::keys_press_a_focused_title_button()
{
    QFETCH(int, key);
    Redpane rp;
    rp.start();
    ControlWindow *w = rp.win.get();
    activate(w);
    const ControlWindow::Controls &c = w->controls();
    c.collapse_button->setFocus(Qt::TabFocusReason);
    // The title strip stays visible while the controls are collapsed, so the same button can take
    // the second key press, which must bring them back.
    QTest::keyClick(c.collapse_button, Qt::Key(key));
    QTRY_VERIFY(c.content_frame->isHidden());
    QTest::keyClick(c.collapse_button, Qt::Key(key));
    QTRY_VERIFY(!c.content_frame->isHidden());

    c.close_button->setFocus(Qt::TabFocusReason);
    // No event loop started by exec() runs here, so the close button's effect is not waited for;
    // the click itself is counted.
    QSignalSpy clicked(c.close_button, &QPushButton::clicked);
    QTest::keyClick(c.close_button, Qt::Key(key));
    QTRY_COMPARE(clicked.count(), 1);
}

static QString test_instance_key()
{
    // The process id keeps two test runs at the same time on different sockets. The folder does
    // not exist, so key_for finds no canonical path and uses the cleaned absolute one.
    return SingleInstance::key_for(
            QDir::temp().filePath(QString("tst_control_window-%1/settings.json")
                                          .arg(QCoreApplication::applicationPid())));
}

void TestControlWindow::second_instance_hands_over()
{
    const QString key = test_instance_key();
    SingleInstance first(key);
    QVERIFY(first.claim());
    QSignalSpy shown(&first, &SingleInstance::show_requested);
    {
        SingleInstance second(key);
        // The second start connects to the first one's socket, so its claim() returns false before
        // it listens on anything.
        QVERIFY(!second.claim());
    }
    // The signal comes from newConnection, which is delivered when the event loop runs, so the
    // count is waited for.
    QTRY_COMPARE(shown.count(), 1);
    // Another settings file is another instance.
    SingleInstance elsewhere(SingleInstance::key_for(QDir::temp().filePath("elsewhere/x.json")));
    QVERIFY(elsewhere.claim());
    // Claiming another key must not reach the first instance, so its count stays at 1.
    QCOMPARE(shown.count(), 1);
    // The same file by another spelling is the same instance.
    QCOMPARE(SingleInstance::key_for("/tmp/a/../a/settings.json"),
             SingleInstance::key_for("/tmp/a/settings.json"));
}

void TestControlWindow::socket_left_by_a_killed_instance_is_taken_over()
{
#ifdef _WIN32
    QSKIP("a named pipe goes with the process that held it: Windows leaves nothing behind");
#else
    const QString key = test_instance_key();
    // A socket bound and never served, as a killed instance leaves it.
    const QByteArray socket_path = QFile::encodeName(QDir::temp().filePath(key));
    // A socket file left by an earlier run would make bind() fail, as the address would be in use.
    QFile::remove(socket_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // qstrncpy ends the text with a zero even when it has to cut it. The key itself is 28
    // characters, "redpane-" and 20 hex digits, to which the temporary folder's path is added.
    qstrncpy(address.sun_path, socket_path.constData(), sizeof(address.sun_path));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    // Closing the descriptor does not remove the name from the file system, which is what makes
    // the next listen() fail.
    QVERIFY(QFile::exists(socket_path));

    SingleInstance next(key);
    // This takes the long way through claim(): nobody answers, listen() finds the address in use,
    // a second try is not answered either, and the socket file is removed before listening again.
    QVERIFY(next.claim());
    SingleInstance after(key);
    // That claim() returned true does not by itself show that next is listening. A further start
    // that finds it does.
    QVERIFY(!after.claim());
#endif
}

void TestControlWindow::no_screen_means_no_write()
{
    Redpane rp;
    // An empty list is not the same as no list: start() then leaves the manager with no overlays
    // at all.
    const QVector<QRect> none;
    rp.start(&none);
    // With no overlay to take values from, the sliders stay where Qt creates them, at 0, and not
    // at the defaults; writing those zeros would replace good settings.
    QCOMPARE(rp.sliders(), (QVector<int> { 0, 0, 0, 0 }));
    QVERIFY(!QFile::exists(rp.path));
}

void TestControlWindow::every_overlay_gets_every_change()
{
    Redpane rp;
    // The second screen lies higher than the first and has another size, so a negative coordinate
    // must come through to the overlay unchanged.
    const QVector<QRect> screens { QRect(0, 0, 800, 600), QRect(800, -100, 1024, 768) };
    rp.start(&screens);
    QCOMPARE(int(rp.mgr->overlays.size()), 2);
    QCOMPARE(rp.mgr->overlays[1]->geometry(), screens[1]);
    rp.win->controls().red_saturation_slider->setValue(42);
    rp.win->controls().opacity_slider->setValue(35);
    for (const auto &o : rp.mgr->overlays) {
        QCOMPARE(o->red_alpha, 42);
        // The slider counts hundredths, so 35 must arrive as 0.35.
        QCOMPARE(o->global_opacity, 0.35);
    }
    // Both changes have to be in the file at the end: the save for the opacity must not put back
    // the old saturation.
    QVERIFY(read_file(rp.path).contains("\"red_saturation\": 42,"));
    QVERIFY(read_file(rp.path).contains("\"opacity\": 0.35,"));
}

void TestControlWindow::paint_rule_data()
{
    QTest::addColumn<int>("contrast");
    QTest::addColumn<int>("red_alpha");
    QTest::addColumn<int>("red_brightness");
    QTest::addColumn<QRgb>("pixel"); // premultiplied

    // Red 255 at alpha 100 over black at alpha 63: alpha 100 + 63 * 155 / 255, red 100.
    QTest::newRow("defaults") << 63 << 100 << 255 << qRgba(100, 0, 0, 138);
    // At red alpha 0 the brightness of 200 has no effect and just the opaque black is left.
    QTest::newRow("black only") << 255 << 0 << 200 << qRgba(0, 0, 0, 255);
    QTest::newRow("dim red, opaque") << 0 << 255 << 128 << qRgba(128, 0, 0, 255);
    // Brightness 0 leaves the red layer out altogether. Painted as black at alpha 100 it would
    // darken the picture further, giving alpha 138 instead of 63.
    QTest::newRow("no red channel") << 63 << 100 << 0 << qRgba(0, 0, 0, 63);
    QTest::newRow("all zero") << 0 << 0 << 0 << qRgba(0, 0, 0, 0);
    QTest::newRow("negative as zero") << -5 << -1 << 255 << qRgba(0, 0, 0, 0);
    // A negative brightness counts as 0, so again there is no layer and the alpha stays 0, not
    // 100.
    QTest::newRow("negative brightness") << 0 << 100 << -3 << qRgba(0, 0, 0, 0);
}

void TestControlWindow::paint_rule()
{
    QFETCH(int, contrast);
    QFETCH(int, red_alpha);
    QFETCH(int, red_brightness);
    QFETCH(QRgb, pixel);

    // The overlay is used without a manager or a window, so the values reach it exactly as the row
    // gives them, negative ones included.
    FullscreenOverlay overlay(QRect(0, 0, 40, 30));
    overlay.update_contrast(contrast);
    overlay.update_red_saturation(red_alpha);
    overlay.update_red_brightness(red_brightness);
    const QRgb got = rendered_pixel(overlay);
    // Blending may round by one step in red and alpha. Green and blue must be exactly 0, since no
    // layer contains them.
    QVERIFY2(qAbs(qRed(got) - qRed(pixel)) <= 1 && qGreen(got) == 0 && qBlue(got) == 0
                     && qAbs(qAlpha(got) - qAlpha(pixel)) <= 1,
             qPrintable(QString("got %1").arg(got, 8, 16, QChar('0'))));
}

void TestControlWindow::presets_change_values_not_visibility()
{
    Redpane rp;
    // The overlays start hidden, so a preset that showed them would be noticed.
    write_file(rp.path, "{\"visible\": false}");
    rp.start();
    const QVector<QVector<int>> expected { { 32, 90, 255, 100 },
                                           { 64, 110, 255, 90 },
                                           { 96, 140, 255, 80 } };
    const char *opacity_text[] = { "1.0", "0.9", "0.8" };
    for (int i = 0; i < 3; ++i) {
        rp.win->apply_preset(PRESETS[i]);
        QCOMPARE(rp.sliders(), expected[i]);
        const FullscreenOverlay &o = *rp.mgr->overlays.front();
        // The overlay's opacity is a fraction, so it is turned back into hundredths to compare all
        // four numbers at once: 0.9 gives 90.
        QCOMPARE((QVector<int> { o.contrast_alpha, o.red_alpha, o.red_brightness,
                                 redpane::opacity_to_slider(o.global_opacity) }),
                 expected[i]);
        QVERIFY(!o.isVisible());
        // The whole file is compared, with visible still false, so a preset must save its four
        // values and nothing else.
        QCOMPARE(read_file(rp.path),
                 redpane::serialize_settings(expected[i][0], expected[i][1], expected[i][2],
                                             expected[i][3], false));
        QVERIFY(read_file(rp.path).contains(QByteArray("\"opacity\": ") + opacity_text[i]));
    }
}

void TestControlWindow::tray_menu_entries()
{
    Redpane rp;
    rp.start();
    QMenu *menu = rp.win->controls().tray_menu;
    QVERIFY(menu);
    QStringList texts;
    QMenu *presets = nullptr;
    for (QAction *action : menu->actions()) {
        // A separator has no text of its own, so it is shown as "|" to fix its place in the list.
        texts << (action->isSeparator() ? QString("|") : action->text());
        if (action->menu())
            presets = action->menu();
    }
    QCOMPARE(texts, (QStringList { "Toggle Overlay", "Collapse/Expand Controls", "Presets", "|",
                                   "Quit" }));
    QVERIFY(presets);
    QStringList names;
    for (QAction *action : presets->actions())
        names << action->text();
    QCOMPARE(names, (QStringList { "Dark Site", "Moderate", "Indoor" }));
    // Entry 1 is Moderate, whose values are the second row of the preset test: 64, 110, 255 and
    // opacity 90.
    presets->actions().at(1)->trigger();
    QCOMPARE(rp.sliders(), (QVector<int> { 64, 110, 255, 90 }));
    // The entries are found by position, which the comparison of the texts above has already
    // fixed: 0 toggles the overlay, 1 collapses the controls.
    menu->actions().at(0)->trigger();
    QVERIFY(!rp.mgr->overlays.front()->isVisible());
    menu->actions().at(1)->trigger();
    QVERIFY(rp.win->controls().content_frame->isHidden());
}

// The screen's colour of a pixel of the control window drawn at its opacity over white, the
// brightest thing that can lie beneath it.
static QRgb over_white(QRgb pixel)
{
    // What lies beneath adds its share to each channel. With an opacity of 0.8, for example, a
    // channel of 0 would show as 0.2 * 255 = 51, so even black is not 0 on screen.
    const auto blend = [](int c) {
        return qRound(look::WINDOW_OPACITY * c + (1.0 - look::WINDOW_OPACITY) * 255);
    };
    return qRgb(blend(qRed(pixel)), blend(qGreen(pixel)), blend(qBlue(pixel)));
}

static int brightest_green_or_blue(const QImage &image)
{
    // Red is left out on purpose: the limit concerns green and blue, and one pixel above it is
    // enough to fail.
    int worst = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = over_white(image.pixel(x, y));
            worst = std::max({ worst, qGreen(p), qBlue(p) });
        }
    return worst;
}

void TestControlWindow::hovered_title_buttons_stay_night_safe()
{
    // The title strip's two glyphs on a window of the control window's colours; what the screen
    // shows is read back (grab() draws a widget as if no pointer were on it).
    QWidget window;
    window.setStyleSheet("background-color: black; color: red;");
    window.resize(80, 40);
    // The buttons are children of window but live on the stack. Declared after it, they are
    // destroyed first and take themselves off its list; otherwise the window would try to delete
    // them.
    QPushButton toggle("_", &window), close("X", &window);
    toggle.setGeometry(10, 10, 20, 20);
    close.setGeometry(40, 10, 20, 20);
    for (QPushButton *button : { &toggle, &close })
        button->setStyleSheet(title_button_style());
    window.show();
    activate(&window);
    const auto on_screen = [&window](QPushButton *button, bool hovered) {
        // The attribute is set by hand, so the hovered look does not depend on where the platform
        // believes the pointer to be.
        button->setAttribute(Qt::WA_UnderMouse, hovered);
        button->update();
        // update() just schedules the repaint. It has to be carried out before the screen is read,
        // or the picture would show the former state.
        QApplication::processEvents();
        return window.screen()
                ->grabWindow(window.winId(), button->x(), button->y(), button->width(),
                             button->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
    };
    for (QPushButton *button : { &toggle, &close }) {
        QTest::mouseMove(button);
        const QImage hovered = on_screen(button, true);
        const QImage resting = on_screen(button, false);
        // Without this check a button with no hover look would pass the limit below and the test
        // would show nothing.
        QVERIFY2(hovered != resting, qPrintable(button->text() + " shows no hover"));
        QVERIFY2(brightest_green_or_blue(hovered) <= look::NIGHT_LIMIT,
                 qPrintable(QString("%1 under the pointer: green or blue %2 on screen")
                                    .arg(button->text())
                                    .arg(brightest_green_or_blue(hovered))));
    }
}

void TestControlWindow::tray_menu_marks_the_current_row()
{
    Redpane rp;
    rp.start();
    QMenu *menu = rp.win->controls().tray_menu;
    menu->popup(QPoint(40, 40));
    // The rows are measured and drawn from the shown menu, so the test waits until it is on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QList<QAction *> actions = menu->actions();
    QAction *first = actions.front();
    QAction *quit = actions.back();
    // The share of a row's pixels that differ from the menu's black: text alone is a small share,
    // a filled row nearly all of it.
    const auto lit_share = [menu](QAction *action) {
        const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect row = menu->actionGeometry(action);
        int lit = 0;
        // QRect::bottom() and right() are the last row and column inside the rectangle, hence <=
        // and a count of exactly width * height.
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x)
                lit += image.pixel(x, y) != qRgb(0, 0, 0);
        return double(lit) / (row.width() * row.height());
    };
    // Each of the two rows is current once, so the mark must move with the current entry; a row
    // that is always filled fails as the other one.
    for (QAction *current : { first, quit }) {
        menu->setActiveAction(current);
        QAction *other = current == first ? quit : first;
        const double marked = lit_share(current), unmarked = lit_share(other);
        QVERIFY2(marked > 0.8 && unmarked < 0.3,
                 qPrintable(QString("%1: current row lit %2, other row %3")
                                    .arg(current->text())
                                    .arg(marked)
                                    .arg(unmarked)));
    }
    // Quit is still the current row here, so the picture holds both a marked row and plain ones.
    // The menu's own pixels are judged, without the blend over white.
    const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            worst = std::max({ worst, qGreen(image.pixel(x, y)), qBlue(image.pixel(x, y)) });
    QVERIFY2(worst <= look::NIGHT_LIMIT, qPrintable(QString("menu green or blue %1").arg(worst)));
    menu->hide();
}

static void activate(QWidget *w)
{
    // Focus and shortcuts work in the active window. The request may take effect later, so the
    // wait follows before a key is sent.
    QApplication::setActiveWindow(w);
    QVERIFY(velmora::night::test::wait_active(w));
}

void TestControlWindow::toggle_with_f9()
{
    Redpane rp;
    rp.start();
    activate(rp.win.get());
    QTest::keyClick(rp.win.get(), Qt::Key_F9);
    QVERIFY(!rp.mgr->overlays.front()->isVisible());
    // The text is checked up to the closing brace, which also shows that visible is the last key
    // and that no line feed follows it.
    QVERIFY(read_file(rp.path).endsWith("\"visible\": false\n}"));
    QTest::keyClick(rp.win.get(), Qt::Key_F9);
    QVERIFY(rp.mgr->overlays.front()->isVisible());
    QCOMPARE(read_file(rp.path), DEFAULT_FILE);
}

void TestControlWindow::collapse_keeps_the_corner()
{
    Redpane rp;
    rp.start();
    activate(rp.win.get());
    // Moving the window away from its starting place makes the later checks count: a resize that
    // placed it anew would be seen.
    rp.win->move(100, 50);
    QTest::keyClick(rp.win.get(), Qt::Key_F10);
    // Only the 30 pixels of the title strip remain of the 270, at the same width.
    QCOMPARE(rp.win->size(), QSize(300, 30));
    QVERIFY(rp.win->controls().content_frame->isHidden());
    QCOMPARE(rp.win->pos(), QPoint(100, 50));
    // The button must undo what F10 did, so both have to work on the same collapsed state.
    QTest::mouseClick(rp.win->controls().collapse_button, Qt::LeftButton);
    QCOMPARE(rp.win->size(), QSize(300, 270));
    QVERIFY(!rp.win->controls().content_frame->isHidden());
    QCOMPARE(rp.win->pos(), QPoint(100, 50));
}

static void send_mouse(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButton button,
                       Qt::MouseButtons buttons)
{
    // The global position is worked out from where the window stands now, so it has to be moved
    // before this is called. sendEvent handles the event before it returns, and the position can
    // be checked at once.
    QMouseEvent event(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void TestControlWindow::drag_only_from_the_title_strip()
{
    Redpane rp;
    rp.start();
    ControlWindow *w = rp.win.get();
    w->move(200, 100);

    // The strip reaches from y 0 to y 30 inclusive: a press at 30 drags and one at 31 does not. A
    // right press inside the strip does not drag either.
    struct Press
    {
        QPoint at;
        Qt::MouseButton button;
        bool drags;
    } const presses[] = {
        { { 40, 30 }, Qt::LeftButton, true },   { { 40, 0 }, Qt::LeftButton, true },
        { { 40, 31 }, Qt::LeftButton, false },  { { 40, 200 }, Qt::LeftButton, false },
        { { 40, 10 }, Qt::RightButton, false },
    };
    for (const Press &p : presses) {
        // A move with the left button held after the press: only a drag moves the window.
        w->move(200, 100);
        send_mouse(w, QEvent::MouseButtonPress, p.at, p.button, p.button);
        // The local point stays the same and the global one moves by 30, 20, so a dragged window
        // goes from 200, 100 to 230, 120. The left button counts as held even in the right-button
        // row: what matters is which button was pressed.
        QMouseEvent held(QEvent::MouseMove, p.at, w->mapToGlobal(p.at) + QPoint(30, 20),
                         Qt::NoButton, p.button | Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &held);
        QCOMPARE(w->pos(), p.drags ? QPoint(230, 120) : QPoint(200, 100));
        send_mouse(w, QEvent::MouseButtonRelease, p.at, p.button, Qt::NoButton);
        // Released, the drag is over.
        QMouseEvent after(QEvent::MouseMove, p.at, w->mapToGlobal(p.at) + QPoint(50, 50),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &after);
        QCOMPARE(w->pos(), p.drags ? QPoint(230, 120) : QPoint(200, 100));
    }
    w->move(200, 100);

    // Pressed 40, 10 into the window and moved: the window follows, the pointer keeps its place.
    send_mouse(w, QEvent::MouseButtonPress, { 40, 10 }, Qt::LeftButton, Qt::LeftButton);
    // The window goes to the global point less the place where it was gripped: 640 - 40 = 600 and
    // 410 - 10 = 400. The local point of 0, 0 plays no part.
    QMouseEvent move(QEvent::MouseMove, QPoint(0, 0), QPoint(640, 410), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QCOMPARE(w->pos(), QPoint(600, 400));
    send_mouse(w, QEvent::MouseButtonRelease, { 40, 10 }, Qt::LeftButton, Qt::NoButton);
    // Were the drag still on, the global point 10, 10 would take the window to -30, 0.
    QMouseEvent stray(QEvent::MouseMove, QPoint(0, 0), QPoint(10, 10), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &stray);
    QCOMPARE(w->pos(), QPoint(600, 400));
}

void TestControlWindow::ctrl_s_writes_the_file()
{
    Redpane rp;
    rp.start();
    activate(rp.win.get());
    // No slider moves in this test, so a file that is there again can have come from Ctrl+S alone.
    QVERIFY(QFile::remove(rp.path));
    QTest::keyClick(rp.win.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(read_file(rp.path), DEFAULT_FILE);
}

void TestControlWindow::escape_quits_with_zero()
{
    Redpane rp;
    rp.start();
    activate(rp.win.get());
    // Quitting has an effect only while the event loop runs, so the key press is queued here and
    // sent once exec() has started.
    QTimer::singleShot(0, rp.win.get(), [&] { QTest::keyClick(rp.win.get(), Qt::Key_Escape); });
    // If Escape does not end the loop, this does so after 5 seconds with a code that cannot be
    // taken for 0, so the test fails instead of hanging.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

// The test class is declared in this source file, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(TestControlWindow)
#include "tst_control_window.moc"
