// URL builders, reply parsers and the settings file, on saved replies; no network.

#include "services/site_services.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#endif

using namespace velmora::sky;

namespace {

// A reply as Open-Meteo gives it (trimmed to four hours), with the raw JSON text of the 21:00
// cloud cover put in.
std::string forecast_reply(const std::string &cloud_at_21 = "75")
{
    // The raw literal stops just before the third cloud entry and resumes with ",100", so the
    // argument lands as bare JSON. The text 12.5 becomes a number, a text with its own quotes
    // becomes a JSON string, and false becomes a boolean. The line breaks inside the literal are
    // part of the body, which JSON permits between tokens.
    return R"({"latitude":51.5,"longitude":-0.12,"generationtime_ms":0.04,"utc_offset_seconds":0,
"timezone":"Europe/London","timezone_abbreviation":"GMT","elevation":23.0,
"current_weather_units":{"time":"iso8601","temperature":"°C"},
"current_weather":{"time":"2024-12-15T21:30","interval":900,"temperature":4.6,"windspeed":9.4,
"winddirection":242,"is_day":0,"weathercode":3},
"hourly_units":{"time":"iso8601","dew_point_2m":"°C","cloud_cover":"%"},
"hourly":{"time":["2024-12-15T19:00","2024-12-15T20:00","2024-12-15T21:00","2024-12-15T22:00"],
"dew_point_2m":[1.1,1.4,1.7,2.0],"cloud_cover":[10,40,)"
           + cloud_at_21 + R"(,100]}})";
}

// The key is the third entry of the time list in forecast_reply, so a parser that finds it must
// read index 2 of the value lists: dew point 1.7 and the cloud cover passed in. The reply's own
// current_weather time, 21:30, is not in the list.
const std::string HOUR = "2024-12-15T21:00";

// The process id in the name keeps two runs at the same time from writing over each other's files.
// The folder is not created here: temp_file does that on its first call.
std::filesystem::path temp_dir()
{
    return std::filesystem::temp_directory_path() / ("services-test-" + std::to_string(getpid()));
}

// Writes a settings file for load_service_hosts and gives its path. The unnamed stream is
// destroyed at the end of its statement, which flushes and closes the file before the path is
// returned, so a reader finds the whole content. Binary mode keeps line ends as given, and a file
// of the same name is overwritten.
std::string temp_file(const std::string &name, const std::string &content)
{
    const auto dir = temp_dir();
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

} // namespace

// Whole URLs are compared, so a changed parameter order, number format or escape fails here. The
// geolocation look-up goes over plain http and the other three over https.
TEST(ServiceUrls, QueriesAreBuiltExactly)
{
    ServiceHosts hosts;
    EXPECT_EQ(geolocation_url(hosts), "http://ip-api.com/json");
    EXPECT_EQ(forecast_url(hosts, 51.5, -0.1275),
              "https://api.open-meteo.com/v1/forecast?latitude=51.5&longitude=-0.1275"
              "&current_weather=true&hourly=dew_point_2m,cloud_cover&timezone=auto");
    EXPECT_EQ(declination_url(hosts, 51.5, -0.1275, 2024, 3, 7),
              "https://www.ngdc.noaa.gov/geomag-web/calculators/calculateDeclination"
              "?lat1=51.5&lon1=-0.1275&startYear=2024&startMonth=3&startDay=7&resultFormat=json");
    // Negative zero keeps its sign and a whole number keeps one decimal place: 10.0 gives "10.0"
    // and -0.0 gives "-0.0".
    EXPECT_EQ(elevation_url(hosts, 10.0, -0.0),
              "https://api.open-elevation.com/api/v1/lookup?locations=10.0,-0.0");

    // A host setting may carry a port, which must reach the URL unescaped.
    hosts.forecast = "127.0.0.1:8443";
    // The key mixes characters that would break a query if left raw: an unescaped & would end the
    // key parameter early. The é is two bytes in UTF-8, so it must come out as two escapes,
    // %C3%A9.
    hosts.declination_key = "k3y a&b=c/é";
    // Searching backwards from position 0 can match at the very start alone, so this checks the
    // prefix and ignores the rest of the query.
    EXPECT_EQ(forecast_url(hosts, 0.0, 0.0).rfind("https://127.0.0.1:8443/v1/forecast?", 0), 0u);
    EXPECT_EQ(declination_url(hosts, 1.0, 2.0, 2025, 12, 31),
              "https://www.ngdc.noaa.gov/geomag-web/calculators/calculateDeclination"
              "?lat1=1.0&lon1=2.0&startYear=2025&startMonth=12&startDay=31&resultFormat=json"
              "&key=k3y%20a%26b%3Dc%2F%C3%A9");
}

// Each value goes through elevation_url, is cut out of the URL again and is read back. The text
// must match exactly, and the number read back must be the same double, so a site's position loses
// nothing on its way into a query.
TEST(ServiceUrls, DegreesAreShortestRoundTripDecimals)
{
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        { 51.5, "51.5" },
        { -0.1275, "-0.1275" },
        { 10.0, "10.0" },
        { -0.0, "-0.0" },
        { 0.0, "0.0" },
        { -180.0, "-180.0" },
        { 1.0 / 3600.0, "0.0002777777777777778" },
        { 51.0 + 30.0 / 60.0 + 13.0 / 3600.0, "51.50361111111111" },
        // An exponent would be shorter here; the services get a plain decimal all the same.
        { 1e-05, "0.00001" },
        { -2.5e-06, "-0.0000025" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string url = elevation_url(ServiceHosts {}, c.value, 0.0);
        // The latitude lies between the first equals sign and the first comma. In
        // "locations=51.5,0.0" the cut starts one past the sign and takes comma position minus
        // sign position minus one characters, which leaves "51.5".
        const std::string lat = url.substr(url.find('=') + 1, url.find(',') - url.find('=') - 1);
        EXPECT_EQ(lat, c.text);
        double back = 0.0;
        // from_chars reads with a full stop as the decimal sign whatever the locale is, so the
        // check does not depend on the computer's settings.
        std::from_chars(lat.data(), lat.data() + lat.size(), back);
        EXPECT_EQ(back, c.value);
        // The comparison above holds for -0.0 against 0.0, because they are equal as doubles. The
        // sign bit has to be compared separately to notice a lost minus.
        EXPECT_EQ(std::signbit(back), std::signbit(c.value));
    }
}

TEST(ForecastReply, RealisticReplyGivesTheCurrentHour)
{
    const Weather w = parse_forecast(forecast_reply(), HOUR);
    // ASSERT leaves the test at once if a value is missing; the lines below dereference the three
    // optionals and must not run on empty ones.
    ASSERT_TRUE(w.temp_c && w.dew_c && w.cloud_pct);
    EXPECT_DOUBLE_EQ(*w.temp_c, 4.6);
    EXPECT_DOUBLE_EQ(*w.dew_c, 1.7);
    EXPECT_EQ(*w.cloud_pct, 75);
}

// The hours are listed in the site's zone: the current hour is taken there, from the reply's
// utc_offset_seconds, whatever zone the computer keeps; without a usable offset, the computer's.
TEST(ForecastReply, CurrentHourInTheSitesZone)
{
    // 2024-12-15T15:15Z: 21:00 in Kathmandu (+05:45), 05:00 in Honolulu (-10:00).
    const long long utc_s = 1734275700;
    // The instant is paired with the computer's own hour key. The parser adds the reply's offset
    // to the instant, and the key is what it falls back on when the offset cannot be used.
    const ForecastNow on_utc { utc_s, "2024-12-15T15:00" };
    // The member text brings its own trailing comma, so an empty text leaves the offset out and
    // the body stays valid JSON. The dew points equal the listed hours (5, 15, 21), so the result
    // tells directly which entry was picked.
    const auto reply = [](const std::string &offset_member) {
        return R"({"current_weather":{"temperature":4.6},)" + offset_member
               + R"("hourly":{"time":["2024-12-15T05:00","2024-12-15T15:00","2024-12-15T21:00"],
"dew_point_2m":[5,15,21],"cloud_cover":[50,60,70]}})";
    };
    // The limit is 18 h, or 64800 s; 64860 is one minute more and counts as no offset. An offset
    // of 3600 is usable and leads to 16:00, which is not listed, so the dew point is missing: a
    // valid offset does not fall back on the computer's hour.
    const struct
    {
        const char *what;
        std::string offset_member;
        std::optional<double> dew;
    } cases[] = {
        { "Kathmandu", R"("utc_offset_seconds":20700,)", 21 },
        { "Honolulu", R"("utc_offset_seconds":-36000,)", 5 },
        { "the computer's zone", R"("utc_offset_seconds":0,)", 15 },
        { "no offset: the computer's hour", "", 15 },
        { "offset as text", R"("utc_offset_seconds":"20700",)", 15 },
        { "offset not whole", R"("utc_offset_seconds":20700.5,)", 15 },
        { "offset beyond 18 h", R"("utc_offset_seconds":64860,)", 15 },
        { "an hour the list lacks", R"("utc_offset_seconds":3600,)", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Weather w = parse_forecast(reply(c.offset_member), on_utc);
        EXPECT_EQ(w.dew_c, c.dew);
        // Comparing the optional with a plain number also fails when it is empty. The temperature
        // has no hour attached, so it must be there even in the row whose hour is not listed.
        EXPECT_EQ(w.temp_c, 4.6);
    }
}

