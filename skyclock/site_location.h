#pragma once

// The observing site: the coordinate check, the conversions between decimal degrees and degrees,
// minutes and seconds, and location.json (its two places, its format, loading, and the units
// member written back into it). Qt Core only: paths, the environment and the time are passed in.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmora::sky {

inline const QString INVALID_COORDINATES
        = QStringLiteral("Invalid coordinates\u2014please correct.");
inline const QString LOCATION_FILENAME = QStringLiteral("location.json");
inline const QString METRIC = QStringLiteral("metric");
inline const QString IMPERIAL = QStringLiteral("imperial");

// The texts of the eight coordinate fields, latitude first.
struct CoordinateFields
{
    QString lat_deg, lat_min, lat_sec, lat_dir;
    QString lon_deg, lon_min, lon_sec, lon_dir;
};

// Decimal degrees, north and east positive.
struct Site
{
    double lat = 0.0;
    double lon = 0.0;
};

// A whole number in decimal: digits with an optional leading sign, blanks around it allowed.
// Held as a double so that any length of digits passes, as the check allows.
std::optional<double> parse_whole_number(const QString &text);

// The coordinate check and the conversion: nothing when a number field is not a whole number or a
// letter, trimmed and upper-cased, is not N/S (latitude) or E/W (longitude). No range checks.
// A degrees field may also hold decimal degrees ("27.7172", "-85.324": digits with a full stop and
// an optional sign) while its minutes and seconds are blank or zero; a negative value is then
// south or west whatever the letter says.
std::optional<Site> check_coordinates(const CoordinateFields &fields);

// True when the check takes either axis as decimal degrees (the window then shows it in D/M/S).
bool holds_decimal_degrees(const CoordinateFields &fields);

double dms_to_dec(double deg, double mnt, double sec, const QString &direction);

// The same meridian within -180..180: a longitude beyond ±180 wraps (190 is -170); one within is
// kept as it is (a negative zero too).
double wrapped_longitude(double lon);

// Whole degrees, minutes and seconds as plain decimal integer texts, and the letter.
struct Dms
{
    QString deg, min, sec, dir;
};
// To the nearest whole second, carried into minutes and degrees, so every whole-second value
// typed, saved and read back shows as typed (a negative zero is 0 or more: N or E).
Dms dec_to_dms(double dec, bool is_lat);
CoordinateFields fields_from_site(const Site &site);

// The two candidate places of location.json, in order: in `base` (the working directory when
// `base` is empty), then velmora/skyclock under APPDATA, else LOCALAPPDATA (each when set and not
// empty), else `home`. `env` reads an environment variable.
QStringList _location_json_paths(const QString &base,
                                 const std::function<QString(const char *)> &env,
                                 const QString &home);

// "YYYY-MM-DDTHH:MM:SS[.ffffff]" of a local time, the fraction left out when it is zero.
QString timestamp_text(const QDateTime &local);

// The whole file: latitude, longitude, timestamp, units.
QByteArray location_record(const Site &site, const QDateTime &now, const QString &units);

// A location.json that holds something other than a JSON object (a trailing comma, a comment, a
// list): the line of its first fault, counted from 1. A file of blanks only holds nothing and is
// not unreadable.
struct UnreadableFile
{
    QString path;
    int line = 0;
};
std::optional<int> unreadable_json_line(const QByteArray &data);

// The ending of the copy that keeps an unreadable location.json beside the new one on a save.
inline const QString UNREADABLE_SUFFIX = QStringLiteral(".bad");

// What the load found. `units` is taken from the first file that parses and names a mode, also
// when its coordinates then fail to read; `site` from the first file whose coordinates read;
// `unreadable` is the first file met on the way that did not parse (left as it is).
struct LoadedLocation
{
    std::optional<QString> units;
    std::optional<Site> site;
    std::optional<UnreadableFile> unreadable;
};
LoadedLocation load_location(const QStringList &paths);

// Writes `units` into the first existing file that parses to an object: the member replaced in
// place or appended, every other member kept in its order. Never creates a file. Returns the path
// written, or nothing.
std::optional<QString> persist_units(const QStringList &paths, const QString &units);

// Saves the record at the first path that can be written, making its folder first. A file there
// that does not parse is first copied beside it with UNREADABLE_SUFFIX (its path into `kept_as`);
// when that copy cannot be written the file is left as it is, nothing is saved and `error` says
// why. Returns the path written, or nothing.
std::optional<QString> save_location_file(const QStringList &paths, const QByteArray &record,
                                          QString *kept_as = nullptr, QString *error = nullptr);

// Units and the texts that depend on them.
QString default_units(const QString &locale_name); // "imperial" for *_US, else "metric"
QString units_button_text(const QString &units_mode);
QString fmt_temp(std::optional<double> temp_c, const QString &units_mode);
QString fmt_elev(std::optional<double> elev_m, const QString &units_mode);

// "GMT+05:45" for an offset east of UTC in seconds, truncated to whole minutes.
QString gmt_offset_text(int offset_s);

// Local now as "YYYY-MM-DDTHH:00", the key of the forecast's hourly lists.
QString hour_key(const QDateTime &local);

} // namespace velmora::sky
