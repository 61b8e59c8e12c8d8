/*
 * Parses the command line for a run of nights, computes one plan per night and prints them as a
 * text table, CSV or JSON, with an optional chart file. The options are read in full first, then
 * turned into one function from an instant to its UTC offset; that function picks the default
 * start date, goes into each plan and later formats the printed times. The plans are gathered
 * before any output and the chart is written before the printing, so a failure in either leaves
 * standard output empty and ends with status 2. The three formatters share the date and time
 * helpers.
 */
#include "night_plan_tool.h"

#include "core/paint_platform.h"
#include "core/resource_path.h"
#include "night_chart.h"
#include "night_plan.h"
#include "text/number_text.h"
#include "tool_args.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QTimeZone>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace {

using velmora::sky::LocalDate;
using velmora::sky::NightPlan;
using velmora::sky::read_date;
using velmora::sky::read_digits;
using velmora::sky::read_offset;
using velmora::sky::ZoneOffset;

constexpr const char *USAGE
        = "usage: sky-events --nights N [--from YYYY-MM-DD] (--tz ZONE | --utc-offset +HH:MM) "
          "[--format text|csv|json] [--chart FILE.png|FILE.svg] LAT LON";

// Returns the exit status itself, so that a caller can report and leave in one statement, `return
// fail(...)`.
int fail(const std::string &message)
{
    std::fprintf(stderr, "sky-events: %s\n", message.c_str());
    return 2;
}

std::string quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

// Holds for 0 to 99 only, as each digit is made by adding to '0': 7 gives "07", while 100 would
// give a character past '9'.
std::string two(long long v)
{
    return { char('0' + v / 10), char('0' + v % 10) };
}

// The year goes through two() in halves, 2027 as 20 and 27, which keeps four digits for early
// years: 812 gives "0812".
std::string date_text(const LocalDate &d)
{
    return two(d.year / 100) + two(d.year % 100) + '-' + two(d.month) + '-' + two(d.day);
}

// The sign is read from the original value and the digits from its absolute value. Taking it from
// the hours would lose it for offsets under an hour: -1800 gives a = 30 and "-00:30".
std::string offset_text(int offset_s)
{
    const int a = std::abs(offset_s) / 60;
    return (offset_s < 0 ? "-" : "+") + two(a / 60) + ':' + two(a % 60);
}

// An instant on the local clock of its own offset, to the minute (seconds dropped, as the
// labels do): "2027-01-01T18:03+01:00", or "18:03" for the table.
struct LocalTime
{
    std::string date;
    std::string clock;
    std::string offset;
};

// The offset is looked up for this very instant, so two times of one night can carry different
// offsets across a clock change. The day number is rounded down, also before 1970, to keep the
// minutes within 0 to 1439: local = -1 gives day -1 and minute 1439, which is 23:59 on 1969-12-31.
LocalTime local_time(double utc_s, const ZoneOffset &offset_at)
{
    const long long whole = static_cast<long long>(std::floor(utc_s));
    const int offset = offset_at(whole);
    const long long local = whole + offset;
    const long long days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
    const long long minutes = (local - days * 86400) / 60;
    return { date_text(velmora::sky::date_from_days(days)),
             two(minutes / 60) + ':' + two(minutes % 60), offset_text(offset) };
}

std::string iso(double utc_s, const ZoneOffset &offset_at)
{
    const LocalTime t = local_time(utc_s, offset_at);
    return t.date + 'T' + t.clock + t.offset;
}

// Keeps the JSON values numbers rather than text, at the two decimals the other formats print:
// 7.456 becomes 7.46.
double hundredths(double hours)
{
    return std::round(hours * 100.0) / 100.0;
}

// Ties an output name to a field of NightPlan through a pointer to member, so that one loop can
// read the events of a night by n.*(e.member).
struct Event
{
    const char *key;
    std::optional<double> NightPlan::*member;
};

// The order here is the order of the JSON keys and of the CSV columns, header and rows alike. The
// text table spells out its own columns, so an event added here has to be added there by hand.
const Event EVENTS[] = {
    { "sunset", &NightPlan::sunset },
    { "dusk_civil", &NightPlan::dusk_civil },
    { "dusk_nautical", &NightPlan::dusk_nautical },
    { "dusk_astronomical", &NightPlan::dusk_astronomical },
    { "dawn_astronomical", &NightPlan::dawn_astronomical },
    { "dawn_nautical", &NightPlan::dawn_nautical },
    { "dawn_civil", &NightPlan::dawn_civil },
    { "sunrise", &NightPlan::sunrise },
    { "moonrise", &NightPlan::moonrise },
    { "moonset", &NightPlan::moonset },
};

