/*
 * Checks how typed coordinates become a site, how a site travels through location.json and back
 * into fields, and how units, offsets and hours are turned into text. The file tests work on two
 * ordered places, a resource base and a per-user folder, made afresh in a temporary directory, and
 * show which one a load, a units change or a save ends up using. Most tests run a table of inputs
 * and expected results, with a trace that names the failing row. Saved files are compared byte by
 * byte, so number formatting, member order and line ends are part of what is fixed here.
 */
#include "site_location.h"
#include "tests/odd_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <map>

using namespace velmora::sky;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so comparing the
// result with non-empty bytes proves at once that the file exists, can be read and holds the right
// content.
QByteArray read_all(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders first, so callers can name a path in a tree that does not exist yet,
// and truncates a file that is already there. It returns void because gtest's fatal assertions
// need that; a failed ASSERT here leaves this helper only, and the calling test runs on.
void write_all(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Opened without the Text flag, so the bytes land exactly as given, even on Windows.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The platform's line ends, as the programs write their JSON files.
QByteArray lines(const char *text)
{
    QByteArray data(text);
#ifdef _WIN32
    // Expected texts are written with \n in the tests; on Windows each becomes \r\n before the
    // comparison.
    data.replace("\n", "\r\n");
#endif
    return data;
}

// The JSON text followed by blanks up to `size` bytes.
QByteArray padded(const char *json, int size)
{
    // The size must be at least the length of the JSON text. Blanks after the closing brace are
    // legal JSON, so two padded files differ in length alone, which lets the size limit be tested
    // apart from the parsing.
    QByteArray data(json);
    return data.append(QByteArray(size - data.size(), ' '));
}

// Fills the longitude with a valid 0 0 0 E, so a row is accepted or refused for its latitude alone
// and its expected longitude stays at 0.
CoordinateFields fields(const char *deg, const char *min, const char *sec, const char *dir)
{
    return { deg, min, sec, dir, "0", "0", "0", "E" };
}

// The mirror of fields(): the latitude is a valid 0 0 0 N and the longitude is under test.
CoordinateFields lon_fields(const char *deg, const char *min, const char *sec, const char *dir)
{
    return { "0", "0", "0", "N", deg, min, sec, dir };
}

// The two candidate locations, inside a directory that is deleted when the object goes out of
// scope. Neither folder exists at first, so a test decides by its own writes which place holds a
// file, or what stands in the way of one.
struct TwoPlaces
{
    QTemporaryDir dir;
    QString base() const { return dir.filePath("base"); }
    QString user() const { return dir.filePath("user"); }
    // The order is the order of preference: index 0 is the resource base and index 1 the per-user
    // file. The tests rely on these indexes throughout.
    QStringList paths() const
    {
        return { QDir(base()).filePath("location.json"),
                 QDir(user()).filePath("velmora/skyclock/location.json") };
    }
};

} // namespace

TEST(CoordinateCheck, AcceptsAndRejects)
{
    struct Case
    {
        // Rows may stop after the latitude; the members left out then take their defaults,
        // longitude 0 and not decimal.
        CoordinateFields f;
        std::optional<double> lat; // nothing: the check fails
        double lon = 0.0;
        bool decimal = false; // taken as decimal degrees
    };
    // A minus works differently in the two forms. With whole degrees, -10 and 30' N is -10 + 0.5 =
    // -9.5, as the minutes are still added. In decimal form the minus settles the side by itself,
    // so -27.7172 is the same with N and with S and is not negated twice.
    const Case cases[] = {
        { fields("51", "30", "0", "N"), 51.5 },
        { fields("10", "30", "0", "S"), -10.5 },
        { fields("-10", "30", "0", "N"), -9.5 }, // sign goes into the arithmetic as typed
        { fields("+10", "30", "0", "n"), 10.5 },
        { fields(" 10 ", " 30", "0 ", " s "), -10.5 }, // blanks around numbers and letters
        { fields("91", "0", "0", "N"), 91.0 }, // no range check
        { fields("0", "75", "0", "N"), 1.25 }, // minutes beyond 59 pass
        { fields("", "0", "0", "N"), std::nullopt },
        { fields("10", "", "0", "N"), std::nullopt }, // no default of 0
        { fields("10", "0", " ", "N"), std::nullopt },
        // Decimal degrees in the degrees field, minutes and seconds blank or zero; a minus is
        // south or west whatever the letter.
        { fields("10.5", "0", "0", "N"), 10.5, 0.0, true },
        { fields("27.7172", "", "", "N"), 27.7172, 0.0, true },
        { fields(" 27.7172 ", " ", "00", "s"), -27.7172, 0.0, true },
        { fields("-27.7172", "", "", "N"), -27.7172, 0.0, true },
        { fields("-27.7172", "0", "0", "S"), -27.7172, 0.0, true },
        { fields("+.5", "", "-0", "N"), 0.5, 0.0, true },
        { fields("89.", "", "", "N"), 89.0, 0.0, true },
        { lon_fields("85.324", "", "", "E"), 0.0, 85.324, true },
        { lon_fields("-85.324", "", "", "E"), 0.0, -85.324, true },
        { lon_fields("-85.324", "0", "0", "W"), 0.0, -85.324, true },
        { fields("10.5", "30", "0", "N"), std::nullopt }, // decimal degrees and minutes
        { fields("10.5", "0", "1", "N"), std::nullopt },
        { fields("10.5", "0.0", "0", "N"), std::nullopt },
        { fields("27,7172", "", "", "N"), std::nullopt }, // the full stop only
        { fields("1.5e1", "", "", "N"), std::nullopt },
        { fields("1.2.3", "", "", "N"), std::nullopt },
        { fields(".", "", "", "N"), std::nullopt },
        { fields("-.", "", "", "N"), std::nullopt },
        { fields("27.5", "", "", "E"), std::nullopt }, // a positive value takes the letter
        { fields("10", "", "", "N"), std::nullopt }, // whole degrees still want all three
        { fields("1e2", "0", "0", "N"), std::nullopt },
        { fields("- 1", "0", "0", "N"), std::nullopt },
        { fields("+", "0", "0", "N"), std::nullopt },
        { fields("10", "0", "0", "North"), std::nullopt },
        { fields("10", "0", "0", "E"), std::nullopt }, // a longitude letter in the latitude
        { fields("10", "0", "0", ""), std::nullopt },
        { fields("\xd9\xa1", "0", "0", "N"), std::nullopt }, // Arabic-Indic one is not a digit
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.f.lat_deg.toStdString() + "|" + c.f.lat_min.toStdString() + "|"
                     + c.f.lat_sec.toStdString() + "|" + c.f.lat_dir.toStdString() + " "
                     + c.f.lon_deg.toStdString() + "|" + c.f.lon_min.toStdString() + "|"
                     + c.f.lon_sec.toStdString() + "|" + c.f.lon_dir.toStdString());
        const std::optional<Site> site = check_coordinates(c.f);
        // Fatal on purpose: once both sides agree on having a value, the latitude can be
        // dereferenced below.
        ASSERT_EQ(site.has_value(), c.lat.has_value());
        if (site) {
            EXPECT_DOUBLE_EQ(site->lat, *c.lat);
            EXPECT_DOUBLE_EQ(site->lon, c.lon);
        }
        // Outside the if, so it runs for refused rows too: 10.5 degrees with 30 minutes must
        // neither pass the check nor count as decimal degrees.
        EXPECT_EQ(holds_decimal_degrees(c.f), c.decimal);
    }
    // The latitude stays valid throughout, so only the longitude's letter decides: N is refused
    // there, while " w" is trimmed, taken in either case and accepted.
    CoordinateFields bad_lon = fields("1", "2", "3", "N");
    bad_lon.lon_dir = "N";
    EXPECT_FALSE(check_coordinates(bad_lon));
    bad_lon.lon_dir = " w";
    ASSERT_TRUE(check_coordinates(bad_lon));
    // Zero degrees west is a negated zero. Both zeros compare equal, so this line settles the
    // value and not the sign; signbit is what tells them apart.
    EXPECT_EQ(check_coordinates(bad_lon)->lon, -0.0);
}

