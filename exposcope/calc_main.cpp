// exposcope-calc PROFILE [txt|csv|json]
// exposcope-calc --help      (the usage line on standard output, status 0)
//
// Loads a profile file onto the default form by the window's load rules, runs the calculation and
// writes the chosen export (text when none is named) to standard output, byte for byte as the
// window's "Save Results" writes the file. A failure prints what the window's "Load Error" or
// "Error" box would say to standard error and exits with status 2.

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

int fail(const std::string &message)
{
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    const char usage[] = "usage: exposcope-calc PROFILE [txt|csv|json]";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts(usage);
        return std::fflush(stdout) == 0 ? 0 : 2;
    }
    if (argc < 2 || argc > 3)
        return fail(usage);
    exposcope::ExportFormat format = exposcope::ExportFormat::TEXT;
    if (argc == 3) {
        if (std::strcmp(argv[2], "txt") == 0)
            format = exposcope::ExportFormat::TEXT;
        else if (std::strcmp(argv[2], "csv") == 0)
            format = exposcope::ExportFormat::CSV;
        else if (std::strcmp(argv[2], "json") == 0)
            format = exposcope::ExportFormat::JSON;
        else
            return fail(usage);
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
