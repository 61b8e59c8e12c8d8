// The whole lookup against every way one of the four services can fail: the real window, the real
// HTTP client and the local stand-in for the services. One row per fault and service; each row
// names the labels that must show N/A (the others show the stand-in's values) or, for the
// geolocation service, what the coordinate fields must hold after Fetch Location.
//
// The rows whose failing call runs into the 5 s limit are marked slow; FAULT_ROWS=fast or
// FAULT_ROWS=slow in the environment picks one kind (CTest runs the two kinds side by side).

#include "declination/declination.h"
#include "services/tests/fake_services_process.h"
#include "site_fields.h"
#include "site_location.h"
#include "skyclock_look.h"
#include "tests/quiet_offscreen.h"
#include "tests/widget_fixture.h"
#include "text/number_text.h"
#include "ui/night_style.h"
#include "utc_app.h"

#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTemporaryDir>

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <nlohmann/json.hpp>

namespace night = velmora::night;
namespace sky = velmora::sky;
using sky::SkyclockEnvironment;
using sky::UTCApp;
using Json = nlohmann::json;

namespace {

enum class Service { Geolocation, Forecast, Declination, Elevation };

// How the faulty service is reached: through its usual host with a reply from the routes file,
// or through another port.
enum class Host { Usual, Refused, WrongName, Expired, SelfSigned };

const QStringList GREENWICH = { "51", "28", "40", "N", "0", "0", "5", "W" };
const QStringList LONDON = { "51", "30", "27", "N", "0", "7", "40", "W" }; // the stand-in's site

// Guards against a hang only: the slow rows take their 5 s time-out.
constexpr int HANG_GUARD_MS = 60000;

const char *path_of(Service s)
{
    switch (s) {
    case Service::Geolocation:
        return "/json";
    case Service::Forecast:
        return "/v1/forecast";
    case Service::Declination:
        return "/geomag-web/calculators/calculateDeclination";
    case Service::Elevation:
        return "/api/v1/lookup";
    }
    return "";
}

const char *name_of(Service s)
{
    switch (s) {
    case Service::Geolocation:
        return "geolocation";
    case Service::Forecast:
        return "forecast";
    case Service::Declination:
        return "declination";
    case Service::Elevation:
        return "elevation";
    }
    return "";
}

// The labels a failing service leaves at N/A.
QString labels_of(Service s)
{
    switch (s) {
    case Service::Geolocation:
        return {};
    case Service::Forecast:
        return QStringLiteral("weather dewpoint cloud");
    case Service::Declination:
        return QStringLiteral("declination");
    case Service::Elevation:
        return QStringLiteral("elevation");
    }
    return {};
}

// A small reply that the service's parser takes, as JSON text.
std::string good_body(Service s)
{
    switch (s) {
    case Service::Geolocation:
        return R"({"lat": 51.5074, "lon": -0.1278})";
    case Service::Forecast:
        return R"({"current_weather": {"temperature": 12.3}})";
    case Service::Declination:
        return R"({"result": [{"declination": 1.23}]})";
    case Service::Elevation:
        return R"({"results": [{"elevation": 35.0}]})";
    }
    return {};
}

// A whole, usual reply as a route: the generated forecast, or the small body above.
Json usual_reply(Service s)
{
    if (s == Service::Forecast)
        return { { "forecast", Json::object() } };
    return { { "text", good_body(s) }, { "content_type", "application/json" } };
}

Json with(Json route, const Json &more)
{
    route.update(more);
    return route;
}

Json json_text(const std::string &text)
{
    return { { "text", text }, { "content_type", "application/json" } };
}

struct Fault
{
    const char *name;
    Host host = Host::Usual;
    Json route; // the faulty service's reply, when it is reached through its usual host
    bool slow = false; // its call runs into the time-out
};

// A port of 127.0.0.1 where nothing listens: chosen by the system, then closed again.
int closed_port()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = server.serverPort();
    server.close();
    return port;
}

QString fixed(double value, int decimals)
{
    return QString::fromStdString(velmora::format_fixed(value, decimals));
}

} // namespace

Q_DECLARE_METATYPE(Service)
Q_DECLARE_METATYPE(Host)

class TestServiceFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lookup_survives_each_fault_data();
    void lookup_survives_each_fault();

private:
    void open(const sky::ServiceHosts &hosts);
    void type(const QStringList &texts);
    QStringList fields() const;
    void check_labels(const QString &na);

    std::unique_ptr<sky::FakeServices> services;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QWidget> root;
    UTCApp *app = nullptr;
    QDateTime last_now; // the reading the last lookup took
};

