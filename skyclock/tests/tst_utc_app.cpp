#include "clock_picture.h"
#include "ephemeris/sky_events.h"
#include "site_fields.h"
#include "site_location.h"
#include "skyclock_look.h"
#include "tests/quiet_offscreen.h"
#include "tests/widget_fixture.h"
#include "ui/night_style.h"
#include "utc_app.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace night = velmora::night;
namespace sky = velmora::sky;
using sky::SkyclockEnvironment;
using sky::UTCApp;

namespace {

// Guards against a hang only; no step is held to an upper time bound.
constexpr int HANG_GUARD_MS = 30000;

// The window's timers now pending.
int active_timers(UTCApp *app)
{
    int active = 0;
    for (QTimer *t : app->findChildren<QTimer *>())
        active += t->isActive() ? 1 : 0;
    return active;
}

// The stopwatch's pending tick, while it runs.
QTimer *pending_tick(UTCApp *app)
{
    return app->findChild<QTimer *>(QStringLiteral("stopwatch_tick"));
}

// Runs the pending tick now, as when its time comes; nothing while the stopwatch stands.
void run_pending_tick(UTCApp *app)
{
    if (QTimer *tick = pending_tick(app))
        QMetaObject::invokeMethod(tick, "timeout");
}

// A window on a private folder, with a clock and a stopwatch clock the test moves by hand, and
// service hosts that refuse at once.
struct Harness
{
    QTemporaryDir dir;
    QDateTime now = QDateTime(QDate(2024, 12, 15), QTime(21, 7, 5), Qt::OffsetFromUTC, 19800);
    qint64 mono_ms = 0;
    std::unique_ptr<QWidget> root;
    UTCApp *app = nullptr;

    QStringList paths() const
    {
        return { dir.filePath("base/location.json"),
                 dir.filePath("user/velmora/skyclock/location.json") };
    }

    // Built only: nothing read, nothing armed.
    UTCApp *open(const QString &locale = QStringLiteral("en_GB"))
    {
        SkyclockEnvironment env;
        env.base_dir = dir.filePath("base");
        env.location_paths = paths();
        env.locale_name = locale;
        for (std::string *host : { &env.services.geolocation, &env.services.forecast,
                                   &env.services.declination, &env.services.elevation })
            *host = "127.0.0.1:1";
        env.now = [this] { return now; };
        env.monotonic_ms = [this] { return mono_ms; };
        root = std::make_unique<QWidget>();
        app = new UTCApp(root.get(), env);
        return app;
    }

    // Built and started as the program does it: the saved site loaded, the clock running.
    UTCApp *open_started(const QString &locale = QStringLiteral("en_GB"))
    {
        open(locale);
        app->start();
        return app;
    }

    void type_site(const QStringList &texts) { sky::test::type_site(app, texts); }
    QStringList shown_site() const { return sky::test::shown_site(app); }
};

// What an assistive tool hears of a widget: its accessible name.
QString heard(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

QStringList condition_texts(UTCApp *app)
{
    QStringList out;
    for (QLabel *l : { app->controls().weather_label, app->controls().dewpoint_label,
                       app->controls().cloudcover_label, app->controls().elevation_label })
        out << l->text();
    return out;
}

} // namespace

class TestUTCApp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void built_content_and_names();
    void clock_refresh_shows_both_times_and_the_offset();
    void clock_pictures_keep_one_size();
    void clock_digits_stay_whole_data();
    void clock_digits_stay_whole();
    void quick_text_box_matches_the_outline();
    void stopwatch_data();
    void stopwatch();
    void stopwatch_survives_a_blocked_window();
    void second_start_makes_no_second_chain();
    void assistive_tools_hear_every_value();
    void bad_coordinates_stop_save_and_lookup();
    void save_and_reload_the_site();
    void unreadable_saved_site_is_named_and_kept_data();
    void unreadable_saved_site_is_named_and_kept();
    void decimal_degrees_show_as_dms();
    void hemisphere_takes_one_letter_data();
    void hemisphere_takes_one_letter();
    void toggle_before_any_lookup_writes_nothing();
    void lookup_without_network_shows_na_for_the_services();
    void events_in_the_offset_of_their_own_instant();
    void each_new_hour_looks_up_the_last_checked_site();
    void start_main_sizes_and_centres();
    void nothing_bright();
};

void TestUTCApp::initTestCase()
{
    quiet_offscreen_warnings();
    night::install_night_look(velmora::sky::LOOK);
}