TEST(CoordinateCheck, ZeroSouthIsNegativeZero)
{
    // The letter S negates the sum 0 + 0/60 + 0/3600, and negating a floating-point zero gives
    // -0.0.
    const std::optional<Site> site = check_coordinates(fields("0", "0", "0", "S"));
    ASSERT_TRUE(site);
    EXPECT_EQ(site->lat, 0.0);
    // A plain comparison treats -0.0 and 0.0 as equal, so the sign bit has to be asked for.
    EXPECT_TRUE(std::signbit(site->lat));
    // A typed "-0" is the whole number 0, not a negative zero.
    const std::optional<Site> minus = check_coordinates(fields("-0", "-0", "-0", "N"));
    ASSERT_TRUE(minus);
    EXPECT_FALSE(std::signbit(minus->lat));
}

// The total is rounded to a whole second before it shows as degrees, minutes and seconds, so a
// field never reads 60. For example 179.99999 * 3600 = 647999.964 rounds to 648000 seconds, which
// is 180 degrees exactly, and 10.51655556 * 3600 is about 37859.6, rounding to 37860 = 10 * 3600 +
// 31 * 60.
TEST(Conversions, DecimalToDmsRoundsToTheNearestSecond)
{
    struct Case
    {
        double dec;
        bool is_lat;
        const char *deg, *min, *sec, *dir;
    };
    // The last row, 1e20, is beyond the range of a 64-bit integer (about 9.2e18), so the degrees
    // have to reach their text without passing through one.
    const Case cases[] = {
        { 0.003611111111111111, true, "0", "0", "13", "N" }, // a hair below 13"
        { 27.71722222222222, true, "27", "43", "2", "N" }, // 27 43' 02" a hair below
        { 51.5, true, "51", "30", "0", "N" },
        { -0.1275, false, "0", "7", "39", "W" }, // 38.99999...": 39
        { -0.12737, false, "0", "7", "39", "W" }, // 38.53": up
        { -0.12734, false, "0", "7", "38", "W" }, // 38.42": down
        { -10.5, true, "10", "30", "0", "S" },
        { -0.0, true, "0", "0", "0", "N" }, // negative zero is 0 or more
        { -0.0, false, "0", "0", "0", "E" },
        { 179.99999, false, "180", "0", "0", "E" }, // 179 59' 59.96": carried twice
        { 10.51655556, true, "10", "31", "0", "N" }, // 30' 59.6": carried into the minutes
        { 1e20, true, "100000000000000000000", "0", "0", "N" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dec);
        // The flag picks the pair of letters, N and S or E and W; the value's sign then picks one
        // of the two.
        const Dms dms = dec_to_dms(c.dec, c.is_lat);
        EXPECT_EQ(dms.deg, c.deg);
        EXPECT_EQ(dms.min, c.min);
        EXPECT_EQ(dms.sec, c.sec);
        EXPECT_EQ(dms.dir, c.dir);
    }
    // The way back: 13 / 3600 gives the value of the first row above, and a small w negates 10 +
    // 30/60 just as a capital one does.
    EXPECT_DOUBLE_EQ(dms_to_dec(0, 0, 13, "N"), 0.003611111111111111);
    EXPECT_DOUBLE_EQ(dms_to_dec(10, 30, 0, "w"), -10.5);
}