void TestServiceFaults::initTestCase()
{
    quiet_offscreen_warnings();
    night::install_night_look(velmora::sky::LOOK);
    services = std::make_unique<sky::FakeServices>();
    QVERIFY2(services->started(), services->error().c_str());
}

void TestServiceFaults::init()
{
    services->set_routes("{}");
    velmora::magnetic::load_module_model("/nonexistent", { 2025, 1, 1 }); // the web calculator
    dir = std::make_unique<QTemporaryDir>();
}

void TestServiceFaults::cleanup()
{
    root.reset();
    night::test::delete_top_level_windows();
    QTRY_VERIFY_WITH_TIMEOUT(!sky::work_in_flight(), HANG_GUARD_MS);
}

void TestServiceFaults::open(const sky::ServiceHosts &hosts)
{
    SkyclockEnvironment env;
    env.base_dir = dir->path();
    env.location_paths
            = QStringList { dir->filePath("location.json"), dir->filePath("user/location.json") };
    env.services = hosts;
    env.locale_name = QStringLiteral("en_GB");
    // A clock that stands at half past an hour: a row running across the turn of an hour would
    // otherwise see the hourly lookup ask the faulty service a second time.
    const QDateTime half_past(QDate::currentDate(), QTime(12, 30));
    env.now = [this, half_past] { return last_now = half_past; };
    root = std::make_unique<QWidget>();
    app = new UTCApp(root.get(), env);
    app->start(); // the saved site loaded, as the program starts
}

void TestServiceFaults::type(const QStringList &texts)
{
    sky::test::type_site(app, texts);
}

QStringList TestServiceFaults::fields() const
{
    return sky::test::shown_site(app);
}

// Each condition label: "N/A" when its name is in `na`, else the stand-in's value.
void TestServiceFaults::check_labels(const QString &na)
{
    const QStringList failing = na.split(' ', Qt::SkipEmptyParts);
    const int h = last_now.time().hour(); // the stand-in's dew point is h - 5.5, its cloud 4h
    const struct
    {
        const char *name;
        QLabel *label;
        QString head, value;
    } expected[] = {
        { "weather", app->controls().weather_label, "Weather: ", QString::fromUtf8("12.3\u00b0C") },
        { "dewpoint", app->controls().dewpoint_label,
          "Dewpoint: ", fixed(h - 5.5, 1) + QString::fromUtf8("\u00b0C") },
        { "cloud", app->controls().cloudcover_label,
          "Cloud Cover: ", QString::number(4 * h) + '%' },
        { "declination", app->controls().magnetic_label,
          "Magnetic Declination: ", QString::fromUtf8("1.23\u00b0") },
        { "elevation", app->controls().elevation_label, "Elevation: ", QStringLiteral("35.0 m") },
    };
    for (const auto &e : expected) {
        const QString want = e.head + (failing.contains(e.name) ? QStringLiteral("N/A") : e.value);
        QCOMPARE(e.label->text(), want);
    }
    QVERIFY(app->controls().sunrise_label->text() != QStringLiteral("Sunrise: N/A"));
    QCOMPARE(app->controls().seeing_label->text(), QStringLiteral("Seeing: N/A"));
}

