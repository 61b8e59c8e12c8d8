// The lookup as a whole: the real window, the real HTTP client and the local stand-in for the four
// services. Run once in UTC and once in a zone with a half-hour offset.

#include "condition_tips.h"
#include "declination/declination.h"
#include "ephemeris/night_plan.h"
#include "ephemeris/sky_events.h"
#include "services/tests/fake_services_process.h"
#include "site_fields.h"
#include "skyclock_look.h"
#include "tests/quiet_offscreen.h"
#include "tests/widget_fixture.h"
#include "text/number_text.h"
#include "ui/night_style.h"
#include "ui/tool_tip.h"
#include "ui/window_place.h"
#include "utc_app.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace night = velmora::night;
namespace sky = velmora::sky;
using sky::SkyclockEnvironment;
using sky::UTCApp;

namespace {

// London's observatory: 51 28' 40" N, 0 0' 5" W.
const QStringList GREENWICH = { "51", "28", "40", "N", "0", "0", "5", "W" };

// Guards against a hang only.
constexpr int HANG_GUARD_MS = 60000;

QString fixed(double value, int decimals)
{
    return QString::fromStdString(velmora::format_fixed(value, decimals));
}

} // namespace

class TestUTCLookup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void every_label_from_the_services();
    void legacy_member_names_fill_the_same_labels();
    void failing_services_show_na_and_the_rest_still_shows();
    void loaded_model_asks_no_web_calculator();
    void fetch_location_fills_the_fields_and_looks_up();
    void hour_of_the_sites_zone();
    void another_site_clears_the_last_sites_values();
    void coordinates_past_the_range();
    void condition_labels_carry_their_tips();
    void a_tip_shows_on_hover_in_the_night_look();

private:
    UTCApp *open();
    void type(const QStringList &texts);
    // Runs the lookup of the typed fields and waits until every step has landed.
    bool look_up();
    int count_requests(const char *path) const;

    std::unique_ptr<sky::FakeServices> services;
    QTemporaryDir dir;
    std::unique_ptr<QWidget> root;
    UTCApp *app = nullptr;
    QDateTime last_now; // the reading the lookup took
};

void TestUTCLookup::initTestCase()
{
    quiet_offscreen_warnings();
    night::install_night_look(velmora::sky::LOOK);
    services = std::make_unique<sky::FakeServices>();
    QVERIFY2(services->started(), services->error().c_str());
}

void TestUTCLookup::init()
{
    services->set_routes("{}");
    velmora::magnetic::load_module_model("/nonexistent", { 2025, 1, 1 }); // no model
}

void TestUTCLookup::cleanup()
{
    root.reset();
    night::test::delete_top_level_windows();
    QTRY_VERIFY_WITH_TIMEOUT(!sky::work_in_flight(), HANG_GUARD_MS);
}

UTCApp *TestUTCLookup::open()
{
    SkyclockEnvironment env;
    env.base_dir = dir.path();
    env.location_paths
            = QStringList { dir.filePath("location.json"), dir.filePath("user/location.json") };
    env.services = sky::load_service_hosts(services->services_json());
    env.locale_name = QStringLiteral("en_GB");
    env.now = [this] { return last_now = QDateTime::currentDateTime(); };
    root = std::make_unique<QWidget>();
    app = new UTCApp(root.get(), env);
    return app;
}

bool TestUTCLookup::look_up()
{
    QSignalSpy looked_up(app, &UTCApp::lookup_finished);
    app->update_astro_data();
    return looked_up.wait(HANG_GUARD_MS);
}

void TestUTCLookup::type(const QStringList &texts)
{
    sky::test::type_site(app, texts);
}

int TestUTCLookup::count_requests(const char *path) const
{
    int n = 0;
    for (const std::string &line : services->requests())
        n += line.find(path) != std::string::npos ? 1 : 0;
    return n;
}