// Every whole minute and second of three degree values, north and south, east and west: typed,
// written as location.json, loaded and shown again, the fields read exactly as typed, and a
// second save of what is shown writes the same bytes.
TEST(Conversions, EveryTypedSecondSavesAndLoadsBackUnchanged)
{
    TwoPlaces places;
    // A fixed time, as the record holds a timestamp; with the current time, the two records
    // compared below could differ for that reason alone.
    const QDateTime at(QDate(2025, 1, 2), QTime(3, 4, 5));
    const char *const DEGREES[] = { "0", "27", "89" };
    const char *const LATITUDE[] = { "N", "S" };
    const char *const LONGITUDE[] = { "E", "W" };
    int checked = 0;
    for (const char *deg : DEGREES) {
        // One index drives both letters, so a pass tests N with E or S with W, and the latitude
        // and longitude carry the same numbers.
        for (int h = 0; h < 2; ++h) {
            for (int m = 0; m < 60; ++m) {
                for (int s = 0; s < 60; ++s) {
                    // 0 0' 0" S is -0.0, which reads back as N (a negative zero is 0 or more).
                    if (QByteArray(deg) == "0" && m == 0 && s == 0 && h == 1)
                        continue;
                    const QString min = QString::number(m);
                    const QString sec = QString::number(s);
                    const CoordinateFields typed { deg, min, sec, LATITUDE[h],
                                                   deg, min, sec, LONGITUDE[h] };
                    const std::optional<Site> site = check_coordinates(typed);
                    ASSERT_TRUE(site);
                    // The time and units are the same for both saves, so any difference between
                    // the two records must come from the coordinates.
                    const QByteArray record = location_record(*site, at, METRIC);
                    // Written plainly, as a new file each time (the saving itself is tested
                    // above; rewriting one file in place is slow on some file systems).
                    QFile::remove(places.paths()[0]);
                    write_all(places.paths()[0], record);
                    // The per-user file is never written in this test, so the site can only come
                    // from the file just stored in the resource base.
                    const LoadedLocation loaded = load_location(places.paths());
                    ASSERT_TRUE(loaded.site);
                    // This is where rounding matters: 13" is stored as 0.0036111..., a hair below
                    // 13 / 3600 of a degree, and cutting the fraction off would show 12.
                    const CoordinateFields shown = fields_from_site(*loaded.site);
                    const QStringList want {
                        deg, min, sec, LATITUDE[h], deg, min, sec, LONGITUDE[h]
                    };
                    const QStringList got { shown.lat_deg, shown.lat_min, shown.lat_sec,
                                            shown.lat_dir, shown.lon_deg, shown.lon_min,
                                            shown.lon_sec, shown.lon_dir };
                    // A mismatch is reported without ending the test, so one run lists each value
                    // that fails; the skipped count below then falls short as well.
                    if (got != want) {
                        ADD_FAILURE() << want.join(' ').toStdString() << " came back as "
                                      << got.join(' ').toStdString();
                        continue;
                    }
                    const std::optional<Site> again = check_coordinates(shown);
                    ASSERT_TRUE(again);
                    EXPECT_EQ(location_record(*again, at, METRIC), record)
                            << want.join(' ').toStdString();
                    ++checked;
                }
            }
        }
    }
    // 3 degree values * 2 sides * 3600 seconds = 21600, less the one skipped zero south and west.
    // The count shows that the loops really reached the end and no value was dropped on the way.
    EXPECT_EQ(checked, 3 * 2 * 3600 - 1);
}

