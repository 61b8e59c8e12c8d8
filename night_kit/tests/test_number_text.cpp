/*
 * Checks the conversions between numbers and text in both directions, with a full stop as the
 * decimal sign whatever the C locale. Formatting is compared character by character. Parsing gives
 * an optional value and, on failure, fills in a message when the caller passes a string for it.
 * The finite variant narrows the plain parser by refusing infinity and not-a-number.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using velmora::format_fixed;
using velmora::format_shortest;
using velmora::parse_decimal;

// 6.25 is stored exactly, so it is a true tie and goes to the even digit. 6.35 is stored slightly
// below its written value and so rounds down. A small negative number keeps its sign as "-0.0",
// and zero decimals leave out the full stop.
TEST(FormatFixed, RoundsFromTheExactDouble)
{
    struct Case
    {
        double value;
        int decimals;
        const char *text;
    } const cases[] = {
        { 6.25, 1, "6.2" }, // exact tie: even digit
        { 6.35, 1, "6.3" }, // 6.3499999... in binary
        { 500.0 / 24.0, 1, "20.8" }, { 500.0 / (1.3 * 35.0), 1, "11.0" }, { 0.0, 1, "0.0" },
        { -0.04, 1, "-0.0" },        { 1234.5678, 2, "1234.57" },         { 2.5, 0, "2" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_fixed(c.value, c.decimals), c.text);
    }
}

// Whole numbers get ".0" added, but a text in exponent form such as "1e+300" is left without it.
TEST(FormatShortest, AlwaysHasAFraction)
{
    struct Case
    {
        double value;
        const char *text;
    } const cases[] = {
        { 1.0, "1.0" },         { 0.9, "0.9" },         { 0.28, "0.28" },   { 0.0, "0.0" },
        { 29 / 100.0, "0.29" }, { 57 / 100.0, "0.57" }, { 100.0, "100.0" }, { 1e300, "1e+300" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_shortest(c.value), c.text);
    }
}

TEST(ParseDecimal, AcceptsFullStopNumbersWithBlanks)
{
    struct Case
    {
        const char *text;
        double value;
    } const cases[] = {
        { "24", 24.0 }, { " 24.5 ", 24.5 }, { "\t50\n", 50.0 }, { "+35", 35.0 },
        { "-3", -3.0 }, { "1e3", 1000.0 },  { ".5", 0.5 },      { "0", 0.0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        auto v = parse_decimal(c.text);
        // An assertion rather than an expectation, because the next line reads the value and an
        // empty optional has none.
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, c.value);
    }
}

// The whole text has to be used up: "24mm", "1 2" and "1e" begin with a good number and still
// fail. A leading plus is allowed, but not a second sign after it. 1e999 is too large for a double
// and is refused rather than turned into infinity.
TEST(ParseDecimal, RejectsWhatIsNotOneNumber)
{
    for (const char *text :
         { "", "   ", "24,5", "abc", "24mm", "0x10", "1 2", "--1", "+-1", "1e", "1e999" }) {
        SCOPED_TRACE(text);
        // Made anew for every text, so that a message left from an earlier one cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(parse_decimal(text, &error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

// The message quotes the text without its outer blanks, and an empty text has a wording of its
// own. The second call reuses the string, which shows that an old message is replaced and not
// added to.
TEST(ParseDecimal, MessageNamesTheText)
{
    std::string error;
    parse_decimal(" 24,5 ", &error);
    EXPECT_EQ(error, "could not convert text to a number: '24,5'");
    parse_decimal("", &error);
    EXPECT_EQ(error, "could not convert an empty text to a number");
}

TEST(ParseDecimal, IgnoresTheCLocale)
{
    // A decimal-comma locale must change nothing; skip quietly where none is installed.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no de_DE locale";
    EXPECT_EQ(parse_decimal("24.5").value_or(0), 24.5);
    EXPECT_FALSE(parse_decimal("24,5").has_value());
    EXPECT_EQ(format_fixed(20.833, 1), "20.8");
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_ALL, "C");
}

TEST(ParseFiniteDecimal, InfinityAndNotANumberAreNoNumbers)
{
    EXPECT_TRUE(std::isinf(parse_decimal("inf").value_or(0)));
    EXPECT_TRUE(std::isnan(parse_decimal("nan").value_or(0)));
    for (const char *text : { "inf", " -infinity ", "nan", "NAN", "1e999" }) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(velmora::parse_finite_decimal(text, &error).has_value());
        // rfind with position 0 matches at the start alone, so this asks whether the message
        // begins with either wording.
        EXPECT_EQ(error.rfind("could not convert text to a number", 0) == 0
                          || error.rfind("number out of range", 0) == 0,
                  true)
                << error;
    }
    EXPECT_EQ(velmora::parse_finite_decimal(" 1e3 ").value_or(0), 1000.0);
}