// The key is the start of the hour that holds the instant, written in UTC; a caller wanting local
// time adds the offset first, as the Kathmandu row does with 20700.
TEST(ForecastReply, HourKeyOfAnInstant)
{
    EXPECT_EQ(hour_key_of(0), "1970-01-01T00:00");
    EXPECT_EQ(hour_key_of(1734275700 + 20700), "2024-12-15T21:00");
    EXPECT_EQ(hour_key_of(951782400 + 3599), "2000-02-29T00:00"); // a leap day
    // One second before 1970 belongs to the hour that began at 23:00 the day before. Division that
    // rounds towards zero would put it in 1970, so the hour must be rounded down for negative
    // instants.
    EXPECT_EQ(hour_key_of(-1), "1969-12-31T23:00");
    // This is the last second of the year 9999, the end of the range that four year digits can
    // show.
    EXPECT_EQ(hour_key_of(253402300799), "9999-12-31T23:00");
}

TEST(ForecastReply, HourlyValuesFollowTheRules)
{
    // Each reply has current_weather.temperature 4.6; the hour key is 2024-12-15T21:00.
    const std::string cw = R"("current_weather":{"temperature":4.6},)";
    // Each row gives the JSON value of "hourly" and what must come out. The dew point and cloud
    // cover are looked up separately, so a row can expect either one to be missing. The newer
    // member name decides by being present: an empty list under it still hides a good list under
    // the older name.
    const struct
    {
        const char *what;
        std::string hourly;
        std::optional<double> dew;
        std::optional<int> cloud;
    } cases[] = {
        { "older member names",
          R"({"time":["2024-12-15T21:00"],"dewpoint_2m":[-2.5],"cloudcover":[33]})", -2.5, 33 },
        { "the newer name wins even when it gives nothing",
          R"({"time":["2024-12-15T21:00"],"dew_point_2m":[],"dewpoint_2m":[3.0],"cloud_cover":null,"cloudcover":[5]})",
          std::nullopt, std::nullopt },
        { "the first match counts",
          R"({"time":["2024-12-15T20:00","2024-12-15T21:00","2024-12-15T21:00"],"dew_point_2m":[1,2,3],"cloud_cover":[10,20,30]})",
          2.0, 20 },
        { "hour not listed",
          R"({"time":["2024-12-15T20:00","2024-12-15T22:00"],"dew_point_2m":[1,2],"cloud_cover":[1,2]})",
          std::nullopt, std::nullopt },
        { "the key must match exactly",
          R"({"time":["2024-12-15T21:00:00","2024-12-15 21:00"],"dew_point_2m":[1,2],"cloud_cover":[1,2]})",
          std::nullopt, std::nullopt },
        { "lists too short",
          R"({"time":["2024-12-15T20:00","2024-12-15T21:00"],"dew_point_2m":[1],"cloud_cover":[1]})",
          std::nullopt, std::nullopt },
        { "elements not numbers",
          R"({"time":["2024-12-15T21:00"],"dew_point_2m":["1.5"],"cloud_cover":[true]})",
          std::nullopt, std::nullopt },
        { "null elements",
          R"({"time":["2024-12-15T21:00"],"dew_point_2m":[null],"cloud_cover":[null]})",
          std::nullopt, std::nullopt },
        { "lists of another shape",
          R"({"time":["2024-12-15T21:00"],"dew_point_2m":{"0":1},"cloud_cover":"50"})",
          std::nullopt, std::nullopt },
        { "time is empty", R"({"time":[],"dew_point_2m":[1],"cloud_cover":[1]})", std::nullopt,
          std::nullopt },
        { "time is not a list",
          R"({"time":"2024-12-15T21:00","dew_point_2m":[1],"cloud_cover":[1]})", std::nullopt,
          std::nullopt },
        { "time entries not texts",
          R"({"time":[2024,null,{}],"dew_point_2m":[1,2,3],"cloud_cover":[1,2,3]})", std::nullopt,
          std::nullopt },
        { "hourly is a list", R"([["2024-12-15T21:00"]])", std::nullopt, std::nullopt },
        { "values out of bounds",
          R"({"time":["2024-12-15T21:00"],"dew_point_2m":[150.5],"cloud_cover":[1e300]})",
          std::nullopt, std::nullopt },
        { "dew point at its bound",
          R"({"time":["2024-12-15T21:00"],"dew_point_2m":[-150],"cloud_cover":[-1000]})", -150.0,
          0 },
    };
    // The last row of the table separates clamping from refusal: a cloud cover of -1000 is
    // accepted and clamped to 0, while 1e300 in the row before it gives nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The current_weather text ends with a comma, so it must come before the hourly member for
        // the body to be valid JSON.
        const Weather w = parse_forecast("{" + cw + R"("hourly":)" + c.hourly + "}", HOUR);
        // The temperature is checked in each row to show that a bad hourly part does not take the
        // rest of the reply with it. ASSERT guards the dereference on the next line, and its
        // failure ends the remaining rows too.
        ASSERT_TRUE(w.temp_c);
        EXPECT_DOUBLE_EQ(*w.temp_c, 4.6);
        EXPECT_EQ(w.dew_c, c.dew);
        EXPECT_EQ(w.cloud_pct, c.cloud);
    }
}