TEST(LocationFile, Paths)
{
    const auto env_of = [](std::map<std::string, QString> values) {
        return [values](const char *name) {
            const auto it = values.find(name);
            return it == values.end() ? QString() : it->second;
        };
    };
    const QString home = "/home/u";
    // With both variables set, APPDATA goes before LOCALAPPDATA, and the home folder is not used.
    EXPECT_EQ(_location_json_paths("/opt/sky",
                                   env_of({ { "APPDATA", "/ad" }, { "LOCALAPPDATA", "/lad" } }),
                                   home),
              QStringList({ "/opt/sky/location.json", "/ad/velmora/skyclock/location.json" }));
    // An APPDATA that is set but empty counts as not set, so the next variable is taken.
    EXPECT_EQ(_location_json_paths("/opt/sky",
                                   env_of({ { "APPDATA", "" }, { "LOCALAPPDATA", "/lad" } }),
                                   home)[1],
              "/lad/velmora/skyclock/location.json");
    // With neither variable there, the per-user path hangs directly below the home folder.
    EXPECT_EQ(_location_json_paths("/opt/sky", env_of({}), home)[1],
              "/home/u/velmora/skyclock/location.json");
    // An empty resource base means the current directory, not the root of the file system.
    EXPECT_EQ(_location_json_paths("", env_of({}), home)[0],
              QDir(QDir::currentPath()).filePath("location.json"));
}

TEST(LocationFile, RecordBytes)
{
    // The 250 milliseconds must appear as six digits, .250000; the second record, on a whole
    // second, has no fraction at all.
    const QDateTime at(QDate(2024, 12, 15), QTime(21, 7, 5, 250));
    EXPECT_EQ(location_record({ 51.5, -0.1275 }, at, "metric"),
              lines("{\n"
                    "    \"latitude\": 51.5,\n"
                    "    \"longitude\": -0.1275,\n"
                    "    \"timestamp\": \"2024-12-15T21:07:05.250000\",\n"
                    "    \"units\": \"metric\"\n"
                    "}"));
    const QDateTime whole(QDate(2024, 1, 2), QTime(3, 4, 5));
    // Whole numbers keep their .0 and a negative zero keeps its minus sign, so the text still
    // tells a float from an integer and 0 W from 0 E. No line end follows the closing brace.
    EXPECT_EQ(location_record({ 10.0, -0.0 }, whole, "imperial"),
              lines("{\n"
                    "    \"latitude\": 10.0,\n"
                    "    \"longitude\": -0.0,\n"
                    "    \"timestamp\": \"2024-01-02T03:04:05\",\n"
                    "    \"units\": \"imperial\"\n"
                    "}"));
}

TEST(LocationFile, SaveAndLoadRoundTrip)
{
    TwoPlaces places;
    // 13 seconds is a value that sits just below its whole second once stored, and zero west gives
    // -0.0; both are awkward to bring back.
    const std::optional<Site> typed
            = check_coordinates({ "0", "0", "13", "N", "0", "0", "0", "W" });
    ASSERT_TRUE(typed);
    const QByteArray record = location_record(*typed, QDateTime::currentDateTime(), "imperial");
    // The resource base is a file, so its folder cannot be made: the save lands in the user's.
    write_all(places.base(), "not a folder");
    // The returned path is the place that took the file, which is how a caller learns that the
    // save fell through to the second one.
    const std::optional<QString> written = save_location_file(places.paths(), record);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, places.paths()[1]);
    const LoadedLocation loaded = load_location(places.paths());
    ASSERT_TRUE(loaded.site);
    EXPECT_EQ(loaded.units, QString("imperial"));
    const CoordinateFields shown = fields_from_site(*loaded.site);
    // Reads 13 again because the conversion rounds to the nearest second instead of cutting off.
    EXPECT_EQ(shown.lat_sec, "13");
    EXPECT_EQ(shown.lon_dir, "E"); // -0.0 reloads as east
    // Neither place writable: no path.
    QFile::remove(places.paths()[1]);
    // The folder tree goes first, since a file cannot take the name of an existing folder. With a
    // file at user as well as at base, the parent folder of neither target can be made.
    QDir(places.user()).removeRecursively();
    write_all(places.user(), "not a folder either");
    EXPECT_FALSE(save_location_file(places.paths(), record));
}

