/*
 * Tests the model against published values, against a term-by-term synthesis, and at poles, odd
 * dates and bad inputs, then tests the reader of coefficient text. Several reader tests work the
 * same way: they edit the text of the 2015 file, build a model from it, and compare its field at
 * PROBES bit for bit with the shared model. An edit that must not matter has to leave the results
 * identical, and one that must fail has to return nothing and name the cause in `error`. The
 * literal snippets they replace must match the file's spacing exactly, so tests assert that the
 * text really changed.
 */
#include "declination/vornik.h"
#include "literal_synthesis.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <vector>

using namespace test_support;
using velmora::magnetic::Date;
using velmora::magnetic::decimal_year;
using velmora::magnetic::RetObj;
using velmora::magnetic::ValiditySpan;
using velmora::magnetic::Vornik;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// Points that several tests evaluate: both hemispheres, high and low latitudes, altitudes,
// dates on both sides of the epoch.
struct Point
{
    double lat, lon, alt_ft, year;
};
const Point PROBES[] = {
    { 80, 0, 0, 2015.0 },        { 0, 120, 0, 2017.5 },      { -80, 240, FT_100KM, 2019.9 },
    { 45.5, -73.6, 1000, 2012 }, { -33.9, 18.4, 0, 2016.3 },
};

// Runs the probes and expects every result to be bitwise the same as on the published file.
void expect_same_as_published(const Vornik &model)
{
    for (const Point &pt : PROBES) {
        const auto want = wmm2015().field_at_year(pt.lat, pt.lon, pt.alt_ft, pt.year);
        const auto got = model.field_at_year(pt.lat, pt.lon, pt.alt_ft, pt.year);
        // ASSERT_TRUE leaves only this helper, so the calling test carries on, already marked as
        // failed.
        ASSERT_TRUE(want && got);
        EXPECT_EQ(got->bx, want->bx);
        EXPECT_EQ(got->by, want->by);
        EXPECT_EQ(got->bz, want->bz);
    }
}

// Answers with a bool instead of reporting failures, for a test that expects a difference. A
// missing result counts as a difference.
bool same_as_published(const Vornik &model)
{
    for (const Point &pt : PROBES) {
        const auto want = wmm2015().field_at_year(pt.lat, pt.lon, pt.alt_ft, pt.year);
        const auto got = model.field_at_year(pt.lat, pt.lon, pt.alt_ft, pt.year);
        if (!want || !got || got->bx != want->bx || got->by != want->by || got->bz != want->bz)
            return false;
    }
    return true;
}

// Keeps the file's "\r\n" line ends, which several edits below rely on.
std::string published_text()
{
    return read_file(WMM2015);
}

// Continues after the inserted text, so a replacement that contains `from`, such as "\n" by "\n\n
// \n", still ends. `from` must not be empty, since an empty string is found at every position.
// Without a match the text comes back unchanged.
std::string replace_all(std::string text, const std::string &from, const std::string &to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST(Vornik, ReadsTheHeader)
{
    EXPECT_EQ(wmm2015().epoch(), 2015.0);
    EXPECT_EQ(wmm2015().model(), "WMM-2015");
    EXPECT_EQ(wmm2015().modeldate(), "12/15/2014");

    // These checks pin the edition of the shipped file, so they have to change together with it.
    std::string error;
    const auto shipped = Vornik::load(SHIPPED_WMM, &error);
    ASSERT_TRUE(shipped) << error;
    EXPECT_EQ(shipped->epoch(), 2025.0);
    EXPECT_EQ(shipped->model(), "WMM-2025");
}

// Five years from the epoch, both ends inside; a year that is not a number is outside.
TEST(Vornik, ValiditySpanFromTheEpoch)
{
    const std::optional<ValiditySpan> span = wmm2015().validity();
    ASSERT_TRUE(span);
    EXPECT_EQ(span->text(), "2015.0 to 2020.0");
    struct Case
    {
        double year;
        bool inside;
    } const cases[] = {
        { 2015.0, true },     { 2020.0, true },  { 2017.5, true },        { 2014.999, false },
        { 2020.0001, false }, { 1990.0, false }, { std::nan(""), false },
    };
    // 2014.999 and 2020.0001 sit just outside and show that the limits have no slack.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(span->contains(c.year), c.inside);
    }
    // The date is passed as text and appears in the warning just as it was given.
    EXPECT_EQ(wmm2015().outside_span_warning("2021-03-01"),
              "2021-03-01 lies outside WMM-2015's validity span 2015.0 to 2020.0; the values are "
              "extrapolated");
}

