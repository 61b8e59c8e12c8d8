/*
 * Runs the sky-events program with argument lists as a script would and judges it by its exit
 * status, its two output streams and the chart files it writes. Most checks go through JSON: a run
 * is parsed, its printed times are turned back into minutes, and these are held against the
 * reference nights, the single-date form of the same tool or the pixels of a chart. The chart
 * checks take row positions, scale and colours from velmora::sky::chart, so layout and
 * expectations move together. Each test makes its own runs and shares no results with another; the
 * one piece of process-wide state touched is QT_QPA_PLATFORM, which is put back after the run that
 * needs it.
 */
#include "ephemeris/night_chart.h"
#include "reference_nights.h"
#include "tests/run_tool.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

namespace {

using json = nlohmann::ordered_json;
using velmora::test::lf_text;
using velmora::test::ToolRun;

// A status of -1 is taken to mean that the program could not be started. That is recorded with
// ADD_FAILURE, not an ASSERT, because gtest's fatal assertions cannot be used in a function that
// returns a value; the caller still gets the run and goes on to its own checks.
ToolRun run_tool(const std::vector<std::string> &args)
{
    const ToolRun run = velmora::test::run_tool(SKY_EVENTS, args);
    if (run.status == -1)
        ADD_FAILURE() << "cannot run " << SKY_EVENTS;
    return run;
}

// The format option goes in front of the caller's arguments, so latitude and longitude stay last.
// A failed run or any text on standard error is reported here, and the caller still gets a value
// to look at.
json plan_json(const std::vector<std::string> &args)
{
    std::vector<std::string> all = args;
    all.insert(all.begin(), { "--format", "json" });
    const ToolRun run = run_tool(all);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // With exceptions off, nlohmann::json answers broken text with a discarded value, which is not
    // an object, so the caller's checks fail instead of a parse error ending the test.
    return json::parse(run.out, nullptr, false);
}

// The line of a single-date run that starts with `head`, without it.
std::string label(const std::vector<std::string> &args, const std::string &head)
{
    const ToolRun run = run_tool(args);
    const std::size_t at = run.out.find(head);
    // Five characters are the length of "HH:MM". A missing label gives an empty text, which cannot
    // equal the five characters cut from a JSON time, so the comparison in the caller fails there.
    return at == std::string::npos ? "" : run.out.substr(at + head.size(), 5);
}

// The order is part of the check: a night's keys must come in just this order, and the CSV header
// below lists the same columns. Indexes 1 to 10, sunset to moonset, are the instants; a key added
// among them moves the bounds of the loop that tests their form.
const char *const KEYS[] = { "date",
                             "sunset",
                             "dusk_civil",
                             "dusk_nautical",
                             "dusk_astronomical",
                             "dawn_astronomical",
                             "dawn_nautical",
                             "dawn_civil",
                             "sunrise",
                             "moonrise",
                             "moonset",
                             "moon_illumination",
                             "dark_hours",
                             "moon_free_hours",
                             "moon_free",
                             "note" };

TEST(NightPlanTool, JsonHasTheShapeScriptsRead)
{
    struct Case
    {
        // The test reads these by position: the start date is at index 3, the count of nights at 1
        // when "--nights" comes first and otherwise at 5, and latitude and longitude are the last
        // two. A new case has to keep to that.
        std::vector<std::string> args;
        const char *zone;
        const char *note; // of the first night, "" for null
    };
    const Case CASES[] = {
        { { "--nights", "3", "--from", "2027-01-01", "--tz", "Europe/Berlin", "52.52", "13.405" },
          "Europe/Berlin",
          "" },
        { { "--utc-offset", "+01:00", "--from", "2027-06-21", "--nights", "2", "51.5", "-0.1" },
          "+01:00",
          "no astronomical darkness" },
        { { "--nights", "1", "--from", "2027-06-21", "--tz", "Arctic/Longyearbyen", "78.22",
            "15.65" },
          "Arctic/Longyearbyen",
          "sun does not set" },
        { { "--nights", "1", "--from", "2027-12-21", "--tz", "Arctic/Longyearbyen", "78.22",
            "15.65" },
          "Arctic/Longyearbyen",
          "polar night" },
    };
    // Minute precision and a numeric offset: seconds or a "Z" would not match. The fixed width is
    // what lets other tests cut date, time and offset out by index.
    const std::regex instant(R"(\d{4}-\d\d-\d\dT\d\d:\d\d[+-]\d\d:\d\d)");
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.zone + std::string(" ") + c.args[3]);
        const json out = plan_json(c.args);
        ASSERT_TRUE(out.is_object());
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out["site"]["lat"], std::stod(c.args[c.args.size() - 2]));
        EXPECT_EQ(out["site"]["lon"], std::stod(c.args.back()));
        EXPECT_EQ(out["site"]["zone"], c.zone);
        const json &nights = out["nights"];
        ASSERT_TRUE(nights.is_array());
        EXPECT_EQ(nights.size(), std::size_t(std::stoi(c.args[c.args[0] == "--nights" ? 1 : 5])));
        for (const json &night : nights) {
            // The keys in their order: the dump of an ordered object.
            std::vector<std::string> keys;
            for (auto it = night.begin(); it != night.end(); ++it)
                keys.push_back(it.key());
            // An ASSERT, because the lookups below index a const object, where nlohmann's
            // operator[] needs the key to exist.
            ASSERT_EQ(keys, std::vector<std::string>(std::begin(KEYS), std::end(KEYS)));
            for (int k = 1; k <= 10; ++k) {
                const json &t = night[KEYS[k]];
                // Null stands for an event that does not happen in that night, such as sunset
                // during polar night.
                EXPECT_TRUE(t.is_null()
                            || (t.is_string() && std::regex_match(t.get<std::string>(), instant)))
                        << KEYS[k] << " " << t;
            }
            EXPECT_TRUE(night["moon_illumination"].is_number_integer());
            EXPECT_GE(night["moon_illumination"], 0);
            EXPECT_LE(night["moon_illumination"], 100);
            EXPECT_TRUE(night["dark_hours"].is_number());
            // Moon-free time is counted within the dark time, so it can equal the dark hours but
            // not exceed them. Both are numbers even in a night without darkness.
            EXPECT_LE(night["moon_free_hours"].get<double>(), night["dark_hours"].get<double>());
            for (const json &window : night["moon_free"]) {
                ASSERT_EQ(window.size(), 2u);
                // Text order is time order here because the fields run from year to minute at
                // fixed width and both ends of a window in these cases have the same offset. Being
                // strict, it also refuses a window that starts and ends in the same printed
                // minute.
                EXPECT_LT(window[0].get<std::string>(), window[1].get<std::string>());
            }
        }
        const json &first = nights[0];
        if (*c.note) {
            EXPECT_EQ(first["note"], c.note);
            // Under "polar night" the sun stays below the horizon but can still cross the
            // astronomical line, so a dusk is allowed there. The other two special notes mean that
            // this darkness is not reached, so the dusk must be null.
            EXPECT_TRUE(first["dusk_astronomical"].is_null() || first["note"] == "polar night");
        } else {
            EXPECT_TRUE(first["note"].is_null());
            EXPECT_FALSE(first["moon_free"].empty());
        }
    }
}

