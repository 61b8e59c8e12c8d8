#pragma once

// Vornik: the World Magnetic Model (WMM), the spherical-harmonic model of the Earth's main field up
// to degree and order 12, read from a coefficient file in the published WMM format and evaluated
// for a geodetic position and a date. Plain C++, no Qt.
//
// Failures (a file that cannot be read, a computation that cannot be made) come back as an empty
// optional with the reason in `error` when given; nothing throws.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::magnetic {

// A calendar date of the proleptic Gregorian calendar.
struct Date
{
    int year = 0;
    int month = 1; // 1..12
    int day = 1; // 1..31
};

// The date as a decimal year: year + (days since 1 January of that year) / 365.0. The divisor is
// 365.0 in every year, so 31 December of a leap year gives the next year's value. Nothing for a
// date that does not exist (30 February, month 13).
std::optional<double> decimal_year(const Date &date);

// One computation's result. Intensities and components are in the coefficient file's unit
// (nanotesla for the published model).
struct RetObj
{
    double dec = 0; // declination, degrees, east of true north positive
    double dip = 0; // inclination, degrees, downward positive
    double ti = 0; // total intensity
    double bh = 0; // horizontal intensity
    double bx = 0; // north component
    double by = 0; // east component
    double bz = 0; // downward component
    double lat = 0; // geodetic latitude as passed in, degrees
    double lon = 0; // longitude as passed in, degrees
    double alt = 0; // altitude as passed in, feet above the WGS-84 ellipsoid
    double time = 0; // decimal year used
};

// The years a model is published for: from its epoch to five years on, both ends included.
struct ValiditySpan
{
    static constexpr double YEARS = 5.0;

    double first_year = 0.0;
    double last_year = 0.0;

    // False for a year that is not a number.
    bool contains(double year) const { return year >= first_year && year <= last_year; }
    // "2025.0 to 2030.0"
    std::string text() const;
};

class Vornik
{
public:
    static constexpr int MAXDEG = 12;
    static constexpr int MAXORD = 12;

    // Reads a coefficient file (path in UTF-8). Fails when the file cannot be read, is larger
    // than 128 MB, or a field that must be a number does not read as one (see from_text).
    static std::optional<Vornik> load(const std::string &path, std::string *error = nullptr);

    // The same from the file's text. Lines end at "\n", "\r" or "\r\n" and are split on ASCII
    // white space; a line of 3 fields is a header (epoch, model name, release date; the last one
    // counts), a line of 6 fields a coefficient line (n, m cut to whole numbers, g, h, and their
    // yearly changes); other lines are ignored, as are coefficient lines outside n 1..12, m 0..n.
    // A later line for the same n and m replaces an earlier one. Numbers are read without regard
    // to the locale. A number field that does not read, an n or m that is not finite, and a
    // non-finite coefficient that the model would use make loading fail. A text without a header
    // loads, but every computation on it fails.
    static std::optional<Vornik> from_text(std::string_view text, std::string *error = nullptr);

    // The default coefficient file: WMM.COF in the model's folder Vornik under `base_dir`.
    static std::string default_path(const std::string &base_dir);

    // The field at a geodetic latitude and longitude (degrees, north and east positive, any
    // longitude), an altitude in feet above the WGS-84 ellipsoid, and a date. Fails when the model
    // has no epoch, an input is not a finite number, the date does not exist, or the result is
    // not finite. Allocates nothing unless it fails with `error` given.
    std::optional<RetObj> field_at(double lat, double lon, double alt_ft, const Date &date,
                                   std::string *error = nullptr) const;

    // The same at a decimal year, used as it is. Dates before the epoch or far after it are
    // computed by the same linear change of the coefficients.
    std::optional<RetObj> field_at_year(double lat, double lon, double alt_ft, double year,
                                        std::string *error = nullptr) const;

    // The header's values; no computation uses model() or modeldate().
    std::optional<double> epoch() const { return _epoch; }
    const std::string &model() const { return _model; }
    const std::string &modeldate() const { return _modeldate; }

    // The model's name from its header, "the model" where the header gives none.
    std::string name() const;
    // The span from the epoch; nothing without one.
    std::optional<ValiditySpan> validity() const;
    // For a date outside the span, as the user wrote it: "`when` lies outside WMM-2025's validity
    // span 2025.0 to 2030.0; the values are extrapolated". Empty without an epoch.
    std::string outside_span_warning(const std::string &when) const;

    // One term of the synthesis, in the order the computation visits them: m from 0 to 12, and
    // for each m, n from max(m, 1) to 12. Coefficients are Schmidt-normalised at load.
    struct Term
    {
        double g; // g(n, m) × snorm
        double h; // h(n, m) × snorm, 0 for m = 0
        double gd; // yearly change of g × snorm
        double hd; // yearly change of h × snorm
        double k; // Legendre recursion factor k(m, n)
        double fn; // n + 1
    };
    static constexpr int TERMS = 90;

private:
    Vornik() = default;

    std::optional<double> _epoch;
    std::string _model;
    std::string _modeldate;
    std::array<Term, TERMS> _terms {};

    friend class CofReader;
};

} // namespace velmora::magnetic