// A tie goes to the even neighbour: 12.5 gives 12 and 13.5 gives 14, and likewise 0.5 gives 0 and
// 1.5 gives 2. Just off the tie the nearer number wins, so 2.5000000001 gives 3. Clamping to 0 to
// 100 comes afterwards, so 104 gives 100, but 1001 is too far out and gives nothing.
TEST(ForecastReply, CloudCoverRoundsHalfToEvenThenClamps)
{
    const struct
    {
        const char *raw;
        std::optional<int> pct;
    } cases[] = {
        { "12.5", 12 },
        { "13.5", 14 },
        { "-3", 0 },
        { "104", 100 },
        { "0.5", 0 },
        { "1.5", 2 },
        { "-0.5", 0 },
        { "99.5", 100 },
        { "100.5", 100 },
        { "12.49", 12 },
        { "12.51", 13 },
        { "75", 75 },
        { "0", 0 },
        { "-0.0", 0 },
        { "2.5000000001", 3 },
        { "1e999", std::nullopt },
        { "-1e999", std::nullopt },
        { "1e300", std::nullopt },
        { "1001", std::nullopt },
        { "false", std::nullopt },
        { "\"75\"", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw);
        // The raw text is put into the reply unquoted, so the rows decide the JSON type
        // themselves: false and the quoted 75 are not numbers and must not be converted.
        EXPECT_EQ(parse_forecast(forecast_reply(c.raw), HOUR).cloud_pct, c.pct);
    }
}

