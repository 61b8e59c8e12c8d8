// The site lookup on its own, no window: the real HTTP client against the local stand-in for the
// four services. Each part lands by its own signal; slow services hold no part but their own; a
// newer lookup wins; a cancelled or destroyed lookup ends its requests and brings nothing.

#include "declination/declination.h"
#include "ephemeris/sky_events.h"
#include "services/tests/fake_services_process.h"
#include "site_lookup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace sky = velmora::sky;
using sky::SiteLookup;

namespace {

// London's observatory: 51 28' 40" N, 0 0' 5" W.
const sky::Site GREENWICH { 51.0 + 28.0 / 60 + 40.0 / 3600, -(5.0 / 3600) };

// Guards against a hang only.
constexpr int HANG_GUARD_MS = 60000;

// The signals of one lookup object, counted.
struct Spies
{
    explicit Spies(SiteLookup *lookup)
        : sun_and_moon(lookup, &SiteLookup::sun_and_moon_found)
        , weather(lookup, &SiteLookup::weather_found)
        , declination(lookup, &SiteLookup::declination_found)
        , elevation(lookup, &SiteLookup::elevation_found)
        , finished(lookup, &SiteLookup::finished)
    { }

    QSignalSpy sun_and_moon, weather, declination, elevation, finished;

    sky::Weather last_weather() const { return weather.constLast().at(0).value<sky::Weather>(); }
    sky::Declination last_declination() const
    {
        return declination.constLast().at(0).value<sky::Declination>();
    }
    int web_parts() const { return weather.count() + elevation.count(); }
};

} // namespace

class TestSiteLookup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void each_part_lands_by_its_own_signal();
    void declination_from_the_model_or_the_web_data();
    void declination_from_the_model_or_the_web();
    void slow_services_hold_no_other_part();
    void a_newer_lookup_wins();
    void an_ended_lookup_ends_its_requests_data();
    void an_ended_lookup_ends_its_requests();
    void fetch_position_data();
    void fetch_position();
    void a_newer_fetch_wins();

private:
    std::unique_ptr<SiteLookup> make_lookup();
    int count_requests(const char *path) const;

    std::unique_ptr<sky::FakeServices> services;
    QDateTime last_now; // the reading the last lookup took
};

void TestSiteLookup::initTestCase()
{
    services = std::make_unique<sky::FakeServices>();
    QVERIFY2(services->started(), services->error().c_str());
}

void TestSiteLookup::init()
{
    services->set_routes("{}");
    velmora::magnetic::load_module_model("/nonexistent", { 2025, 1, 1 }); // the web calculator
}

void TestSiteLookup::cleanup()
{
    // No request of this test may still run when the next starts.
    QTRY_VERIFY_WITH_TIMEOUT(!sky::work_in_flight(), HANG_GUARD_MS);
}

std::unique_ptr<SiteLookup> TestSiteLookup::make_lookup()
{
    return std::make_unique<SiteLookup>(sky::load_service_hosts(services->services_json()),
                                        [this] { return last_now = QDateTime::currentDateTime(); });
}

int TestSiteLookup::count_requests(const char *path) const
{
    const std::vector<std::string> lines = services->requests();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [path](const auto &line) {
        return line.find(path) != std::string::npos;
    }));
}

void TestSiteLookup::each_part_lands_by_its_own_signal()
{
    auto lookup = make_lookup();
    Spies spies(lookup.get());
    lookup->look_up(GREENWICH);
    QVERIFY(lookup->running());
    QVERIFY(spies.finished.wait(HANG_GUARD_MS));
    QVERIFY(!lookup->running());
    for (const QSignalSpy *spy :
         { &spies.sun_and_moon, &spies.weather, &spies.declination, &spies.elevation })
        QCOMPARE(spy->count(), 1);

    const QDate today = last_now.date();
    const auto found = spies.sun_and_moon.at(0).at(0).value<sky::SunAndMoon>();
    const sky::SkyLabels expected = sky::sky_labels(GREENWICH.lat, GREENWICH.lon,
                                                    { today.year(), today.month(), today.day() },
                                                    last_now.offsetFromUtc());
    QCOMPARE(found.texts.sunrise, expected.sunrise);
    QCOMPARE(found.texts.moon_phase, expected.moon_phase);
    QVERIFY(found.sunset_tip.startsWith(QStringLiteral("Dark "))
            || found.sunset_tip == QStringLiteral("No astronomical darkness tonight"));
    // The fake forecast gives, at local hour h, a dew point of h - 5.5 and a cloud cover of 4h.
    const sky::Weather weather = spies.last_weather();
    const int h = last_now.time().hour();
    QCOMPARE(weather.temp_c, std::optional<double>(12.3));
    QCOMPARE(weather.dew_c, std::optional<double>(h - 5.5));
    QCOMPARE(weather.cloud_pct, std::optional<int>(4 * h));
    QCOMPARE(spies.last_declination().degrees, std::optional<double>(1.23));
    QCOMPARE(spies.last_declination().model_tip, QString());
    QCOMPARE(spies.elevation.at(0).at(0).value<sky::Elevation>().elev_m,
             std::optional<double>(35.0));
}

