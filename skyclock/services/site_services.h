#pragma once

// The four web services of skyclock: hosts as settings, URL builders, a thin libcurl transport and
// pure reply parsers. Plain C++, no Qt; every call is synchronous (the program makes them on its UI
// thread, one after another).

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
// or less means HTTP_TIMEOUT_MS.
inline constexpr long HTTP_TIMEOUT_MS = 5000;
inline constexpr std::size_t HTTP_MAX_BODY = 1024 * 1024;
HttpReply http_get(const std::string &url, const std::string &ca_bundle = {},
                   long timeout_ms = HTTP_TIMEOUT_MS);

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

// Reply parsers: a body that is not JSON, has another shape, or holds a non-finite or absurd
// number gives nothing for that value (the bounds are listed in service_replies.cpp). A number
// beyond the double range (1e999) makes the whole body invalid. Nothing throws.
std::optional<std::pair<double, double>> parse_geolocation(std::string_view body); // lat, lon
// `hour_key` is local now as "YYYY-MM-DDTHH:00".
Weather parse_forecast(std::string_view body, const std::string &hour_key);
std::optional<double> parse_declination(std::string_view body);
std::optional<double> parse_elevation(std::string_view body);

// One call each: the request and its parser, with the status rules of each service: geolocation
// and the declination calculator take only a 2xx reply; the forecast and the elevation service
// read the body whatever the status. A failed request gives nothing.
std::optional<std::pair<double, double>> fetch_geolocation(const ServiceHosts &hosts);
Weather fetch_weather(const ServiceHosts &hosts, double lat, double lon,
                      const std::string &hour_key);
std::optional<double> fetch_declination(const ServiceHosts &hosts, double lat, double lon, int year,
                                        int month, int day);
std::optional<double> fetch_elevation(const ServiceHosts &hosts, double lat, double lon);

} // namespace velmora::sky