// The bounds are -150 and 150 and both belong to the range: 150.0 passes and 150.1 does not. A
// value outside is dropped and not clamped, unlike cloud cover. Booleans, texts, null and lists do
// not count as numbers, even where a conversion would be possible.
TEST(ForecastReply, TemperatureMustBeASoundNumber)
{
    const struct
    {
        const char *raw;
        std::optional<double> temp;
    } cases[] = {
        { "12", 12.0 },
        { "-150", -150.0 },
        { "150.0", 150.0 },
        { "150.1", std::nullopt },
        { "-273.15", std::nullopt },
        { "123456789012345678901234567890", std::nullopt },
        { "true", std::nullopt },
        { "\"4.6\"", std::nullopt },
        { "null", std::nullopt },
        { "[4.6]", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw);
        // The body is built here because forecast_reply has a fixed temperature. The hourly part
        // stays the same in each row, so a change in those values can come only from the
        // temperature.
        const std::string body
                = std::string(R"({"current_weather":{"temperature":)") + c.raw
                  + R"(},"hourly":{"time":["2024-12-15T21:00"],"dew_point_2m":[1.7],"cloud_cover":[75]}})";
        const Weather w = parse_forecast(body, HOUR);
        EXPECT_EQ(w.temp_c, c.temp);
        // The hourly values do not depend on the temperature.
        EXPECT_EQ(w.dew_c, 1.7);
        EXPECT_EQ(w.cloud_pct, 75);
    }
    // A current_weather that is a list, or not there at all, must give no temperature and must not
    // raise an error.
    EXPECT_FALSE(parse_forecast(R"({"current_weather":[],"hourly":{}})", HOUR).temp_c);
    EXPECT_FALSE(parse_forecast(R"({"hourly":{}})", HOUR).temp_c);
}