void TestUTCApp::cleanup()
{
    night::test::delete_top_level_windows();
    // No request of this test may still run when the next starts (or the program ends).
    QTRY_VERIFY_WITH_TIMEOUT(!sky::work_in_flight(), HANG_GUARD_MS);
}

void TestUTCApp::built_content_and_names()
{
    Harness h;
    UTCApp *app = h.open(QStringLiteral("en_US"));
    QCOMPARE(h.root->windowTitle(), QStringLiteral("UTC, Timer, GPS, Astronomy Data & Weather"));
    QCOMPARE(h.root->minimumSize(), QSize(400, 500));
    QCOMPARE(h.root->maximumHeight(), 980);
    QCOMPARE(app->units_mode(), sky::IMPERIAL);
    QCOMPARE(app->controls().units_btn->text(), QString::fromUtf8("Units: \u00b0F/ft"));
    QCOMPARE(h.shown_site(), QStringList({ "", "", "", "N", "", "", "", "E" }));
    QCOMPARE(app->controls().timer_label->text(), QStringLiteral("00:00:00"));
    QCOMPARE(app->controls().status_label->text(), QString());
    QCOMPARE(app->controls().sunrise_label->text(), QStringLiteral("Sunrise: N/A"));
    QCOMPARE(app->controls().moon_percent_label->text(), QStringLiteral("Illumination: N/A%"));
    QCOMPARE(app->controls().seeing_label->text(), QStringLiteral("Seeing: N/A"));
    // Assistive tools find every entry and button by a name.
    for (QLineEdit *e : h.root->findChildren<QLineEdit *>())
        QVERIFY2(!e->accessibleName().isEmpty(), qPrintable(e->text()));
    for (QPushButton *b : h.root->findChildren<QPushButton *>())
        QVERIFY2(!b->accessibleName().isEmpty() || !b->text().isEmpty(), "unnamed button");
    QCOMPARE(app->controls().lat_sec->accessibleName(), QStringLiteral("Latitude seconds"));
    // Built, not started: no clock shown and nothing pending.
    QCOMPARE(app->controls().gmt_label->text(), QString());
    QCOMPARE(app->controls().astro_date_label->text(), QStringLiteral("Date: N/A"));
    QCOMPARE(active_timers(app), 0);
}