TEST(LocationFile, LoadRules)
{
    struct Case
    {
        const char *name;
        // An empty array leaves the file out, so no row stands for a file of zero bytes.
        QByteArray base_file; // empty: no file
        QByteArray user_file;
        std::optional<double> lat; // nothing: no site
        std::optional<QString> units;
    };
    // Site and units are picked separately. The first file that yields a site wins whole, with no
    // merging: an object without coordinates already counts and gives 0. Units found in a file
    // whose latitude fails are still kept, though the site then comes from the next file. The last
    // two rows sit on either side of the limit: 1048576 bytes are read, 1048577 are passed over.
    const Case cases[] = {
        { "empty object", "{}", "", 0.0, std::nullopt },
        { "numbers as text", R"({"latitude": " 12.5 ", "longitude": "-3"})", "", 12.5,
          std::nullopt },
        { "units trimmed and lowered", R"({"latitude": 1.0, "units": " IMPERIAL "})", "", 1.0,
          QString("imperial") },
        { "unknown units ignored", R"({"latitude": 1.0, "units": "kelvin"})", "", 1.0,
          std::nullopt },
        { "base wins", R"({"latitude": 1.0})", R"({"latitude": 2.0})", 1.0, std::nullopt },
        { "list skipped", "[1, 2]", R"({"latitude": 2.0})", 2.0, std::nullopt },
        { "garbage skipped", "{\"latitude\": 1.0,", R"({"latitude": 2.0})", 2.0, std::nullopt },
        { "units kept from a file whose latitude fails",
          R"({"latitude": "north", "units": "imperial"})", R"({"latitude": 2.0})", 2.0,
          QString("imperial") },
        { "non-finite text", R"({"latitude": "inf"})", "", std::nullopt, std::nullopt },
        { "boolean is no number", R"({"latitude": true})", "", std::nullopt, std::nullopt },
        { "null is no number", R"({"longitude": null})", "", std::nullopt, std::nullopt },
        { "nothing at all", "", "", std::nullopt, std::nullopt },
        { "a file of 1 MiB reads", padded(R"({"latitude": 1.0})", 1024 * 1024), "", 1.0,
          std::nullopt },
        { "one byte more is skipped", padded(R"({"latitude": 1.0})", 1024 * 1024 + 1),
          R"({"latitude": 2.0})", 2.0, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new pair of places for each row, so no file from the row before can supply the answer.
        TwoPlaces places;
        if (!c.base_file.isEmpty())
            write_all(places.paths()[0], c.base_file);
        if (!c.user_file.isEmpty())
            write_all(places.paths()[1], c.user_file);
        const LoadedLocation loaded = load_location(places.paths());
        // Rows that expect no site stop mattering here; for the others this makes both values
        // present before they are dereferenced.
        ASSERT_EQ(loaded.site.has_value(), c.lat.has_value());
        if (loaded.site) {
            EXPECT_DOUBLE_EQ(loaded.site->lat, *c.lat);
        }
        EXPECT_EQ(loaded.units, c.units);
    }
}

// A location.json edited by hand that does not parse: the load names it and the line of its
// fault and leaves it as it is (the units too); the next save keeps it beside the new file as
// location.json.bad.
TEST(LocationFile, UnreadableFileIsNamedAndKeptOnSave)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        // Counted from 1.
        int line;
    };
    const Case cases[] = {
        { "trailing comma", "{\n    \"latitude\": 27.7172,\n    \"longitude\": 85.324,\n}", 4 },
        { "a comment first", "// my site\n{\"latitude\": 1.0}", 1 },
        { "a comma missing", "{\n\"latitude\": 1.0\n\"longitude\": 2.0}", 3 },
        { "a line end inside a text", "{\"note\": \"two\nlines\"}", 1 },
        { "NaN", "{\r\n\"latitude\": NaN}", 2 },
        { "cut short", "{\n\"latitude\": 1.0,\n", 3 },
        { "a list, after blank lines", "\n\n  [1.0, 2.0]", 3 },
    };
    // Differs from both the broken file and the new record, so a latitude of 2.0 can only have
    // come from the per-user file.
    const QByteArray user_record = R"({"latitude": 2.0, "units": "imperial"})";
    const QByteArray new_record
            = location_record({ 30.0, 40.0 }, QDateTime(QDate(2026, 1, 1), QTime(21, 0)), METRIC);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unreadable_json_line(c.text), c.line);
        TwoPlaces places;
        const QString base = places.paths()[0];
        write_all(base, c.text);
        write_all(places.paths()[1], user_record);

        const LoadedLocation loaded = load_location(places.paths());
        // Being unreadable does not end the load: the fault is reported next to a site taken from
        // the following place.
        ASSERT_TRUE(loaded.unreadable);
        EXPECT_EQ(loaded.unreadable->path, base);
        EXPECT_EQ(loaded.unreadable->line, c.line);
        ASSERT_TRUE(loaded.site); // the next place still reads
        EXPECT_EQ(loaded.site->lat, 2.0);
        // Changing the units must pass over the unreadable file, as rewriting it would lose what
        // the user typed; the bytes are compared right after.
        persist_units(places.paths(), METRIC);
        EXPECT_EQ(read_all(base), c.text);

        QString kept_as;
        QString error;
        // The save still goes to the first place and not to the per-user file, because the old
        // content has been put aside under the .bad name first.
        EXPECT_EQ(save_location_file(places.paths(), new_record, &kept_as, &error), base);
        EXPECT_EQ(kept_as, base + ".bad");
        EXPECT_EQ(error, QString());
        // The copy holds the original bytes, faults included, so the user can still mend it by
        // hand.
        EXPECT_EQ(read_all(base + ".bad"), c.text);
        EXPECT_EQ(read_all(base), new_record);
        // Read again, the new file is the site and nothing is unreadable.
        const LoadedLocation again = load_location(places.paths());
        EXPECT_FALSE(again.unreadable);
        ASSERT_TRUE(again.site);
        EXPECT_EQ(again.site->lat, 30.0);
    }

    // Blanks only, or a sound object: nothing to keep aside.
    for (const QByteArray &fine : { QByteArray(" \n\t"), QByteArray(R"({"latitude": "north"})") }) {
        SCOPED_TRACE(fine.toStdString());
        // Unreadable means that the text does not parse as an object. A latitude of "north" gives
        // no site, but the object itself is sound, so it is replaced without a copy.
        EXPECT_EQ(unreadable_json_line(fine), std::nullopt);
        TwoPlaces places;
        write_all(places.paths()[0], fine);
        EXPECT_FALSE(load_location(places.paths()).unreadable);
        QString kept_as;
        EXPECT_TRUE(save_location_file(places.paths(), new_record, &kept_as));
        // Staying empty is how the out parameter says that nothing was put aside.
        EXPECT_EQ(kept_as, QString());
        EXPECT_FALSE(QFile::exists(places.paths()[0] + ".bad"));
    }
}