// The plan's sunset and sunrise are the single-date form's labels, in the offset of each instant:
// the night of 27 March 2027 in Berlin ends in summer time.
TEST(NightPlanTool, EachTimeInTheOffsetOfItsInstant)
{
    const json out = plan_json({ "--nights", "3", "--from", "2027-03-26", "--tz", "Europe/Berlin",
                                 "52.52", "13.405" });
    ASSERT_EQ(out["nights"].size(), 3u);
    struct Case
    {
        int night;
        const char *key;
        const char *date;
        const char *offset;
        const char *label;
    };
    // Night 1 has both offsets: its sunset is still at +01:00 and its sunrise, after the change,
    // at +02:00. The nights on either side show that the switch comes neither early nor late.
    const Case CASES[] = {
        { 0, "sunset", "2027-03-26", "+01:00", "Sunset: " },
        { 0, "sunrise", "2027-03-27", "+01:00", "Sunrise: " },
        { 1, "sunset", "2027-03-27", "+01:00", "Sunset: " },
        { 1, "sunrise", "2027-03-28", "+02:00", "Sunrise: " },
        { 2, "sunset", "2027-03-28", "+02:00", "Sunset: " },
    };
    for (const Case &c : CASES) {
        SCOPED_TRACE(std::string(c.key) + " " + c.date);
        const std::string t = out["nights"][c.night][c.key];
        EXPECT_EQ(t.substr(0, 10), c.date);
        // In "2027-03-28T06:50+02:00" the date takes characters 0 to 9, the time 11 to 15, and the
        // offset starts at 16.
        EXPECT_EQ(t.substr(16), c.offset);
        // The single-date form is given the date and offset of the event itself, not of the night,
        // so a sunrise is looked up under the following day. The two must agree to the printed
        // minute.
        EXPECT_EQ(t.substr(11, 5), label({ "52.52", "13.405", c.date, c.offset }, c.label));
    }
    // A night is named after the date of its evening, though its sunrise falls on the 28th.
    EXPECT_EQ(out["nights"][1]["date"], "2027-03-27");
}