void TestUTCApp::clock_refresh_shows_both_times_and_the_offset()
{
    Harness h;
    UTCApp *app = h.open_started();
    QCOMPARE(app->controls().gmt_label->text(), QStringLiteral("GMT+05:30"));
    // strftime("%x") in the C locale the tests pin.
    QCOMPARE(app->controls().astro_date_label->text(), QStringLiteral("Date: 12/15/24"));
    h.now = QDateTime(QDate(2024, 6, 1), QTime(0, 30), Qt::OffsetFromUTC, -(3 * 3600 + 1800));
    // The refresh re-arms itself once a second.
    const auto armed_for_a_second = [app] {
        const QList<QTimer *> timers = app->findChildren<QTimer *>();
        return std::count_if(timers.begin(), timers.end(), [](QTimer *t) {
            return t->isActive() && t->isSingleShot() && t->interval() == 1000;
        });
    };
    QCOMPARE(active_timers(app), 1);
    QCOMPARE(armed_for_a_second(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(app->controls().gmt_label->text(), QStringLiteral("GMT-03:30"),
                              HANG_GUARD_MS);
    QCOMPARE(armed_for_a_second(), 1);
    QCOMPARE(app->controls().astro_date_label->text(), QStringLiteral("Date: 06/01/24"));
    const QImage local = app->controls().local_time_label->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(local, app->create_time_image(QStringLiteral("00:30:00")));
    const QImage utc = app->controls().utc_time_label->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(utc, app->create_time_image(QStringLiteral("04:00:00")));
    QVERIFY(local != utc);
}

void TestUTCApp::clock_pictures_keep_one_size()
{
    Harness h;
    UTCApp *app = h.open();
    // The clock labels are fixed to the pictures' size.
    const QSize picture = app->controls().local_time_label->size();
    QCOMPARE(app->controls().utc_time_label->size(), picture);
    QVERIFY(picture.width() > 100 && picture.height() > 40);
    for (const char *t : { "00:00:00", "11:11:11", "23:59:59", "88:88:88", "1" }) {
        const QImage image = app->create_time_image(QString::fromLatin1(t));
        QCOMPARE(image.size(), picture);
        QCOMPARE(night::test::bright_pixels(image), 0);
        QVERIFY(night::test::lit_pixels(image, image.rect()) > 100);
    }
    // The digits sit inside the picture with room around them.
    const QImage image = app->create_time_image(QStringLiteral("88:88:88"));
    QCOMPARE(night::test::lit_pixels(image, QRect(0, 0, picture.width(), 3)), 0);
    QCOMPARE(night::test::lit_pixels(image, QRect(0, 0, 3, picture.height())), 0);
}

// Whatever font the clock falls back to, its digits are drawn whole: no ink on the picture's
// edges, and as tall as their outline. Fonts differ most in how far below the line's top their
// ink starts.
void TestUTCApp::clock_digits_stay_whole_data()
{
    QTest::addColumn<QString>("family");
    for (const char *family : { "Liberation Sans", "Liberation Serif", "Liberation Mono",
                                "DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono" })
        QTest::newRow(family) << QString::fromLatin1(family);
}

void TestUTCApp::clock_digits_stay_whole()
{
    QFETCH(QString, family);
    QFont font(family);
    font.setPixelSize(48);
    const sky::ClockPicture picture(font);
    const QString text = QStringLiteral("88:88:88");
    const QImage image = picture.render(text);
    const auto [top, bottom] = night::test::lit_rows(image);
    QVERIFY2(top > 0 && bottom < image.height() - 1, "ink on the picture's edge");
    QVERIFY(bottom - top + 1 >= picture.text_box(text).height() - 1);
}

void TestUTCApp::quick_text_box_matches_the_outline()
{
    const QFont font = sky::clock_font(QString());
    const sky::ClockPicture picture(font);
    for (int h = 0; h < 24; ++h) {
        for (int m = 0; m < 60; m += 7) {
            const QString text = QStringLiteral("%1:%2:%3")
                                         .arg(h, 2, 10, QLatin1Char('0'))
                                         .arg(m, 2, 10, QLatin1Char('0'))
                                         .arg((h * 13 + m) % 60, 2, 10, QLatin1Char('0'));
            QCOMPARE(picture.text_box(text), sky::ink_box(font, text));
        }
    }
}

// A script of presses and clock moves: S start, P pause, R reset, +N move the clock by N ms and
// let the pending tick run.
void TestUTCApp::stopwatch_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("running");
    QTest::newRow("nothing run at the press") << QStringList { "S" } << "00:00:00" << true;
    QTest::newRow("one tick later") << QStringList { "S", "+1000" } << "00:00:01" << true;
    QTest::newRow("75 seconds") << QStringList { "S", "+75000" } << "00:01:15" << true;
    QTest::newRow("start pause start") << QStringList { "S", "P", "S" } << "00:00:00" << true;
    QTest::newRow("pause keeps") << QStringList { "S", "+2500", "P", "+5000" } << "00:00:02"
                                 << false;
    // Half a second before the pause and half after it make a second, no more.
    QTest::newRow("halves across a pause")
            << QStringList { "S", "+1500", "P", "+9000", "S", "+500" } << "00:00:02" << true;
    QTest::newRow("resume adds nothing")
            << QStringList { "S", "+3000", "P", "S" } << "00:00:03" << true;
    QTest::newRow("reset while running")
            << QStringList { "S", "+3000", "R" } << "00:00:00" << false;
    QTest::newRow("start after reset")
            << QStringList { "S", "+3000", "R", "S" } << "00:00:00" << true;
    QTest::newRow("hour turns") << QStringList { "S", "+3599000" } << "00:59:59" << true;
    QTest::newRow("hour turned") << QStringList { "S", "+3600000" } << "01:00:00" << true;
    QTest::newRow("100 hours") << QStringList { "S", "+360000000" } << "100:00:00" << true;
}

void TestUTCApp::stopwatch()
{
    QFETCH(QStringList, script);
    QFETCH(QString, shown);
    QFETCH(bool, running);
    Harness h;
    UTCApp *app = h.open();
    for (const QString &step : script) {
        if (step == "S")
            app->start_timer();
        else if (step == "P")
            app->pause_timer();
        else if (step == "R")
            app->reset_timer();
        else {
            h.mono_ms += step.mid(1).toLongLong();
            run_pending_tick(app);
        }
    }
    QCOMPARE(app->controls().timer_label->text(), shown);
    // A tick is pending exactly while the stopwatch runs.
    QCOMPARE(pending_tick(app) != nullptr, running);
}

void TestUTCApp::stopwatch_survives_a_blocked_window()
{
    Harness h;
    UTCApp *app = h.open();
    app->start_timer();
    QCOMPARE(app->controls().timer_label->text(), QStringLiteral("00:00:00"));
    // The window is held for ten and a half seconds: the first tick after it is right again, and
    // the one after that comes at the next whole second of the run.
    h.mono_ms += 10500;
    QTRY_COMPARE_WITH_TIMEOUT(app->controls().timer_label->text(), QStringLiteral("00:00:10"),
                              HANG_GUARD_MS);
    QVERIFY(pending_tick(app));
    QCOMPARE(pending_tick(app)->interval(), 500);
}

void TestUTCApp::second_start_makes_no_second_chain()
{
    Harness h;
    UTCApp *app = h.open_started();
    app->start_timer();
    QTimer *job = pending_tick(app);
    app->start_timer();
    QCOMPARE(app->findChildren<QTimer *>(QStringLiteral("stopwatch_tick")).size(), 1);
    QCOMPARE(pending_tick(app), job);
    QCOMPARE(app->controls().timer_label->text(), QStringLiteral("00:00:00"));
    // The clock's refresh and one stopwatch tick are pending, nothing else.
    QCOMPARE(active_timers(app), 2);
    // One second later exactly one tick has run.
    h.mono_ms += 1000;
    QTRY_COMPARE_WITH_TIMEOUT(app->controls().timer_label->text(), QStringLiteral("00:00:01"),
                              HANG_GUARD_MS);
    QTest::qWait(200);
    QCOMPARE(app->controls().timer_label->text(), QStringLiteral("00:00:01"));
}

void TestUTCApp::assistive_tools_hear_every_value()
{
    Harness h;
    UTCApp *app = h.open_started();
    // The pictures by the time they show (21:07:05 at +05:30 is 15:37:05 UTC).
    QCOMPARE(heard(app->controls().local_time_label), QStringLiteral("Local Time 21:07:05"));
    QCOMPARE(heard(app->controls().utc_time_label), QStringLiteral("UTC 15:37:05"));
    h.now = h.now.addSecs(61);
    QTRY_COMPARE_WITH_TIMEOUT(heard(app->controls().local_time_label),
                              QStringLiteral("Local Time 21:08:06"), HANG_GUARD_MS);
    QCOMPARE(heard(app->controls().utc_time_label), QStringLiteral("UTC 15:38:06"));

    // The stopwatch with its count, renewed at each tick.
    QCOMPARE(heard(app->controls().timer_label), QStringLiteral("Stopwatch: 00:00:00"));
    app->start_timer();
    h.mono_ms += 75000;
    run_pending_tick(app);
    QCOMPARE(heard(app->controls().timer_label), QStringLiteral("Stopwatch: 00:01:15"));
    app->reset_timer();
    QCOMPARE(heard(app->controls().timer_label), QStringLiteral("Stopwatch: 00:00:00"));

    // The units button, the status line and every condition label by their texts.
    QCOMPARE(heard(app->controls().units_btn), QString::fromUtf8("Units: \u00b0C/m"));
    app->toggle_units();
    QCOMPARE(heard(app->controls().units_btn), QString::fromUtf8("Units: \u00b0F/ft"));
    h.type_site({ "51", "x", "0", "N", "0", "7", "39", "W" });
    app->update_astro_data();
    QCOMPARE(heard(app->controls().status_label),
             QString::fromUtf8("Invalid coordinates\u2014please correct."));
    for (QLabel *label : { app->controls().astro_date_label, app->controls().sunrise_label,
                           app->controls().sunset_label, app->controls().moonrise_label,
                           app->controls().moonset_label, app->controls().moon_phase_label,
                           app->controls().moon_percent_label, app->controls().weather_label,
                           app->controls().dewpoint_label, app->controls().cloudcover_label,
                           app->controls().magnetic_label, app->controls().elevation_label,
                           app->controls().seeing_label, app->controls().gmt_label })
        QCOMPARE(heard(label), label->text());
}

void TestUTCApp::bad_coordinates_stop_save_and_lookup()
{
    Harness h;
    UTCApp *app = h.open();
    h.type_site({ "51", "", "0", "N", "0", "7", "39", "W" });
    QTest::keyClick(app->controls().lon_sec, Qt::Key_Return);
    QCOMPARE(app->controls().status_label->text(),
             QString::fromUtf8("Invalid coordinates\u2014please correct."));
    QCOMPARE(app->controls().sunrise_label->text(), QStringLiteral("Sunrise: N/A"));
    QCOMPARE(app->controls().seeing_label->text(), QStringLiteral("Seeing: N/A"));
    app->controls().status_label->clear();
    app->save_location();
    QCOMPARE(app->controls().status_label->text(),
             QString::fromUtf8("Invalid coordinates\u2014please correct."));
    QVERIFY(!QFile::exists(h.paths()[0]) && !QFile::exists(h.paths()[1]));
    QCOMPARE(h.shown_site(), QStringList({ "51", "", "0", "N", "0", "7", "39", "W" }));
}

void TestUTCApp::save_and_reload_the_site()
{
    Harness h;
    {
        UTCApp *app = h.open_started();
        h.type_site({ "0", "0", "13", "n", "0", "7", "39", "w" });
        app->toggle_units(); // metric to imperial; no file yet, so nothing written
        QVERIFY(!QFile::exists(h.paths()[0]));
        QSignalSpy looked_up(app, &UTCApp::lookup_finished);
        app->save_location();
        QCOMPARE(app->controls().status_label->text(), QStringLiteral("Location saved."));
        QVERIFY(QFile::exists(h.paths()[0]));
        // The lookup follows 150 ms later and writes the units back into the file.
        QVERIFY(looked_up.wait(HANG_GUARD_MS));
        QCOMPARE(app->controls().seeing_label->text(), QStringLiteral("Seeing: N/A"));
        QVERIFY(app->controls().sunrise_label->text() != QStringLiteral("Sunrise: N/A"));
    }
    UTCApp *again = h.open(); // the first window goes

    // Built only: the saved site is not read yet.
    QCOMPARE(again->controls().status_label->text(), QString());
    QCOMPARE(h.shown_site(), QStringList({ "", "", "", "N", "", "", "", "E" }));
    QCOMPARE(again->units_mode(), sky::METRIC);

    // Started: site and units at once, the lookup 150 ms later (a coarse timer may fire 5 %
    // early).
    QElapsedTimer clock;
    clock.start();
    QSignalSpy looked_up(again, &UTCApp::lookup_finished);
    again->start();
    QCOMPARE(again->controls().status_label->text(), QStringLiteral("Loaded saved location."));
    QCOMPARE(h.shown_site(), QStringList({ "0", "0", "13", "N", "0", "7", "39", "W" }));
    QCOMPARE(again->units_mode(), sky::IMPERIAL);
    QCOMPARE(again->controls().units_btn->text(), QString::fromUtf8("Units: \u00b0F/ft"));
    QCOMPARE(again->controls().sunrise_label->text(), QStringLiteral("Sunrise: N/A"));
    QVERIFY(looked_up.wait(HANG_GUARD_MS));
    QVERIFY(again->controls().sunrise_label->text() != QStringLiteral("Sunrise: N/A"));
    QVERIFY2(clock.elapsed() >= 150 * 95 / 100, qPrintable(QString::number(clock.elapsed())));
    // The toggle now writes the mode into the existing file.
    again->toggle_units();
    QFile file(h.paths()[0]);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("\"units\": \"metric\""));
}

