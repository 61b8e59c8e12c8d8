// The real transport and the four calls against fake_services.py on 127.0.0.1.

#include "fake_services_process.h"
#include "services/site_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

using namespace velmora::sky;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool requested(const FakeServices &services, const std::string &line)
{
    const auto lines = services.requests();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string local_hour_key()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:00", &local);
    return text;
}

// Now for the forecast: the generated reply lists this process's local hours and gives its
// offset, so the site's hour is the computer's.
ForecastNow forecast_now()
{
    return { static_cast<long long>(std::time(nullptr)), local_hour_key() };
}

class Transport : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { _services = std::make_unique<FakeServices>(); }
    static void TearDownTestSuite() { _services.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(_services->started()) << _services->error();
        _services->set_routes("{}");
    }

    static const FakeServices &services() { return *_services; }
    static std::string https(const std::string &path) { return _services->https_base() + path; }
    static ServiceHosts hosts() { return load_service_hosts(_services->services_json()); }

    static std::unique_ptr<FakeServices> _services;
};

std::unique_ptr<FakeServices> Transport::_services;

} // namespace

TEST_F(Transport, HttpsReplyIsReadWhole)
{
    services().set_routes(R"({"/ok": {"json": {"answer": [1, 2.5, "three"]}}})");
    const HttpReply reply = http_get(https("/ok?x=1"), services().ca());
    EXPECT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, R"({"answer": [1, 2.5, "three"]})");
    EXPECT_TRUE(requested(services(), "https GET /ok?x=1"));
}

TEST_F(Transport, ErrorStatusArrivesAsAReply)
{
    for (const int status : { 400, 403, 404, 500, 503 }) {
        SCOPED_TRACE(status);
        services().set_routes(R"({"/e": {"status": )" + std::to_string(status)
                              + R"(, "text": "<html>down</html>"}})");
        const HttpReply reply = http_get(https("/e"), services().ca());
        EXPECT_TRUE(reply.ok) << reply.error;
        EXPECT_EQ(reply.status, status);
        EXPECT_EQ(reply.body, "<html>down</html>");
    }
}

TEST_F(Transport, SilentServerTimesOut)
{
    services().set_routes(R"({"/hang": {"hang": true}})");
    const auto start = Clock::now();
    const HttpReply reply = http_get(https("/hang"), services().ca(), 400);
    const double took = seconds_since(start);
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.error, "");
    EXPECT_GE(took, 0.35);
    EXPECT_LT(took, 3.0);
}

TEST_F(Transport, CallsWaitFiveSecondsAtMost)
{
    static_assert(HTTP_TIMEOUT_MS == 5000);
    // The fetch functions use the default time-out: a silent elevation service costs 5 s.
    services().set_routes(R"({"/api/v1/lookup": {"hang": true}})");
    const auto start = Clock::now();
    EXPECT_FALSE(fetch_elevation(hosts(), 51.5, -0.1275));
    const double took = seconds_since(start);
    EXPECT_GE(took, 4.9);
    EXPECT_LT(took, 8.0);
}

// A call given a cancel flag gives up soon after the flag turns, long before its time-out.
TEST_F(Transport, CancelledCallEndsAtOnce)
{
    services().set_routes(R"({"/api/v1/lookup": {"hang": true}})");
    CancelFlag cancel { false };
    const std::size_t asked = services().requests().size();
    Clock::time_point cancelled_at;
    // The flag turns once the request has reached the server.
    std::thread canceller([&] {
        while (services().requests().size() == asked && !cancel)
            std::this_thread::yield();
        cancelled_at = Clock::now();
        cancel = true;
    });
    const auto start = Clock::now();
    EXPECT_FALSE(fetch_elevation(hosts(), 51.5, -0.1275, &cancel));
    const auto ended = Clock::now();
    cancel = true;
    canceller.join();
    EXPECT_LT(std::chrono::duration<double>(ended - cancelled_at).count(), 1.5);
    EXPECT_LT(std::chrono::duration<double>(ended - start).count(), 4.0);
    // Turned before the call: no request at all.
    const std::size_t before = services().requests().size();
    const HttpReply reply = http_get(https("/api/v1/lookup"), services().ca(), 0, &cancel);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, "cancelled");
    EXPECT_EQ(services().requests().size(), before);
}

