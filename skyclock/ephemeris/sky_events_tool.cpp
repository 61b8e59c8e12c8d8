// sky-events LAT LON YYYY-MM-DD UTC_OFFSET
// sky-events --help | -h | --version
//
// Prints the sun and moon labels that skyclock shows for a site on a local date in a fixed
// offset from UTC, one per line:
//   Sunrise: 07:53
//   Sunset: 16:02
//   Moonrise: 11:20
//   Moonset: N/A
//   Moon Phase: Waxing Gibbous (63%)
// LAT and LON are decimal degrees, north and east positive; UTC_OFFSET is +HH:MM or -HH:MM.
// Exit status 0 on success, 2 with a one-line message on standard error for bad arguments.
// With an option (--nights N ...) it prints the plan of nights instead: night_plan_tool.h.
// --help (or -h) alone prints the usage of both forms on standard output, --version the version;
// both exit 0. share/man/sky-events.1 says the same as the usage.

#include "night_plan_tool.h"
#include "sky_events.h"
#include "text/number_text.h"
#include "tool_args.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

using velmora::sky::read_date;
using velmora::sky::read_offset;

constexpr const char *USAGE = "usage: sky-events LAT LON YYYY-MM-DD UTC_OFFSET";

// Every form and every option, one line each; the first line is USAGE, the second the plan's
// usage of night_plan_tool.cpp, wrapped.
constexpr const char *HELP
        = "usage: sky-events LAT LON YYYY-MM-DD UTC_OFFSET\n"
          "       sky-events --nights N [--from YYYY-MM-DD] (--tz ZONE | --utc-offset +HH:MM)\n"
          "                  [--format text|csv|json] [--chart FILE.png|FILE.svg] LAT LON\n"
          "       sky-events --help | -h | --version\n"
          "\n"
          "The sun and moon times that skyclock shows for a site: sunrise, sunset, moonrise,\n"
          "moonset and the moon's phase on one local date, or the plan of N nights.\n"
          "\n"
          "  LAT LON                    the site in decimal degrees, north and east positive\n"
          "  YYYY-MM-DD                 the local date\n"
          "  UTC_OFFSET                 the local time's offset from UTC, +HH:MM or -HH:MM\n"
          "  --nights N                 the plan of N nights (1 to 366), each from noon to noon\n"
          "  --from YYYY-MM-DD          the first night's evening (default: today's local date)\n"
          "  --tz ZONE                  a zone of the time-zone database, such as Europe/Berlin\n"
          "  --utc-offset +HH:MM        a fixed offset from UTC instead of a zone (-HH:MM west)\n"
          "  --format text|csv|json     the plan as a table (the default), CSV rows or JSON\n"
          "  --chart FILE.png|FILE.svg  also draws the darkness calendar into FILE\n"
          "  -h, --help                 prints this help and exits\n"
          "  --version                  prints the version and exits\n"
          "\n"
          "Exit status 0, or 2 with one line on standard error when an argument does not read.\n";

int print(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}

int fail(const std::string &message)
{
    std::fprintf(stderr, "sky-events: %s\n", message.c_str());
    return 2;
}

std::string quoted(const char *text)
{
    return std::string("'") + text + "'";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2) {
        const std::string_view only = argv[1];
        if (only == "--help" || only == "-h")
            return print(HELP);
        if (only == "--version")
            return print("sky-events " VELMORA_VERSION "\n");
    }
    if (asks_for_night_plan(argc, argv))
        return run_night_plan(argc, argv);
    if (argc != 5)
        return fail(USAGE);
    const std::optional<double> lat = velmora::parse_finite_decimal(argv[1]);
    if (!lat || *lat < -90.0 || *lat > 90.0)
        return fail("latitude is not a number from -90 to 90: " + quoted(argv[1]));
    const std::optional<double> lon = velmora::parse_finite_decimal(argv[2]);
    if (!lon || *lon < -180.0 || *lon > 180.0)
        return fail("longitude is not a number from -180 to 180: " + quoted(argv[2]));
    velmora::sky::LocalDate date {};
    if (!read_date(argv[3], date))
        return fail("date is not a calendar date YYYY-MM-DD: " + quoted(argv[3]));
    int offset_s = 0;
    if (!read_offset(argv[4], offset_s))
        return fail("offset is not +HH:MM or -HH:MM up to 14:00: " + quoted(argv[4]));

    const velmora::sky::SkyLabels labels = velmora::sky::sky_labels(*lat, *lon, date, offset_s);
    // "Illumination: 63%" becomes the bracket after the phase's name.
    const std::string_view illumination
            = std::string_view(labels.illumination)
                      .substr(std::string_view("Illumination: ").size());
    const std::string text = labels.sunrise + '\n' + labels.sunset + '\n' + labels.moonrise + '\n'
                             + labels.moonset + '\n' + labels.moon_phase + " ("
                             + std::string(illumination) + ")\n";
    return print(text);
}