void TestUTCApp::unreadable_saved_site_is_named_and_kept_data()
{
    QTest::addColumn<bool>("copy_blocked"); // a folder holds the copy's name
    QTest::addColumn<QString>("saved_status"); // %1: the file's path

    QTest::newRow("kept beside it")
            << false << QStringLiteral("Location saved; the unreadable file is kept as %1.bad.");
    QTest::newRow("no copy, no save")
            << true
            << QStringLiteral("Could not keep %1 as %1.bad (not a regular file); location "
                              "not saved.");
}

// A location.json with a trailing comma on its third line: the status line names the file and
// the line; the file stays as it is (also through a units toggle) until Save, which keeps it as
// location.json.bad first, or saves nothing when that copy cannot be made.
void TestUTCApp::unreadable_saved_site_is_named_and_kept()
{
    QFETCH(bool, copy_blocked);
    QFETCH(QString, saved_status);
    Harness h;
    const QString file = h.paths()[0];
    const QByteArray broken = "{\n    \"latitude\": 27.7172,\n    \"longitude\": 85.324,\n}";
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(broken);
    }
    if (copy_blocked)
        QVERIFY(QDir().mkpath(file + ".bad"));
    const auto bytes_of = [](const QString &path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };

    UTCApp *app = h.open_started();
    const QString path = QDir::toNativeSeparators(file);
    QCOMPARE(app->controls().status_label->text(),
             QStringLiteral("Could not read the saved site in %1 (line 4); the file is kept until "
                            "you save.")
                     .arg(path));
    QCOMPARE(h.shown_site(), QStringList({ "", "", "", "N", "", "", "", "E" }));
    app->toggle_units();
    QCOMPARE(bytes_of(file), broken);
    // The long message wraps: the window opens no wider than without it, every line in its width.
    Harness plain;
    plain.open_started();
    start_main(plain.root.get(), plain.app);
    start_main(h.root.get(), app);
    QVERIFY2(
            h.root->width() <= plain.root.get()->width(),
            qPrintable(
                    QStringLiteral("%1 > %2").arg(h.root->width()).arg(plain.root.get()->width())));
    QLabel *status = app->controls().status_label;
    const int left = status->mapTo(h.root.get(), QPoint(0, 0)).x();
    QVERIFY(left >= 0 && left + status->width() <= h.root->width());
    QVERIFY(status->height() >= status->heightForWidth(status->width()));

    h.type_site({ "27", "43", "2", "N", "85", "19", "26", "E" });
    app->save_location();
    QCOMPARE(app->controls().status_label->text(), saved_status.arg(path));
    if (copy_blocked) {
        QCOMPARE(bytes_of(file), broken);
        QVERIFY(!QFile::exists(h.paths()[1]));
        return;
    }
    QCOMPARE(bytes_of(file + ".bad"), broken);
    const sky::LoadedLocation saved = sky::load_location(h.paths());
    QVERIFY(!saved.unreadable);
    QVERIFY(saved.site);
    QCOMPARE(sky::fields_from_site(*saved.site).lat_min, QStringLiteral("43"));
}