// The published reference declinations of the 2015 edition, to two decimals.
TEST(Vornik, ReferenceDeclinations)
{
    struct Case
    {
        Date date;
        double alt_ft, lat, lon, dec;
    } const cases[] = {
        { { 2015, 1, 1 }, 0, 80, 0, -3.85 },        { { 2015, 1, 1 }, 0, 0, 120, 0.57 },
        { { 2015, 1, 1 }, 0, -80, 240, 69.81 },     { { 2015, 1, 1 }, FT_100KM, 80, 0, -4.27 },
        { { 2015, 1, 1 }, FT_100KM, 0, 120, 0.56 }, { { 2015, 1, 1 }, FT_100KM, -80, 240, 69.22 },
        { { 2017, 7, 2 }, 0, 80, 0, -2.75 },        { { 2017, 7, 2 }, 0, 0, 120, 0.32 },
        { { 2017, 7, 2 }, 0, -80, 240, 69.58 },     { { 2017, 7, 2 }, FT_100KM, 80, 0, -3.17 },
        { { 2017, 7, 2 }, FT_100KM, 0, 120, 0.32 }, { { 2017, 7, 2 }, FT_100KM, -80, 240, 69.00 },
    };
    // With a tolerance of 0.005 a computed -3.854 agrees with the table's -3.85, and -3.856 does
    // not. The date 2017-07-02 is evaluated at 2017 + 182 / 365 = 2017.4986, not at 2017.5.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.date.year << "-" << c.date.month << "-" << c.date.day << " alt "
                     << c.alt_ft << " lat " << c.lat << " lon " << c.lon);
        std::string error;
        const auto field = wmm2015().field_at(c.lat, c.lon, c.alt_ft, c.date, &error);
        ASSERT_TRUE(field) << error;
        EXPECT_NEAR(field->dec, c.dec, 0.005);
    }
}

// NOAA's official test values for the 2015 edition check the whole synthesis: every component,
// both angles, and the yearly change of the components (exactly the difference over one year,
// since the coefficients change linearly). Tolerance: half the last printed digit.
TEST(Vornik, MatchesNoaaTestValues)
{
    std::istringstream lines(read_file(DATA_DIR + "/WMM2015_TEST_VALUES.txt"));
    int rows = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::vector<double> v;
        for (std::string word; fields >> word;) {
            // from_chars reads a decimal point whatever the locale is.
            double x = 0;
            std::from_chars(word.data(), word.data() + word.size(), x);
            v.push_back(x);
        }
        // Columns 0 to 3 are the year, the altitude in kilometres, the latitude and the longitude.
        // Columns 4 to 10 hold the field and 12 to 14 the yearly change of bx, by and bz. Column
        // 11 and those after 14 are not compared.
        ASSERT_EQ(v.size(), 19u) << line;
        ++rows;
        SCOPED_TRACE(line);
        const double year = v[0], alt_ft = v[1] * FEET_PER_KM, lat = v[2], lon = v[3];
        const auto f = wmm2015().field_at_year(lat, lon, alt_ft, year);
        const auto next = wmm2015().field_at_year(lat, lon, alt_ft, year + 1.0);
        ASSERT_TRUE(f && next);
        // The extra 1e-9 lets a value pass that lies exactly half a digit away and is pushed over
        // the limit by rounding.
        const double tenth = 0.05 + 1e-9, hundredth = 0.005 + 1e-9;
        EXPECT_NEAR(f->bx, v[4], tenth);
        EXPECT_NEAR(f->by, v[5], tenth);
        EXPECT_NEAR(f->bz, v[6], tenth);
        EXPECT_NEAR(f->bh, v[7], tenth);
        EXPECT_NEAR(f->ti, v[8], tenth);
        EXPECT_NEAR(f->dip, v[9], hundredth);
        EXPECT_NEAR(f->dec, v[10], hundredth);
        EXPECT_NEAR(next->bx - f->bx, v[12], tenth);
        EXPECT_NEAR(next->by - f->by, v[13], tenth);
        EXPECT_NEAR(next->bz - f->bz, v[14], tenth);
    }
    // A missing data file reads as empty text and would leave the loop without a single check, so
    // the number of rows is part of the test.
    EXPECT_EQ(rows, 12);
}