int percent(const NightPlan &n)
{
    return int(std::lround(n.moon_lit_fraction * 100.0));
}

std::string json_of(double lat, double lon, const std::string &zone,
                    const std::vector<NightPlan> &nights, const ZoneOffset &offset_at)
{
    // The ordered variant keeps keys as inserted; the plain json type would sort them by name.
    nlohmann::ordered_json out;
    out["site"] = { { "lat", lat }, { "lon", lon }, { "zone", zone } };
    out["nights"] = nlohmann::ordered_json::array();
    for (const NightPlan &n : nights) {
        nlohmann::ordered_json night;
        night["date"] = date_text(n.date);
        for (const Event &e : EVENTS) {
            const std::optional<double> &t = n.*(e.member);
            // A missing event is written as null, so each night has the same keys.
            night[e.key] = t ? nlohmann::ordered_json(iso(*t, offset_at)) : nullptr;
        }
        night["moon_illumination"] = percent(n);
        night["dark_hours"] = hundredths(n.dark_hours);
        night["moon_free_hours"] = hundredths(n.moon_free_hours);
        // Set as an array before the loop, so a night without windows shows [] instead of lacking
        // the key.
        night["moon_free"] = nlohmann::ordered_json::array();
        for (const auto &[from, to] : n.moon_free)
            night["moon_free"].push_back({ iso(from, offset_at), iso(to, offset_at) });
        const std::string note = velmora::sky::night_note_text(n.note);
        night["note"]
                = note.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(note);
        out["nights"].push_back(std::move(night));
    }
    return out.dump(2) + '\n';
}

// Fields are not quoted: the notes are plain words without commas, and the windows are joined by
// other signs.
std::string csv_of(const std::vector<NightPlan> &nights, const ZoneOffset &offset_at)
{
    std::string out = "date";
    for (const Event &e : EVENTS)
        out += std::string(",") + e.key;
    out += ",moon_illumination,dark_hours,moon_free_hours,moon_free,note\n";
    for (const NightPlan &n : nights) {
        out += date_text(n.date);
        for (const Event &e : EVENTS) {
            const std::optional<double> &t = n.*(e.member);
            // A missing event still writes its comma, which keeps the later columns in place.
            out += ',' + (t ? iso(*t, offset_at) : std::string());
        }
        out += ',' + std::to_string(percent(n)) + ',' + velmora::format_fixed(n.dark_hours, 2) + ','
               + velmora::format_fixed(n.moon_free_hours, 2) + ',';
        // The windows share one field: a slash parts start from end, a space parts one window from
        // the next.
        for (std::size_t i = 0; i < n.moon_free.size(); ++i) {
            out += (i ? " " : "") + iso(n.moon_free[i].first, offset_at) + '/'
                   + iso(n.moon_free[i].second, offset_at);
        }
        out += ',' + velmora::sky::night_note_text(n.note) + '\n';
    }
    return out;
}

