/*
 * Runs parse_coordinates over one table of typed texts and checks either the two angles in degrees
 * or a part of the error message. Rows that should read and rows that should fail share the table,
 * and one loop tells them apart by a NaN right ascension. The rows pin down that a right ascension
 * with colons is in hours while a plain number is in degrees, and that the sign of "-00:30:00"
 * survives a degrees field of zero, giving -0.5.
 */
#include "targets/sky_coordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using velmora::targets::Equatorial;
using velmora::targets::parse_coordinates;

namespace {

// In a failing row dec_deg is not looked at; in a row that reads, error is not looked at.
struct CoordinateCase
{
    const char *text;
    double ra_deg; // NaN: the text fails
    double dec_deg;
    const char *error; // a part of the message when the text fails
};

// NaN is unequal to itself, so the loop has to ask std::isnan; comparing with == FAILS would match
// no row.
const double FAILS = std::nan("");

// Expected values worked by hand: 05:35:17 h = (5 + 35/60 + 17/3600) * 15 deg.
const CoordinateCase kCases[] = {
    { "05:35:17 -05:23:28", 83.8208333, -5.3911111, "" },
    { "83.82 -5.39", 83.82, -5.39, "" },
    { "  83.82,-5.39  ", 83.82, -5.39, "" },
    { "83.82 , -5.39", 83.82, -5.39, "" },
    { "00:42:44.3\t+41:16:09", 10.6845833, 41.2691667, "" },
    { "12:00 -00:30:00", 180.0, -0.5, "" },
    { "12:00 -00:30", 180.0, -0.5, "" },
    { "12:00 \xE2\x88\x92"
      "00:30:00",
      180.0, -0.5, "" },
    { "0 -0.5", 0.0, -0.5, "" },
    { "23:59:59.9 +90", 359.9995833, 90.0, "" },
    { "359.999 -90:00:00", 359.999, -90.0, "" },
    { "12:30.5 +10:30.5", 187.625, 10.5083333, "" },
    // Errors.
    { "24:00:00 0", FAILS, 0, "hours must be below 24" },
    { "360 0", FAILS, 0, "degrees must be below 360" },
    { "-01:00:00 0", FAILS, 0, "right ascension takes no sign" },
    { "-10 0", FAILS, 0, "right ascension takes no sign" },
    { "12:60:00 0", FAILS, 0, "minutes must be below 60" },
    { "12:00:60 0", FAILS, 0, "seconds must be below 60" },
    { "12:30.5:00 0", FAILS, 0, "only the last field may have a fraction" },
    { "1:2:3:4 0", FAILS, 0, "more than three fields" },
    { "12: 0", FAILS, 0, "right ascension \"12:\"" },
    { "nan 0", FAILS, 0, "right ascension \"nan\"" },
    { "1e2 0", FAILS, 0, "expected hours:minutes:seconds or decimal degrees" },
    { "10 91", FAILS, 0, "declination \"91\": must be from -90 to 90 degrees" },
    { "10 -90:00:01", FAILS, 0, "must be from -90 to 90 degrees" },
    { "10 +45:-30", FAILS, 0, "declination \"+45:-30\"" },
    { "10 --5", FAILS, 0, "declination \"--5\"" },
    { "10 inf", FAILS, 0, "declination \"inf\"" },
    { "10", FAILS, 0, "expected right ascension and declination" },
    { "10 20 30", FAILS, 0, "expected right ascension and declination" },
    { "10,20,30", FAILS, 0, "expected right ascension and declination" },
    { "", FAILS, 0, "expected right ascension and declination" },
};

} // namespace

TEST(SkyCoordinates, ReadsTypedForms)
{
    for (const CoordinateCase &c : kCases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const std::optional<Equatorial> result = parse_coordinates(c.text, &error);
        if (std::isnan(c.ra_deg)) {
            EXPECT_FALSE(result);
            // Matching a part lets a row give just the words that matter, but an empty part would
            // match whatever message came back.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        // ASSERT leaves the test at once, so the lines below never dereference an empty result;
        // the rows after it are then not run.
        ASSERT_TRUE(result) << error;
        // The table rounds to seven decimals (83.8208333 for 83.82083333...), so the comparison
        // needs a tolerance.
        EXPECT_NEAR(result->ra_deg, c.ra_deg, 1e-6);
        EXPECT_NEAR(result->dec_deg, c.dec_deg, 1e-6);
    }
}