void TestUTCLookup::every_label_from_the_services()
{
    open();
    type(GREENWICH);
    QSignalSpy looked_up(app, &UTCApp::lookup_finished);
    QTest::keyClick(app->controls().lon_dir_entry, Qt::Key_Return);
    QVERIFY(looked_up.wait(HANG_GUARD_MS));

    // Sun and moon in the computer's offset, on its date.
    const double lat = 51.0 + 28.0 / 60 + 40.0 / 3600;
    const double lon = -(5.0 / 3600);
    const QDate today = last_now.date();
    const sky::SkyLabels expected = sky::sky_labels(
            lat, lon, { today.year(), today.month(), today.day() }, last_now.offsetFromUtc());
    QCOMPARE(app->controls().sunrise_label->text(), QString::fromStdString(expected.sunrise));
    QVERIFY(app->controls().sunrise_label->text() != QStringLiteral("Sunrise: N/A"));
    QCOMPARE(app->controls().sunset_label->text(), QString::fromStdString(expected.sunset));
    QCOMPARE(app->controls().moonrise_label->text(), QString::fromStdString(expected.moonrise));
    QCOMPARE(app->controls().moonset_label->text(), QString::fromStdString(expected.moonset));
    QCOMPARE(app->controls().moon_phase_label->text(), QString::fromStdString(expected.moon_phase));
    QCOMPARE(app->controls().moon_percent_label->text(),
             QString::fromStdString(expected.illumination));

    // The fake forecast gives, at local hour h, a dew point of h - 5.5 and a cloud cover of 4h.
    const int h = last_now.time().hour();
    QCOMPARE(app->controls().weather_label->text(), QString::fromUtf8("Weather: 12.3\u00b0C"));
    QCOMPARE(app->controls().dewpoint_label->text(),
             QStringLiteral("Dewpoint: %1\u00b0C").arg(fixed(h - 5.5, 1)));
    QCOMPARE(app->controls().cloudcover_label->text(),
             QStringLiteral("Cloud Cover: %1%").arg(4 * h));
    QCOMPARE(app->controls().magnetic_label->text(),
             QString::fromUtf8("Magnetic Declination: 1.23\u00b0"));
    QCOMPARE(app->controls().elevation_label->text(), QStringLiteral("Elevation: 35.0 m"));
    QCOMPARE(app->controls().seeing_label->text(), QStringLiteral("Seeing: N/A"));

    // The queries as the services expect them, the date as plain numbers.
    const auto has = [this](const std::string &wanted) {
        for (const std::string &line : services->requests())
            if (line.find(wanted) != std::string::npos)
                return true;
        return false;
    };
    QVERIFY(has("GET /v1/forecast?latitude=51.47777777777778&longitude=-0.001388888888888889"
                "&current_weather=true&hourly=dew_point_2m,cloud_cover&timezone=auto"));
    QVERIFY(has(QStringLiteral("GET /geomag-web/calculators/calculateDeclination?"
                               "lat1=51.47777777777778&lon1=-0.001388888888888889&startYear=%1"
                               "&startMonth=%2&startDay=%3&resultFormat=json")
                        .arg(today.year())
                        .arg(today.month())
                        .arg(today.day())
                        .toStdString()));
    QVERIFY(has("GET /api/v1/lookup?locations=51.47777777777778,-0.001388888888888889"));

    // The toggle works from the cache alone.
    const int before = static_cast<int>(services->requests().size());
    app->toggle_units();
    QCOMPARE(app->controls().weather_label->text(), QString::fromUtf8("Weather: 54.1\u00b0F"));
    QCOMPARE(app->controls().dewpoint_label->text(),
             QStringLiteral("Dewpoint: %1\u00b0F").arg(fixed((h - 5.5) * 9.0 / 5.0 + 32.0, 1)));
    QCOMPARE(app->controls().cloudcover_label->text(),
             QStringLiteral("Cloud Cover: %1%").arg(4 * h));
    QCOMPARE(app->controls().elevation_label->text(), QStringLiteral("Elevation: 114.8 ft"));
    QCOMPARE(static_cast<int>(services->requests().size()), before);
}