// The computation is the reference synthesis rearranged (sums per order, no divisions in the
// loop); it must give the same numbers as the term-by-term version to about 1e-9, everywhere:
// random points with the poles, the equator and wrapped longitudes among them, on two editions.
TEST(Vornik, AgreesWithTheTermByTermSynthesis)
{
    for (const std::string &path : { WMM2015, SHIPPED_WMM }) {
        SCOPED_TRACE(path);
        const auto model = Vornik::load(path);
        ASSERT_TRUE(model);
        // The reference reads the same file with its own small parser, so a mistake in either
        // reader shows up as well as one in the arithmetic.
        const literal::Model reference = literal::load(read_file(path));
        const double epoch = *model->epoch();

        // The fixed seed repeats the same points in every run with the same library, so a failure
        // can be reproduced.
        std::mt19937_64 rng(20250101);
        std::uniform_real_distribution<double> lat_d(-90, 90), lon_d(-540, 540),
                alt_d(-1000, 3.3e6), year_d(epoch - 10, epoch + 10);
        const double special_lats[] = { 90, -90, 0, 89.999999, -89.999999, 1e-12 };
        for (int i = 0; i < 3000; ++i) {
            // The first 600 points go through the six special latitudes, 100 times each, with
            // random longitudes, altitudes and years. The other 2400 are spread over the whole
            // range.
            const double lat = i < 600 ? special_lats[i % 6] : lat_d(rng);
            const double lon = lon_d(rng), alt = alt_d(rng), year = year_d(rng);
            const auto got = model->field_at_year(lat, lon, alt, year);
            ASSERT_TRUE(got);
            const literal::Field want = literal::field(reference, lat, lon, alt, year);
            // Errors are measured against the total intensity, because a single component can be
            // close to zero. In a field of 50000 nT the limit is 0.00005 nT.
            const double scale = want.ti;
            const double errs[] = { got->bx - want.bx, got->by - want.by, got->bz - want.bz,
                                    got->bh - want.bh, got->ti - want.ti };
            for (double e : errs) {
                ASSERT_LE(std::abs(e), 1e-9 * scale)
                        << "lat " << lat << " lon " << lon << " alt " << alt << " year " << year;
            }
            // Angles: their error is the components' error over the horizontal intensity.
            const double angle_tol = 1e-9 * scale / want.bh * 57.3 + 1e-12;
            // 57.3 turns radians into degrees. The limit widens where the horizontal field is weak
            // and a tiny error swings the direction: a total of 50000 with a horizontal part of
            // 500 allows 5.73e-6 degrees.
            ASSERT_NEAR(got->dec, want.dec, angle_tol) << "lat " << lat << " lon " << lon;
            // The dip depends on the ratio to the total intensity, so its limit needs no such
            // widening.
            ASSERT_NEAR(got->dip, want.dip, 1e-9 * 57.3);
        }
    }
}

