/*
 * Checks the exposure calculation without a window: form texts go in, and ten result texts or one
 * error description come out. Rows of a table run through calculate(), each being the default form
 * with a few fields replaced, so that a row shows just what matters to it. Separate tests pin the
 * two number grammars, the rounding of written numbers and the independence from the C library's
 * locale. Results are compared as texts, so the count of decimals, the rounding and the blanks are
 * part of what is fixed here.
 */
#include "astro_calculation.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

using namespace velmora::exposcope;

namespace {

using Overrides = std::initializer_list<std::pair<Field, const char *>>;

// Starts from the defaults and writes the overrides in list order, so a field named twice would
// keep the later text. The texts go in raw, with blanks and malformed numbers, because reading
// them is part of what the rows test.
FormValues form_with(Overrides overrides)
{
    FormValues form = default_form();
    for (const auto &[field, text] : overrides)
        form[field] = text;
    return form;
}

// The defaults' results: every row below that changes nothing that matters gives these.
const ResultTexts DEFAULT_RESULTS
        = { "71.43", "350.0", "2.897", "2.193", "2.24", "", "", "62", "10.7", "16.1" };

// One row of the table. A null `error` selects the success check against `results`; a row with an
// error leaves `results` empty, and it is then not compared.
struct Case
{
    const char *name;
    // The list views its elements and does not own them. They live as long as the table because
    // the rows are initialised in place; a list kept from a local variable would dangle.
    Overrides overrides;
    ResultTexts results; // when the calculation succeeds
    const char *error; // when it fails: the whole description
};

// 350 mm at f/4.9 gives the aperture 350 / 4.9 = 71.43 mm, and seeing 2.00 over the pixel scale
// 2.24 gives the seventh text, 0.9. The last row's focal length has the square 1.69e308, just
// under the largest double of about 1.80e308, so the lengths still pass and the overflow is met at
// the exposure.
const Case kCases[] = {
    // The worked examples.
    { "defaults", {}, DEFAULT_RESULTS, nullptr },
    { "H-alpha 7 nm, seeing 2.0",
      { { FILTER_TYPE, "H\u03b1" }, { FILTER_BANDWIDTH, "7" }, { SEEING, "2.0" } },
      { "71.43", "350.0", "2.897", "2.193", "2.24", "2.00", "0.9", "884", "10.7", "19.0" },
      nullptr },
    // The model gives about 14.03 s; the floor makes it 15.
    { "Bortle 9, binning 2, seeing 3.5",
      { { BORTLE, "9" }, { BINNING, "2" }, { SEEING, "3.5" } },
      { "71.43", "350.0", "2.897", "2.193", "2.24", "3.50", "1.6", "15", "8.9", "12.8" },
      nullptr },
    { "600 mm f/5, Bortle 1",
      { { FOCAL_LENGTH, "600" }, { F_STOP, "5.0" }, { BORTLE, "1" } },
      { "120.00", "600.0", "1.690", "1.280", "1.31", "", "", "180", "12.4", "19.0" },
      nullptr },
    // Exactly 22.5 s: the tie goes to the even digit.
    { "60 mm f/5, Bortle 1, OIII 8 nm",
      { { FOCAL_LENGTH, "60" },
        { F_STOP, "5" },
        { BORTLE, "1" },
        { FILTER_TYPE, "OIII" },
        { FILTER_BANDWIDTH, "8" } },
      { "12.00", "60.0", "16.781", "12.743", "13.06", "", "", "22", "7.4", "11.8" },
      nullptr },

    // Results that must not fail.
    { "negative sensor width",
      { { SENSOR_WIDTH, "-17.7" } },
      { "71.43", "350.0", "-2.897", "2.193", "2.24", "", "", "62", "10.7", "16.1" },
      nullptr },
    { "pixel size 0 with unknown seeing",
      { { PIXEL_SIZE, "0" } },
      { "71.43", "350.0", "2.897", "2.193", "0.00", "", "", "62", "10.7", "16.1" },
      nullptr },
    { "seeing 0 shows no FWHM", { { SEEING, " 0 " } }, DEFAULT_RESULTS, nullptr },
    { "no filter: the bandwidth text is not read",
      { { FILTER_BANDWIDTH, "abc" } },
      DEFAULT_RESULTS,
      nullptr },
    { "inputs that no result depends on",
      { { CAMERA_TYPE, "" },
        { ISO, "x" },
        { GAIN, "" },
        { OFFSET, "-" },
        { RESOLUTION_WIDTH, "wide" },
        { RESOLUTION_HEIGHT, "" } },
      DEFAULT_RESULTS,
      nullptr },
    { "the decimal grammar's other forms",
      { { FOCAL_LENGTH, " +3.5e2\t" }, { BARLOW, "1." }, { F_STOP, "4.90" } },
      DEFAULT_RESULTS,
      nullptr },
    { "signed whole numbers", { { BORTLE, "+3" }, { BINNING, " 01 " } }, DEFAULT_RESULTS, nullptr },

    // The failures in the order the steps meet them; each row also holds a later failure,
    // which must not be the one reported.
    { "focal length empty",
      { { FOCAL_LENGTH, "" }, { BARLOW, "x" } },
      {},
      "Focal Length (mm): could not convert an empty text to a number" },
    { "Barlow factor with a decimal comma",
      { { BARLOW, "1,5" }, { SENSOR_WIDTH, "x" } },
      {},
      "Barlow Multiplier: could not convert text to a decimal number: '1,5'" },
    { "sensor width",
      { { SENSOR_WIDTH, "17.7mm" }, { SENSOR_HEIGHT, "x" } },
      {},
      "Sensor Width (mm): could not convert text to a decimal number: '17.7mm'" },
    { "sensor height",
      { { SENSOR_HEIGHT, "." }, { PIXEL_SIZE, "x" } },
      {},
      "Sensor Height (mm): could not convert text to a decimal number: '.'" },
    { "pixel size",
      { { PIXEL_SIZE, "3.8\u03bcm" }, { F_STOP, "x" } },
      {},
      "Pixel Size (\u03bcm): could not convert text to a decimal number: '3.8\u03bcm'" },
    { "F-stop",
      { { F_STOP, "f/4.9" }, { FOCAL_LENGTH, "0" } },
      {},
      "F-Stop: could not convert text to a decimal number: 'f/4.9'" },
    { "effective focal length zero",
      { { BARLOW, "-0" }, { SEEING, "x" } },
      {},
      "Division by zero: the effective focal length is zero" },
    { "seeing",
      { { SEEING, "2,0" }, { F_STOP, "0" } },
      {},
      "Seeing (arcsec): could not convert text to a decimal number: '2,0'" },
    { "pixel size 0 with a known seeing",
      { { PIXEL_SIZE, "0" }, { SEEING, "2.0" }, { F_STOP, "0" } },
      {},
      "Division by zero: the pixel scale is zero" },
    { "F-stop zero",
      { { F_STOP, "0.0" }, { BORTLE, "x" } },
      {},
      "Division by zero: the F-stop is zero" },
    { "Bortle class with a fraction",
      { { BORTLE, "2.0" }, { BINNING, "x" } },
      {},
      "Bortle Scale: could not convert text to a whole number: '2.0'" },
    { "binning",
      { { BINNING, "" }, { FILTER_TYPE, "OIII" }, { FILTER_BANDWIDTH, "x" } },
      {},
      "Binning: could not convert an empty text to a whole number" },
    { "bandwidth with a filter",
      { { FILTER_TYPE, "SII" }, { FILTER_BANDWIDTH, "7 nm" }, { BINNING, "0" } },
      {},
      "Filter Bandwidth (nm): could not convert text to a decimal number: '7 nm'" },
    { "binning zero",
      { { BINNING, "0" }, { FOCAL_LENGTH, "-350" } },
      {},
      "Division by zero: the bandwidth times the binning squared is zero" },
    { "bandwidth zero with a filter",
      { { FILTER_TYPE, "OIII" }, { FILTER_BANDWIDTH, "0" } },
      {},
      "Division by zero: the bandwidth times the binning squared is zero" },
    { "negative aperture",
      { { FOCAL_LENGTH, "-350" } },
      {},
      "Math domain error: logarithm of a negative number (the aperture -71.43 mm is "
      "negative)" },
    { "two negatives make a positive aperture",
      { { FOCAL_LENGTH, "-350" }, { BARLOW, "-1" } },
      { "71.43", "350.0", "2.897", "2.193", "2.24", "", "", "62", "10.7", "16.1" },
      nullptr },

    // Texts beyond the grammar and values beyond the double range end in the box, never in a
    // result text.
    { "infinity",
      { { FOCAL_LENGTH, "inf" } },
      {},
      "Focal Length (mm): could not convert text to a decimal number: 'inf'" },
    { "not a number",
      { { SEEING, "nan" } },
      {},
      "Seeing (arcsec): could not convert text to a decimal number: 'nan'" },
    { "digit groups",
      { { FOCAL_LENGTH, "1_000" } },
      {},
      "Focal Length (mm): could not convert text to a decimal number: '1_000'" },
    { "number beyond the double range",
      { { SENSOR_WIDTH, "1e400" } },
      {},
      "Sensor Width (mm): number out of range: '1e400'" },
    { "effective focal length overflows",
      { { FOCAL_LENGTH, "1e200" }, { BARLOW, "1e200" } },
      {},
      "Result out of range: effective focal length" },
    { "aperture overflows", { { F_STOP, "1e-310" } }, {}, "Result out of range: aperture" },
    { "exposure overflows",
      { { FOCAL_LENGTH, "1.3e154" },
        { F_STOP, "1" },
        { BORTLE, "1" },
        { FILTER_TYPE, "OIII" },
        { FILTER_BANDWIDTH, "1" } },
      {},
      "Result out of range: recommended exposure" },
};

} // namespace