// Where the copy cannot be written (a folder holds its name), the unreadable file is not replaced,
// nothing is saved in the next place either, and the error names both files.
TEST(LocationFile, UnreadableFileThatCannotBeKeptIsNotReplaced)
{
    TwoPlaces places;
    const QString base = places.paths()[0];
    const QByteArray broken = "{\"latitude\": 27.7172,}";
    write_all(base, broken);
    // A folder with the copy's name blocks the copy while the resource base itself can still be
    // written, so the refusal below is down to the copy alone.
    ASSERT_TRUE(QDir().mkpath(base + ".bad"));
    const QByteArray record
            = location_record({ 30.0, 40.0 }, QDateTime(QDate(2026, 1, 1), QTime(21, 0)), METRIC);
    QString kept_as;
    QString error;
    EXPECT_FALSE(save_location_file(places.paths(), record, &kept_as, &error));
    EXPECT_EQ(read_all(base), broken);
    // Unlike a resource base whose folder cannot be made, this failure does not fall through to
    // the next place.
    EXPECT_FALSE(QFile::exists(places.paths()[1]));
    EXPECT_EQ(kept_as, QString());
    // The message shows paths with the platform's own separators, so the expected text is
    // converted in the same way.
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(base + ".bad"))) << error.toStdString();
    EXPECT_TRUE(error.contains("location not saved")) << error.toStdString();
}

TEST(LocationFile, UnitsPersistence)
{
    {
        SCOPED_TRACE("replaced in place, other members kept in order");
        TwoPlaces places;
        write_all(places.paths()[0], R"({"latitude": 1.5, "units": "metric", "note": "é"})");
        EXPECT_EQ(persist_units(places.paths(), "imperial"), places.paths()[0]);
        EXPECT_EQ(read_all(places.paths()[0]), lines("{\n"
                                                     "    \"latitude\": 1.5,\n"
                                                     "    \"units\": \"imperial\",\n"
                                                     "    \"note\": \"\\u00e9\"\n"
                                                     "}"));
    }
    {
        SCOPED_TRACE("appended when missing");
        TwoPlaces places;
        // Only the per-user file exists, so it is the one updated. The 1 and 2 stay whole numbers
        // and do not turn into 1.0 and 2.0, and the new member goes last.
        write_all(places.paths()[1], R"({"latitude": 1, "longitude": 2})");
        EXPECT_EQ(persist_units(places.paths(), "metric"), places.paths()[1]);
        EXPECT_EQ(read_all(places.paths()[1]), lines("{\n"
                                                     "    \"latitude\": 1,\n"
                                                     "    \"longitude\": 2,\n"
                                                     "    \"units\": \"metric\"\n"
                                                     "}"));
    }
    {
        SCOPED_TRACE("never creates a file");
        TwoPlaces places;
        // With no file in either place there is nothing to update, and the empty result says so.
        EXPECT_FALSE(persist_units(places.paths(), "metric"));
        EXPECT_FALSE(QFile::exists(places.paths()[0]));
        EXPECT_FALSE(QFile::exists(places.paths()[1]));
    }
    for (const QByteArray &kept : { QByteArray("[\"units\"]"), QByteArray("{\"latitude\": 1.0,"),
                                    QByteArray("{\"units\": NaN}") }) {
        SCOPED_TRACE("a list or broken file is left untouched; the next place is used: "
                     + kept.toStdString());
        TwoPlaces places;
        write_all(places.paths()[0], kept);
        // Holds no coordinates: an object is enough for the units to be stored, a site is not
        // needed.
        write_all(places.paths()[1], "{\"units\": \"metric\"}");
        EXPECT_EQ(persist_units(places.paths(), "imperial"), places.paths()[1]);
        EXPECT_EQ(read_all(places.paths()[0]), kept);
    }
}