// The instant a printed time "2028-03-26T05:41+02:00" names, in whole minutes since 1970Z, and
// its offset.
std::pair<long long, std::string> minute_of(const std::string &t)
{
    // Expects a complete printed instant; std::stoi throws on a text without digits, so callers
    // check for null first.
    const long long days = velmora::sky::days_from_date(
            { std::stoi(t.substr(0, 4)), std::stoi(t.substr(5, 2)), std::stoi(t.substr(8, 2)) });
    const long long local
            = days * 1440 + std::stoi(t.substr(11, 2)) * 60 + std::stoi(t.substr(14, 2));
    const std::string offset = t.substr(16);
    // Local time is ahead of UTC by the offset, so the offset is taken off: 05:41+02:00 is 341 -
    // 120 = 221 minutes into the UTC day, or 03:41.
    return { local - velmora::sky::test::offset_seconds(offset) / 60, offset };
}

// Writes an offset in seconds the way the tool prints it: -12600 gives 210 minutes and so
// "-03:30", and 0 gives "+00:00". The sign comes from the whole offset and not from the hours, so
// that -1800 becomes "-00:30" and does not lose its minus.
std::string offset_text(int offset_s)
{
    const int minutes = std::abs(offset_s) / 60;
    // Works for 0 to 99, one character for each digit.
    const auto two = [](int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); };
    return (offset_s < 0 ? "-" : "+") + two(minutes / 60) + ':' + two(minutes % 60);
}

