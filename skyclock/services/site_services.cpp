// Service settings, URL builders and the four calls.

#include "site_services.h"

#include "text/number_text.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace velmora::sky {

namespace {

using Json = nlohmann::ordered_json;

// Decimal degrees for a query: the shortest text that reads back as the same double, always with
// a decimal point. format_shortest picks an exponent when that is shorter (1e-05); the services
// are given plain decimals, so those few values are written in fixed notation instead.
std::string degrees_text(double value)
{
    std::string text = format_shortest(value);
    if (text.find_first_of("eE") == std::string::npos)
        return text;
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc())
        return text;
    text.assign(buf, end);
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

// Percent-encoding of everything but the unreserved characters of URIs.
std::string query_escaped(const std::string &text)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
                                || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
                                || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0x0f];
        }
    }
    return out;
}

// A host setting is taken when it is a non-empty text; the certificate bundle and the key when
// they are texts at all (empty means "none", as by default).
void take_text(const Json &settings, const char *name, std::string &into, bool allow_empty)
{
    const auto it = settings.find(name);
    if (it == settings.end() || !it->is_string())
        return;
    const auto &text = it->get_ref<const std::string &>();
    if (allow_empty || !text.empty())
        into = text;
}

bool success_status(long status)
{
    return status >= 200 && status < 300;
}

} // namespace

ServiceHosts load_service_hosts(const std::string &path)
{
    ServiceHosts hosts;
    // Only a regular file is read: a FIFO would hold the start until someone wrote to it.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), ec))
        return hosts;
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in)
        return hosts;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return hosts;
    const Json settings = Json::parse(text, nullptr, false);
    if (!settings.is_object())
        return hosts;
    take_text(settings, "geolocation", hosts.geolocation, false);
    take_text(settings, "forecast", hosts.forecast, false);
    take_text(settings, "declination", hosts.declination, false);
    take_text(settings, "elevation", hosts.elevation, false);
    take_text(settings, "ca_bundle", hosts.ca_bundle, true);
    take_text(settings, "declination_key", hosts.declination_key, true);
    return hosts;
}

std::string geolocation_url(const ServiceHosts &hosts)
{
    return "http://" + hosts.geolocation + "/json";
}

std::string forecast_url(const ServiceHosts &hosts, double lat, double lon)
{
    return "https://" + hosts.forecast + "/v1/forecast?latitude=" + degrees_text(lat)
           + "&longitude=" + degrees_text(lon)
           + "&current_weather=true&hourly=dew_point_2m,cloud_cover&timezone=auto";
}

std::string declination_url(const ServiceHosts &hosts, double lat, double lon, int year, int month,
                            int day)
{
    std::string url = "https://" + hosts.declination
                      + "/geomag-web/calculators/calculateDeclination?lat1=" + degrees_text(lat)
                      + "&lon1=" + degrees_text(lon) + "&startYear=" + std::to_string(year)
                      + "&startMonth=" + std::to_string(month) + "&startDay=" + std::to_string(day)
                      + "&resultFormat=json";
    if (!hosts.declination_key.empty())
        url += "&key=" + query_escaped(hosts.declination_key);
    return url;
}

std::string elevation_url(const ServiceHosts &hosts, double lat, double lon)
{
    return "https://" + hosts.elevation + "/api/v1/lookup?locations=" + degrees_text(lat) + ","
           + degrees_text(lon);
}

std::optional<std::pair<double, double>> fetch_geolocation(const ServiceHosts &hosts,
                                                           const CancelFlag *cancel)
{
    const HttpReply reply = http_get(geolocation_url(hosts), hosts.ca_bundle, 0, cancel);
    if (!reply.ok || !success_status(reply.status))
        return std::nullopt;
    return parse_geolocation(reply.body);
}

Weather fetch_weather(const ServiceHosts &hosts, double lat, double lon, const ForecastNow &now,
                      const CancelFlag *cancel)
{
    // The forecast's status is not looked at: whatever body came is read as the reply.
    const HttpReply reply = http_get(forecast_url(hosts, lat, lon), hosts.ca_bundle, 0, cancel);
    if (!reply.ok)
        return {};
    return parse_forecast(reply.body, now);
}

std::optional<double> fetch_declination(const ServiceHosts &hosts, double lat, double lon, int year,
                                        int month, int day, const CancelFlag *cancel)
{
    // Any status outside 2xx is a failure here (a redirect that is not followed included).
    const HttpReply reply = http_get(declination_url(hosts, lat, lon, year, month, day),
                                     hosts.ca_bundle, 0, cancel);
    if (!reply.ok || !success_status(reply.status))
        return std::nullopt;
    return parse_declination(reply.body);
}

std::optional<double> fetch_elevation(const ServiceHosts &hosts, double lat, double lon,
                                      const CancelFlag *cancel)
{
    // As for the forecast, the status is not looked at.
    const HttpReply reply = http_get(elevation_url(hosts, lat, lon), hosts.ca_bundle, 0, cancel);
    if (!reply.ok)
        return std::nullopt;
    return parse_elevation(reply.body);
}

} // namespace velmora::sky