// location.json in the resource base is a folder, a FIFO, a file the user may not read, or sits
// with the per-user file on a full file system. Load, units persistence and save each go on to the
// per-user file where the first is of no use, never wait on a FIFO, and never change, replace or
// cut short a file they cannot write whole.
TEST(LocationFile, OddFiles)
{
    using namespace velmora::test;
    // Each record has its own latitude, 1, 10 or 30, so the value read back tells which file was
    // used and whether the save took effect.
    const QByteArray base_record
            = location_record({ 1.0, 2.0 }, QDateTime(QDate(2026, 1, 1), QTime(21, 0)), METRIC);
    const QByteArray user_record
            = location_record({ 10.0, 20.0 }, QDateTime(QDate(2026, 1, 1), QTime(21, 0)), IMPERIAL);
    const QByteArray new_record
            = location_record({ 30.0, 40.0 }, QDateTime(QDate(2026, 1, 1), QTime(21, 0)), METRIC);
    for (const OddFile kind :
         { OddFile::Directory, OddFile::Fifo, OddFile::Unreadable, OddFile::FullDisk }) {
        SCOPED_TRACE(odd_file_name(kind));
        // Printed and passed over with continue, since GTEST_SKIP would end the whole test and
        // with it the kinds that this system does support.
        if (const char *why = odd_file_unsupported(kind)) {
            std::cout << "[  SKIPPED ] " << odd_file_name(kind) << ": " << why << "\n";
            continue;
        }
        TwoPlaces places;
        const QString base = places.paths()[0];
        const QString user = places.paths()[1];
        // Declared outside the switch so that they live through the checks. They are destroyed in
        // reverse order, and all of them before places, whose folder they work on.
        std::unique_ptr<FullFileSystem> full;
        std::unique_ptr<FifoRelease> release;
        std::unique_ptr<AsNobody> nobody;
        write_all(user, user_record);
        switch (kind) {
        case OddFile::Directory:
            ASSERT_TRUE(QDir().mkpath(base));
            break;
        case OddFile::Fifo:
            // Only the parent folder is made here; the FIFO itself takes the name location.json.
            ASSERT_TRUE(QDir().mkpath(places.base()));
            ASSERT_TRUE(make_fifo(base));
            release = std::make_unique<FifoRelease>(base, 2000);
            break;
        case OddFile::Unreadable:
            // Every folder open to nobody, who owns the per-user file; the resource base's file
            // is root's and mode 0.
            for (const QString &folder :
                 { places.dir.path(), places.user(), places.user() + "/velmora",
                   places.user() + "/velmora/skyclock" })
                ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 01777), 0);
            // The folders carry the sticky bit (01777), which lets only a file's owner, the
            // folder's owner or root rename or delete it. Nobody must therefore own the per-user
            // file to be able to replace it.
            ASSERT_EQ(
                    chown(QFile::encodeName(user).constData(), AsNobody::NOBODY, AsNobody::NOBODY),
                    0);
            ASSERT_TRUE(QDir().mkpath(places.base()));
            ASSERT_TRUE(make_unreadable(base, base_record));
            // Comes last, because the chmod and chown calls above need the rights that are given
            // up here.
            nobody = std::make_unique<AsNobody>();
            break;
        case OddFile::FullDisk:
            full = std::make_unique<FullFileSystem>(places.dir.path());
            if (!full->ok()) {
                std::cout << "[  SKIPPED ] full file system: " << full->error().toStdString()
                          << "\n";
                // Inside the switch, continue still applies to the loop over the kinds, so the
                // checks below are not run.
                continue;
            }
            // Both files have to be in place before fill(); afterwards there would be no room to
            // write them.
            write_all(base, base_record);
            write_all(user, user_record);
            ASSERT_TRUE(full->fill());
            break;
        }
        // Started after the setup, so the limit of one second covers the load, the units change
        // and the save, not the making of the odd file.
        const auto started = std::chrono::steady_clock::now();

        const LoadedLocation loaded = load_location(places.paths());
        ASSERT_TRUE(loaded.site);
        // Of the four kinds only the full disk leaves the first file readable, as it hinders
        // writing and not reading. The other three must fall through to the per-user record.
        const bool base_reads = kind == OddFile::FullDisk;
        EXPECT_EQ(loaded.site->lat, base_reads ? 1.0 : 10.0);
        EXPECT_EQ(loaded.units, base_reads ? METRIC : IMPERIAL);

        // A full disk takes no write: both files stay as they were.
        const std::optional<QString> persisted = persist_units(places.paths(), METRIC);
        // Runs after the units change, so in the kinds that can be written the per-user file is
        // first updated and then replaced whole; the final bytes are those of new_record.
        const std::optional<QString> saved = save_location_file(places.paths(), new_record);
        if (kind == OddFile::FullDisk) {
            EXPECT_FALSE(persisted);
            EXPECT_FALSE(saved);
            // Compared in full, since a write that truncated the file before running out of room
            // would leave it short or empty.
            EXPECT_EQ(read_all(user), user_record);
        } else {
            EXPECT_EQ(persisted, user);
            EXPECT_EQ(saved, user);
            EXPECT_EQ(read_all(user), new_record);
        }
        // Must come before the checks below: the resource base's file has mode 0 and can be read
        // back only once the former rights are restored.
        nobody.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));

        // The odd file as it was, and nothing left beside it.
        const QFileInfo info(base);
        switch (kind) {
        case OddFile::Directory:
            EXPECT_TRUE(info.isDir());
            break;
        case OddFile::Fifo:
            EXPECT_FALSE(release->released()) << "a reader waited on the FIFO";
            // QFileInfo counts a FIFO as neither a file nor a folder, so this shows that it was
            // not replaced by an ordinary file.
            EXPECT_TRUE(info.exists() && !info.isFile() && !info.isDir());
            break;
        case OddFile::Unreadable:
        case OddFile::FullDisk:
            EXPECT_EQ(read_all(base), base_record);
            break;
        }
        // The System filter makes the listing include FIFOs, and Hidden would show temporary files
        // whose names begin with a dot. Folders are not listed, hence the empty list for that
        // kind.
        EXPECT_EQ(QDir(places.base()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  kind == OddFile::Directory ? QStringList() : QStringList({ "location.json" }));
    }
}

