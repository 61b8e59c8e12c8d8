#pragma once

// The four web services of skyclock: hosts as settings, URL builders, a thin libcurl transport and
// pure reply parsers. Plain C++, no Qt; every call is synchronous and runs on a worker thread of
// the program, never on its UI thread.

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::sky {

// Settings of _internal/services.json. Hosts are "name" or "name:port"; the scheme is fixed per
// service (geolocation over plain HTTP, the other three over HTTPS).
struct ServiceHosts
{
    std::string geolocation = "ip-api.com";
    std::string forecast = "api.open-meteo.com";
    std::string declination = "www.ngdc.noaa.gov";
    std::string elevation = "api.open-elevation.com";
    std::string ca_bundle; // PEM file that HTTPS peers are checked against; empty: the system's
    std::string declination_key; // appended as "&key=..." to the calculator's query when set
};

// Reads the settings file (UTF-8 path); a missing or unreadable file, one that is not a regular
// file (a folder, a FIFO: never opened), a file that is not a JSON
// object, a member that is not a text, or an empty host text leaves the defaults in place.
ServiceHosts load_service_hosts(const std::string &path);

struct HttpReply
{
    bool ok = false; // a complete reply arrived (any status)
    long status = 0;
    std::string body;
    std::string error; // why not ok
};

// GET only, http and https only; certificates verified against `ca_bundle` (a PEM file) or, when
// empty, the system's; redirects not followed (a 3xx arrives as a reply with that status); bodies
// above HTTP_MAX_BODY refused (not ok). `timeout_ms` caps the whole call, connecting included; zero
// or less means HTTP_TIMEOUT_MS. When `cancel` is given and turns true, the call gives up within
// a fraction of a second (not ok).
inline constexpr long HTTP_TIMEOUT_MS = 5000;
inline constexpr std::size_t HTTP_MAX_BODY = 1024 * 1024;
using CancelFlag = std::atomic<bool>;
HttpReply http_get(const std::string &url, const std::string &ca_bundle = {},
                   long timeout_ms = HTTP_TIMEOUT_MS, const CancelFlag *cancel = nullptr);

// URLs; latitude and longitude are written as the shortest text that reads back as the same
// double, always with a decimal point and never with an exponent (51.5, -0.1275, 10.0, -0.0,
// 0.00001). The declination key is percent-encoded.
std::string geolocation_url(const ServiceHosts &hosts);
std::string forecast_url(const ServiceHosts &hosts, double lat, double lon);
std::string declination_url(const ServiceHosts &hosts, double lat, double lon, int year, int month,
                            int day);
std::string elevation_url(const ServiceHosts &hosts, double lat, double lon);

// Weather values, metric; each absent when the reply does not give it.
struct Weather
{
    std::optional<double> temp_c;
    std::optional<double> dew_c;
    std::optional<int> cloud_pct; // 0..100
};

// Now, for picking the current hour out of the forecast's hourly lists, which run in the site's
// zone (the reply's `utc_offset_seconds`).
struct ForecastNow
{
    long long utc_s = 0; // seconds since 1970-01-01T00:00Z
    std::string local_key; // the computer's local now as "YYYY-MM-DDTHH:00", for a reply
                           // without a usable utc_offset_seconds
};

// "YYYY-MM-DDTHH:00" of an instant given in seconds since 1970-01-01T00:00 of some clock.
std::string hour_key_of(long long clock_s);

// Reply parsers: a body that is not JSON, has another shape, or holds a non-finite or absurd
// number gives nothing for that value (the bounds are listed in service_replies.cpp). A number
// beyond the double range (1e999) makes the whole body invalid. Nothing throws.
// A geolocation reply gives a position only when it holds both lat and lon.
std::optional<std::pair<double, double>> parse_geolocation(std::string_view body); // lat, lon
// The hour is `now` in the site's zone, from the reply's utc_offset_seconds (a whole number of
// seconds, at most 18 hours either way); without one, `now.local_key`.
Weather parse_forecast(std::string_view body, const ForecastNow &now);
// The hour given as the key itself.
Weather parse_forecast(std::string_view body, const std::string &hour_key);
std::optional<double> parse_declination(std::string_view body);
std::optional<double> parse_elevation(std::string_view body);

// One call each: the request and its parser, with the status rules of each service: geolocation
// and the declination calculator take only a 2xx reply; the forecast and the elevation service
// read the body whatever the status. A failed or cancelled request gives nothing.
std::optional<std::pair<double, double>> fetch_geolocation(const ServiceHosts &hosts,
                                                           const CancelFlag *cancel = nullptr);
Weather fetch_weather(const ServiceHosts &hosts, double lat, double lon, const ForecastNow &now,
                      const CancelFlag *cancel = nullptr);
std::optional<double> fetch_declination(const ServiceHosts &hosts, double lat, double lon, int year,
                                        int month, int day, const CancelFlag *cancel = nullptr);
std::optional<double> fetch_elevation(const ServiceHosts &hosts, double lat, double lon,
                                      const CancelFlag *cancel = nullptr);

} // namespace velmora::sky
