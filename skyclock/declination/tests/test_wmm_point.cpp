/*
 * Runs the wmm-point program as a user would and holds its output against the Vornik library
 * computing the same field in this process. Good runs go through expect_line, which needs exit
 * status 0, one line of numbers equal to the library's doubles bit for value, and an exact
 * standard error text. Bad runs must exit with 2, print no numbers and give one line of
 * explanation. The last argument, a coefficient file, may be left out, and the shipped model then
 * applies.
 */
#include "declination/vornik.h"
#include "test_support.h"
#include "tests/run_tool.h"

#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <vector>

using namespace test_support;
using velmora::magnetic::Vornik;

namespace {

using velmora::test::console_text;
using velmora::test::ToolRun;

// Runs wmm-point with `args`.
velmora::test::ToolRun run_tool(const std::vector<std::string> &args)
{
    return velmora::test::run_tool(WMM_POINT, args);
}

// A word that fails to parse is reported but still adds an entry, so later values keep their
// positions in the comparison.
std::vector<double> numbers(const std::string &line)
{
    std::istringstream in(line);
    std::vector<double> values;
    for (std::string word; in >> word;) {
        double v = 0;
        auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
        // from_chars stops quietly at the first character it can't use, so the end pointer is
        // checked too; "1,5" would otherwise pass as 1.
        EXPECT_TRUE(ec == std::errc() && ptr == word.data() + word.size()) << word;
        values.push_back(v);
    }
    return values;
}

// The printed numbers read back as exactly the library's doubles; standard error holds `err`.
void expect_line(const ToolRun &run, const Vornik &model, double lat, double lon, double alt_ft,
                 double year, const std::string &err = "")
{
    // A failed ASSERT leaves only this helper; the calling test goes on to its next statement.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, console_text(err));
    // Must come before the newline check: on empty output find() gives npos and size() - 1 wraps
    // to the same value, so that check would pass.
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    const auto field = model.field_at_year(lat, lon, alt_ft, year);
    ASSERT_TRUE(field);
    // The order here is the tool's column order.
    const std::vector<double> want { field->dec, field->dip, field->ti, field->bh,
                                     field->bx,  field->by,  field->bz, field->time };
    // Equality without tolerance: a tool that printed too few digits to restore each double would
    // fail.
    EXPECT_EQ(numbers(run.out), want) << run.out;
}

} // namespace

TEST(WmmPoint, PrintsTheFieldInFullPrecision)
{
    const Vornik &model = wmm2015();
    expect_line(run_tool({ "80", "0", "0", "2015.0", WMM2015 }), model, 80, 0, 0, 2015.0);
    // 328083.99 ft is 100 km at 3280.8399 ft per km. 2 July has 181 days before its month plus 1,
    // hence 182 / 365.
    expect_line(run_tool({ "-80", "240", "328083.99", "2017-07-02", WMM2015 }), model, -80, 240,
                FT_100KM, 2017 + 182 / 365.0);
    // In a leap year 31 December has day index 365, and 365 / 365.0 carries it to exactly 2017.0.
    expect_line(run_tool({ "0", "120", "0", "2016-12-31", WMM2015 }), model, 0, 120, 0, 2017.0);
    expect_line(run_tool({ "90", "45", "+100", "1990", WMM2015 }), model, 90, 45, 100, 1990,
                "wmm-point: warning: 1990 lies outside WMM-2015's validity span 2015.0 to 2020.0; "
                "the values are extrapolated\n");

    // The reference point, as a user would read it.
    const ToolRun run = run_tool({ "80", "0", "0", "2015-01-01", WMM2015 });
    ASSERT_EQ(run.status, 0);
    // The other checks compare the tool with the library, so an error common to both would slip
    // through; this fixed declination would catch it.
    EXPECT_NEAR(numbers(run.out).at(0), -3.85, 0.005);
}

TEST(WmmPoint, DefaultsToTheShippedModelBesideIt)
{
    const auto shipped = Vornik::load(SHIPPED_WMM);
    ASSERT_TRUE(shipped);
    expect_line(run_tool({ "45", "-75", "0", "2027.5" }), *shipped, 45, -75, 0, 2027.5);
}

// A date outside the model's five years from its epoch: a warning on standard error, and the
// values all the same; the span's ends are inside it.
TEST(WmmPoint, WarnsOutsideTheValiditySpan)
{
    const auto shipped = Vornik::load(SHIPPED_WMM);
    ASSERT_TRUE(shipped);
    struct Case
    {
        const char *date;
        // The decimal year the tool must derive from `date`. 30 December 2024 is the last day
        // before the span: the 31st, index 365 in a leap year, already gives 2025.0.
        double year;
        bool warns;
    } const cases[] = {
        { "2024-12-30", 2024 + 364 / 365.0, true },
        { "2025-01-01", 2025.0, false },
        { "2030.0", 2030.0, false },
        { "2030-01-02", 2030 + 1 / 365.0, true },
        { "2031.5", 2031.5, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        // The warning repeats the date as typed, not the decimal year.
        const std::string warning = std::string("wmm-point: warning: ") + c.date
                                    + " lies outside WMM-2025's validity span 2025.0 to 2030.0; "
                                      "the values are extrapolated\n";
        expect_line(run_tool({ "45", "-75", "0", c.date }), *shipped, 45, -75, 0, c.year,
                    c.warns ? warning : "");
    }
}

TEST(WmmPoint, BadArgumentsAndFailingModelsExitWithTwo)
{
    TempDir dir;
    const std::string headerless = (dir.path() / "headerless.COF").string();
    // Six fields make a coefficient row, and only a three-field line sets the epoch. The file
    // therefore loads, and the error arises when the field is asked for.
    write_file(headerless, "1 0 -29438.5 0.0 10.7 0.0\n");
    const std::string broken = (dir.path() / "broken.COF").string();
    // The header is valid here, so reading gets as far as the comma in the second line.
    write_file(broken, "2015.0 WMM-2015 x\n1 0 -29438,5 0.0 10.7 0.0\n");
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        const char *message;
    } const cases[] = {
        { "no arguments", {}, "usage: wmm-point" },
        { "three arguments", { "1", "2", "3" }, "usage: wmm-point" },
        { "seven arguments", { "1", "2", "3", "2020", WMM2015, "x" }, "usage: wmm-point" },
        { "latitude", { "north", "0", "0", "2020.0", WMM2015 }, "latitude is not a number" },
        { "NaN latitude", { "nan", "0", "0", "2020.0", WMM2015 }, "latitude is not a number" },
        { "longitude", { "0", "1,5", "0", "2020.0", WMM2015 }, "longitude is not a number" },
        { "altitude", { "0", "0", "", "2020.0", WMM2015 }, "altitude is not a number" },
        { "month 13", { "0", "0", "0", "2017-13-01", WMM2015 }, "date is neither" },
        { "30 February", { "0", "0", "0", "2016-02-30", WMM2015 }, "date is neither" },
        { "slashes", { "0", "0", "0", "2017/07/02", WMM2015 }, "date is neither" },
        { "short date", { "0", "0", "0", "2017-7-2", WMM2015 }, "date is neither" },
        { "missing file", { "0", "0", "0", "2020.0", headerless + ".none" }, "cannot be opened" },
        { "bad number in file", { "0", "0", "0", "2020.0", broken }, "'-29438,5' is not a number" },
        { "no header", { "0", "0", "0", "2020.0", headerless }, "no header line" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = run_tool(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(run.err.rfind("wmm-point: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
}