void TestUTCLookup::legacy_member_names_fill_the_same_labels()
{
    services->set_routes(R"({"/v1/forecast": {"forecast": {"legacy_names": true,
                                                           "temperature": -3.25}}})");
    open();
    type(GREENWICH);
    QVERIFY(look_up());
    const int h = last_now.time().hour();
    QCOMPARE(app->controls().weather_label->text(), QString::fromUtf8("Weather: -3.2\u00b0C"));
    QCOMPARE(app->controls().dewpoint_label->text(),
             QStringLiteral("Dewpoint: %1\u00b0C").arg(fixed(h - 5.5, 1)));
    QCOMPARE(app->controls().cloudcover_label->text(),
             QStringLiteral("Cloud Cover: %1%").arg(4 * h));
}

void TestUTCLookup::failing_services_show_na_and_the_rest_still_shows()
{
    services->set_routes(R"({
        "/v1/forecast": {"status": 500, "text": "<html><body>busy</body></html>"},
        "/geomag-web/calculators/calculateDeclination": {"status": 404, "json": {"result": []}},
        "/api/v1/lookup": {"json": {"results": [{"elevation": 1e308}]}}
    })");
    open();
    type(GREENWICH);
    QVERIFY(look_up());
    QCOMPARE(app->controls().weather_label->text(), QStringLiteral("Weather: N/A"));
    QCOMPARE(app->controls().dewpoint_label->text(), QStringLiteral("Dewpoint: N/A"));
    QCOMPARE(app->controls().cloudcover_label->text(), QStringLiteral("Cloud Cover: N/A"));
    QCOMPARE(app->controls().magnetic_label->text(), QStringLiteral("Magnetic Declination: N/A"));
    QCOMPARE(app->controls().elevation_label->text(), QStringLiteral("Elevation: N/A"));
    QVERIFY(app->controls().sunrise_label->text() != QStringLiteral("Sunrise: N/A"));
    QCOMPARE(app->controls().seeing_label->text(), QStringLiteral("Seeing: N/A"));

    // Weather fails, elevation answers: a toggle changes the elevation text alone.
    services->set_routes(R"({"/v1/forecast": {"json": {"current_weather": "warm"}}})");
    QVERIFY(look_up());
    QCOMPARE(app->controls().weather_label->text(), QStringLiteral("Weather: N/A"));
    QCOMPARE(app->controls().elevation_label->text(), QStringLiteral("Elevation: 35.0 m"));
    app->toggle_units();
    QCOMPARE(app->controls().weather_label->text(), QStringLiteral("Weather: N/A"));
    QCOMPARE(app->controls().dewpoint_label->text(), QStringLiteral("Dewpoint: N/A"));
    QCOMPARE(app->controls().elevation_label->text(), QStringLiteral("Elevation: 114.8 ft"));
}

void TestUTCLookup::loaded_model_asks_no_web_calculator()
{
    QVERIFY(velmora::magnetic::load_module_model(SKYCLOCK_BIN_DIR, { 2026, 6, 1 }));
    open();
    type(GREENWICH);
    const int asked = count_requests("calculateDeclination");
    QVERIFY(look_up());
    QCOMPARE(count_requests("calculateDeclination"), asked);
    const std::optional<double> expected
            = velmora::magnetic::declination(51.0 + 28.0 / 60 + 40.0 / 3600, -(5.0 / 3600));
    QVERIFY(expected);
    QCOMPARE(app->controls().magnetic_label->text(),
             QStringLiteral("Magnetic Declination: %1\u00b0").arg(fixed(*expected, 2)));
    // A latitude the model cannot take shows N/A, and still asks nobody.
    type({ "0", "0", "0", "N", "nan", "0", "0", "E" });
    app->update_astro_data();
    QCOMPARE(app->controls().status_label->text(),
             QString::fromUtf8("Invalid coordinates\u2014please correct."));
    QCOMPARE(count_requests("calculateDeclination"), asked);
}