void TestSiteLookup::declination_from_the_model_or_the_web_data()
{
    QTest::addColumn<bool>("model");
    QTest::addColumn<double>("lat");
    QTest::addColumn<bool>("at_once"); // landed before look_up() returned
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("asks_the_web");

    QTest::newRow("web calculator") << false << GREENWICH.lat << false << true << true;
    QTest::newRow("model") << true << GREENWICH.lat << true << true << false;
    QTest::newRow("no place, model") << true << 91.0 << true << false << false;
    QTest::newRow("no place, no model") << false << -90.5 << true << false << false;
}

// The model loaded at start answers at once and names itself in the tip; without it the web
// calculator answers later, with no tip; a latitude beyond ±90 has no declination and asks
// nobody.
void TestSiteLookup::declination_from_the_model_or_the_web()
{
    QFETCH(bool, model);
    QFETCH(double, lat);
    QFETCH(bool, at_once);
    QFETCH(bool, known);
    QFETCH(bool, asks_the_web);
    if (model)
        QVERIFY(velmora::magnetic::load_module_model(SKYCLOCK_BIN_DIR, { 2026, 6, 1 }));
    auto lookup = make_lookup();
    Spies spies(lookup.get());
    const int asked = count_requests("calculateDeclination");
    lookup->look_up({ lat, GREENWICH.lon });
    QCOMPARE(spies.declination.count(), at_once ? 1 : 0);
    QVERIFY(spies.finished.wait(HANG_GUARD_MS));
    QCOMPARE(spies.declination.count(), 1);
    const sky::Declination found = spies.last_declination();
    QCOMPARE(found.degrees.has_value(), known);
    QCOMPARE(found.model_tip.startsWith(QStringLiteral("Model WMM-2025")), known && model);
    QCOMPARE(count_requests("calculateDeclination") - asked, asks_the_web ? 1 : 0);
    if (!known) {
        const auto sun = spies.sun_and_moon.at(0).at(0).value<sky::SunAndMoon>();
        QCOMPARE(sun.texts.sunrise, sky::unknown_sky_labels().sunrise);
        QCOMPARE(sun.sunset_tip, QString());
    }
}

// Three services that take 4 s each: the sun and the moon land on their own at once, the loop
// stays free all along, and the whole lookup ends after about 4 s, not 12.
void TestSiteLookup::slow_services_hold_no_other_part()
{
    services->set_routes(R"({
        "/v1/forecast": {"forecast": {}, "delay_ms": 4000},
        "/geomag-web/calculators/calculateDeclination":
            {"json": {"result": [{"declination": 1.23}]}, "delay_ms": 4000},
        "/api/v1/lookup": {"json": {"results": [{"elevation": 35.0}]}, "delay_ms": 4000}
    })");
    auto lookup = make_lookup();
    Spies spies(lookup.get());
    // The loop's turns, seen by a timer of 100 ms.
    QElapsedTimer took;
    std::vector<qint64> turns_ms;
    QTimer beat;
    beat.setInterval(100);
    connect(&beat, &QTimer::timeout, &beat, [&] { turns_ms.push_back(took.elapsed()); });
    took.start();
    beat.start();
    lookup->look_up(GREENWICH);
    QVERIFY(spies.sun_and_moon.wait(HANG_GUARD_MS));
    QCOMPARE(spies.web_parts() + spies.declination.count(), 0);
    QVERIFY(spies.finished.wait(HANG_GUARD_MS));
    const qint64 elapsed = took.elapsed();
    QVERIFY2(elapsed >= 3900 && elapsed < 8000, qPrintable(QString::number(elapsed)));
    QCOMPARE(spies.last_weather().temp_c, std::optional<double>(12.3));
    QCOMPARE(spies.last_declination().degrees, std::optional<double>(1.23));

    qint64 widest = 0;
    for (std::size_t i = 1; i < turns_ms.size(); ++i)
        widest = std::max(widest, turns_ms[i] - turns_ms[i - 1]);
    QVERIFY(turns_ms.size() >= 20);
    QVERIFY2(widest <= 1200, qPrintable(QString::number(widest)));
}