// Decimal degrees typed into the degrees fields are looked up and shown in D/M/S, a minus as S
// or W in the hemisphere box.
void TestUTCApp::decimal_degrees_show_as_dms()
{
    Harness h;
    UTCApp *app = h.open();
    h.type_site({ "-27.7172", "", "", "N", "85.324", "0", "0", "E" });
    QSignalSpy looked_up(app, &UTCApp::lookup_finished);
    QTest::keyClick(app->controls().lat_deg, Qt::Key_Return);
    QCOMPARE(app->controls().status_label->text(), QString());
    QCOMPARE(h.shown_site(), QStringList({ "27", "43", "2", "S", "85", "19", "26", "E" }));
    QVERIFY(looked_up.wait(HANG_GUARD_MS));
    const QString sunrise = app->controls().sunrise_label->text();
    QVERIFY(sunrise != QStringLiteral("Sunrise: N/A"));
    // The site looked up is the one shown: Return again is the same site, its values stay.
    QTest::keyClick(app->controls().lat_deg, Qt::Key_Return);
    QCOMPARE(app->controls().sunrise_label->text(), sunrise);
    QVERIFY(looked_up.wait(HANG_GUARD_MS));
}

void TestUTCApp::hemisphere_takes_one_letter_data()
{
    QTest::addColumn<bool>("latitude");
    QTest::addColumn<QString>("keys"); // typed one by one into the box as it starts
    QTest::addColumn<QString>("shown");

    QTest::newRow("N then S") << true << QStringLiteral("S") << QStringLiteral("S");
    QTest::newRow("lower case") << true << QStringLiteral("s") << QStringLiteral("S");
    QTest::newRow("back to N") << true << QStringLiteral("sn") << QStringLiteral("N");
    QTest::newRow("the last letter wins") << true << QStringLiteral("NSNS") << QStringLiteral("S");
    QTest::newRow("longitude letters ignored")
            << true << QStringLiteral("EWe") << QStringLiteral("N");
    QTest::newRow("other keys ignored") << true << QStringLiteral("x7 -.") << QStringLiteral("N");
    QTest::newRow("backspace ignored") << true << QStringLiteral("\b\b") << QStringLiteral("N");
    QTest::newRow("W") << false << QStringLiteral("w") << QStringLiteral("W");
    QTest::newRow("W then E") << false << QStringLiteral("We") << QStringLiteral("E");
    QTest::newRow("latitude letters ignored")
            << false << QStringLiteral("NSs") << QStringLiteral("E");
}