void TestUTCLookup::fetch_location_fills_the_fields_and_looks_up()
{
    open();
    app->controls().status_label->setText(QStringLiteral("old"));
    QSignalSpy fetched(app, &UTCApp::fetch_finished);
    QSignalSpy looked_up(app, &UTCApp::lookup_finished);
    app->fetch_location();
    QVERIFY(app->fetch_running());
    QCOMPARE(app->controls().status_label->text(), QStringLiteral("old"));
    QVERIFY(fetched.wait(HANG_GUARD_MS));
    // 51.5074 N, 0.1278 W, to the nearest second.
    QCOMPARE(sky::test::shown_site(app),
             QStringList({ "51", "30", "27", "N", "0", "7", "40", "W" }));
    QVERIFY(looked_up.wait(HANG_GUARD_MS));
    QVERIFY(app->controls().sunrise_label->text() != QStringLiteral("Sunrise: N/A"));
    QCOMPARE(app->controls().elevation_label->text(), QStringLiteral("Elevation: 35.0 m"));
    QCOMPARE(app->controls().status_label->text(), QString());
    QVERIFY(count_requests("http GET /json") >= 1);

    // A failed fetch changes nothing, silently.
    services->set_routes(R"({"/json": {"status": 503, "text": "down"}})");
    app->controls().lat_deg->setText(QStringLiteral("12"));
    app->controls().status_label->setText(QStringLiteral("kept"));
    app->fetch_location();
    QVERIFY(fetched.wait(HANG_GUARD_MS));
    QCOMPARE(app->controls().lat_deg->text(), QStringLiteral("12"));
    QCOMPARE(app->controls().status_label->text(), QStringLiteral("kept"));
    QVERIFY(!app->lookup_running());
}

// The forecast lists the hours in the site's zone: its current hour is taken there, from the
// reply's utc_offset_seconds; a reply without one is read on the computer's clock.
void TestUTCLookup::hour_of_the_sites_zone()
{
    const struct
    {
        const char *what;
        const char *forecast;
        int site_offset_s; // -1: the computer's zone
    } cases[] = {
        { "Kathmandu", R"({"utc_offset_seconds": 20700})", 20700 },
        { "Honolulu", R"({"utc_offset_seconds": -36000})", -36000 },
        { "without the member", R"({"no_offset": true})", -1 },
    };
    open();
    type(GREENWICH);
    for (const auto &c : cases) {
        services->set_routes(QStringLiteral(R"({"/v1/forecast": {"forecast": %1}})")
                                     .arg(QString::fromLatin1(c.forecast))
                                     .toStdString());
        QVERIFY2(look_up(), c.what);
        const QDateTime site_now
                = c.site_offset_s == -1 ? last_now : last_now.toOffsetFromUtc(c.site_offset_s);
        const int h = site_now.time().hour(); // dew point h - 5.5, cloud 4h
        QCOMPARE(app->controls().dewpoint_label->text(),
                 QStringLiteral("Dewpoint: %1\u00b0C").arg(fixed(h - 5.5, 1)));
        QCOMPARE(app->controls().cloudcover_label->text(),
                 QStringLiteral("Cloud Cover: %1%").arg(4 * h));
    }
}

