// The lookup as a whole: the real window, the real HTTP client and the local stand-in for the four
// services. Run once in UTC and once in a zone with a half-hour offset.

#include "declination/declination.h"
#include "ephemeris/sky_events.h"
#include "services/tests/fake_services_process.h"
#include "skyclock_look.h"
#include "tests/quiet_offscreen.h"
#include "tests/widget_fixture.h"
#include "text/number_text.h"
#include "ui/night_style.h"
#include "utc_app.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <QTest>

#include <memory>

namespace night = velmora::night;
namespace sky = velmora::sky;
using sky::SkyclockEnvironment;
using sky::UTCApp;

namespace {

// London's observatory: 51 28' 40" N, 0 0' 5" W.
const QStringList GREENWICH = { "51", "28", "40", "N", "0", "0", "5", "W" };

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

private:
    UTCApp *open();
    void type(const QStringList &texts);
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

void TestUTCLookup::type(const QStringList &texts)
{
    QLineEdit *fields[] = { app->lat_deg, app->lat_min, app->lat_sec, app->lat_dir_entry,
                            app->lon_deg, app->lon_min, app->lon_sec, app->lon_dir_entry };
    for (int i = 0; i < 8; ++i)
        fields[i]->setText(texts.value(i));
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
    QTest::keyClick(app->lon_dir_entry, Qt::Key_Return);

    // Sun and moon in the computer's offset, on its date.
    const double lat = 51.0 + 28.0 / 60 + 40.0 / 3600;
    const double lon = -(5.0 / 3600);
    const QDate today = last_now.date();
    const sky::SkyLabels expected = sky::sky_labels(
            lat, lon, { today.year(), today.month(), today.day() }, last_now.offsetFromUtc());
    QCOMPARE(app->sunrise_label->text(), QString::fromStdString(expected.sunrise));
    QVERIFY(app->sunrise_label->text() != QStringLiteral("Sunrise: N/A"));
    QCOMPARE(app->sunset_label->text(), QString::fromStdString(expected.sunset));
    QCOMPARE(app->moonrise_label->text(), QString::fromStdString(expected.moonrise));
    QCOMPARE(app->moonset_label->text(), QString::fromStdString(expected.moonset));
    QCOMPARE(app->moon_phase_label->text(), QString::fromStdString(expected.moon_phase));
    QCOMPARE(app->moon_percent_label->text(), QString::fromStdString(expected.illumination));

    // The fake forecast gives, at local hour h, a dew point of h - 5.5 and a cloud cover of 4h.
    const int h = last_now.time().hour();
    QCOMPARE(app->weather_label->text(), QString::fromUtf8("Weather: 12.3\u00b0C"));
    QCOMPARE(app->dewpoint_label->text(),
             QStringLiteral("Dewpoint: %1\u00b0C").arg(fixed(h - 5.5, 1)));
    QCOMPARE(app->cloudcover_label->text(), QStringLiteral("Cloud Cover: %1%").arg(4 * h));
    QCOMPARE(app->magnetic_label->text(), QString::fromUtf8("Magnetic Declination: 1.23\u00b0"));
    QCOMPARE(app->elevation_label->text(), QStringLiteral("Elevation: 35.0 m"));
    QCOMPARE(app->seeing_label->text(), QStringLiteral("Seeing: N/A"));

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
    QCOMPARE(app->weather_label->text(), QString::fromUtf8("Weather: 54.1\u00b0F"));
    QCOMPARE(app->dewpoint_label->text(),
             QStringLiteral("Dewpoint: %1\u00b0F").arg(fixed((h - 5.5) * 9.0 / 5.0 + 32.0, 1)));
    QCOMPARE(app->cloudcover_label->text(), QStringLiteral("Cloud Cover: %1%").arg(4 * h));
    QCOMPARE(app->elevation_label->text(), QStringLiteral("Elevation: 114.8 ft"));
    QCOMPARE(static_cast<int>(services->requests().size()), before);
}

void TestUTCLookup::legacy_member_names_fill_the_same_labels()
{
    services->set_routes(R"({"/v1/forecast": {"forecast": {"legacy_names": true,
                                                           "temperature": -3.25}}})");
    open();
    type(GREENWICH);
    app->update_astro_data();
    const int h = last_now.time().hour();
    QCOMPARE(app->weather_label->text(), QString::fromUtf8("Weather: -3.2\u00b0C"));
    QCOMPARE(app->dewpoint_label->text(),
             QStringLiteral("Dewpoint: %1\u00b0C").arg(fixed(h - 5.5, 1)));
    QCOMPARE(app->cloudcover_label->text(), QStringLiteral("Cloud Cover: %1%").arg(4 * h));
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
    app->update_astro_data();
    QCOMPARE(app->weather_label->text(), QStringLiteral("Weather: N/A"));
    QCOMPARE(app->dewpoint_label->text(), QStringLiteral("Dewpoint: N/A"));
    QCOMPARE(app->cloudcover_label->text(), QStringLiteral("Cloud Cover: N/A"));
    QCOMPARE(app->magnetic_label->text(), QStringLiteral("Magnetic Declination: N/A"));
    QCOMPARE(app->elevation_label->text(), QStringLiteral("Elevation: N/A"));
    QVERIFY(app->sunrise_label->text() != QStringLiteral("Sunrise: N/A"));
    QCOMPARE(app->seeing_label->text(), QStringLiteral("Seeing: N/A"));

    // Weather fails, elevation answers: a toggle changes the elevation text alone.
    services->set_routes(R"({"/v1/forecast": {"json": {"current_weather": "warm"}}})");
    app->update_astro_data();
    QCOMPARE(app->weather_label->text(), QStringLiteral("Weather: N/A"));
    QCOMPARE(app->elevation_label->text(), QStringLiteral("Elevation: 35.0 m"));
    app->toggle_units();
    QCOMPARE(app->weather_label->text(), QStringLiteral("Weather: N/A"));
    QCOMPARE(app->dewpoint_label->text(), QStringLiteral("Dewpoint: N/A"));
    QCOMPARE(app->elevation_label->text(), QStringLiteral("Elevation: 114.8 ft"));
}