// The hemisphere box holds one of its two letters, in upper case; assistive tools hear it by that
// letter.
void TestUTCApp::hemisphere_takes_one_letter()
{
    QFETCH(bool, latitude);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    Harness h;
    UTCApp *app = h.open();
    QLineEdit *box = latitude ? app->controls().lat_dir_entry : app->controls().lon_dir_entry;
    const QString axis = latitude ? QStringLiteral("Latitude") : QStringLiteral("Longitude");
    QTest::keyClicks(box, keys);
    QCOMPARE(box->text(), shown);
    QCOMPARE(heard(box), axis + QStringLiteral(" hemisphere: ") + shown);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(box);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Value), shown);
    // What comes other than by a key (a paste) takes one letter too.
    box->selectAll();
    box->insert(latitude ? QStringLiteral("NS") : QStringLiteral("EW"));
    QCOMPARE(box->text(), shown);
}

void TestUTCApp::toggle_before_any_lookup_writes_nothing()
{
    Harness h;
    UTCApp *app = h.open();
    QCOMPARE(app->units_mode(), sky::METRIC);
    app->toggle_units();
    QCOMPARE(app->controls().units_btn->text(), QString::fromUtf8("Units: \u00b0F/ft"));
    QCOMPARE(condition_texts(app), QStringList({ "Weather: N/A", "Dewpoint: N/A",
                                                 "Cloud Cover: N/A", "Elevation: N/A" }));
    QVERIFY(!QDir(h.dir.path()).exists("base") || QDir(h.dir.filePath("base")).isEmpty());
    QVERIFY(!QFile::exists(h.paths()[1]));
}