TEST(AstroCalculation, Table)
{
    for (const Case &c : kCases) {
        // Names the row in a failure message, which would otherwise show just the line inside this
        // loop.
        SCOPED_TRACE(c.name);
        const Calculation result = calculate(form_with(c.overrides));
        if (c.error) {
            EXPECT_FALSE(result.ok);
            // The whole text is compared, which also proves the order of the steps: with F-stop
            // "f/4.9" and focal length "0" the unreadable F-stop must be reported, not the
            // division by zero.
            EXPECT_EQ(result.error, c.error);
        } else {
            EXPECT_TRUE(result.ok) << result.error;
            // A blank and a zero are different results: pixel size 0 shows the scale "0.00", while
            // an unknown seeing leaves its two texts empty.
            EXPECT_EQ(result.results, c.results);
        }
    }
}

// Puts each text through both readers. "5." is a decimal number but no whole number, while " 350"
// style signs, leading zeros and plain digits suit both.
TEST(AstroCalculation, NumberGrammars)
{
    struct Number
    {
        const char *text;
        NumberRead::Status decimal;
        // Compared just for texts that read well; the failing rows hold 0.0 as a filler.
        double decimal_value;
        NumberRead::Status whole;
    };
    const NumberRead::Status OK = NumberRead::OK;
    const NumberRead::Status NO = NumberRead::NOT_A_NUMBER;
    const NumberRead::Status RANGE = NumberRead::OUT_OF_RANGE;
    // The row of 22 nines is beyond a 64-bit integer and still counts as a whole number. As a
    // decimal it equals 1e22, because doubles of that size lie about two million apart.
    const Number numbers[] = {
        { "350", OK, 350.0, OK },
        { "  -4.9\n", OK, -4.9, NO },
        { ".5", OK, 0.5, NO },
        { "5.", OK, 5.0, NO },
        { "1e3", OK, 1000.0, NO },
        { "+2.5E-1", OK, 0.25, NO },
        { "-0", OK, -0.0, OK },
        { "007", OK, 7.0, OK },
        { "1e-400", OK, 0.0, NO }, // too small for a double: zero
        { "1e400", RANGE, 0.0, NO },
        { "9999999999999999999999", OK, 1e22, OK },
        { "", NO, 0.0, NO },
        { "  ", NO, 0.0, NO },
        { "+", NO, 0.0, NO },
        { ".", NO, 0.0, NO },
        { "e3", NO, 0.0, NO },
        { "1e", NO, 0.0, NO },
        { "1e+", NO, 0.0, NO },
        { "--1", NO, 0.0, NO },
        { "1.2.3", NO, 0.0, NO },
        { "1,5", NO, 0.0, NO },
        { "0x10", NO, 0.0, NO },
        { "inf", NO, 0.0, NO },
        { "-Infinity", NO, 0.0, NO },
        { "nan", NO, 0.0, NO },
        { "1 000", NO, 0.0, NO },
        { "\u0663", NO, 0.0, NO }, // an Arabic-Indic digit is no decimal digit here
    };
    for (const Number &n : numbers) {
        SCOPED_TRACE(std::string("'") + n.text + "'");
        const NumberRead decimal = read_decimal(n.text);
        EXPECT_EQ(decimal.status, n.decimal);
        if (decimal.ok()) {
            EXPECT_EQ(decimal.value, n.decimal_value);
            // Equality holds between 0.0 and -0.0, so the sign is compared apart. Without this,
            // "-0" read as plain zero would pass.
            EXPECT_EQ(std::signbit(decimal.value), std::signbit(n.decimal_value));
        }
        EXPECT_EQ(read_whole(n.text).status, n.whole);
    }
}