// A lookup started while another is still out wins: the older one's late answers never land, and
// its request gives up.
void TestSiteLookup::a_newer_lookup_wins()
{
    services->set_routes(R"({"/v1/forecast": {"forecast": {"temperature": 1.0},
                                              "delay_ms": 2000}})");
    auto lookup = make_lookup();
    Spies spies(lookup.get());
    const int asked = count_requests("/v1/forecast");
    lookup->look_up(GREENWICH);
    // The first forecast request is under way before the second lookup starts.
    QTRY_VERIFY_WITH_TIMEOUT(count_requests("/v1/forecast") == asked + 1, HANG_GUARD_MS);
    services->set_routes(R"({"/v1/forecast": {"forecast": {"temperature": 2.0}}})");
    lookup->look_up(GREENWICH);
    QVERIFY(spies.finished.wait(HANG_GUARD_MS));
    // Until the first lookup's work has ended, whatever it brought is dropped.
    QTRY_VERIFY_WITH_TIMEOUT(!sky::work_in_flight(), HANG_GUARD_MS);
    QCoreApplication::processEvents();
    QCOMPARE(spies.finished.count(), 1);
    QCOMPARE(spies.weather.count(), 1);
    QCOMPARE(spies.last_weather().temp_c, std::optional<double>(2.0));
}

void TestSiteLookup::an_ended_lookup_ends_its_requests_data()
{
    QTest::addColumn<bool>("destroyed"); // else cancelled
    QTest::newRow("cancelled") << false;
    QTest::newRow("destroyed") << true;
}

// With the three services hanging, a cancel (or the lookup's end) makes their requests give up
// long before their 5 s limit, and nothing of the lookup lands afterwards.
void TestSiteLookup::an_ended_lookup_ends_its_requests()
{
    QFETCH(bool, destroyed);
    services->set_routes(R"({
        "/v1/forecast": {"hang": true},
        "/geomag-web/calculators/calculateDeclination": {"hang": true},
        "/api/v1/lookup": {"hang": true}
    })");
    auto lookup = make_lookup();
    Spies spies(lookup.get());
    const int asked = count_requests("/api/v1/lookup");
    lookup->look_up(GREENWICH);
    QTRY_VERIFY_WITH_TIMEOUT(count_requests("/api/v1/lookup") == asked + 1, HANG_GUARD_MS);
    QTRY_VERIFY_WITH_TIMEOUT(count_requests("calculateDeclination") >= 1, HANG_GUARD_MS);
    const int landed = spies.sun_and_moon.count(); // computed here, it may have landed already

    QElapsedTimer took;
    took.start();
    if (destroyed) {
        lookup.reset();
    } else {
        lookup->cancel();
        QVERIFY(!lookup->running());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!sky::work_in_flight(), HANG_GUARD_MS);
    QVERIFY2(took.elapsed() < 4000, qPrintable(QString::number(took.elapsed())));
    QCoreApplication::processEvents();
    QCOMPARE(spies.sun_and_moon.count(), landed);
    QCOMPARE(spies.web_parts() + spies.declination.count() + spies.finished.count(), 0);
}

void TestSiteLookup::fetch_position_data()
{
    QTest::addColumn<QByteArray>("routes");
    QTest::addColumn<bool>("found");
    QTest::newRow("answered") << QByteArray("{}") << true;
    QTest::newRow("503") << QByteArray(R"({"/json": {"status": 503, "text": "down"}})") << false;
}

void TestSiteLookup::fetch_position()
{
    QFETCH(QByteArray, routes);
    QFETCH(bool, found);
    services->set_routes(routes.toStdString());
    auto lookup = make_lookup();
    QSignalSpy fetched(lookup.get(), &SiteLookup::position_fetched);
    lookup->fetch_position();
    QVERIFY(lookup->fetch_running());
    QVERIFY(fetched.wait(HANG_GUARD_MS));
    QVERIFY(!lookup->fetch_running());
    const auto site = fetched.at(0).at(0).value<std::optional<sky::Site>>();
    QCOMPARE(site.has_value(), found);
    if (found) {
        QCOMPARE(site->lat, 51.5074);
        QCOMPARE(site->lon, -0.1278);
    }
}

void TestSiteLookup::a_newer_fetch_wins()
{
    services->set_routes(R"({"/json": {"status": 503, "text": "down", "delay_ms": 1000}})");
    auto lookup = make_lookup();
    QSignalSpy fetched(lookup.get(), &SiteLookup::position_fetched);
    const int asked = count_requests("GET /json");
    lookup->fetch_position();
    QTRY_VERIFY_WITH_TIMEOUT(count_requests("GET /json") == asked + 1, HANG_GUARD_MS);
    services->set_routes("{}");
    lookup->fetch_position();
    QVERIFY(fetched.wait(HANG_GUARD_MS));
    QTRY_VERIFY_WITH_TIMEOUT(!sky::work_in_flight(), HANG_GUARD_MS);
    QCoreApplication::processEvents();
    QCOMPARE(fetched.count(), 1);
    QVERIFY(fetched.at(0).at(0).value<std::optional<sky::Site>>().has_value());
}

QTEST_GUILESS_MAIN(TestSiteLookup)
#include "tst_site_lookup.moc"