std::string text_of(double lat, double lon, const std::string &zone,
                    const std::vector<NightPlan> &nights, const ZoneOffset &offset_at)
{
    std::string out = "Site " + velmora::format_shortest(lat) + ", " + velmora::format_shortest(lon)
                      + ", zone " + zone + "; each time in the offset of its own instant\n";
    out += "date        sunset dusk: civil naut  astro  dawn: astro naut  civil  sunrise  "
           "moonrise moonset moon  dark h  moon-free h  moon-free windows\n";
    // Only the clock is shown, so a time after midnight belongs to the calendar day after the
    // row's date.
    const auto clock = [&](const std::optional<double> &t) {
        return t ? local_time(*t, offset_at).clock : std::string("--:--");
    };
    // Fills with spaces on the right and never cuts: "7%" at width 4 becomes "7%  ", and text
    // longer than the width stays whole.
    const auto pad = [](std::string s, std::size_t width) {
        s.resize(std::max(width, s.size()), ' ');
        return s;
    };
    for (const NightPlan &n : nights) {
        std::string line = date_text(n.date) + "  " + clock(n.sunset) + "        "
                           + clock(n.dusk_civil) + " " + clock(n.dusk_nautical) + " "
                           + clock(n.dusk_astronomical) + "        " + clock(n.dawn_astronomical)
                           + " " + clock(n.dawn_nautical) + " " + clock(n.dawn_civil) + "  "
                           + clock(n.sunrise) + "    " + clock(n.moonrise) + "    "
                           + clock(n.moonset) + "   " + pad(std::to_string(percent(n)) + "%", 4)
                           + "  " + pad(velmora::format_fixed(n.dark_hours, 2), 6) + "  "
                           + pad(velmora::format_fixed(n.moon_free_hours, 2), 11) + "  ";
        for (std::size_t i = 0; i < n.moon_free.size(); ++i) {
            line += (i ? " " : "") + clock(n.moon_free[i].first) + "-"
                    + clock(n.moon_free[i].second);
        }
        const std::string note = velmora::sky::night_note_text(n.note);
        // With no windows the line already ends in the two spaces of the previous column, so the
        // extra gap is added only after a window.
        if (!note.empty())
            line += (n.moon_free.empty() ? "" : "  ") + note;
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + '\n';
    }
    return out;
}

} // namespace

// Two dashes are required, so a southern or western coordinate such as -33.9 does not count as an
// option.
bool asks_for_night_plan(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).rfind("--", 0) == 0)
            return true;
    }
    return false;
}