// A year of nights above the Arctic circle in the zone of the time-zone database, against the
// other ephemeris's nights in the same zone (its summer time written out by the European rule):
// every night's date, each event to the printed minute (dusk and dawn within one, sunset, sunrise
// and the moon within two), each in the offset of its own instant across both changes, the
// moon-free windows and the special nights.
TEST(NightPlanTool, AYearInAZoneAgreesWithTheReferenceEphemeris)
{
    std::vector<velmora::sky::test::ReferenceNight> rows;
    for (const auto &r : velmora::sky::test::read_reference_nights()) {
        if (r.zone == "Europe/Oslo")
            rows.push_back(r);
    }
    // 2028 is a leap year. The count is fixed before the loop pairs row n with night n, since one
    // missing row would shift the later pairs by a day.
    ASSERT_EQ(rows.size(), 366u);
    const json out = plan_json({ "--nights", "366", "--from", "2028-01-01", "--tz", "Europe/Oslo",
                                 "69.6492", "18.9553" });
    ASSERT_EQ(out["nights"].size(), rows.size());
    int changes = 0;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const auto &r = rows[n];
        const json &night = out["nights"][n];
        SCOPED_TRACE(r.line);
        // 12 is the length of "Europe/Oslo,"; the ten characters after it in the reference line
        // are the date of the night.
        EXPECT_EQ(night["date"], r.line.substr(r.line.find("Europe/Oslo,") + 12, 10));
        // Compares a printed time with a reference given in seconds after the start of the night.
        // The tolerance counts whole minutes after both sides are cut to the minute: a reference
        // at 05:41:50 counts as 05:41, so a printed 05:42 is one minute off.
        const auto expect_at = [&](const json &printed, double reference_s, long long tolerance) {
            const long long instant = r.start_utc + static_cast<long long>(std::floor(reference_s));
            const auto [minute, offset] = minute_of(printed);
            EXPECT_LE(std::llabs(minute - instant / 60), tolerance) << printed;
            // The offset is looked up at the reference instant, so a time printed with the offset
            // of the night's start fails once the change has passed.
            EXPECT_EQ(offset, offset_text(r.offset_at(instant))) << printed;
        };
        for (int i = 0; i < velmora::sky::test::EVENT_COUNT; ++i) {
            const char *key = velmora::sky::test::EVENT_NAMES[i];
            SCOPED_TRACE(key);
            // An ASSERT, because a null that got through to expect_at could not be converted to
            // the text that minute_of takes.
            ASSERT_EQ(night[key].is_null(), !r.events[i].has_value());
            if (r.events[i]) {
                // Indexes 1 to 6 are the three dusks and three dawns; 0 and 7 are sunset and
                // sunrise, and the moon's events follow. These get the wider tolerance of two
                // minutes.
                const bool twilight = i > 0 && i < 7;
                expect_at(night[key], *r.events[i], twilight ? 1 : 2);
            }
        }
        // Equal counts are needed before the windows are compared pair by pair, as the index runs
        // over the reference's windows.
        ASSERT_EQ(night["moon_free"].size(), r.moon_free.size());
        for (std::size_t w = 0; w < r.moon_free.size(); ++w) {
            expect_at(night["moon_free"][w][0], r.moon_free[w].first, 2);
            expect_at(night["moon_free"][w][1], r.moon_free[w].second, 2);
        }
        EXPECT_EQ(night["note"].is_null() ? std::string() : night["note"].get<std::string>(),
                  r.note);
        if (r.change_utc)
            ++changes;
    }
    // Proves that the rows really hold a night for each of the two changes; without them the
    // offset checks would pass without ever crossing one.
    EXPECT_EQ(changes, 2);
}

TEST(NightPlanTool, TextAndCsvHaveALinePerNight)
{
    // Four nights deep in the polar night, so that each row is known to end with the same note.
    const std::vector<std::string> site
            = { "--nights", "4",    "--from", "2027-12-19", "--tz", "Arctic/Longyearbyen",
                "78.22",    "15.65" };
    std::vector<std::string> csv_args = site;
    // The options follow the coordinates here, so this run also shows that they are accepted after
    // the positional arguments.
    csv_args.insert(csv_args.end(), { "--format", "csv" });
    const ToolRun csv = run_tool(csv_args);
    EXPECT_EQ(csv.status, 0);
    // Read by lines: the text is the platform's console text of these lines.
    const std::string csv_out = lf_text(csv.out);
    EXPECT_EQ(csv_out.substr(0, csv_out.find('\n')),
              "date,sunset,dusk_civil,dusk_nautical,dusk_astronomical,dawn_astronomical,"
              "dawn_nautical,dawn_civil,sunrise,moonrise,moonset,moon_illumination,dark_hours,"
              "moon_free_hours,moon_free,note");
    std::vector<std::string> rows;
    std::string rest = csv_out;
    // Takes one line at a time up to its newline. What is left over must be empty, which proves
    // that the last line is ended too.
    for (std::size_t nl; (nl = rest.find('\n')) != std::string::npos; rest = rest.substr(nl + 1))
        rows.push_back(rest.substr(0, nl));
    EXPECT_EQ(rest, "");
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // 15 commas make the 16 columns of the header. The count has to hold for absent events as
        // well, whose fields stay in place, and for the moon-free windows, which must not bring
        // commas of their own.
        EXPECT_EQ(std::count(rows[i].begin(), rows[i].end(), ','), 15) << rows[i];
        // ",polar night" is 12 characters long; the comma shows that the note fills its whole
        // column.
        EXPECT_EQ(rows[i].substr(rows[i].size() - 12), ",polar night") << rows[i];
    }
    EXPECT_EQ(rows[1].substr(0, 11), "2027-12-19,");

    const ToolRun text = run_tool(site);
    EXPECT_EQ(text.status, 0);
    const std::string text_out = lf_text(text.out);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text_out.rfind("Site 78.22, 15.65, zone Arctic/Longyearbyen", 0), 0u) << text_out;
    // Six lines: the four nights and two others, the first of which names the site.
    EXPECT_EQ(std::count(text_out.begin(), text_out.end(), '\n'), 6);
    // The fourth night from 19 December is the 22nd, so this finds the last row.
    EXPECT_NE(text_out.find("\n2027-12-22 "), std::string::npos);
    EXPECT_NE(text_out.find("polar night\n"), std::string::npos);
}