void TestServiceFaults::lookup_survives_each_fault_data()
{
    QTest::addColumn<Service>("service");
    QTest::addColumn<Host>("host");
    QTest::addColumn<QByteArray>("route");
    QTest::addColumn<bool>("slow");
    QTest::addColumn<QString>("na"); // labels that show N/A
    QTest::addColumn<QStringList>("fields"); // geolocation: the fields after the fetch

    const QByteArray only = qgetenv("FAULT_ROWS");
    const auto add
            = [&](Service s, const Fault &fault, const QString &na, const QStringList &after) {
                  if ((only == "fast" && fault.slow) || (only == "slow" && !fault.slow))
                      return;
                  QTest::addRow("%s: %s", name_of(s), fault.name)
                          << s << fault.host << QByteArray::fromStdString(fault.route.dump())
                          << fault.slow << na << after;
              };

    const Service all[]
            = { Service::Geolocation, Service::Forecast, Service::Declination, Service::Elevation };
    for (const Service s : all) {
        const QString failed = labels_of(s);
        const QStringList kept = GREENWICH;
        const auto fails = [&](const Fault &fault) { add(s, fault, failed, kept); };
        const std::string good = good_body(s);

        // The connection.
        fails({ "connection refused", Host::Refused, Json(), false });
        fails({ "accepts and never answers", Host::Usual, { { "hang", true } }, true });
        fails({ "headers, then a stall in the body", Host::Usual,
                with(usual_reply(s), { { "stall_after", 10 } }), true });
        fails({ "one byte a second", Host::Usual, with(usual_reply(s), { { "trickle_ms", 1000 } }),
                true });
        fails({ "closed half-way", Host::Usual, with(usual_reply(s), { { "close_after", 10 } }) });

        // The status.
        fails({ "204 No Content", Host::Usual, { { "status", 204 }, { "text", "" } } });
        fails({ "404",
                Host::Usual,
                { { "status", 404 }, { "json", { { "error", "not found" } } } } });
        fails({ "429 with Retry-After",
                Host::Usual,
                { { "status", 429 },
                  { "json", { { "error", true }, { "reason", "Too many requests" } } },
                  { "headers", { { "Retry-After", "3600" } } } } });
        fails({ "500",
                Host::Usual,
                { { "status", 500 }, { "text", "<html><body>Internal error</body></html>" } } });
        fails({ "504",
                Host::Usual,
                { { "status", 504 }, { "text", "<html><body>Gateway Time-out</body></html>" } } });
        fails({ "302 redirect",
                Host::Usual,
                { { "status", 302 },
                  { "text", "" },
                  { "headers", { { "Location", std::string(path_of(s)) + "?moved=1" } } } } });

        // The body.
        fails({ "empty body", Host::Usual, { { "text", "" } } });
        fails({ "HTML",
                Host::Usual,
                { { "text", "<!DOCTYPE html><html><body><h1>Welcome</h1></body></html>" } } });
        fails({ "1e999", Host::Usual,
                json_text(
                        s == Service::Geolocation ? R"({"lat": 1e999, "lon": 0.0})"
                        : s == Service::Forecast  ? R"({"current_weather": {"temperature": 1e999}})"
                        : s == Service::Declination ? R"({"result": [{"declination": 1e999}]})"
                                                    : R"({"results": [{"elevation": 1e999}]})") });
        fails({ "a list of 10^6 elements",
                Host::Usual,
                { { "pieces", { { "[", 1 }, { "0,", 999999 }, { "0]", 1 } } } } });
        fails({ "a body of 2 MiB", Host::Usual, { { "size", 2 * 1024 * 1024 } } });
        fails({ "invalid UTF-8", Host::Usual,
                with(json_text("{\"note\": \"caf\u00e9 \u00ff\", " + good.substr(1)),
                     { { "encoding", "latin-1" } }) });
        fails({ "JSON nested 10^5 deep",
                Host::Usual,
                { { "pieces", { { "[", 100000 }, { "]", 100000 } } } } });

        // The certificate (plain HTTP has none).
        if (s != Service::Geolocation) {
            fails({ "certificate for another host", Host::WrongName, Json(), false });
            fails({ "expired certificate", Host::Expired, Json(), false });
            fails({ "self-signed certificate", Host::SelfSigned, Json(), false });
        }
    }

    // Replies of another shape, and values of the wrong type, per service.
    add(Service::Geolocation,
        { "JSON of another shape (a list)", Host::Usual, json_text("[51.5, -0.12]") }, {},
        GREENWICH);
    // The service's answer for an address it cannot place: status 200, no position.
    add(Service::Geolocation,
        { "JSON of another shape (an object without lat, lon)", Host::Usual,
          json_text(R"({"status": "fail", "message": "reserved range"})") },
        {}, GREENWICH);
    add(Service::Geolocation,
        { "a latitude without a longitude", Host::Usual, json_text(R"({"lat": 51.5074})") }, {},
        GREENWICH);
    add(Service::Geolocation,
        { "a number where text belongs", Host::Usual,
          json_text(R"({"status": 1, "city": 5, "lat": 51.5074, "lon": -0.1278})") },
        {}, LONDON);
    add(Service::Geolocation,
        { "text where a number belongs", Host::Usual,
          json_text(R"({"lat": "51.5074", "lon": "-0.1278"})") },
        {}, GREENWICH);

    add(Service::Forecast,
        { "JSON of another shape", Host::Usual,
          json_text(R"({"current_weather": [12.3], "hourly": "none"})") },
        "weather dewpoint cloud", GREENWICH);
    add(Service::Forecast,
        { "a number where text belongs (hourly times)",
          Host::Usual,
          { { "forecast", { { "time_as_numbers", true } } } } },
        "dewpoint cloud", GREENWICH);
    add(Service::Forecast,
        { "text where a number belongs (temperature)",
          Host::Usual,
          { { "forecast", { { "temperature", "12.3" } } } } },
        "weather", GREENWICH);

    add(Service::Declination,
        { "JSON of another shape", Host::Usual, json_text(R"({"result": {"declination": 1.23}})") },
        "declination", GREENWICH);
    // Members the program does not read may hold anything.
    add(Service::Declination,
        { "a number where text belongs (model, units)", Host::Usual,
          json_text(R"({"result": [{"declination": 1.23}], "model": 5, "units": 0})") },
        {}, GREENWICH);
    add(Service::Declination,
        { "text where a number belongs", Host::Usual,
          json_text(R"({"result": [{"declination": "1.23"}]})") },
        "declination", GREENWICH);

    add(Service::Elevation,
        { "JSON of another shape", Host::Usual, json_text(R"({"elevation": 35.0})") }, "elevation",
        GREENWICH);
    add(Service::Elevation,
        { "a number where the list belongs", Host::Usual, json_text(R"({"results": 35.0})") },
        "elevation", GREENWICH);
    add(Service::Elevation,
        { "text where a number belongs", Host::Usual,
          json_text(R"({"results": [{"elevation": "35.0"}]})") },
        "elevation", GREENWICH);
}