TEST_F(Transport, BodiesAboveOneMebibyteAreRefused)
{
    const struct
    {
        std::size_t size;
        bool content_length;
        bool ok;
    } cases[] = {
        { HTTP_MAX_BODY, true, true },       { HTTP_MAX_BODY, false, true },
        { HTTP_MAX_BODY + 1, true, false },  { HTTP_MAX_BODY + 1, false, false },
        { 8 * HTTP_MAX_BODY, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.content_length ? " with" : " without")
                     + " Content-Length");
        // The padded body reads as an elevation reply of 1.0 when taken whole.
        services().set_routes(R"({"/api/v1/lookup": {"size": )" + std::to_string(c.size)
                              + R"(, "content_length": )" + (c.content_length ? "true" : "false")
                              + "}}");
        const HttpReply reply = http_get(https("/api/v1/lookup"), services().ca());
        EXPECT_EQ(reply.ok, c.ok) << reply.error;
        EXPECT_EQ(reply.body.size(), c.ok ? c.size : 0u);
        EXPECT_EQ(fetch_elevation(hosts(), 1.0, 2.0).has_value(), c.ok);
    }
}

TEST_F(Transport, RedirectIsNotFollowed)
{
    services().set_routes(R"({"/moved": {"status": 302, "text": "moved",
                                         "headers": {"Location": "/target"}},
                              "/geomag-web/calculators/calculateDeclination": {"status": 301,
                                         "headers": {"Location": "/target"},
                                         "json": {"result": [{"declination": 4.5}]}},
                              "/target": {"json": {"result": [{"declination": 9.9}]}}})");
    const HttpReply reply = http_get(https("/moved"), services().ca());
    EXPECT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.status, 302);
    EXPECT_EQ(reply.body, "moved");
    // The calculator's redirect is a failure, not its body and not the target's.
    EXPECT_FALSE(fetch_declination(hosts(), 1.0, 2.0, 2025, 6, 1));
    for (const auto &line : services().requests())
        EXPECT_EQ(line.find("/target"), std::string::npos) << line;
}