TEST(UnitTexts, TemperatureElevationAndButton)
{
    struct Case
    {
        std::optional<double> value;
        const char *metric_temp, *imperial_temp, *metric_elev, *imperial_elev;
    };
    // Values are in degrees Celsius or metres and are converted before rounding to one decimal:
    // 12.3 * 1.8 + 32 = 54.14 shows as 54.1, and 12.3 m is about 40.35 ft, shown as 40.4. A value
    // that is not there reads N/A without a unit.
    const Case cases[] = {
        { 12.3, "12.3\u00b0C", "54.1\u00b0F", "12.3 m", "40.4 ft" },
        { 35.0, "35.0\u00b0C", "95.0\u00b0F", "35.0 m", "114.8 ft" },
        { -40.0, "-40.0\u00b0C", "-40.0\u00b0F", "-40.0 m", "-131.2 ft" },
        { 0.25, "0.2\u00b0C", "32.5\u00b0F", "0.2 m", "0.8 ft" }, // exact tie to the even digit
        { std::nullopt, "N/A", "N/A", "N/A", "N/A" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.metric_temp);
        EXPECT_EQ(fmt_temp(c.value, METRIC), QString::fromUtf8(c.metric_temp));
        EXPECT_EQ(fmt_temp(c.value, IMPERIAL), QString::fromUtf8(c.imperial_temp));
        EXPECT_EQ(fmt_elev(c.value, METRIC), QString::fromUtf8(c.metric_elev));
        EXPECT_EQ(fmt_elev(c.value, IMPERIAL), QString::fromUtf8(c.imperial_elev));
    }
    EXPECT_EQ(units_button_text(METRIC), QString::fromUtf8("Units: \u00b0C/m"));
    EXPECT_EQ(units_button_text(IMPERIAL), QString::fromUtf8("Units: \u00b0F/ft"));
}

TEST(UnitTexts, DefaultUnitsFromLocale)
{
    // The country must be exactly US at the end of the name, in either case; en_USX, a bare C and
    // an empty name all fall back to metric.
    EXPECT_EQ(default_units("en_US"), IMPERIAL);
    EXPECT_EQ(default_units("es_us"), IMPERIAL);
    EXPECT_EQ(default_units("en_GB"), METRIC);
    EXPECT_EQ(default_units("C"), METRIC);
    EXPECT_EQ(default_units(""), METRIC);
    EXPECT_EQ(default_units("en_USX"), METRIC);
}

TEST(ClockTexts, GmtOffsetAndHourKey)
{
    // The sign comes from the seconds and the digits from the size with odd seconds dropped: 5 *
    // 3600 + 2700 = 20700 gives +05:45, and -59 is less than a minute, so its digits are all zero
    // while the minus stays.
    const std::pair<int, const char *> offsets[] = {
        { 0, "GMT+00:00" },
        { -(3 * 3600 + 1800), "GMT-03:30" },
        { 5 * 3600 + 2700, "GMT+05:45" },
        { 3600, "GMT+01:00" },
        { 14 * 3600, "GMT+14:00" },
        { -59, "GMT-00:00" },
    };
    for (const auto &[seconds, text] : offsets)
        EXPECT_EQ(gmt_offset_text(seconds), text) << seconds;
    // The key cuts down to the hour and never rounds: 21:37:59 belongs to 21:00, not 22:00.
    EXPECT_EQ(hour_key(QDateTime(QDate(2024, 12, 15), QTime(21, 37, 59))), "2024-12-15T21:00");
    EXPECT_EQ(hour_key(QDateTime(QDate(2025, 1, 2), QTime(0, 0))), "2025-01-02T00:00");
}