// While the services hang, a lookup for another site shows none of the last site's values: every
// condition label is back to its text before a first answer at once, the tips empty, and each
// fills as its own answer lands. The same site again keeps its values meanwhile.
void TestUTCLookup::another_site_clears_the_last_sites_values()
{
    open();
    type(GREENWICH);
    QVERIFY(look_up());
    QStringList berlin_texts; // stands for any site looked up before
    const QList<QLabel *> labels
            = { app->controls().sunrise_label,    app->controls().sunset_label,
                app->controls().moonrise_label,   app->controls().moonset_label,
                app->controls().moon_phase_label, app->controls().moon_percent_label,
                app->controls().weather_label,    app->controls().dewpoint_label,
                app->controls().cloudcover_label, app->controls().magnetic_label,
                app->controls().elevation_label };
    for (QLabel *label : labels)
        berlin_texts << label->text();
    QVERIFY(!berlin_texts.contains(QStringLiteral("Weather: N/A")));
    QVERIFY(!app->controls().dewpoint_tip->text.isEmpty());

    services->set_routes(R"({
        "/v1/forecast": {"hang": true},
        "/geomag-web/calculators/calculateDeclination": {"hang": true},
        "/api/v1/lookup": {"hang": true}
    })");
    // The same site again: nothing goes.
    app->update_astro_data();
    QStringList kept;
    for (QLabel *label : labels)
        kept << label->text();
    QCOMPARE(kept, berlin_texts);

    // Kathmandu: 27 43' 2" N, 85 19' 26" E.
    type({ "27", "43", "2", "N", "85", "19", "26", "E" });
    app->update_astro_data();
    const QStringList pending = { "Sunrise: N/A",     "Sunset: N/A",
                                  "Moonrise: N/A",    "Moonset: N/A",
                                  "Moon Phase: N/A",  "Illumination: N/A%",
                                  "Weather: N/A",     "Dewpoint: N/A",
                                  "Cloud Cover: N/A", "Magnetic Declination: N/A",
                                  "Elevation: N/A" };
    QStringList shown;
    for (QLabel *label : labels)
        shown << label->text();
    QCOMPARE(shown, pending);
    QCOMPARE(app->controls().sunset_tip->text, QString());
    QCOMPARE(app->controls().dewpoint_tip->text, QString());
    QCOMPARE(app->controls().magnetic_tip->text, QString());

    // The sun and moon land on their own; the hanging services' labels stay pending.
    QTRY_VERIFY_WITH_TIMEOUT(
            app->controls().sunrise_label->text() != QStringLiteral("Sunrise: N/A"), HANG_GUARD_MS);
    const QDate today = last_now.date();
    QCOMPARE(app->controls().sunrise_label->text(),
             QString::fromStdString(sky::sky_labels(27.0 + 43.0 / 60 + 2.0 / 3600,
                                                    85.0 + 19.0 / 60 + 26.0 / 3600,
                                                    { today.year(), today.month(), today.day() },
                                                    last_now.offsetFromUtc())
                                            .sunrise));
    QVERIFY(app->lookup_running());
    for (QLabel *label : { app->controls().weather_label, app->controls().dewpoint_label,
                           app->controls().cloudcover_label, app->controls().magnetic_label,
                           app->controls().elevation_label })
        QVERIFY2(label->text().endsWith(QStringLiteral(": N/A")), qPrintable(label->text()));
    // A toggle meanwhile brings nothing of the last site back.
    app->toggle_units();
    QCOMPARE(app->controls().elevation_label->text(), QStringLiteral("Elevation: N/A"));
}