void TestServiceFaults::lookup_survives_each_fault()
{
    QFETCH(Service, service);
    QFETCH(Host, host);
    QFETCH(QByteArray, route);
    QFETCH(QString, na);
    QFETCH(QStringList, fields);

    // The faulty service through its host; the other three answer as usual.
    sky::ServiceHosts hosts = sky::load_service_hosts(services->services_json());
    std::string *faulty = service == Service::Geolocation   ? &hosts.geolocation
                          : service == Service::Forecast    ? &hosts.forecast
                          : service == Service::Declination ? &hosts.declination
                                                            : &hosts.elevation;
    const auto on_port = [](int port) { return "127.0.0.1:" + std::to_string(port); };
    switch (host) {
    case Host::Usual:
        services->set_routes(
                Json { { path_of(service), Json::parse(route.toStdString()) } }.dump());
        break;
    case Host::Refused:
        *faulty = on_port(closed_port());
        break;
    case Host::WrongName:
        *faulty = on_port(services->wrong_name_port());
        break;
    case Host::Expired:
        *faulty = on_port(services->expired_port());
        break;
    case Host::SelfSigned:
        *faulty = on_port(services->self_signed_port());
        break;
    }

    // A saved site: a lookup may rewrite its units member, nothing else.
    const QString saved = dir->filePath("location.json");
    {
        QFile f(saved);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sky::location_record({ 51.5, -0.1 }, QDateTime::currentDateTime(), sky::METRIC));
    }
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // The saved site is loaded and looked up 150 ms after the start, with the site typed by
    // then: the lookup under test for the three condition services.
    open(hosts);
    type(GREENWICH);
    QSignalSpy looked_up(app, &UTCApp::lookup_finished);
    // The faulty service is asked once, never again after its failure (a second try would cost a
    // slow fault its time-out twice).
    const auto asked = [this, service] {
        int n = 0;
        for (const std::string &line : services->requests())
            n += line.find(path_of(service)) != std::string::npos ? 1 : 0;
        return n;
    };
    const int asked_before = asked();
    QVERIFY(looked_up.wait(HANG_GUARD_MS));
    if (service == Service::Geolocation) {
        // Fetch Location: a failure is silent and changes nothing.
        const QString shown_before = app->controls().sunrise_label->text();
        app->controls().status_label->setText(QStringLiteral("kept"));
        QSignalSpy fetched(app, &UTCApp::fetch_finished);
        app->fetch_location();
        QVERIFY(fetched.wait(HANG_GUARD_MS));
        QCOMPARE(this->fields(), fields);
        if (fields == GREENWICH) {
            QVERIFY(!app->lookup_running());
            QCOMPARE(app->controls().status_label->text(), QStringLiteral("kept"));
            QCOMPARE(app->controls().sunrise_label->text(), shown_before);
        } else {
            QVERIFY(app->lookup_running());
            QVERIFY(looked_up.wait(HANG_GUARD_MS));
            QCOMPARE(app->controls().status_label->text(), QString());
            check_labels(na);
        }
    } else {
        check_labels(na);
        QCOMPARE(app->controls().status_label->text(), QStringLiteral("Loaded saved location."));
    }

    if (host == Host::Usual)
        QCOMPARE(asked() - asked_before, 1);

    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QVERIFY(!QFile::exists(dir->filePath("user/location.json")));
}

QTEST_MAIN(TestServiceFaults)
#include "tst_service_faults.moc"