// The clock is read on both sides of the run, because local midnight may pass while the tool
// works; the date of either reading is right.
TEST(NightPlanTool, FromDefaultsToTodaysLocalDate)
{
    const std::time_t before = std::time(nullptr);
    const json out = plan_json({ "--nights", "1", "--utc-offset", "-03:30", "10", "20" });
    const std::time_t after = std::time(nullptr);
    const auto date_of = [](std::time_t t) {
        // Shifting the instant by the offset lets gmtime give the local date whatever zone the
        // machine is in: 02:00 UTC on the 5th becomes 22:30 on the 4th.
        t -= 3 * 3600 + 30 * 60;
        char text[11];
        std::strftime(text, sizeof text, "%Y-%m-%d", std::gmtime(&t));
        return std::string(text);
    };
    ASSERT_EQ(out["nights"].size(), 1u);
    const std::string date = out["nights"][0]["date"];
    EXPECT_TRUE(date == date_of(before) || date == date_of(after)) << date;
}

// A refused run ends with status 2, prints nothing on standard output and explains itself in one
// line on standard error, so a script never takes a partial plan for a result.
TEST(NightPlanTool, RefusesBadArguments)
{
    struct Case
    {
        std::vector<std::string> args;
        const char *message; // part of the one line on standard error
    };
    // Most cases break one thing in an otherwise good call, so the message can be tied to its
    // cause. 0 and 367 lie just outside the accepted counts, and 29 February 2027 does not exist.
    // When both a zone and an offset are given, the message is about the one that comes second,
    // hence the pair in both orders.
    const Case CASES[] = {
        { { "--nights", "2", "51.5", "-0.1" }, "--tz or --utc-offset" },
        { { "--tz", "Europe/Berlin", "51.5", "-0.1" }, "--nights is missing" },
        { { "--nights", "0", "--tz", "UTC", "51.5", "-0.1" }, "nights" },
        { { "--nights", "367", "--tz", "UTC", "51.5", "-0.1" }, "nights" },
        { { "--nights", "1.5", "--tz", "UTC", "51.5", "-0.1" }, "nights" },
        { { "--nights", "2", "--nights", "3", "--tz", "UTC", "51.5", "-0.1" }, "nights" },
        { { "--nights", "2", "--tz", "Europe/Nowhere", "51.5", "-0.1" }, "zone" },
        { { "--nights", "2", "--tz", "UTC", "--utc-offset", "+01:00", "51.5", "-0.1" }, "offset" },
        { { "--nights", "2", "--utc-offset", "+01:00", "--tz", "UTC", "51.5", "-0.1" }, "zone" },
        { { "--nights", "2", "--utc-offset", "+0100", "51.5", "-0.1" }, "offset" },
        { { "--nights", "2", "--utc-offset", "+14:30", "51.5", "-0.1" }, "offset" },
        { { "--nights", "2", "--tz", "UTC", "--from", "2027-02-29", "51.5", "-0.1" }, "from" },
        { { "--nights", "2", "--tz", "UTC", "--from", "27-01-01", "51.5", "-0.1" }, "from" },
        { { "--nights", "2", "--tz", "UTC", "--format", "xml", "51.5", "-0.1" }, "format" },
        { { "--nights", "2", "--tz", "UTC", "--colour", "red", "51.5", "-0.1" }, "unknown option" },
        { { "--nights", "2", "--tz", "UTC", "51.5" }, "usage:" },
        { { "--nights", "2", "--tz", "UTC", "51.5", "-0.1", "3" }, "usage:" },
        { { "--nights", "2", "--tz" }, "needs a value" },
        { { "--nights", "2", "--tz", "UTC", "91", "-0.1" }, "latitude" },
        { { "--nights", "2", "--tz", "UTC", "51,5", "-0.1" }, "latitude" },
        { { "--nights", "2", "--tz", "UTC", "51.5", "-180.5" }, "longitude" },
        { { "--nights", "2", "--tz", "UTC", "--from", "9998-12-31", "51.5", "-0.1" }, "9998" },
    };
    for (const Case &c : CASES) {
        // The brackets keep the arguments apart in the trace, where "51,5" or a missing value
        // would otherwise be hard to see.
        std::string joined;
        for (const std::string &a : c.args)
            joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        const ToolRun run = run_tool(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("sky-events: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Needed before the next check: for an empty text both find and size() - 1 give npos, and
        // the two would compare equal.
        ASSERT_FALSE(run.err.empty());
        // The first newline being the last character means exactly one line, and an ended one.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
    }
}

} // namespace

namespace {

// Minutes after local noon of an instant "2027-01-08T16:11+01:00" of the night of `date`.
int minutes_after_noon(const std::string &t, const std::string &date)
{
    const int minutes = std::stoi(t.substr(11, 2)) * 60 + std::stoi(t.substr(14, 2));
    // A night runs from noon to noon, so a time on its own date loses 720 minutes and one on the
    // next day gains them: 16:11 gives 971 - 720 = 251, and 08:10 the next morning 490 + 720 =
    // 1210. Any date other than the night's own is taken as the next day.
    return t.substr(0, 10) == date ? minutes - 720 : minutes + 720;
}

// The chart read back: every pixel night-safe, and the bands and the moon's bar where the plan's
// events put them.
TEST(NightPlanTool, ChartShowsTheBandsWhereTheEventsAre)
{
    namespace chart = velmora::sky::chart;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string png = dir.filePath(QStringLiteral("plan.png")).toStdString();
    // The JSON and the chart come from one run, so the times and the pixels describe the same
    // plan.
    const json out = plan_json({ "--nights", "40", "--from", "2027-01-01", "--utc-offset", "+01:00",
                                 "--chart", png, "52.52", "13.405" });
    const QImage image(QString::fromStdString(png));
    std::remove(png.c_str());
    ASSERT_FALSE(image.isNull());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Night-safe means that green and blue stay at or below 80; red is left free.
            ASSERT_TRUE(c.green() <= 80 && c.blue() <= 80) << x << "," << y;
        }
    }
    ASSERT_EQ(out["nights"].size(), 40u);
    // The band between the nautical and the astronomical line has no colour function of its own
    // here; it is the nautical colour with its brightness divided by 1.5.
    const QColor twilight = chart::nautical_colour().darker(150);
    struct Edge
    {
        const char *key;
        QColor before, after;
    };
    // The colours on the left and right of each crossing, in the order time runs along a row.
    // These events must be present in all 40 nights, which holds for Berlin in January and early
    // February.
    const Edge EDGES[] = {
        { "sunset", chart::day_colour(), chart::civil_colour() },
        { "dusk_civil", chart::civil_colour(), chart::nautical_colour() },
        { "dusk_nautical", chart::nautical_colour(), twilight },
        { "dusk_astronomical", twilight, chart::astronomical_colour() },
        { "dawn_astronomical", chart::astronomical_colour(), twilight },
        { "sunrise", chart::civil_colour(), chart::day_colour() },
    };
    int moonrises = 0;
    for (int i = 0; i < 40; ++i) {
        const json &night = out["nights"][i];
        const std::string date = night["date"];
        SCOPED_TRACE(date);
        const int top = chart::row_top(i);
        // The column of an instant: the left margin plus its share of the hours' width, cut to a
        // whole pixel.
        const auto column = [&](const json &t) {
            return chart::LEFT + minutes_after_noon(t, date) * chart::HOUR_PX / 60;
        };
        for (const Edge &e : EDGES) {
            SCOPED_TRACE(e.key);
            const int x = column(night[e.key]);
            // Two pixels to each side of the crossing, so that rounding to the minute and to the
            // pixel does not decide the result. The row's top line of pixels is read because the
            // moon's bar lies lower and would cover the bands.
            EXPECT_EQ(image.pixelColor(x - 2, top), e.before);
            EXPECT_EQ(image.pixelColor(x + 2, top), e.after);
        }
        if (!night["moonrise"].is_null()) {
            const int x = column(night["moonrise"]);
            // The moon's bar is looked for at the middle height of the row: absent just before
            // moonrise and there just after.
            EXPECT_NE(image.pixelColor(x - 2, top + (chart::ROW_PX - 1) / 2), chart::moon_colour());
            EXPECT_EQ(image.pixelColor(x + 2, top + (chart::ROW_PX - 1) / 2), chart::moon_colour());
            ++moonrises;
        }
    }
    // Nights without a moonrise are skipped above, so this makes sure that enough of them were
    // really checked.
    EXPECT_GE(moonrises, 30);
}