TEST_F(Transport, OnlyVouchedCertificatesAreAccepted)
{
    services().set_routes(R"({"/ok": {"text": "fine"}})");
    const std::string wrong_name
            = "https://127.0.0.1:" + std::to_string(services().wrong_name_port()) + "/ok";
    const std::string localhost
            = "https://localhost:" + std::to_string(services().https_port()) + "/ok";
    const struct
    {
        const char *what;
        std::string url;
        std::string ca;
        bool ok;
    } cases[] = {
        { "our CA", https("/ok"), services().ca(), true },
        { "our CA, by host name", localhost, services().ca(), true },
        { "another CA", https("/ok"), services().other_ca(), false },
        { "the system's CAs", https("/ok"), "", false },
        { "certificate for another name", wrong_name, services().ca(), false },
        { "CA file missing", https("/ok"), "/nonexistent/ca.pem", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const HttpReply reply = http_get(c.url, c.ca);
        EXPECT_EQ(reply.ok, c.ok) << reply.error;
        EXPECT_EQ(reply.body, c.ok ? "fine" : "");
    }
}

TEST_F(Transport, OnlyHttpAndHttpsAreSpoken)
{
    const std::size_t before = services().requests().size();
    const std::string port = std::to_string(services().http_port());
    for (const std::string &url :
         { std::string("file:///etc/hostname"), "ftp://127.0.0.1:" + port + "/json",
           "dict://127.0.0.1:" + port + "/json", "gopher://127.0.0.1:" + port + "/json",
           std::string("") }) {
        SCOPED_TRACE(url);
        const HttpReply reply = http_get(url);
        EXPECT_FALSE(reply.ok);
        EXPECT_NE(reply.error, "");
    }
    EXPECT_EQ(services().requests().size(), before);
}

TEST_F(Transport, UnreachableServerFailsQuickly)
{
    ServiceHosts closed = hosts();
    closed.geolocation = closed.forecast = closed.declination = closed.elevation = "127.0.0.1:1";
    const auto start = Clock::now();
    EXPECT_FALSE(fetch_geolocation(closed));
    const Weather w = fetch_weather(closed, 1.0, 2.0, forecast_now());
    EXPECT_FALSE(w.temp_c || w.dew_c || w.cloud_pct);
    EXPECT_FALSE(fetch_declination(closed, 1.0, 2.0, 2025, 1, 1));
    EXPECT_FALSE(fetch_elevation(closed, 1.0, 2.0));
    EXPECT_LT(seconds_since(start), 3.0);
}

TEST_F(Transport, FourServicesWithTheirQueries)
{
    ServiceHosts h = hosts();
    h.declination_key = "s3cret key";
    const std::size_t before = services().requests().size();

    const auto site = fetch_geolocation(h);
    ASSERT_TRUE(site);
    EXPECT_EQ(*site, std::make_pair(51.5074, -0.1278));

    // The generated forecast lists local hours; at hour h the dew point is h - 5.5 and the cloud
    // cover 4 h. Skipped in the rare run that crosses the hour.
    const std::string key = local_hour_key();
    const Weather w = fetch_weather(h, 51.5, -0.1275, forecast_now());
    EXPECT_TRUE(requested(services(),
                          "https GET /v1/forecast?latitude=51.5&longitude=-0.1275"
                          "&current_weather=true&hourly=dew_point_2m,cloud_cover&timezone=auto"));
    EXPECT_EQ(w.temp_c, 12.3);
    if (key == local_hour_key()) {
        const int hour = std::stoi(key.substr(11, 2));
        EXPECT_EQ(w.dew_c, hour - 5.5);
        EXPECT_EQ(w.cloud_pct, 4 * hour);
    }

    EXPECT_EQ(fetch_declination(h, -0.0, 10.0, 2025, 1, 9), 1.23);
    EXPECT_TRUE(requested(services(),
                          "https GET /geomag-web/calculators/calculateDeclination?lat1=-0.0"
                          "&lon1=10.0&startYear=2025&startMonth=1&startDay=9&resultFormat=json"
                          "&key=s3cret%20key"));

    EXPECT_EQ(fetch_elevation(h, 51.5, -0.1275), 35.0);
    EXPECT_TRUE(requested(services(), "https GET /api/v1/lookup?locations=51.5,-0.1275"));

    // Geolocation over plain HTTP, the other three over HTTPS, one request each.
    const auto lines = services().requests();
    ASSERT_EQ(lines.size(), before + 4);
    EXPECT_EQ(lines[before], "http GET /json");
    for (std::size_t i = before + 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("https GET ", 0), 0u) << lines[i];
}

TEST_F(Transport, EachServiceKeepsItsStatusRule)
{
    const std::string forecast = R"({"current_weather":{"temperature":7.5},
        "hourly":{"time":["2024-12-15T21:00"],"dewpoint_2m":[1.5],"cloudcover":[50.5]}})";
    // Valid bodies under a failing status: geolocation and the calculator refuse them, the
    // forecast and the elevation service are read all the same.
    for (const int status : { 200, 404, 500 }) {
        SCOPED_TRACE(status);
        const std::string s = std::to_string(status);
        services().set_routes(R"({"/json": {"status": )" + s
                              + R"(, "json": {"lat": 1.5, "lon": 2.5}},
            "/v1/forecast": {"status": )"
                              + s + R"(, "text": )" + nlohmann::json(forecast).dump() + R"(},
            "/geomag-web/calculators/calculateDeclination": {"status": )"
                              + s + R"(, "json": {"result": [{"declination": -3.25}]}},
            "/api/v1/lookup": {"status": )"
                              + s + R"(, "json": {"results": [{"elevation": 812}]}}})");
        const bool success = status == 200;
        EXPECT_EQ(fetch_geolocation(hosts()).has_value(), success);
        const Weather w = fetch_weather(hosts(), 1.5, 2.5, ForecastNow { 0, "2024-12-15T21:00" });
        EXPECT_EQ(w.temp_c, 7.5);
        EXPECT_EQ(w.dew_c, 1.5);
        EXPECT_EQ(w.cloud_pct, 50);
        EXPECT_EQ(fetch_declination(hosts(), 1.5, 2.5, 2025, 1, 1).has_value(), success);
        EXPECT_EQ(fetch_elevation(hosts(), 1.5, 2.5), 812.0);
    }
}

TEST_F(Transport, GarbageRepliesGiveNothing)
{
    for (const char *body : { "<html><body>Service Unavailable</body></html>", "",
                              R"({"results": [{"elevation": 35.0})", "\x01\x02\x03 binary \x7f" }) {
        SCOPED_TRACE(body);
        const std::string text = nlohmann::json(body).dump();
        services().set_routes(R"({"/json": {"text": )" + text + R"(}, "/v1/forecast": {"text": )"
                              + text
                              + R"(}, "/geomag-web/calculators/calculateDeclination": {"text": )"
                              + text + R"(}, "/api/v1/lookup": {"text": )" + text + "}}");
        EXPECT_FALSE(fetch_geolocation(hosts()));
        const Weather w = fetch_weather(hosts(), 1.0, 2.0, forecast_now());
        EXPECT_FALSE(w.temp_c || w.dew_c || w.cloud_pct);
        EXPECT_FALSE(fetch_declination(hosts(), 1.0, 2.0, 2025, 1, 1));
        EXPECT_FALSE(fetch_elevation(hosts(), 1.0, 2.0));
    }
}
