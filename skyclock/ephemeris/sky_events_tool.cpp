// sky-events LAT LON YYYY-MM-DD UTC_OFFSET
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
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}