struct SvgRect
{
    QRectF rect;
    QColor fill;
};

// The filled rectangles of an SVG in the order they are drawn, each with its group's fill.
std::vector<SvgRect> svg_rects(const std::string &svg)
{
    // One pass over the opening tags, with no tree built: a rectangle gets the fill of the last
    // group opened before it, and closing tags are ignored. That suits a file in which each group
    // sets the fill for the rectangles that follow it.
    std::vector<SvgRect> rects;
    const std::regex tag("<(g|rect)\\b([^>]*)>");
    const auto attribute = [](const std::string &attrs, const std::string &name) {
        std::smatch m;
        // The name must stand at the start or after white space, so that asking for "x" does not
        // find "rx".
        const std::regex pattern("(?:^|\\s)" + name + "=\"([^\"]*)\"");
        return std::regex_search(attrs, m, pattern) ? m[1].str() : std::string();
    };
    QColor fill;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tag); it != std::sregex_iterator();
         ++it) {
        const std::string attrs = (*it)[2];
        if ((*it)[1] == "g") {
            fill = QColor(QString::fromStdString(attribute(attrs, "fill")));
            const std::string transform = attribute(attrs, "transform");
            // The rectangles are read as chart pixels without applying any transform, so only the
            // identity may appear.
            EXPECT_TRUE(transform.empty() || transform == "matrix(1,0,0,1,0,0)") << transform;
            continue;
        }
        rects.push_back({ QRectF(std::stod(attribute(attrs, "x")), std::stod(attribute(attrs, "y")),
                                 std::stod(attribute(attrs, "width")),
                                 std::stod(attribute(attrs, "height"))),
                          fill });
    }
    return rects;
}