// The day of the year is counted from zero and divided by 365 in leap years too. The last day of
// 2016 has index 365 and so gives 2017.0, the same value as the first day of 2017. The expected
// values use the same division, which allows an exact comparison.
TEST(DecimalYear, DividesTheDayOfTheYearBy365)
{
    struct Case
    {
        Date date;
        double year;
    } const cases[] = {
        { { 2015, 1, 1 }, 2015.0 },
        { { 2016, 1, 1 }, 2016.0 },
        { { 2016, 12, 31 }, 2017.0 }, // leap year: day 365 of 366
        { { 2017, 1, 1 }, 2017.0 },
        { { 2017, 7, 2 }, 2017 + 182 / 365.0 },
        { { 2015, 12, 31 }, 2015 + 364 / 365.0 },
        { { 2016, 3, 1 }, 2016 + 60 / 365.0 },
        { { 2017, 3, 1 }, 2017 + 59 / 365.0 },
        { { 2000, 2, 29 }, 2000 + 59 / 365.0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.date.year << "-" << c.date.month << "-" << c.date.day);
        EXPECT_EQ(decimal_year(c.date), c.year);
    }
    // 1900 is divisible by 100 but not by 400 and so has no 29 February, while the table above
    // accepts that day in 2000.
    const Date invalid[] = { { 2017, 2, 29 }, { 1900, 2, 29 }, { 2017, 4, 31 }, { 2017, 13, 1 },
                             { 2017, 0, 1 },  { 2017, 1, 0 },  { 2017, 1, 32 } };
    for (const Date &d : invalid) {
        SCOPED_TRACE(testing::Message() << d.year << "-" << d.month << "-" << d.day);
        EXPECT_FALSE(decimal_year(d));
        std::string error;
        // An impossible date has to fail inside field_at as well, with a reason.
        EXPECT_FALSE(wmm2015().field_at(0, 0, 0, d, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Vornik, ResultCarriesItsInputsAndTheDecimalYear)
{
    // The longitude must come back as 240, not wrapped to -120. The time is 2017.0 because the
    // last day of a leap year divides to a whole year.
    const auto field = wmm2015().field_at(-33.5, 240, 1234.5, Date { 2016, 12, 31 });
    ASSERT_TRUE(field);
    EXPECT_EQ(field->lat, -33.5);
    EXPECT_EQ(field->lon, 240);
    EXPECT_EQ(field->alt, 1234.5);
    EXPECT_EQ(field->time, 2017.0);
}

TEST(Vornik, AnyLongitudeNamesTheSamePlace)
{
    // The two longitudes of a pair differ by whole turns: 240 and -120 by one, 600 and -120 by
    // two, 10 and -710 by two.
    const double pairs[][2]
            = { { 240, -120 }, { 600, -120 }, { 0, 360 }, { -180, 180 }, { 10, -710 } };
    for (const double lat : { 0.0, 45.0, -80.0, 90.0 }) {
        for (const auto &pair : pairs) {
            SCOPED_TRACE(testing::Message()
                         << "lat " << lat << " lon " << pair[0] << " and " << pair[1]);
            const auto a = wmm2015().field_at_year(lat, pair[0], 0, 2017.5);
            const auto b = wmm2015().field_at_year(lat, pair[1], 0, 2017.5);
            ASSERT_TRUE(a && b);
            // Close rather than equal, because different longitude values may reach the sines and
            // cosines with different rounding.
            EXPECT_NEAR(a->bx, b->bx, 1e-9 * a->ti);
            EXPECT_NEAR(a->by, b->by, 1e-9 * a->ti);
            EXPECT_NEAR(a->bz, b->bz, 1e-9 * a->ti);
            EXPECT_NEAR(a->dec, b->dec, 1e-9);
        }
    }
}

// At latitude +-90 the east component comes from the pole formula. It must be the limit of the
// ordinary formula along the given meridian, so the declination is finite, continuous with
// nearby latitudes, and turns with the longitude.
TEST(Vornik, PoleIsTheLimitAlongTheMeridian)
{
    for (const double pole : { 90.0, -90.0 }) {
        for (const double lon : { 0.0, 45.0, 90.0, -135.0, 180.0 }) {
            SCOPED_TRACE(testing::Message() << "lat " << pole << " lon " << lon);
            const auto at = wmm2015().field_at_year(pole, lon, 0, 2017.5);
            // copysign moves the point towards the equator from either pole, to 89.9999999 or
            // -89.9999999. That is about a centimetre on the ground, near enough for the two
            // formulas to agree.
            const auto near
                    = wmm2015().field_at_year(pole - std::copysign(1e-7, pole), lon, 0, 2017.5);
            ASSERT_TRUE(at && near);
            EXPECT_TRUE(std::isfinite(at->dec) && std::isfinite(at->dip));
            EXPECT_NEAR(at->by, near->by, 1e-3);
            EXPECT_NEAR(at->bx, near->bx, 1e-3);
            EXPECT_NEAR(at->dec, near->dec, 1e-6);
        }
        // The field vector at the pole is one and the same for both longitudes. Only the meridian
        // that serves as north differs, so the declination has to differ by the angle between the
        // meridians.
        const auto lon0 = wmm2015().field_at_year(pole, 0, 0, 2017.5);
        const auto lon90 = wmm2015().field_at_year(pole, 90, 0, 2017.5);
        // Turning the meridian by 90 degrees turns the declination by 90 degrees.
        const double turn = std::remainder(lon90->dec - lon0->dec, 360.0);
        // remainder folds the difference into -180 to 180, so a step from 170 to -100, which is
        // -270, counts as 90. The absolute value is taken because the sense of the turn is
        // opposite at the two poles.
        EXPECT_NEAR(std::abs(turn), 90.0, 1e-6);
    }
}

// No validity span is enforced: any date gives the same linear change of the coefficients, and
// so of the components, which are linear in them.
TEST(Vornik, DatesOutsideTheModelSpanChangeLinearly)
{
    // Only the latitude and longitude of this point are used.
    const Point at { 51.5, -0.1, 0, 0 };
    const auto base = wmm2015().field_at_year(at.lat, at.lon, 0, 2015.0);
    const auto year_on = wmm2015().field_at_year(at.lat, at.lon, 0, 2016.0);
    ASSERT_TRUE(base && year_on);
    for (const double year : { 1900.0, 2010.0, 2014.5, 2030.0, 2100.0 }) {
        SCOPED_TRACE(year);
        const auto f = wmm2015().field_at_year(at.lat, at.lon, 0, year);
        ASSERT_TRUE(f);
        // The slope comes from a difference over one year, and its rounding error is multiplied by
        // dt, which is -115 for 1900. The limit is therefore looser than the 1e-9 used elsewhere.
        // Angles are left out, since they do not change linearly.
        const double dt = year - 2015.0;
        EXPECT_NEAR(f->bx, base->bx + dt * (year_on->bx - base->bx), 1e-7 * base->ti);
        EXPECT_NEAR(f->bz, base->bz + dt * (year_on->bz - base->bz), 1e-7 * base->ti);
    }
    EXPECT_TRUE(wmm2015().field_at(at.lat, at.lon, 0, Date { 2010, 3, 15 }));
}

TEST(Vornik, InputsThatAreNotNumbersFailTheComputation)
{
    // In the last row the input itself is finite. The year 1e308 overflows only when it multiplies
    // the yearly change of a coefficient, so a check of the arguments alone would not catch it.
    struct Case
    {
        const char *name;
        double lat, lon, alt_ft, year;
    } const cases[] = {
        { "NaN latitude", NaN, 0, 0, 2015 },      { "NaN longitude", 0, NaN, 0, 2015 },
        { "infinite latitude", INF, 0, 0, 2015 }, { "infinite longitude", 0, -INF, 0, 2015 },
        { "NaN altitude", 0, 0, NaN, 2015 },      { "NaN year", 0, 0, 0, NaN },
        { "infinite year", 0, 0, 0, INF },        { "infinite altitude", 0, 0, INF, 2015 },
        { "overflowing year", 0, 0, 0, 1e308 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(wmm2015().field_at_year(c.lat, c.lon, c.alt_ft, c.year, &error));
        EXPECT_FALSE(error.empty());
    }
}

// --- the coefficient file ---

TEST(CoefficientFile, IgnoredLinesChangeNothing)
{
    const char *lines[] = {
        "  1  2  -999.0  999.0  9.0  9.0", // m > n
        "  3  4  -999.0  999.0  9.0  9.0", // m > n
        " 13  0  -999.0  999.0  9.0  9.0", // n > 12
        "  0  0  -999.0  999.0  9.0  9.0", // n = 0
        "  1 -1  -999.0  999.0  9.0  9.0", // m < 0
        "  1  0  -999.0  999.0  9.0", // five fields
        "  1  0  -999.0  999.0  9.0  9.0  9.0", // seven fields
        "  1 0",
        "999999999999999999999999999999999999999999999999",
        "WMM-2015 12/15/2014",
        "",
        " \t ",
    };
    // The line goes after the real coefficients, where a later line wins, so the published values
    // cannot cover up a line that was taken in instead of ignored.
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        std::string error;
        const auto model = Vornik::from_text(published_text() + line + "\r\n", &error);
        ASSERT_TRUE(model) << error;
        expect_same_as_published(*model);
    }
}

TEST(CoefficientFile, LaterLinesAndHeadersWin)
{
    const std::string text = published_text();
    const std::string g10 = "  1  0  -29438.5       0.0       10.7        0.0\r\n";
    // Makes sure the literal is a line of the file, spacing and "\r\n" included, because the test
    // appends it again below.
    ASSERT_NE(text.find(g10), std::string::npos);

    // Shows first that an appended line takes effect. Without this step the restored model would
    // also match if appended lines were simply skipped.
    auto zeroed = Vornik::from_text(text + "1 0 0 0 0 0\n");
    ASSERT_TRUE(zeroed);
    EXPECT_FALSE(same_as_published(*zeroed));
    auto restored = Vornik::from_text(text + "1 0 0 0 0 0\n" + g10);
    ASSERT_TRUE(restored);
    expect_same_as_published(*restored);

    // An earlier header is replaced by the file's own.
    auto early = Vornik::from_text("1999.0 OLD 01/01/1999\n" + text);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->model(), "WMM-2015");
    expect_same_as_published(*early);

    // A header after the coefficients moves the epoch: the field at the new epoch is the one the
    // published file gives at its own.
    auto late = Vornik::from_text(text + "2020.0 LATE 01/01/2020\n");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->epoch(), 2020.0);
    EXPECT_EQ(late->model(), "LATE");
    // The two results can be compared exactly. Each year equals the epoch of its own model, so the
    // elapsed time is 0 and the yearly changes add nothing.
    EXPECT_EQ(late->field_at_year(10, 20, 0, 2020.0)->bx,
              wmm2015().field_at_year(10, 20, 0, 2015.0)->bx);
}

TEST(CoefficientFile, DegreeAndOrderAreCutToWholeNumbers)
{
    const std::string g10 = "  1  0  -29438.5       0.0       10.7        0.0";
    const std::string g11 = "  1  1   -1501.1    4796.2       17.9      -26.8";
    struct Case
    {
        std::string from, to;
    } const cases[] = {
        { g10, "1.99 -0.9 -29438.5 0.0 10.7 0.0" },
        { g10, "+1.5e0 0.999 -29438.5 0.0 10.7 0.0" },
        { g11, "1.2 1.7 -1501.1 4796.2 17.9 -26.8" },
        // The h of an order-0 line is not used.
        { g10, "1 0 -29438.5 12345.0 10.7 -678.0" },
        { g10, "1 0 -29438.5 nan 10.7 inf" },
    };
    // The cut goes towards zero: 1.99 becomes 1 and -0.9 becomes 0. Rounding down would turn -0.9
    // into -1, an order that is ignored, and the coefficient would be lost.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        const std::string text = replace_all(published_text(), c.from, c.to);
        ASSERT_NE(text, published_text());
        std::string error;
        const auto model = Vornik::from_text(text, &error);
        ASSERT_TRUE(model) << error;
        expect_same_as_published(*model);
    }
}

