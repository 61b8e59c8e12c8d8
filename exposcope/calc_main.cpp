// exposcope-calc PROFILE [txt|csv|json]
// exposcope-calc --help | -h | --version
//
// Loads a profile file onto the default form by the window's load rules, runs the calculation and
// writes the chosen export (text when none is named) to standard output, byte for byte as the
// window's "Save Results" writes the file. A failure prints what the window's "Load Error" or
// "Error" box would say to standard error and exits with status 2, and wrong arguments the usage
// line. --help (or -h) alone prints the whole usage on standard output, --version the version;
// both exit 0. share/man/exposcope-calc.1 says the same as the usage.

#include "astro_calculation.h"
#include "astro_files.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#endif

namespace exposcope = velmora::exposcope;

namespace {

constexpr char USAGE[] = "usage: exposcope-calc PROFILE [txt|csv|json]";

// Every form and every argument, one line each; the first line is USAGE.
constexpr char HELP[]
        = "usage: exposcope-calc PROFILE [txt|csv|json]\n"
          "       exposcope-calc --help | -h | --version\n"
          "\n"
          "Loads an exposcope profile onto the default form, calculates, and writes the results\n"
          "and the inputs to standard output, byte for byte as the window's Save Results.\n"
          "\n"
          "  PROFILE       a profile file saved by exposcope: field names and their texts (JSON)\n"
          "  txt|csv|json  the export's format: plain text (the default), CSV or JSON\n"
          "  -h, --help    prints this help and exits\n"
          "  --version     prints the version and exits\n"
          "\n"
          "Exit status 0, or 2 with the window's Load Error or Error text on standard error.\n";

int print(const char *text)
{
    std::fputs(text, stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}

int fail(const std::string &message)
{
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return print(HELP);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return print("exposcope-calc " VELMORA_VERSION "\n");
    if (argc < 2 || argc > 3)
        return fail(USAGE);
    exposcope::ExportFormat format = exposcope::ExportFormat::TEXT;
    if (argc == 3) {
        if (std::strcmp(argv[2], "txt") == 0)
            format = exposcope::ExportFormat::TEXT;
        else if (std::strcmp(argv[2], "csv") == 0)
            format = exposcope::ExportFormat::CSV;
        else if (std::strcmp(argv[2], "json") == 0)
            format = exposcope::ExportFormat::JSON;
        else
            return fail(USAGE);
    }

    const exposcope::ProfileLoad load
            = exposcope::load_profile_file(QString::fromLocal8Bit(argv[1]));
    if (!load.ok)
        return fail(load.error);
    exposcope::FormValues form = exposcope::default_form();
    exposcope::apply_profile(load.assignments, &form);

    const exposcope::Calculation calculation = exposcope::calculate(form);
    if (!calculation.ok)
        return fail(calculation.error);

    std::string out;
    try {
        out = exposcope::export_text(format, form, calculation.results);
    } catch (const std::exception &e) {
        return fail(e.what());
    }
#ifdef _WIN32
    // The export's own line ends, untranslated.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        return fail("Cannot write to standard output");
    return 0;
}
