/*
 * Runs the built exposcope-calc program as a child process and checks its exit status and both
 * output streams for requests for help and for wrong arguments.
 */
#include "tests/run_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velmora::test::console_text;
using velmora::test::ToolRun;

constexpr char USAGE[] = "usage: exposcope-calc PROFILE [txt|csv|json]\n";

ToolRun run_calc(const std::vector<std::string> &args)
{
    const ToolRun run = velmora::test::run_tool(EXPOSCOPE_CALC, args);
    // Status -1 means that the tool did not run at all, which is reported apart from a wrong
    // status.
    if (run.status == -1)
        ADD_FAILURE() << "cannot run " << EXPOSCOPE_CALC;
    return run;
}

// Asked for its usage, the tool prints it whole on standard output and succeeds; wrong arguments
// print its usage line on standard error and fail.
TEST(ExposcopeCalcTool, Usage)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
        bool usage_on_out;
    };
    const std::string profile = std::string(EXPOSCOPE_FIXTURES) + "/default_profile.json";
    // Help counts when it is the sole argument: after a profile, "--help" stands where the format
    // goes and fails like "xml".
    const Case CASES[] = {
        { { "--help" }, 0, true },
        { { "-h" }, 0, true },
        { {}, 2, false },
        { { profile, "txt", "extra" }, 2, false },
        { { profile, "xml" }, 2, false },
        { { profile, "--help" }, 2, false },
    };
    for (const Case &c : CASES) {
        std::string trace;
        for (const std::string &arg : c.args)
            trace += "[" + arg + "]";
        SCOPED_TRACE(trace);
        const ToolRun run = run_calc(c.args);
        EXPECT_EQ(run.status, c.status);
        // Help may go on after the usage line, so just its beginning is compared; for wrong
        // arguments standard output must stay empty.
        if (c.usage_on_out)
            EXPECT_EQ(run.out.rfind(console_text(USAGE), 0), 0u) << run.out;
        else
            EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.usage_on_out ? "" : console_text(USAGE));
    }
}

} // namespace