// The SVG chart: every colour it names night-safe, and its rectangles paint each night's row as
// the PNG of the same plan does, across a summer-time change.
TEST(NightPlanTool, SvgChartIsNightSafeAndDrawsWhatThePngDraws)
{
    namespace chart = velmora::sky::chart;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string svg_path = dir.filePath(QStringLiteral("plan.svg")).toStdString();
    const std::string png_path = dir.filePath(QStringLiteral("plan.png")).toStdString();
    // Thirty nights from 10 March 2028 reach past the change to summer time on the 26th.
    const int NIGHTS = 30;
    for (const std::string &path : { svg_path, png_path }) {
        const ToolRun run
                = run_tool({ "--nights", std::to_string(NIGHTS), "--from", "2028-03-10", "--tz",
                             "Europe/Oslo", "--chart", path, "69.6492", "18.9553" });
        ASSERT_EQ(run.status, 0) << run.err;
    }
    std::ifstream in(svg_path);
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const QImage png(QString::fromStdString(png_path));
    std::remove(svg_path.c_str());
    std::remove(png_path.c_str());
    ASSERT_EQ(svg.rfind("<?xml", 0), 0u);
    ASSERT_NE(svg.find("<svg"), std::string::npos);
    ASSERT_FALSE(png.isNull());

    // Every colour: a fill, a stroke or any other paint, as #rrggbb or by name.
    const std::regex paint("(?:fill|stroke|color|stop-color)=\"([^\"]*)\"");
    int colours = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), paint);
         it != std::sregex_iterator(); ++it) {
        const std::string value = (*it)[1];
        if (value == "none")
            continue;
        const QColor c(QString::fromStdString(value));
        ASSERT_TRUE(c.isValid()) << value;
        ASSERT_TRUE(c.green() <= 80 && c.blue() <= 80) << value;
        ++colours;
    }
    // Guards against a pattern that finds nothing, which would let the colour check pass on an
    // empty set.
    EXPECT_GE(colours, 100);
    // Colours written as rgb(...) or inside a style attribute would escape the pattern above, so
    // neither form may occur.
    EXPECT_EQ(svg.find("rgb("), std::string::npos);
    EXPECT_EQ(svg.find(" style="), std::string::npos);

    const std::vector<SvgRect> rects = svg_rects(svg);
    ASSERT_GE(rects.size(), std::size_t(NIGHTS) * 4);
    // The colour a viewer would see at a pixel: later rectangles paint over earlier ones, so the
    // last match wins. The pixel's centre is tested because QRectF::contains counts the edges as
    // inside, and a corner could belong to two neighbours. Where nothing is drawn the colour stays
    // invalid and matches no pixel of the PNG.
    const auto svg_colour = [&](int x, int y) {
        QColor c;
        for (const SvgRect &r : rects) {
            if (r.rect.contains(x + 0.5, y + 0.5))
                c = r.fill;
        }
        return c;
    };
    int moon = 0;
    for (int i = 0; i < NIGHTS; ++i) {
        SCOPED_TRACE(i);
        const int top = chart::row_top(i);
        // The top line shows the bands alone, the middle one also the moon's bar.
        for (const int y : { top, top + (chart::ROW_PX - 1) / 2 }) {
            for (int x = chart::LEFT; x < chart::LEFT + 24 * chart::HOUR_PX; ++x) {
                ASSERT_EQ(svg_colour(x, y), png.pixelColor(x, y)) << x << "," << y;
                moon += png.pixelColor(x, y) == chart::moon_colour();
            }
        }
    }
    // Shows that the moon's bar was part of the comparison and not missing from both charts alike.
    EXPECT_GT(moon, 1000);
}

