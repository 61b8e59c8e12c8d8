// wmm-point LAT LON ALT_FT DATE [COF_FILE]
// wmm-point --help | -h | --version
//
// Prints the World Magnetic Model's field at one point as one line,
// "dec dip ti bh bx by bz time", each number in the shortest text that reads back as the same
// double. DATE is a calendar date YYYY-MM-DD or a decimal year such as 2027.5; COF_FILE defaults
// to Vornik/WMM.COF beside the executable. Exit status 0 on success, 2 with a one-line message on
// standard error for bad arguments or a model that fails. A date outside the model's five years
// from its epoch gets a one-line warning on standard error, and its values all the same.
// --help (or -h) alone prints the usage on standard output, --version the version; both exit 0.
// share/man/wmm-point.1 says the same as the usage.

#include "text/number_text.h"
#include "vornik.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

using velmora::magnetic::Date;
using velmora::magnetic::RetObj;
using velmora::magnetic::Vornik;

namespace {

constexpr const char *USAGE = "usage: wmm-point LAT LON ALT_FT DATE [COF_FILE]";

// Every form and every argument, one line each; the first line is USAGE.
constexpr const char *HELP
        = "usage: wmm-point LAT LON ALT_FT DATE [COF_FILE]\n"
          "       wmm-point --help | -h | --version\n"
          "\n"
          "The World Magnetic Model that skyclock uses, at one point, as one line of eight\n"
          "numbers: dec dip ti bh bx by bz time (degrees, nanotesla, decimal year).\n"
          "\n"
          "  LAT LON     the geodetic latitude and longitude in degrees, north and east positive\n"
          "  ALT_FT      the altitude above the ellipsoid in feet\n"
          "  DATE        a calendar date YYYY-MM-DD or a decimal year such as 2027.5\n"
          "  COF_FILE    a WMM coefficient file (default: Vornik/WMM.COF beside the program)\n"
          "  -h, --help  prints this help and exits\n"
          "  --version   prints the version and exits\n"
          "\n"
          "A date outside the model's five years from its epoch gets a warning on standard\n"
          "error, and its values all the same. Exit status 0, or 2 with one line on standard\n"
          "error for bad arguments or a model that fails.\n";

int print(const char *text)
{
    std::fputs(text, stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}

int fail(const std::string &message)
{
    std::fprintf(stderr, "wmm-point: %s\n", message.c_str());
    return 2;
}

// A finite decimal number, the whole argument (blanks around it are not taken).
bool read_finite(std::string_view text, double &value)
{
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    if (!text.empty() && (blank(text.front()) || blank(text.back())))
        return false;
    const std::optional<double> read = velmora::parse_finite_decimal(text);
    if (read)
        value = *read;
    return read.has_value();
}

bool read_digits(std::string_view text, int &value)
{
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    const char *last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), last, value);
    return !text.empty() && ec == std::errc() && ptr == last;
}

// YYYY-MM-DD gives a calendar date; anything else must be a decimal year.
bool read_year(std::string_view text, double &year)
{
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        Date date;
        if (!read_digits(text.substr(0, 4), date.year)
            || !read_digits(text.substr(5, 2), date.month)
            || !read_digits(text.substr(8, 2), date.day))
            return false;
        const std::optional<double> value = velmora::magnetic::decimal_year(date);
        if (!value)
            return false;
        year = *value;
        return true;
    }
    return read_finite(text, year);
}

std::filesystem::path executable_dir(const char *argv0)
{
    namespace fs = std::filesystem;
    std::error_code ec;
#ifdef _WIN32
    wchar_t buffer[32768];
    const DWORD size = GetModuleFileNameW(nullptr, buffer, 32768);
    if (size > 0 && size < 32768)
        return fs::path(std::wstring(buffer, size)).parent_path();
#else
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return self.parent_path();
#endif
    return fs::absolute(fs::path(argv0), ec).parent_path();
}

void append_number(std::string &line, double value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (!line.empty())
        line += ' ';
    line.append(buffer, ec == std::errc() ? end : buffer);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2) {
        const std::string_view only = argv[1];
        if (only == "--help" || only == "-h")
            return print(HELP);
        if (only == "--version")
            return print("wmm-point " VELMORA_VERSION "\n");
    }
    if (argc != 5 && argc != 6)
        return fail(USAGE);
    double lat = 0;
    double lon = 0;
    double alt_ft = 0;
    double year = 0;
    if (!read_finite(argv[1], lat))
        return fail(std::string("latitude is not a number: '") + argv[1] + "'");
    if (!read_finite(argv[2], lon))
        return fail(std::string("longitude is not a number: '") + argv[2] + "'");
    if (!read_finite(argv[3], alt_ft))
        return fail(std::string("altitude is not a number: '") + argv[3] + "'");
    if (!read_year(argv[4], year))
        return fail(std::string("date is neither YYYY-MM-DD nor a decimal year: '") + argv[4]
                    + "'");

    const std::string path = argc == 6 ? std::string(argv[5])
                                       : Vornik::default_path(executable_dir(argv[0]).u8string());
    std::string error;
    const std::optional<Vornik> model = Vornik::load(path, &error);
    if (!model)
        return fail(error);
    const std::optional<RetObj> field = model->field_at_year(lat, lon, alt_ft, year, &error);
    if (!field)
        return fail(error);

    // A computation without an epoch fails above, so the model has its span.
    if (!model->validity()->contains(year))
        std::fprintf(stderr, "wmm-point: warning: %s\n",
                     model->outside_span_warning(argv[4]).c_str());

    std::string line;
    for (double value : { field->dec, field->dip, field->ti, field->bh, field->bx, field->by,
                          field->bz, field->time })
        append_number(line, value);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}