void TestUTCApp::lookup_without_network_shows_na_for_the_services()
{
    Harness h;
    UTCApp *app = h.open();
    h.type_site({ "51", "28", "40", "N", "0", "0", "5", "W" });
    QSignalSpy looked_up(app, &UTCApp::lookup_finished);
    QTest::keyClick(app->controls().lat_deg, Qt::Key_Return);
    QVERIFY(app->lookup_running());
    QVERIFY(looked_up.wait(HANG_GUARD_MS));
    QVERIFY(!app->lookup_running());
    QVERIFY(app->controls().sunrise_label->text().startsWith("Sunrise: "));
    QVERIFY(app->controls().sunrise_label->text() != QStringLiteral("Sunrise: N/A"));
    QVERIFY(app->controls().moon_phase_label->text() != QStringLiteral("Moon Phase: N/A"));
    QCOMPARE(condition_texts(app), QStringList({ "Weather: N/A", "Dewpoint: N/A",
                                                 "Cloud Cover: N/A", "Elevation: N/A" }));
    QCOMPARE(app->controls().seeing_label->text(), QStringLiteral("Seeing: N/A"));
    QCOMPARE(app->controls().status_label->text(), QString());
}

// On the day the clocks go forward, an event after the change is shown in summer time even when
// the lookup runs before it; on the day they go back, in winter time.
void TestUTCApp::events_in_the_offset_of_their_own_instant()
{
    const QTimeZone london("Europe/London");
    QVERIFY(london.isValid());
    const struct
    {
        QDate date;
        int event_offset_s; // the offset of the sunrise and the sunset that day
    } days[] = { { QDate(2025, 3, 30), 3600 }, { QDate(2025, 10, 26), 0 } };
    for (const auto &day : days) {
        Harness h;
        h.now = QDateTime(day.date, QTime(0, 30), london); // before the change, both days
        UTCApp *app = h.open();
        h.type_site({ "51", "28", "40", "N", "0", "0", "5", "W" });
        QSignalSpy looked_up(app, &UTCApp::lookup_finished);
        app->update_astro_data();
        QVERIFY(looked_up.wait(HANG_GUARD_MS));
        const sky::SkyLabels in_force = sky::sky_labels(
                51.0 + 28.0 / 60 + 40.0 / 3600, -(5.0 / 3600),
                { day.date.year(), day.date.month(), day.date.day() }, day.event_offset_s);
        QCOMPARE(app->controls().sunrise_label->text(), QString::fromStdString(in_force.sunrise));
        QCOMPARE(app->controls().sunset_label->text(), QString::fromStdString(in_force.sunset));
        QCOMPARE(h.now.offsetFromUtc(), 3600 - day.event_offset_s);
    }
}