// A longitude beyond ±180 is the same meridian as its wrap; a latitude beyond ±90 is no place:
// the sun, the moon and the declination show N/A there, and the calculator is not asked.
void TestUTCLookup::coordinates_past_the_range()
{
    open();
    type({ "51", "28", "40", "N", "170", "0", "0", "W" });
    QVERIFY(look_up());
    const QStringList west_170
            = { app->controls().sunrise_label->text(), app->controls().sunset_label->text(),
                app->controls().moonrise_label->text(), app->controls().moon_phase_label->text() };
    QVERIFY(west_170[0] != QStringLiteral("Sunrise: N/A"));
    type({ "51", "28", "40", "N", "190", "0", "0", "E" });
    QVERIFY(look_up());
    QCOMPARE(QStringList({ app->controls().sunrise_label->text(),
                           app->controls().sunset_label->text(),
                           app->controls().moonrise_label->text(),
                           app->controls().moon_phase_label->text() }),
             west_170);
    QVERIFY(count_requests("longitude=-170.0&") == 2);

    const int asked = count_requests("calculateDeclination");
    type({ "91", "0", "0", "N", "0", "7", "39", "W" });
    QVERIFY(look_up());
    for (QLabel *label : { app->controls().sunrise_label, app->controls().sunset_label,
                           app->controls().moonrise_label, app->controls().moonset_label,
                           app->controls().moon_phase_label, app->controls().magnetic_label })
        QVERIFY2(label->text().endsWith(QStringLiteral(": N/A")), qPrintable(label->text()));
    QCOMPARE(app->controls().moon_percent_label->text(), QStringLiteral("Illumination: N/A%"));
    QCOMPARE(count_requests("calculateDeclination"), asked);
    QCOMPARE(app->controls().status_label->text(), QString());
}

// Sunset: tonight's darkness; Dewpoint: the spread in the units shown; Magnetic Declination: the
// model beside the program. A value that goes N/A takes its tip with it.
void TestUTCLookup::condition_labels_carry_their_tips()
{
    QVERIFY(velmora::magnetic::load_module_model(SKYCLOCK_BIN_DIR, { 2026, 6, 1 }));
    open();
    type(GREENWICH);
    QVERIFY(look_up());

    // The night that starts on the evening of the date looked up, on the computer's clock.
    const QDate today = last_now.date();
    const QDateTime now = last_now;
    const sky::ZoneOffset zone = [now](long long utc_s) {
        QDateTime at = now;
        at.setSecsSinceEpoch(utc_s);
        return at.offsetFromUtc();
    };
    const std::optional<sky::NightPlan> plan
            = sky::night_plan(51.0 + 28.0 / 60 + 40.0 / 3600, -(5.0 / 3600),
                              { today.year(), today.month(), today.day() }, zone);
    QVERIFY(plan);
    const QString sunset_tip = app->controls().sunset_tip->text;
    QCOMPARE(sunset_tip, sky::darkness_tip(plan, zone));
    QVERIFY2(sunset_tip.startsWith(QStringLiteral("Dark "))
                     || sunset_tip == QStringLiteral("No astronomical darkness tonight"),
             qPrintable(sunset_tip));
    QCOMPARE(app->controls().sunset_tip->widget, app->controls().sunset_label);
    // Heard without the pointer: each tip is its label's description.
    QCOMPARE(app->controls().sunset_label->accessibleDescription(), sunset_tip);
    QCOMPARE(app->controls().dewpoint_label->accessibleDescription(),
             app->controls().dewpoint_tip->text);
    QCOMPARE(app->controls().magnetic_label->accessibleDescription(),
             app->controls().magnetic_tip->text);

    // The fake forecast: 12.3 degrees, at local hour h a dew point of h - 5.5.
    const int h = last_now.time().hour();
    const QString risk = 17.8 - h <= 3.0 ? QString::fromUtf8(" \u00b7 dew risk") : QString();
    QCOMPARE(app->controls().dewpoint_tip->text,
             QString::fromUtf8("Dew point spread: %1\u00b0C").arg(fixed(17.8 - h, 1)) + risk);
    app->toggle_units();
    QCOMPARE(app->controls().dewpoint_tip->text,
             QString::fromUtf8("Dew point spread: %1\u00b0F").arg(fixed((17.8 - h) * 1.8, 1))
                     + (17.8 - h <= 3.0 ? QString::fromUtf8(" \u00b7 dew risk") : QString()));
    app->toggle_units();

    const QString model_tip = app->controls().magnetic_tip->text;
    QVERIFY2(model_tip.startsWith(QStringLiteral("Model WMM-2025, valid 2025.0 to 2030.0")),
             qPrintable(model_tip));
    QCOMPARE(model_tip.contains(QStringLiteral("Warning: today")), today.year() > 2029);

    // The forecast fails: no dew tip; the others stay.
    services->set_routes(R"({"/v1/forecast": {"status": 500, "text": "busy"}})");
    QVERIFY(look_up());
    QCOMPARE(app->controls().dewpoint_label->text(), QStringLiteral("Dewpoint: N/A"));
    QCOMPARE(app->controls().dewpoint_tip->text, QString());
    QCOMPARE(app->controls().dewpoint_label->accessibleDescription(), QString());
    QCOMPARE(app->controls().sunset_tip->text, sunset_tip);
    QCOMPARE(app->controls().magnetic_tip->text, model_tip);

    // No place on the globe: no darkness and no model tip.
    type({ "91", "0", "0", "N", "0", "7", "39", "W" });
    QVERIFY(look_up());
    QCOMPARE(app->controls().sunset_tip->text, QString());
    QCOMPARE(app->controls().magnetic_tip->text, QString());

    // Declination from the web calculator: a value, but no model to name.
    velmora::magnetic::load_module_model("/nonexistent", { 2025, 1, 1 });
    type(GREENWICH);
    QVERIFY(look_up());
    QCOMPARE(app->controls().magnetic_label->text(),
             QString::fromUtf8("Magnetic Declination: 1.23\u00b0"));
    QCOMPARE(app->controls().magnetic_tip->text, QString());
}