void TestUTCLookup::loaded_model_asks_no_web_calculator()
{
    QVERIFY(velmora::magnetic::load_module_model(SKYCLOCK_BIN_DIR, { 2026, 6, 1 }));
    open();
    type(GREENWICH);
    const int asked = count_requests("calculateDeclination");
    app->update_astro_data();
    QCOMPARE(count_requests("calculateDeclination"), asked);
    const std::optional<double> expected
            = velmora::magnetic::declination(51.0 + 28.0 / 60 + 40.0 / 3600, -(5.0 / 3600));
    QVERIFY(expected);
    QCOMPARE(app->magnetic_label->text(),
             QStringLiteral("Magnetic Declination: %1\u00b0").arg(fixed(*expected, 2)));
    // A latitude the model cannot take shows N/A, and still asks nobody.
    type({ "0", "0", "0", "N", "nan", "0", "0", "E" });
    app->update_astro_data();
    QCOMPARE(app->status_label->text(),
             QString::fromUtf8("Invalid coordinates\u2014please correct."));
    QCOMPARE(count_requests("calculateDeclination"), asked);
}

void TestUTCLookup::fetch_location_fills_the_fields_and_looks_up()
{
    open();
    app->status_label->setText(QStringLiteral("old"));
    app->fetch_location();
    // 51.5074 N, 0.1278 W, each stage truncated.
    QStringList shown;
    for (QLineEdit *f : { app->lat_deg, app->lat_min, app->lat_sec, app->lat_dir_entry,
                          app->lon_deg, app->lon_min, app->lon_sec, app->lon_dir_entry })
        shown << f->text();
    QCOMPARE(shown, QStringList({ "51", "30", "26", "N", "0", "7", "40", "W" }));
    QVERIFY(app->sunrise_label->text() != QStringLiteral("Sunrise: N/A"));
    QCOMPARE(app->elevation_label->text(), QStringLiteral("Elevation: 35.0 m"));
    QCOMPARE(app->status_label->text(), QString());
    QVERIFY(count_requests("http GET /json") >= 1);

    // A failed fetch changes nothing, silently.
    services->set_routes(R"({"/json": {"status": 503, "text": "down"}})");
    app->lat_deg->setText(QStringLiteral("12"));
    app->status_label->setText(QStringLiteral("kept"));
    app->fetch_location();
    QCOMPARE(app->lat_deg->text(), QStringLiteral("12"));
    QCOMPARE(app->status_label->text(), QStringLiteral("kept"));
}

QTEST_MAIN(TestUTCLookup)
#include "tst_utc_lookup.moc"
