/*
 * Turns typed coordinates into a site and back, keeps the site and the units in a JSON file, and
 * formats the values shown to the user. Typed fields go through check_coordinates, which reads
 * each axis with read_axis and converts it with dms_to_dec; fields_from_site goes the other way.
 * location_record makes the bytes that save_location_file writes. Loading, saving and changing the
 * units walk the same list of paths in order, so the order from _location_json_paths decides which
 * file counts. The functions share no state.
 */
#include "site_location.h"

#include "core/json_file.h"
#include "core/user_folder.h"
#include "text/number_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace velmora::sky {

namespace {

using nlohmann::ordered_json;

// location.json is a few hundred bytes; anything far larger is not one.
constexpr qint64 MAX_LOCATION_FILE = 1024 * 1024;

// The file's contents, or nothing when it is not a readable regular file of sane size.
std::optional<QByteArray> read_location_file(const QString &path)
{
    // Checked before opening, because opening something that is not a regular file, such as a
    // FIFO, could wait for ever. A missing path is not a file either and ends here too.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MAX_LOCATION_FILE)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // In pieces: QIODevice::read(n) takes n bytes of memory at once, whatever the file holds.
    QByteArray data;
    char chunk[4096];
    qint64 got = 0;
    while ((got = file.read(chunk, sizeof chunk)) > 0) {
        data.append(chunk, static_cast<int>(got));
        // The size is checked again while reading, since the file may have grown after the first
        // check. At most one chunk is read beyond the limit.
        if (data.size() > MAX_LOCATION_FILE)
            return std::nullopt;
    }
    // read gives 0 at the end and -1 on an error, and both end the loop. After an error the bytes
    // so far are dropped, so a caller does not mistake half a file for a whole one.
    if (got < 0 || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

// The line (from 1) of the byte at `index` (from 0).
int line_at(const QByteArray &data, qsizetype index)
{
    const qsizetype end = std::clamp<qsizetype>(index, 0, data.size());
    return 1 + static_cast<int>(std::count(data.constBegin(), data.constBegin() + end, '\n'));
}

// Invalid JSON gives a discarded value and no exception. Its is_object() is false, so callers need
// just one test for both broken JSON and JSON of another kind.
ordered_json parse_json(const QByteArray &data)
{
    return ordered_json::parse(data.constBegin(), data.constEnd(), nullptr,
                               /*allow_exceptions=*/false);
}

// A coordinate member: a finite JSON number, or a text that reads as one; missing is 0.0.
std::optional<double> read_coordinate(const ordered_json &object, const char *key)
{
    // Missing and present but unusable are different: a missing member reads as 0.0, while null, a
    // boolean or a list gives nothing and makes load_location refuse the file's position.
    const auto it = object.find(key);
    if (it == object.end())
        return 0.0;
    if (it->is_number()) {
        const double value = it->get<double>();
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    if (it->is_string())
        return parse_finite_decimal(it->get_ref<const std::string &>());
    return std::nullopt;
}

// Text of a whole-valued double, every digit exact (1e300 gives all 301 of them).
QString whole_text(double value)
{
    // The largest double has 309 digits before the point, so 400 characters hold any finite value
    // and the conversion cannot run out of room.
    char buffer[400];
    const auto result
            = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

QString two_digits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

// Takes digits with at most one sign, so "1.5", "1e3", "+-5" and a blank text give nothing. The
// sign is removed by hand because from_chars does not accept a plus.
std::optional<double> parse_whole_number(const QString &text)
{
    // The view below points into this array, so it needs a name and must live as long as the view.
    const QByteArray trimmed = text.trimmed().toUtf8();
    std::string_view digits(trimmed.constData(), static_cast<std::size_t>(trimmed.size()));
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A run of digits too long for a double is reported as out of range and refused here.
    if (result.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    // A whole number has no negative zero: "-0" is 0.
    return (negative ? -value : value) + 0.0;
}

namespace {

// Decimal degrees: digits with one full stop and an optional sign ("27.7172", "-85.", ".5"); no
// exponent, no "inf", no comma.
std::optional<double> parse_decimal_degrees(const QString &text)
{
    const QByteArray trimmed = text.trimmed().toUtf8();
    std::string_view digits(trimmed.constData(), static_cast<std::size_t>(trimmed.size()));
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // Exactly one stop is required, so that whole numbers stay with parse_whole_number and its
    // minutes and seconds; the count of figures refuses a lone ".".
    int stops = 0;
    int figures = 0;
    for (char c : digits) {
        if (c == '.')
            ++stops;
        else if (c >= '0' && c <= '9')
            ++figures;
        else
            return std::nullopt;
    }
    if (stops != 1 || figures == 0)
        return std::nullopt;
    const std::optional<double> value = parse_finite_decimal(digits);
    if (!value)
        return std::nullopt;
    // The sign is put back last, so "-0.0" comes out as negative zero, and read_axis can still see
    // that a minus was typed.
    return negative ? -*value : *value;
}

// Blank, or a whole number that is zero.
bool blank_or_zero(const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    const std::optional<double> value = parse_whole_number(text);
    return value && *value == 0.0;
}

// An empty value means that the axis was refused. The flag matters to holds_decimal_degrees alone.
struct Axis
{
    std::optional<double> value;
    bool decimal = false; // taken as decimal degrees
};

// One axis: whole degrees, minutes and seconds with the letter, or decimal degrees whose minus is
// the southern or western letter. `positive` and `negative` are the axis's two letters.
Axis read_axis(const QString &deg, const QString &min, const QString &sec, const QString &letter,
               QLatin1String positive, QLatin1String negative)
{
    const QString dir = letter.trimmed().toUpper();
    const bool letter_ok = dir == positive || dir == negative;
    const std::optional<double> d = parse_whole_number(deg);
    // Whole degrees are tried first. Decimal degrees already hold the fraction, so minutes and
    // seconds beside them must be blank or zero; with whole degrees they must be whole numbers,
    // and a blank one refuses the axis.
    if (!d) {
        const std::optional<double> decimal = parse_decimal_degrees(deg);
        if (!decimal || !blank_or_zero(min) || !blank_or_zero(sec))
            return {};
        // A typed minus settles the side and the letter is ignored: "-33.9" gives -33.9 with N, S
        // or no letter. The sign bit is tested and not "less than zero", so that "-0.0" is also
        // read this way.
        if (std::signbit(*decimal))
            return { -std::fabs(*decimal), true };
        if (!letter_ok)
            return {};
        // Without a minus the letter gives the sign: "33.9" with S becomes -33.9.
        return { dms_to_dec(*decimal, 0.0, 0.0, dir), true };
    }
    const std::optional<double> m = parse_whole_number(min);
    const std::optional<double> s = parse_whole_number(sec);
    if (!m || !s || !letter_ok)
        return {};
    return { dms_to_dec(*d, *m, *s, dir), false };
}

Axis latitude_of(const CoordinateFields &f)
{
    return read_axis(f.lat_deg, f.lat_min, f.lat_sec, f.lat_dir, QLatin1String("N"),
                     QLatin1String("S"));
}

Axis longitude_of(const CoordinateFields &f)
{
    return read_axis(f.lon_deg, f.lon_min, f.lon_sec, f.lon_dir, QLatin1String("E"),
                     QLatin1String("W"));
}

} // namespace

std::optional<Site> check_coordinates(const CoordinateFields &f)
{
    const Axis lat = latitude_of(f);
    const Axis lon = longitude_of(f);
    // Fields that are finite one by one can still add up to infinity in dms_to_dec, so the sums
    // are tested as well.
    if (!lat.value || !lon.value || !std::isfinite(*lat.value) || !std::isfinite(*lon.value))
        return std::nullopt;
    return Site { *lat.value, *lon.value };
}

bool holds_decimal_degrees(const CoordinateFields &f)
{
    // The check comes first, so fields that do not form a site give false even if one axis was
    // read as decimal. One decimal axis is enough.
    return check_coordinates(f) && (latitude_of(f).decimal || longitude_of(f).decimal);
}

// The letter negates the whole sum, which keeps the side even at zero degrees: 0, 7, 39 with W
// gives -(7/60 + 39/3600) = -0.1275. A letter other than S or W leaves the sum as it is.
double dms_to_dec(double deg, double mnt, double sec, const QString &direction)
{
    const double value = deg + mnt / 60.0 + sec / 3600.0;
    const QString dir = direction.trimmed().toUpper();
    return (dir == QLatin1String("S") || dir == QLatin1String("W")) ? -value : value;
}

double wrapped_longitude(double lon)
{
    // Values from -180 to 180 come back untouched, -180 included. The negated comparison lets NaN
    // through here as well.
    if (!(std::fabs(lon) > 180.0) || !std::isfinite(lon))
        return lon;
    // The remainder to the nearest multiple of 360 lies from -180 to 180: 190 gives -170. 540 lies
    // halfway and gives -180, which the next line turns into 180.
    const double wrapped = std::remainder(lon, 360.0);
    return wrapped == -180.0 ? 180.0 : wrapped;
}

// For 27.7172 the fraction is 0.7172 * 3600 = 2581.92 seconds, rounded to 2582, which gives 27, 43
// and 2. The side is in the letter, so the numbers have no sign; zero counts as N or E.
Dms dec_to_dms(double dec, bool is_lat)
{
    Dms dms;
    if (is_lat)
        dms.dir = dec >= 0 ? QStringLiteral("N") : QStringLiteral("S");
    else
        dms.dir = dec >= 0 ? QStringLiteral("E") : QStringLiteral("W");
    const double a = std::fabs(dec);
    double deg = std::trunc(a);
    // The fraction of a degree is exact; to the nearest whole second, carried upwards.
    double seconds = std::round((a - deg) * 3600.0);
    // A fraction such as 0.9999 rounds up to 3600 seconds. Without this carry, 51.9999 would show
    // as 51 degrees and 60 minutes instead of 52 degrees.
    if (seconds >= 3600.0) {
        seconds = 0.0;
        deg += 1.0;
    }
    const double min = std::floor(seconds / 60.0);
    dms.deg = whole_text(deg);
    dms.min = whole_text(min);
    dms.sec = whole_text(seconds - min * 60.0);
    return dms;
}

// The fields are filled by position, latitude first, so the order here must follow the struct.
// dec_to_dms rounds to whole seconds, so reading the fields back can differ from the site by up to
// half a second.
CoordinateFields fields_from_site(const Site &site)
{
    const Dms lat = dec_to_dms(site.lat, true);
    const Dms lon = dec_to_dms(site.lon, false);
    return { lat.deg, lat.min, lat.sec, lat.dir, lon.deg, lon.min, lon.sec, lon.dir };
}

QStringList _location_json_paths(const QString &base,
                                 const std::function<QString(const char *)> &env,
                                 const QString &home)
{
    // The given folder, or the current one if none is given, comes before the user's folder.
    // Loading and saving therefore prefer it and use the second when the first does not serve.
    const QString first_dir = base.isEmpty() ? QDir::currentPath() : base;
    return { QDir(first_dir).filePath(LOCATION_FILENAME),
             QDir(user_folder(QStringLiteral("skyclock"), env, home)).filePath(LOCATION_FILENAME) };
}

QString timestamp_text(const QDateTime &local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6")
                           .arg(d.year(), 4, 10, QLatin1Char('0'))
                           .arg(two_digits(d.month()), two_digits(d.day()), two_digits(t.hour()),
                                two_digits(t.minute()), two_digits(t.second()));
    // The fraction is written as six digits and left out when it is zero: 250 ms becomes
    // ".250000".
    if (t.msec() != 0)
        text += QStringLiteral(".%1").arg(t.msec() * 1000, 6, 10, QLatin1Char('0'));
    return text;
}

// The members appear in the file in the order they are set here, because ordered_json keeps the
// order of insertion.
QByteArray location_record(const Site &site, const QDateTime &now, const QString &units)
{
    ordered_json record = ordered_json::object();
    record["latitude"] = site.lat;
    record["longitude"] = site.lon;
    record["timestamp"] = timestamp_text(now).toStdString();
    record["units"] = units.toStdString();
    return dump_json(record);
}

// Gives nothing when there is nothing to report: the data is blank or is a JSON object.
// load_location uses the line for its report, and save_location_file uses its presence to decide
// whether the old file must be kept.
std::optional<int> unreadable_json_line(const QByteArray &data)
{
    const qsizetype first
            = std::find_if(data.constBegin(), data.constEnd(),
                           [](char c) { return c != ' ' && c != '\t' && c != '\n' && c != '\r'; })
              - data.constBegin();
    if (first == data.size())
        return std::nullopt;
    // Parsed with exceptions on, unlike parse_json, because the exception is what carries the
    // position of the error.
    try {
        if (ordered_json::parse(data.constBegin(), data.constEnd()).is_object())
            return std::nullopt;
        // Sound JSON, but a list or a number: where that value starts.
        return line_at(data, first);
    } catch (const nlohmann::json::parse_error &e) {
        // `byte` counts from 1 and names the byte the parser stopped at.
        return line_at(data, static_cast<qsizetype>(e.byte) - 1);
    } catch (const std::exception &) {
        // Other errors have no byte position, so the start of the value stands in for it.
        return line_at(data, first);
    }
}

// The first file with a usable position ends the search. Units found in a file whose position was
// refused are kept unless a later file names its own, so units and site may come from different
// files.
LoadedLocation load_location(const QStringList &paths)
{
    LoadedLocation loaded;
    for (const QString &path : paths) {
        const std::optional<QByteArray> data = read_location_file(path);
        if (!data)
            continue;
        const ordered_json top = parse_json(*data);
        if (!top.is_object()) {
            // Left as it is: the user may want what they wrote back. A save keeps it aside.
            if (!loaded.unreadable) {
                // A blank file has no line to report, so it is passed over and a later unreadable
                // file can still be the one named.
                if (const std::optional<int> line = unreadable_json_line(*data))
                    loaded.unreadable = UnreadableFile { path, *line };
            }
            continue;
        }
        const auto units = top.find("units");
        if (units != top.end() && units->is_string()) {
            const QString mode
                    = QString::fromStdString(units->get<std::string>()).trimmed().toLower();
            // An unknown mode leaves the units as they were. Case and outer spaces have already
            // been removed, so " Metric" is compared as "metric".
            if (mode == METRIC || mode == IMPERIAL)
                loaded.units = mode;
        }
        const std::optional<double> lat = read_coordinate(top, "latitude");
        const std::optional<double> lon = read_coordinate(top, "longitude");
        if (!lat || !lon)
            continue;
        loaded.site = Site { *lat, *lon };
        return loaded;
    }
    // No file gave a position, but the units and the unreadable file may still be set, so the
    // caller has to look at each member.
    return loaded;
}

// Changes the units in the first file that holds a JSON object and can be written, and keeps its
// other members. It does not create a file: with none to change, the result is empty.
std::optional<QString> persist_units(const QStringList &paths, const QString &units)
{
    for (const QString &path : paths) {
        const std::optional<QByteArray> data = read_location_file(path);
        if (!data)
            continue;
        ordered_json top = parse_json(*data);
        if (!top.is_object())
            continue;
        // operator[] keeps an existing member in its place and appends a new one last.
        top["units"] = units.toStdString();
        if (write_file_atomic(path, dump_json(top)))
            return path;
    }
    return std::nullopt;
}

std::optional<QString> save_location_file(const QStringList &paths, const QByteArray &record,
                                          QString *kept_as, QString *error)
{
    for (const QString &path : paths) {
        // A folder that cannot be made rules out this path alone, and the next one is tried.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            continue;
        // What the user wrote by hand and the program could not read goes beside the new file
        // first; without that copy the file is not replaced.
        const std::optional<QByteArray> old = read_location_file(path);
        // A blank file or a JSON object gives no line here and is replaced without a copy.
        if (old && unreadable_json_line(*old)) {
            const QString aside = path + UNREADABLE_SUFFIX;
            QString why;
            if (!write_file_atomic(aside, *old, &why)) {
                if (error)
                    *error = QStringLiteral("Could not keep %1 as %2 (%3); location not saved.")
                                     .arg(QDir::toNativeSeparators(path),
                                          QDir::toNativeSeparators(aside), why);
                // This failure ends the save, unlike a failed write of the record, which moves on
                // to the next path. It is also the one case that fills `error`; an empty result at
                // the end of the function leaves it untouched.
                return std::nullopt;
            }
            if (kept_as)
                *kept_as = aside;
        }
        if (write_file_atomic(path, record))
            return path;
    }
    return std::nullopt;
}

// The test looks at the territory and not the language, so "en_US" and "es_US" both give imperial
// units.
QString default_units(const QString &locale_name)
{
    return locale_name.endsWith(QLatin1String("_US"), Qt::CaseInsensitive) ? IMPERIAL : METRIC;
}

QString units_button_text(const QString &units_mode)
{
    return units_mode == IMPERIAL ? QStringLiteral("Units: \u00b0F/ft")
                                  : QStringLiteral("Units: \u00b0C/m");
}

// A mode other than IMPERIAL is shown as metric, here and in fmt_elev. For example, 4.6 becomes
// 4.6 * 9 / 5 + 32 = 40.28 and is shown as 40.3 in Fahrenheit.
QString fmt_temp(std::optional<double> temp_c, const QString &units_mode)
{
    if (!temp_c)
        return QStringLiteral("N/A");
    if (units_mode == IMPERIAL)
        return QString::fromStdString(format_fixed(*temp_c * 9.0 / 5.0 + 32.0, 1))
               + QStringLiteral("\u00b0F");
    return QString::fromStdString(format_fixed(*temp_c, 1)) + QStringLiteral("\u00b0C");
}

QString fmt_elev(std::optional<double> elev_m, const QString &units_mode)
{
    if (!elev_m)
        return QStringLiteral("N/A");
    // Converted from the unrounded metres and rounded once for display: 35 m is 114.829 ft and
    // shows as "114.8 ft".
    if (units_mode == IMPERIAL)
        return QString::fromStdString(format_fixed(*elev_m * 3.280839895, 1))
               + QStringLiteral(" ft");
    return QString::fromStdString(format_fixed(*elev_m, 1)) + QStringLiteral(" m");
}

QString gmt_offset_text(int offset_s)
{
    // The sign is taken off first, because division and remainder of a negative number would give
    // negative parts. -12600 becomes 12600, then 3 hours and 1800 / 60 = 30 minutes: "GMT-03:30".
    const int magnitude = offset_s < 0 ? -offset_s : offset_s;
    return QStringLiteral("GMT%1%2:%3")
            .arg(offset_s >= 0 ? QLatin1Char('+') : QLatin1Char('-'))
            .arg(two_digits(magnitude / 3600), two_digits(magnitude % 3600 / 60));
}

// The minutes are cut off and not rounded, so 21:47 gives a key ending in "T21:00". The zero
// padding matters, since the key must match an entry of the forecast's time list character by
// character.
QString hour_key(const QDateTime &local)
{
    const QDate d = local.date();
    return QStringLiteral("%1-%2-%3T%4:00")
            .arg(d.year(), 4, 10, QLatin1Char('0'))
            .arg(two_digits(d.month()), two_digits(d.day()), two_digits(local.time().hour()));
}

} // namespace velmora::sky