// Returns 0 once the plans are printed and 2 on failure. Options and coordinates may come in any
// order, as the checks for missing ones wait until the whole line is read.
int run_night_plan(int argc, char **argv)
{
    std::optional<int> nights;
    std::optional<LocalDate> from;
    std::optional<std::string> tz_name;
    std::optional<int> fixed_offset_s;
    std::string format = "text";
    std::optional<std::string> chart;
    std::vector<std::string_view> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A negative coordinate has a single dash and lands here among the positional arguments.
        if (arg.rfind("--", 0) != 0) {
            positional.push_back(arg);
            continue;
        }
        // Names are checked before values, so a misspelled option at the end of the line is
        // reported as unknown, not as lacking a value.
        if (arg != "--nights" && arg != "--from" && arg != "--tz" && arg != "--utc-offset"
            && arg != "--format" && arg != "--chart")
            return fail("unknown option " + quoted(arg) + "; " + USAGE);
        if (i + 1 >= argc)
            return fail("option " + std::string(arg) + " needs a value; " + USAGE);
        const std::string_view value = argv[++i];
        if (arg == "--nights") {
            int n = 0;
            // An already filled `nights` means the option was given twice, which is refused like a
            // bad number.
            if (nights || !read_digits(value, n) || n < 1 || n > 366)
                return fail("nights is not a whole number from 1 to 366 (once): " + quoted(value));
            nights = n;
        } else if (arg == "--from") {
            LocalDate d {};
            // The year stops at 9998 because that is the last one night_plan accepts.
            if (from || !read_date(value, d) || d.year > 9998)
                return fail("from is not a calendar date YYYY-MM-DD (once): " + quoted(value));
            from = d;
        } else if (arg == "--tz") {
            const QTimeZone zone(QByteArray(value.data(), int(value.size())));
            // Both holders are tested here and under --utc-offset, so the two options exclude each
            // other in either order, and neither can be repeated.
            if (tz_name || fixed_offset_s || value.empty() || !zone.isValid())
                return fail("zone is not one zone of the time-zone database, or a second zone: "
                            + quoted(value));
            tz_name = std::string(value);
        } else if (arg == "--utc-offset") {
            int offset = 0;
            if (tz_name || fixed_offset_s || !read_offset(value, offset))
                return fail("offset is not one +HH:MM or -HH:MM up to 14:00: " + quoted(value));
            fixed_offset_s = offset;
        } else if (arg == "--chart") {
            // Raising the size to at least 4 before subtracting keeps the unsigned result from
            // wrapping: "a.png" starts at 1 and gives ".png", while "ab" starts at 0. The size
            // test below then refuses a bare ".png" with no name before it. Capitals such as
            // ".PNG" do not match.
            const std::string_view suffix
                    = value.substr(std::max<std::size_t>(value.size(), 4) - 4);
            if (chart || value.size() < 5 || (suffix != ".png" && suffix != ".svg"))
                return fail("chart is not one file name ending in .png or .svg: " + quoted(value));
            chart = std::string(value);
        } else {
            if (value != "text" && value != "csv" && value != "json")
                return fail("format is not text, csv or json: " + quoted(value));
            format = std::string(value);
        }
    }
    if (!nights)
        return fail(std::string("--nights is missing; ") + USAGE);
    if (!tz_name && !fixed_offset_s)
        return fail(std::string("--tz or --utc-offset is missing; ") + USAGE);
    if (positional.size() != 2)
        return fail(USAGE);
    const std::optional<double> lat = velmora::parse_finite_decimal(positional[0]);
    if (!lat || *lat < -90.0 || *lat > 90.0)
        return fail("latitude is not a number from -90 to 90: " + quoted(positional[0]));
    const std::optional<double> lon = velmora::parse_finite_decimal(positional[1]);
    if (!lon || *lon < -180.0 || *lon > 180.0)
        return fail("longitude is not a number from -180 to 180: " + quoted(positional[1]));

    ZoneOffset offset_at;
    std::string zone_text;
    if (tz_name) {
        const QTimeZone zone(QByteArray::fromStdString(*tz_name));
        // The zone is captured by value because the function is used long after this block's
        // `zone` is gone.
        offset_at = [zone](long long utc_s) {
            return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utc_s, Qt::UTC));
        };
        zone_text = *tz_name;
    } else {
        const int offset = *fixed_offset_s;
        offset_at = [offset](long long) { return offset; };
        zone_text = offset_text(offset);
    }
    // The default is today on the site's clock, not the computer's, hence after offset_at is set:
    // at 23:30 UTC with +01:00 it is already the next date. The division rounds down as in
    // local_time.
    if (!from) {
        const long long now = QDateTime::currentSecsSinceEpoch();
        const long long local = now + offset_at(now);
        from = velmora::sky::date_from_days(local >= 0 ? local / 86400
                                                       : -((-local + 86399) / 86400));
    }

    std::vector<NightPlan> plans;
    const long long first_day = velmora::sky::days_from_date(*from);
    // Steps by day number, so month and year ends need no special case.
    for (int k = 0; k < *nights; ++k) {
        const LocalDate date = velmora::sky::date_from_days(first_day + k);
        const std::optional<NightPlan> plan = velmora::sky::night_plan(*lat, *lon, date, offset_at);
        // Place and start date were checked above, leaving the later dates and the zone's offset
        // as causes: two nights from 9998-12-31 fail on the second, 9999-01-01.
        if (!plan)
            return fail("the nights go past the year 9998 or the zone's offset past 18 hours");
        plans.push_back(*plan);
    }
    if (chart) {
        // Painting text needs a GUI application; the offscreen platform needs no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt's own notes (a missing runtime folder) are not the tool's output.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        // A platform plugin that does not load is one line and status 2 here: Qt would open a
        // message box on Windows and wait for someone to press OK.
        velmora::no_system_error_boxes();
        {
            // Qt allows one application object at a time, so the probe lives in its own block and
            // is destroyed before the GUI application is made. A count of 1 shows Qt just the
            // program name and keeps the tool's options from it.
            int probe_argc = 1;
            const QCoreApplication probe(probe_argc, argv);
            const QString problem
                    = velmora::platform_plugin_problem(qEnvironmentVariable("QT_QPA_PLATFORM"));
            if (!problem.isEmpty())
                return fail("cannot draw the chart: " + problem.toStdString());
        }
        // Qt keeps a reference to this count, so it has to outlive `app`.
        int app_argc = 1;
        QGuiApplication app(app_argc, argv);
        velmora::sky::chart::add_chart_font(velmora::resource_path(
                velmora::program_base_dir(),
                { QStringLiteral("_internal"),
                  QString::fromLatin1(velmora::sky::chart::CHART_FONT_FILE) }));
        // An empty string means the chart was written.
        const QString error
                = velmora::sky::chart::write_chart(plans, QString::fromStdString(*chart));
        if (!error.isEmpty())
            return fail(error.toStdString());
    }
    // The name was checked while parsing, so the last branch can only be "text".
    const std::string out = format == "json"  ? json_of(*lat, *lon, zone_text, plans, offset_at)
                            : format == "csv" ? csv_of(plans, offset_at)
                                              : text_of(*lat, *lon, zone_text, plans, offset_at);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}