TEST(AstroCalculation, FixedTextRoundsTheExactDouble)
{
    // 22.5 is held exactly by a double, so this is a true tie and goes to the even 22.
    EXPECT_EQ(fixed_text(22.5, 0), "22");
    // The tie partner of the line above: 24 here and 22 there rule out rounding halves always up
    // or always down.
    EXPECT_EQ(fixed_text(23.5, 0), "24");
    EXPECT_EQ(fixed_text(0.125, 2), "0.12"); // an exact tie
    EXPECT_EQ(fixed_text(2.675, 2), "2.67"); // the double lies below 2.675
    EXPECT_EQ(fixed_text(1e21, 1), "1000000000000000000000.0"); // no exponent, no grouping
    // A negative value that rounds to zero keeps its minus sign.
    EXPECT_EQ(fixed_text(-0.04, 1), "-0.0");
}

// A decimal-comma locale in the C library changes neither reading nor writing.
TEST(AstroCalculation, LocaleIndependent)
{
    // A null return means that the locale is not installed and that nothing was changed, so the
    // test can leave here without restoring it.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // One call covers both directions, as it reads the default texts such as "4.9" and writes the
    // results under the comma locale.
    const Calculation result = calculate(default_form());
    // The locale belongs to the whole process. It goes back before the checks, since a failing
    // ASSERT leaves the test at once and later tests would run with the decimal comma.
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.results, DEFAULT_RESULTS);
    EXPECT_EQ(read_decimal("4.9").value, 4.9);
}
