// Reply parsers of the four services. Each reads only the members it needs and treats every other
// shape as "no value"; nothing here throws.
//
// A number is taken only when it is a JSON number (not a boolean, not a text), finite, and within
// plain bounds for what it measures, so that a broken or hostile reply never reaches a label:
//   latitude              -90 .. 90 degrees
//   longitude            -180 .. 180 degrees
//   temperature, dew point -150 .. 150 degrees Celsius
//   cloud cover          -1000 .. 1000 before rounding, then clamped to 0 .. 100
//   declination          -180 .. 180 degrees
//   elevation          -12000 .. 10000 metres
//   utc_offset_seconds -64800 .. 64800, whole (else the computer's own hour is looked up)

#include "core/civil_date.h"
#include "site_services.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace velmora::sky {

namespace {

using Json = nlohmann::ordered_json;

constexpr double MAX_LATITUDE = 90.0;
constexpr double MAX_LONGITUDE = 180.0;
constexpr double MAX_TEMPERATURE_C = 150.0;
constexpr double MAX_CLOUD_COVER_RAW = 1000.0;
constexpr double MAX_DECLINATION = 180.0;
constexpr double MIN_ELEVATION_M = -12000.0;
constexpr double MAX_ELEVATION_M = 10000.0;
constexpr double MAX_UTC_OFFSET_S = 18 * 3600.0;

// The body as JSON, or a discarded value when it is not JSON.
Json parse_body(std::string_view body)
{
    return Json::parse(body.begin(), body.end(), nullptr, false);
}

std::optional<double> number_within(const Json &value, double low, double high)
{
    if (!value.is_number()) // false for booleans, texts, null
        return std::nullopt;
    const double x = value.get<double>();
    if (!std::isfinite(x) || x < low || x > high)
        return std::nullopt;
    return x;
}

// The member `name` of `object` when `object` is an object that has it.
const Json *member(const Json &object, const char *name)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// Element `index` of the list `list`, when `list` is a list that long.
const Json *element(const Json *list, std::size_t index)
{
    if (!list || !list->is_array() || index >= list->size())
        return nullptr;
    return &(*list)[index];
}

// The first element of `object`.`list_name`, as for result[0] and results[0].
const Json *first_of(const Json &object, const char *list_name)
{
    return element(member(object, list_name), 0);
}

// `hourly`.`name`, or `hourly`.`old_name` when the service gave only the older spelling.
const Json *hourly_list(const Json &hourly, const char *name, const char *old_name)
{
    if (const Json *list = member(hourly, name))
        return list;
    return member(hourly, old_name);
}

// Nearest whole number, an exact half going to the even neighbour (12.5 -> 12, 13.5 -> 14),
// whatever the floating-point rounding mode is set to.
double round_half_even(double x)
{
    const double down = std::floor(x);
    const double rest = x - down;
    if (rest < 0.5)
        return down;
    if (rest > 0.5)
        return down + 1.0;
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

// The key of the current hour in the site's zone, or the computer's when the reply does not say.
std::string site_hour_key(const Json &reply, const ForecastNow &now)
{
    const Json *offset = member(reply, "utc_offset_seconds");
    const std::optional<double> seconds
            = offset ? number_within(*offset, -MAX_UTC_OFFSET_S, MAX_UTC_OFFSET_S) : std::nullopt;
    if (!seconds || std::floor(*seconds) != *seconds)
        return now.local_key;
    return hour_key_of(now.utc_s + static_cast<long long>(*seconds));
}

Weather parse_forecast_reply(const Json &reply, const std::string &hour_key);

} // namespace

std::optional<std::pair<double, double>> parse_geolocation(std::string_view body)
{
    const Json reply = parse_body(body);
    if (!reply.is_object())
        return std::nullopt;
    // Both members, each a sound number: a reply without them ({"status": "fail", ...}) places
    // nothing.
    const Json *lat = member(reply, "lat");
    const Json *lon = member(reply, "lon");
    if (!lat || !lon)
        return std::nullopt;
    const auto lat_value = number_within(*lat, -MAX_LATITUDE, MAX_LATITUDE);
    const auto lon_value = number_within(*lon, -MAX_LONGITUDE, MAX_LONGITUDE);
    if (!lat_value || !lon_value)
        return std::nullopt;
    return std::make_pair(*lat_value, *lon_value);
}

std::string hour_key_of(long long clock_s)
{
    const long long days = clock_s >= 0 ? clock_s / 86400 : -((-clock_s + 86399) / 86400);
    const long long hour = (clock_s - days * 86400) / 3600;
    const CivilDate date = civil_from_days(days);
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02lld:00", date.year, date.month, date.day,
                  hour);
    return text;
}

Weather parse_forecast(std::string_view body, const ForecastNow &now)
{
    const Json reply = parse_body(body);
    if (!reply.is_object())
        return {};
    return parse_forecast_reply(reply, site_hour_key(reply, now));
}

Weather parse_forecast(std::string_view body, const std::string &hour_key)
{
    const Json reply = parse_body(body);
    if (!reply.is_object())
        return {};
    return parse_forecast_reply(reply, hour_key);
}

namespace {

Weather parse_forecast_reply(const Json &reply, const std::string &hour_key)
{
    Weather weather;

    if (const Json *current = member(reply, "current_weather"))
        if (const Json *temperature = member(*current, "temperature"))
            weather.temp_c = number_within(*temperature, -MAX_TEMPERATURE_C, MAX_TEMPERATURE_C);

    const Json *hourly = member(reply, "hourly");
    const Json *times = hourly ? member(*hourly, "time") : nullptr;
    if (!times || !times->is_array() || times->empty())
        return weather;
    std::size_t index = 0;
    while (index < times->size()
           && !((*times)[index].is_string()
                && (*times)[index].get_ref<const std::string &>() == hour_key))
        ++index;
    if (index == times->size())
        return weather;

    if (const Json *dew = element(hourly_list(*hourly, "dew_point_2m", "dewpoint_2m"), index))
        weather.dew_c = number_within(*dew, -MAX_TEMPERATURE_C, MAX_TEMPERATURE_C);
    if (const Json *cloud = element(hourly_list(*hourly, "cloud_cover", "cloudcover"), index)) {
        if (const auto raw = number_within(*cloud, -MAX_CLOUD_COVER_RAW, MAX_CLOUD_COVER_RAW)) {
            const double whole = round_half_even(*raw);
            weather.cloud_pct = static_cast<int>(whole < 0.0 ? 0.0 : whole > 100.0 ? 100.0 : whole);
        }
    }
    return weather;
}

} // namespace

std::optional<double> parse_declination(std::string_view body)
{
    const Json reply = parse_body(body);
    const Json *first = first_of(reply, "result");
    const Json *value = first ? member(*first, "declination") : nullptr;
    if (!value)
        return std::nullopt;
    return number_within(*value, -MAX_DECLINATION, MAX_DECLINATION);
}

std::optional<double> parse_elevation(std::string_view body)
{
    const Json reply = parse_body(body);
    const Json *first = first_of(reply, "results");
    const Json *value = first ? member(*first, "elevation") : nullptr;
    if (!value)
        return std::nullopt;
    return number_within(*value, MIN_ELEVATION_M, MAX_ELEVATION_M);
}

} // namespace velmora::sky