// Two ways to fail: a folder that does not exist, and a file name whose ending is not a chart
// format the tool writes. Both end with status 2.
TEST(NightPlanTool, RefusesAChartItCannotWrite)
{
    const ToolRun run = run_tool({ "--nights", "1", "--utc-offset", "+00:00", "--chart",
                                   "/nonexistent/folder/plan.png", "10", "20" });
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("sky-events: cannot write the chart", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1);
    const ToolRun svg = run_tool(
            { "--nights", "1", "--utc-offset", "+00:00", "--chart", "plan.jpg", "10", "20" });
    EXPECT_EQ(svg.status, 2);
    EXPECT_NE(svg.err.find("chart"), std::string::npos);
}

} // namespace

namespace {

// A platform plugin that does not load: one line on standard error and status 2, and no chart.
// Qt itself would stop there with a message box on Windows and wait for OK.
TEST(NightPlanTool, SaysSoWhenThePlatformPluginDoesNotLoad)
{
    const QByteArray before = qgetenv("QT_QPA_PLATFORM");
    // Kept apart from the value because qgetenv gives an empty result both for an unset variable
    // and for an empty one, and the two are restored differently.
    const bool was_set = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "nosuchplatform");
    const ToolRun run = run_tool({ "--nights", "1", "--utc-offset", "+00:00", "--chart",
                                   "no-platform.png", "10", "20" });
    // Put back before the first check, so that later runs from this process get their usual
    // platform whatever the outcome here.
    if (was_set)
        qputenv("QT_QPA_PLATFORM", before);
    else
        qunsetenv("QT_QPA_PLATFORM");
    EXPECT_EQ(run.status, 2);
    // The compared text stops before the folder, which differs from machine to machine.
    EXPECT_EQ(run.err.rfind("sky-events: cannot draw the chart: Qt's nosuchplatform platform "
                            "plugin is not in ",
                            0),
              0u)
            << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(QFileInfo::exists("no-platform.png"));
}

} // namespace