TEST(CoefficientFile, LineEndsBlanksAndSigns)
{
    const std::string crlf = published_text();
    const std::string lf = replace_all(crlf, "\r\n", "\n");
    // Each row changes only how the text is written, not the numbers in it. A lone "\r" ends a
    // line, form feeds and vertical tabs separate fields, and -2.94385e4 reads as the same double
    // as -29438.5.
    struct Case
    {
        const char *name;
        std::string text;
    } const cases[] = {
        { "LF", lf },
        { "CR", replace_all(lf, "\n", "\r") },
        { "tabs", replace_all(crlf, " ", "\t") },
        { "form feeds and vertical tabs", replace_all(replace_all(lf, "  ", " \f"), "0 ", "0\v") },
        { "no final line end", crlf.substr(0, crlf.size() - 2) },
        { "blank lines", replace_all(lf, "\n", "\n\n \n") },
        { "plus signs", replace_all(lf, "  1  1 ", "+1 +1 ") },
        { "exponents", replace_all(lf, "-29438.5", "-2.94385e4") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Catches an edit that found nothing to replace, which would otherwise compare the
        // published file with itself.
        ASSERT_NE(c.text, crlf);
        std::string error;
        const auto model = Vornik::from_text(c.text, &error);
        ASSERT_TRUE(model) << error;
        expect_same_as_published(*model);
    }
}

TEST(CoefficientFile, ReadsTheSameUnderADecimalCommaLocale)
{
    // Copied into a string, because the next setlocale call may overwrite the storage behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    const auto model = Vornik::load(WMM2015);
    // Restored before the assertions, since a failing ASSERT leaves the test and would let the
    // comma locale leak into later ones.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(model);
    expect_same_as_published(*model);
}

TEST(CoefficientFile, NumbersThatDoNotReadFailTheLoad)
{
    // With plain "\n" ends the snippets match whole lines, and a replacement can bring in a line
    // of its own.
    const std::string text = replace_all(published_text(), "\r\n", "\n");
    const std::string g10 = "  1  0  -29438.5       0.0       10.7        0.0";
    const std::string header = "    2015.0            WMM-2015        12/15/2014";
    struct Case
    {
        const char *name;
        std::string from, to, error;
    } const cases[] = {
        { "epoch", header, "2015,0 WMM-2015 12/15/2014", "line 1: '2015,0' is not a number" },
        { "NaN epoch", header, "nan WMM-2015 12/15/2014", "line 1: the epoch is not" },
        { "decimal comma", g10, "1 0 -29438,5 0.0 10.7 0.0", "line 2: '-29438,5' is not" },
        { "word", g10, "1 0 g 0.0 10.7 0.0", "line 2: 'g' is not a number" },
        { "trailing text", g10, "1 0 -29438.5 0.0 10.7x 0.0", "'10.7x' is not a number" },
        { "lone sign", g10, "1 0 - 0.0 10.7 0.0", "'-' is not a number" },
        { "out of range", g10, "1 0 1e400 0.0 10.7 0.0", "'1e400' is not a number" },
        { "NaN degree", g10, "nan 0 -29438.5 0.0 10.7 0.0", "degree or order" },
        { "infinite order", g10, "1 inf -29438.5 0.0 10.7 0.0", "degree or order" },
        { "NaN g", g10, "1 0 nan 0.0 10.7 0.0", "degree 1 and order 0 are not finite" },
        { "infinite change", g10, "1 0 -29438.5 0.0 -inf 0.0", "degree 1 and order 0" },
        { "infinite h", "  1  1   -1501.1    4796.2", "1 1 -1501.1 INF", "degree 1 and order 1" },
        { "overflow when normalised", " 12  0      -2.0       0.0", "12 0 1e308 0.0",
          "degree 12 and order 0" },
        // The fields of a line are read before its degree and order are judged.
        { "bad field on an unused line", g10, g10 + "\n13 0 x 0 0 0", "line 3: 'x'" },
        { "overlong number", g10, "1 0 -29438.5 0." + std::string(5000, '0') + " 10.7 0.0",
          "line 2: '0.00000" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string broken = replace_all(text, c.from, c.to);
        ASSERT_NE(broken, text);
        std::string error;
        EXPECT_FALSE(Vornik::from_text(broken, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(CoefficientFile, NonFiniteValuesThatAreNeverUsedLoad)
{
    const std::string text = published_text();
    const char *tails[] = {
        "13 0 nan nan nan nan\n", // unused degree
        "1 0 nan 0 0 0\n  1  0  -29438.5       0.0       10.7        0.0\n", // replaced later
        "nan x\n", // two fields: ignored
    };
    // Whether a value is finite is judged on the coefficients that remain at the end, not while
    // the lines are read. The nan for degree 1 and order 0 is harmless here because the next line
    // replaces it.
    for (const char *tail : tails) {
        SCOPED_TRACE(tail);
        std::string error;
        const auto model = Vornik::from_text(text + tail, &error);
        ASSERT_TRUE(model) << error;
        expect_same_as_published(*model);
    }
}

TEST(CoefficientFile, FilesThatCannotBeReadFailTheLoad)
{
    TempDir dir;
    // The folder is new and empty, so this path names no file.
    const std::string missing = (dir.path() / "WMM.COF").string();
    const std::string folder = dir.path().string();
    // A device that never ends, and a FIFO that nobody writes to, are not read at all.
    const std::string endless = "/dev/zero";
    std::vector<std::string> paths = { missing, folder, endless };
#ifdef _WIN32
    std::cout << "[ SKIPPED  ] the FIFO row: Windows has no FIFO in its file system\n";
#else
    // Opening a FIFO for reading normally blocks until something opens it for writing, so a loader
    // that opened first and checked the file type later would hang here.
    const std::string fifo = (dir.path() / "fifo.COF").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    paths.push_back(fifo);
#endif
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(Vornik::load(path, &error));
        // The message has to contain the path, so that a user can tell which file was meant.
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

TEST(CoefficientFile, WithoutAHeaderLoadsButEveryComputationFails)
{
    std::string body = published_text();
    body.erase(0, body.find('\n') + 1);
    // The three texts are coefficients without a header, nothing at all, and blank lines only.
    // Each is a valid model without an epoch, so the failure comes at the computation and not at
    // the load.
    for (const std::string &text : { body, std::string(), std::string("\n\n") }) {
        std::string error;
        const auto model = Vornik::from_text(text, &error);
        ASSERT_TRUE(model) << error;
        EXPECT_FALSE(model->epoch());
        EXPECT_FALSE(model->field_at_year(10, 20, 0, 2015.0, &error));
        EXPECT_NE(error.find("header"), std::string::npos) << error;
        EXPECT_FALSE(model->field_at(10, 20, 0, Date { 2015, 1, 1 }));
        // Both the span and the warning start from the epoch, so without one the span is missing
        // and the warning is empty.
        EXPECT_FALSE(model->validity());
        EXPECT_EQ(model->outside_span_warning("2031"), "");
    }
}

// Binary garbage, random tokens, megabyte lines and a million lines: the reader finishes in
// linear time, never crashes, and whatever loads computes finite results or fails cleanly.
TEST(CoefficientFile, SurvivesGarbage)
{
    std::mt19937 rng(7);
    // A failed load and a failed computation are both acceptable. Only a result that is returned
    // but not finite counts as an error.
    auto check_model = [](const std::optional<Vornik> &model) {
        if (!model)
            return;
        for (const Point &pt : PROBES) {
            const auto f = model->field_at_year(pt.lat, pt.lon, pt.alt_ft, pt.year);
            if (f) {
                EXPECT_TRUE(std::isfinite(f->dec) && std::isfinite(f->ti));
            }
        }
    };

    for (int round = 0; round < 4; ++round) {
        // Each of the four rounds feeds 256 KiB of random bytes, with NUL bytes and broken line
        // ends among them.
        std::string bytes(1 << 18, '\0');
        for (char &b : bytes)
            b = static_cast<char>(rng());
        std::string error;
        check_model(Vornik::from_text(bytes, &error));
    }

    // The tokens mix usable degrees and orders with non-finite words, numbers at or beyond the
    // range of a double, and text that is no number.
    const char *tokens[] = { "1",  "0", "12",     "2015.0", "nan",      "-inf", "1e308",
                             "-0", "+", "1e-400", "x",      "\xff\xfe", "0.5",  "13" };
    int loaded = 0;
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int lines = std::uniform_int_distribution<int>(1, 40)(rng);
        for (int line = 0; line < lines; ++line) {
            // Zero to seven fields a line covers headers with three, coefficient lines with six,
            // and the counts around them.
            const int count = std::uniform_int_distribution<int>(0, 7)(rng);
            for (int f = 0; f < count; ++f)
                text += std::string(tokens[rng() % std::size(tokens)]) + " ";
            text += "\n";
        }
        const auto model = Vornik::from_text(text);
        loaded += model.has_value();
        check_model(model);
    }
    EXPECT_GT(loaded, 0); // some garbage is a valid, if odd, model

    // A header padded to 32 MB still is a header; a 32 MB word is one field and ignored.
    const std::string text = published_text();
    // The first "2015.0" is the epoch in the header, and adding 6 steps past its characters. The
    // blanks then go between the epoch and the model name.
    const std::size_t epoch_end = text.find("2015.0") + 6;
    const std::string padded
            = text.substr(0, epoch_end) + std::string(32 << 20, ' ') + text.substr(epoch_end);
    auto model = Vornik::from_text(padded);
    ASSERT_TRUE(model);
    expect_same_as_published(*model);
    // This line comes before the header. Having only one field, it must be dropped without its
    // digits being judged as a number.
    model = Vornik::from_text(std::string(32 << 20, '7') + "\n" + text);
    ASSERT_TRUE(model);
    expect_same_as_published(*model);
}

// A million lines read from a file in pieces: fields and "\r\n" pairs cut at every possible
// place between pieces, and the last line for each coefficient still wins.
TEST(CoefficientFile, AMillionLinesFromAFile)
{
    std::string big;
    big.reserve(20 << 20);
    // The second line sets a real coefficient to 5, which the published text at the end must undo.
    // The last one has seven fields and is ignored. The five lines take 62 bytes together, so a
    // million lines make 12.4 million bytes, within the reserved space.
    const char *noise[] = { "13 0 1 2 3 4\r\n", "1 0 5 0 0 0\r\n", "nan nan\r\n", "\r\n",
                            "2 2 -1 1 1e3 -7 ignored\n" };
    for (int i = 0; i < 1000000; ++i)
        big += noise[i % std::size(noise)];
    big += published_text();
    TempDir dir;
    const auto path = dir.path() / "WMM.COF";
    write_file(path, big);
    std::string error;
    const auto model = Vornik::load(path.string(), &error);
    ASSERT_TRUE(model) << error;
    expect_same_as_published(*model);

    // An error's line number counts "\r\n" once.
    write_file(path, big + "1 0 x 0 0 0\r\n");
    EXPECT_FALSE(Vornik::load(path.string(), &error));
    // The bad line follows a million noise lines and the 93 lines of the published file, which
    // makes it number 1000094. Counting "\r" and "\n" separately would give a far higher number.
    EXPECT_NE(error.find("line 1000094:"), std::string::npos) << error;
}