// At each new hour of the local clock the lookup runs again for the last site that passed the
// check, with the fields half-typed meanwhile and the status line left alone; across midnight the
// events are the new day's.
void TestUTCApp::each_new_hour_looks_up_the_last_checked_site()
{
    Harness h;
    h.now = QDateTime(QDate(2024, 12, 15), QTime(23, 59, 58), Qt::OffsetFromUTC, 19800);
    UTCApp *app = h.open_started();
    h.type_site({ "51", "28", "40", "N", "0", "0", "5", "W" });
    QSignalSpy looked_up(app, &UTCApp::lookup_finished);
    app->update_astro_data();
    QVERIFY(looked_up.wait(HANG_GUARD_MS));
    const auto labels_of = [](const QDate &date) {
        return sky::sky_labels(51.0 + 28.0 / 60 + 40.0 / 3600, -(5.0 / 3600),
                               { date.year(), date.month(), date.day() }, 19800);
    };
    QCOMPARE(app->controls().moonrise_label->text(),
             QString::fromStdString(labels_of(QDate(2024, 12, 15)).moonrise));

    // Within the hour nothing runs again: a refresh at 23:59:59 shows the time and no more.
    h.now = h.now.addSecs(1);
    QTRY_COMPARE_WITH_TIMEOUT(app->controls().local_time_label->accessibleName(),
                              QStringLiteral("Local Time 23:59:59"), HANG_GUARD_MS);
    QVERIFY(!app->lookup_running());
    QCOMPARE(looked_up.count(), 1);

    h.type_site({ "5", "", "", "N", "", "", "", "E" });
    app->controls().status_label->setText(QStringLiteral("kept"));
    h.now = QDateTime(QDate(2024, 12, 16), QTime(0, 0, 1), Qt::OffsetFromUTC, 19800);
    QVERIFY(looked_up.wait(HANG_GUARD_MS));
    const sky::SkyLabels next_day = labels_of(QDate(2024, 12, 16));
    QCOMPARE(app->controls().sunrise_label->text(), QString::fromStdString(next_day.sunrise));
    QCOMPARE(app->controls().moonrise_label->text(), QString::fromStdString(next_day.moonrise));
    QCOMPARE(app->controls().moonset_label->text(), QString::fromStdString(next_day.moonset));
    QCOMPARE(app->controls().astro_date_label->text(), QStringLiteral("Date: 12/16/24"));
    QCOMPARE(app->controls().status_label->text(), QStringLiteral("kept"));
    QCOMPARE(h.shown_site(), QStringList({ "5", "", "", "N", "", "", "", "E" }));

    // Without a site that passed the check, a new hour looks up nothing.
    Harness fresh;
    fresh.now = QDateTime(QDate(2024, 12, 15), QTime(22, 59, 59), Qt::OffsetFromUTC, 19800);
    UTCApp *other = fresh.open_started();
    QSignalSpy other_looked_up(other, &UTCApp::lookup_finished);
    fresh.now = fresh.now.addSecs(2);
    QTRY_COMPARE_WITH_TIMEOUT(other->controls().local_time_label->accessibleName(),
                              QStringLiteral("Local Time 23:00:01"), HANG_GUARD_MS);
    QVERIFY(!other->lookup_running());
    QCOMPARE(other_looked_up.count(), 0);
}

void TestUTCApp::start_main_sizes_and_centres()
{
    Harness h;
    UTCApp *app = h.open();
    start_main(h.root.get(), app);
    QVERIFY(h.root->isVisible());
    const QSize size = h.root->size();
    QVERIFY(size.height() <= 980);
    QVERIFY(size.width() >= 400 && size.height() >= 500);
    // Centred with floor halves, which go negative on a screen smaller than the window.
    const QSize screen = h.root->screen()->size();
    const auto floor_half = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    QCOMPARE(h.root->pos(), QPoint(floor_half(screen.width() - size.width()),
                                   floor_half(screen.height() - size.height())));
}

void TestUTCApp::nothing_bright()
{
    Harness h;
    UTCApp *app = h.open_started();
    start_main(h.root.get(), app);
    app->start_timer();
    QCOMPARE(night::test::bright_pixels(h.root->grab().toImage()), 0);
}

QTEST_MAIN(TestUTCApp)
#include "tst_utc_app.moc"
