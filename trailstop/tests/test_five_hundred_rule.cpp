/*
 * Runs calculate_exposure() against fixed tables of sensor, focal text and expected result,
 * comparing both the flag and the exact wording. The main table runs twice, the second time under
 * a locale with a decimal comma, to show that parsing and formatting ignore the C locale. A
 * separate table covers the ends of the double range.
 */
#include "five_hundred_rule.h"

#include <gtest/gtest.h>

#include <clocale>

using velmora::trailstop::calculate_exposure;

namespace {

struct Case
{
    const char *sensor;
    const char *focal;
    bool ok;
    const char *text;
};

// The limits follow from the crop factor: 18 mm on 1.5 gives 500 / 27 = 18.52, shown as 18.5. "-0"
// fails like "0" because negative zero compares equal to zero.
const Case kCases[] = {
    { "Full Frame (1.0)", "24", true, "Max Exposure: 20.8 sec." },
    { "APS-C (Canon 1.6)", "50", true, "Max Exposure: 6.2 sec." }, // exactly 6.25: even digit
    { "APS-H (1.3)", "35", true, "Max Exposure: 11.0 sec." },
    { "Micro Four Thirds (2.0)", "25", true, "Max Exposure: 10.0 sec." },
    { "Four Thirds (2.0)", "25", true, "Max Exposure: 10.0 sec." },
    { "APS-C (Nikon/Sony/Fujifilm/Pentax 1.5)", "18", true, "Max Exposure: 18.5 sec." },
    { "1-inch (2.7)", "8.8", true, "Max Exposure: 21.0 sec." },
    { "Pentax Q (5.6)", "  5  ", true, "Max Exposure: 17.9 sec." },
    { "Full Frame (1.0)", "1e3", true, "Max Exposure: 0.5 sec." },
    { "Full Frame (1.0)", "+24", true, "Max Exposure: 20.8 sec." },
    { "Full Frame (1.0)", "0", false, "Focal length must be > 0" },
    { "Full Frame (1.0)", "-0", false, "Focal length must be > 0" },
    { "Full Frame (1.0)", "-35", false, "Focal length must be > 0" },
    { "Full Frame (1.0)", "24,5", false, "could not convert text to a number: '24,5'" },
    { "Full Frame (1.0)", "abc", false, "could not convert text to a number: 'abc'" },
    { "Full Frame (1.0)", "", false, "could not convert an empty text to a number" },
    { "Full Frame (1.0)", "   ", false, "could not convert an empty text to a number" },
    { "Full Frame (1.0)", "0x10", false, "could not convert text to a number: '0x10'" },
    { "Full Frame (1.0)", "inf", false, "could not convert text to a number: 'inf'" },
    { "Full Frame (1.0)", "nan", false, "could not convert text to a number: 'nan'" },
    { "Full Frame (1.0)", "1e-320", false, "Focal length is too small: '1e-320'" },
    { "Medium Format", "50", false, "Unknown sensor: 'Medium Format'" },
};

void check_all_cases()
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.sensor) + " / '" + c.focal + "'");
        const auto result = calculate_exposure(c.sensor, c.focal);
        // EXPECT rather than ASSERT lets the loop go on after a mismatch, and the trace names the
        // row that failed.
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.text, c.text);
    }
}

} // namespace

TEST(FiveHundredRule, Table)
{
    check_all_cases();
}

TEST(FiveHundredRule, TableUnderADecimalCommaLocale)
{
    // A null return means the locale could not be set and the current one is unchanged; the skip
    // leaves the test at once.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (tools/bootstrap.sh installs locales-all)";
    check_all_cases();
    // The locale is shared by the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

// Focal lengths at the ends of the double range: each either gives a finite limit or says why
// not, and the result line never shows "inf" or "nan".
TEST(FiveHundredRule, NeverShowsInfinityOrNotANumber)
{
    struct Edge
    {
        const char *focal;
        bool ok;
        const char *text;
    };
    const Edge edges[] = {
        // 500 / (5.6 x focal) overflows to infinity.
        { "1e-310", false, "Focal length is too small: '1e-310'" },
        { "4.9e-324", false, "Focal length is too small: '4.9e-324'" },
        // 5.6 x 1e308 is infinite, so the limit is a finite zero.
        { "1e308", true, "Max Exposure: 0.0 sec." },
        { "1e400", false, "number out of range: '1e400'" },
        { "-inf", false, "could not convert text to a number: '-inf'" },
        { "+nan", false, "could not convert text to a number: '+nan'" },
    };
    for (const Edge &e : edges) {
        SCOPED_TRACE(e.focal);
        // The factor 5.6 is what makes 1e308 overflow in the product; with 1.0 the product would
        // stay finite.
        const auto result = calculate_exposure("Pentax Q (5.6)", e.focal);
        EXPECT_EQ(result.ok, e.ok);
        EXPECT_EQ(result.text, e.text);
    }
}