// The pointer over a label opens its tip under it, night-safe and inside the screen; a new text
// shows in the open tip, an empty one closes it.
void TestUTCLookup::a_tip_shows_on_hover_in_the_night_look()
{
    QVERIFY(velmora::magnetic::load_module_model(SKYCLOCK_BIN_DIR, { 2026, 6, 1 }));
    open();
    root->show();
    QVERIFY(night::test::wait_exposed(root.get()));
    type(GREENWICH);
    QVERIFY(look_up());

    // The offscreen platform moves no pointer: the label gets the events the pointer brings.
    const auto pointer = [](QWidget *label, QEvent::Type type) {
        QEvent event(type);
        QApplication::sendEvent(label, &event);
    };
    for (night::ToolTip *tip : { app->controls().sunset_tip, app->controls().dewpoint_tip,
                                 app->controls().magnetic_tip }) {
        pointer(tip->widget, QEvent::Enter);
        QVERIFY(tip->tipwindow && tip->tipwindow->isVisible());
        auto *shown = qobject_cast<QLabel *>(tip->tipwindow.data());
        QVERIFY(shown);
        QCOMPARE(shown->text(), tip->text);
        const QImage look = shown->grab().toImage();
        QCOMPARE(night::test::bright_pixels(look), 0);
        QVERIFY(night::test::lit_pixels(look, look.rect()) > 0);
        const QRect screen = night::work_area_of(shown);
        QVERIFY2(screen.contains(shown->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                        .arg(shown->x())
                                                                        .arg(shown->y())
                                                                        .arg(shown->width())
                                                                        .arg(shown->height())));
        pointer(tip->widget, QEvent::Leave);
        QVERIFY(!tip->tipwindow);
    }

    night::ToolTip *dew = app->controls().dewpoint_tip;
    pointer(dew->widget, QEvent::Enter);
    QVERIFY(dew->tipwindow);
    QPointer<QWidget> open_tip = dew->tipwindow;
    app->toggle_units();
    QCOMPARE(qobject_cast<QLabel *>(open_tip.data())->text(), dew->text);
    QVERIFY(dew->text.contains(QString::fromUtf8("\u00b0F")));
    dew->set_text(QString());
    QVERIFY(!dew->tipwindow);
}

QTEST_MAIN(TestUTCLookup)
#include "tst_utc_lookup.moc"