// Bodies that are not a reply of any service. Every parser gives nothing for them. A number too
// large for a double (1e999) makes the whole body invalid JSON, not just that value.
TEST(ServiceReplies, NonRepliesGiveNothing)
{
    // The bodies range from an HTML error page and cut-off JSON to sound JSON that is not an
    // object, as well as bytes that are not UTF-8. The last two are forecast replies spoiled by
    // one number, so even their good temperature of 4.6 must be lost.
    const std::string bodies[] = {
        "",
        "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>",
        "null",
        "[]",
        "42",
        "\"text\"",
        "{",
        R"({"results": [{"elevation": 35.0}, )",
        "NaN",
        R"({"lat": NaN, "lon": Infinity})",
        "\xff\xfe{}",
        forecast_reply("1e999"),
        forecast_reply("-1e999"),
    };
    for (const auto &body : bodies) {
        // Cutting to 40 characters keeps a failure message short; an empty body is fine, since
        // position 0 is valid for an empty text.
        SCOPED_TRACE(body.substr(0, 40));
        EXPECT_FALSE(parse_geolocation(body));
        const Weather w = parse_forecast(body, HOUR);
        EXPECT_FALSE(w.temp_c || w.dew_c || w.cloud_pct);
        EXPECT_FALSE(parse_declination(body));
        EXPECT_FALSE(parse_elevation(body));
    }
}

// As deep a nesting as a reply within the size limit can hold, closed and unclosed: neither the
// parse nor freeing what was built may overflow the stack.
TEST(ServiceReplies, DeepNestingIsHarmless)
{
    // Each level takes an opening and a closing bracket, so half the limit in depth makes the
    // closed body fill the limit, or one byte less if the limit is odd.
    const std::size_t depth = HTTP_MAX_BODY / 2;
    const std::string open(depth, '[');
    // The unclosed text fails at its end, after the parser has gone down through all the levels.
    // The closed one below parses as sound JSON, but it is a list and not an object, so it gives
    // nothing either, and the deep value has to be freed.
    EXPECT_FALSE(parse_elevation(open));
    EXPECT_FALSE(parse_elevation(open + std::string(depth, ']')));
}

// A position is given whole or not at all: a latitude without a longitude gives nothing, and so
// does one bad member beside a good one. The bounds are inclusive, so 90 and 180 pass while
// 90.0001 and -180.5 do not. The pair holds the latitude first.
TEST(GeolocationReply, MembersAndBounds)
{
    using LatLon = std::optional<std::pair<double, double>>;
    const struct
    {
        const char *body;
        LatLon expected;
    } cases[] = {
        { R"({"status":"success","country":"United Kingdom","city":"London","lat":51.5074,"lon":-0.1278,"timezone":"Europe/London","query":"192.0.2.10"})",
          std::make_pair(51.5074, -0.1278) },
        // A failed look-up answers with status 200 and no position: it places nothing.
        { R"({"status":"fail","message":"private range","query":"10.0.0.1"})", std::nullopt },
        { R"({"lat":-33})", std::nullopt },
        { R"({"lon":-180})", std::nullopt },
        { R"({"lat":-33,"lon":-180})", std::make_pair(-33.0, -180.0) },
        { R"({"lat":90,"lon":180})", std::make_pair(90.0, 180.0) },
        { R"({"lat":90.0001,"lon":0})", std::nullopt },
        { R"({"lat":0,"lon":-180.5})", std::nullopt },
        { R"({"lat":1e999,"lon":0})", std::nullopt },
        { R"({"lat":"51.5","lon":0})", std::nullopt },
        { R"({"lat":51.5,"lon":null})", std::nullopt },
        { R"({"lat":true,"lon":false})", std::nullopt },
        { R"({"lat":[51.5],"lon":0})", std::nullopt },
        { R"([{"lat":51.5,"lon":0}])", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(parse_geolocation(c.body), c.expected);
    }
}

// Each body goes to both parsers, which differ in the list they read: declination comes from
// "result" and elevation from "results". The first row shows why that matters, as its "result"
// entry has an elevation of its own that must not be taken.
TEST(DeclinationAndElevationReplies, FirstResultOnly)
{
    // The rows at the limits show inclusive bounds: 180 and -180 for declination, 10000 and -12000
    // for elevation, with 180.01 and 10000.1 refused. Member names must match in case, so
    // "Declination" is not found.
    const struct
    {
        const char *body;
        std::optional<double> declination;
        std::optional<double> elevation;
    } cases[] = {
        { R"({"result":[{"date":2024.95,"elevation":0,"declination":-0.53,"latitude":51.5,"declnation_sv":0.18,"longitude":-0.1275,"declination_uncertainty":0.38}],"model":"WMM","units":{"declination":"degrees"},"version":"0.5.1.11"})",
          -0.53, std::nullopt },
        { R"({"results":[{"latitude":51.5,"longitude":-0.1275,"elevation":35}]})", std::nullopt,
          35.0 },
        { R"({"result":[{"declination":12.5},{"declination":99}],"results":[{"elevation":-10.5},{"elevation":1}]})",
          12.5, -10.5 },
        { R"({"result":[],"results":[]})", std::nullopt, std::nullopt },
        { R"({"result":[null],"results":[7]})", std::nullopt, std::nullopt },
        { R"({"result":{"declination":1.0},"results":{"elevation":1.0}})", std::nullopt,
          std::nullopt },
        { R"({"result":[{"declination":"1.0"}],"results":[{"elevation":"35"}]})", std::nullopt,
          std::nullopt },
        { R"({"result":[{"declination":true}],"results":[{"elevation":false}]})", std::nullopt,
          std::nullopt },
        { R"({"result":[{"Declination":1.0}],"results":[{"elev":1.0}]})", std::nullopt,
          std::nullopt },
        { R"({"result":[{"declination":180}],"results":[{"elevation":10000}]})", 180.0, 10000.0 },
        { R"({"result":[{"declination":-180}],"results":[{"elevation":-12000}]})", -180.0,
          -12000.0 },
        { R"({"result":[{"declination":180.01}],"results":[{"elevation":10000.1}]})", std::nullopt,
          std::nullopt },
        { R"({"result":[{"declination":1e999}],"results":[{"elevation":-1e999}]})", std::nullopt,
          std::nullopt },
        { R"({"result":[{"declination":-1e308}],"results":[{"elevation":1e308}]})", std::nullopt,
          std::nullopt },
        { R"({"error":"Key is required","result":null,"results":null})", std::nullopt,
          std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(parse_declination(c.body), c.declination);
        EXPECT_EQ(parse_elevation(c.body), c.elevation);
    }
}

// Ties the shipped settings file to the defaults built into ServiceHosts, so that changing a host
// in one place and not the other fails.
TEST(ServiceHostsFile, ShippedFileHoldsThePublicHosts)
{
    const ServiceHosts shipped = load_service_hosts(SHIPPED_SERVICES_JSON);
    const ServiceHosts defaults;
    EXPECT_EQ(shipped.geolocation, defaults.geolocation);
    EXPECT_EQ(shipped.forecast, defaults.forecast);
    EXPECT_EQ(shipped.declination, defaults.declination);
    EXPECT_EQ(shipped.elevation, defaults.elevation);
    EXPECT_EQ(shipped.ca_bundle, "");
    EXPECT_EQ(shipped.declination_key, "");
    // And the file really names them, rather than falling back on the defaults.
    std::ifstream in(SHIPPED_SERVICES_JSON);
    // The extra parentheses round the first iterator are needed: without them the line would
    // declare a function named text instead of reading the file.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The quotes belong to the searched text, so a host that is merely part of a longer one in the
    // file does not count.
    for (const auto &host :
         { defaults.geolocation, defaults.forecast, defaults.declination, defaults.elevation })
        EXPECT_NE(text.find("\"" + host + "\""), std::string::npos) << host;
}

TEST(ServiceHostsFile, SettingsAndFallbacks)
{
    const ServiceHosts defaults;
    // Hosts are taken as written, with their ports, including an IPv6 address in brackets.
    const ServiceHosts full = load_service_hosts(temp_file("full.json", R"({
        "geolocation": "127.0.0.1:8080", "forecast": "127.0.0.1:8443",
        "declination": "localhost:9443", "elevation": "[::1]:9444",
        "ca_bundle": "/tmp/ca.pem", "declination_key": "abc"})"));
    EXPECT_EQ(full.geolocation, "127.0.0.1:8080");
    EXPECT_EQ(full.forecast, "127.0.0.1:8443");
    EXPECT_EQ(full.declination, "localhost:9443");
    EXPECT_EQ(full.elevation, "[::1]:9444");
    EXPECT_EQ(full.ca_bundle, "/tmp/ca.pem");
    EXPECT_EQ(full.declination_key, "abc");

    // Members that are not texts, or empty host texts, keep their defaults; the others apply.
    const ServiceHosts mixed = load_service_hosts(temp_file("mixed.json", R"({
        "geolocation": 8080, "forecast": null, "declination": "", "elevation": "e.example",
        "ca_bundle": ["x"], "declination_key": true})"));
    EXPECT_EQ(mixed.geolocation, defaults.geolocation);
    EXPECT_EQ(mixed.forecast, defaults.forecast);
    EXPECT_EQ(mixed.declination, defaults.declination);
    EXPECT_EQ(mixed.elevation, "e.example");
    EXPECT_EQ(mixed.ca_bundle, "");
    EXPECT_EQ(mixed.declination_key, "");

    // Files that cannot be used as a whole: JSON cut off after a good member, an object inside a
    // list, an empty file, a missing path and a folder. A host named in the first two must not get
    // through. The list is filled from left to right, so the folder exists by the time its own
    // path is added.
    std::vector<std::string> paths
            = { temp_file("bad.json", R"({"forecast": "x.example",)"),
                temp_file("list.json", R"([{"forecast": "x.example"}])"),
                temp_file("empty.json", ""), std::string("/nonexistent/services.json"),
                temp_dir().string() };
#ifdef _WIN32
    std::cout << "[ SKIPPED  ] the FIFO row: Windows has no FIFO in its file system\n";
#else
    // A FIFO that nobody writes to is not opened (that would wait for a writer).
    const std::string fifo = (temp_dir() / "fifo.json").string();
    // The folder is already there, because the temp_file calls above made it. mkfifo fails on a
    // name that exists, so a FIFO left from an earlier run would stop the test here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    paths.push_back(fifo);
#endif
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        // The call has to return for the FIFO row too; opening it for reading would block and the
        // test would hang instead of failing.
        const ServiceHosts h = load_service_hosts(path);
        EXPECT_EQ(h.forecast, defaults.forecast);
        EXPECT_EQ(h.geolocation, defaults.geolocation);
    }
    // The folder is itself one of the paths tested, so it must stay until the loop is done.
    std::filesystem::remove_all(temp_dir());
}
