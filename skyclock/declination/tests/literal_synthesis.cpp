/*
 * Computes the field in two stages. First the coefficients are read and multiplied by their
 * normalising factors, then the series is summed over degree n and order m for one place and year.
 * One 13 by 13 table holds two sets: g at [m][n] and h at [n][m - 1], which cannot collide because
 * m is at most n. Nothing reports an error, so the text has to be well formed.
 */
#include "literal_synthesis.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

namespace literal {

static double num(const std::string &text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

Model load(const std::string &text)
{
    Model mo;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::vector<std::string> f;
        for (std::string w; in >> w;)
            f.push_back(w);
        if (f.size() == 3)
            mo.epoch = num(f[0]);
        if (f.size() != 6)
            continue;
        const int n = static_cast<int>(num(f[0]));
        const int m = static_cast<int>(num(f[1]));
        // Keeps the table indices within 0 to 12 and the g and h halves apart.
        if (n < 1 || n > 12 || m < 0 || m > n)
            continue;
        mo.c[m][n] = num(f[2]);
        mo.cd[m][n] = num(f[4]);
        if (m != 0) {
            mo.c[n][m - 1] = num(f[3]);
            mo.cd[n][m - 1] = num(f[5]);
        }
    }
    mo.snorm[0][0] = 1.0;
    for (int n = 1; n <= 12; ++n) {
        mo.snorm[0][n] = mo.snorm[0][n - 1] * (2.0 * n - 1) / n;
        // The factor 2 applies only to the step from order 0 to order 1. For n = 2 the factors are
        // 1.5, then 1.5 * sqrt(2 * 2 / 3) = 1.732, then 1.732 * sqrt(1 / 4) = 0.866.
        double j = 2.0;
        for (int m = 0; m <= n; ++m) {
            mo.k[m][n] = double((n - 1) * (n - 1) - m * m) / double((2 * n - 1) * (2 * n - 3));
            if (m > 0) {
                mo.snorm[m][n] = mo.snorm[m - 1][n] * std::sqrt((n - m + 1) * j / (n + m));
                j = 1.0;
                mo.c[n][m - 1] *= mo.snorm[m][n];
                mo.cd[n][m - 1] *= mo.snorm[m][n];
            }
            mo.c[m][n] *= mo.snorm[m][n];
            mo.cd[m][n] *= mo.snorm[m][n];
        }
    }
    return mo;
}

Field field(const Model &mo, double lat, double lon, double alt_ft, double year)
{
    const double a = 6378.137, b = 6356.7523142, re = 6371.2;
    const double a2 = a * a, b2 = b * b, c2 = a2 - b2, a4 = a2 * a2, b4 = b2 * b2, c4 = a4 - b4;
    const double pi = 3.14159265358979323846;
    double tc[13][13] = {}, p[13][13] = {}, dp[13][13] = {}, sp[13] = {}, cp[13] = {}, pp[13] = {};
    const double fm[13] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    const double fn[13] = { 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 };
    p[0][0] = 1.0;
    cp[0] = 1.0;
    pp[0] = 1.0;

    const double dt = year - mo.epoch;
    const double alt = alt_ft / 3280.8399;
    const double rlat = lat * pi / 180.0, rlon = lon * pi / 180.0;
    const double srlat = std::sin(rlat), crlat = std::cos(rlat);
    const double srlon = std::sin(rlon), crlon = std::cos(rlon);
    const double srlat2 = srlat * srlat, crlat2 = crlat * crlat;
    sp[1] = srlon;
    cp[1] = crlon;

    const double q = std::sqrt(a2 - c2 * srlat2);
    const double q1 = alt * q;
    const double q2 = ((q1 + a2) / (q1 + b2)) * ((q1 + a2) / (q1 + b2));
    const double ct = srlat / std::sqrt(q2 * crlat2 + srlat2);
    // ct and st are the cosine and sine of the geocentric colatitude. At latitude 90 the squared
    // cosine of the latitude is lost beside 1, so st is exactly 0 and the pole branch below is
    // taken.
    const double st = std::sqrt(1.0 - ct * ct);
    const double r2 = alt * alt + 2.0 * q1 + (a4 - c4 * srlat2) / (q * q);
    const double r = std::sqrt(r2);
    const double d = std::sqrt(a2 * crlat2 + b2 * srlat2);
    const double ca = (alt + d) / r;
    const double sa = c2 * crlat * srlat / (r * d);

    // Builds the sine and cosine of m times the longitude by the angle addition formulas.
    for (int m = 2; m <= 12; ++m) {
        sp[m] = sp[1] * cp[m - 1] + cp[1] * sp[m - 1];
        cp[m] = cp[1] * cp[m - 1] - sp[1] * sp[m - 1];
    }
    const double aor = re / r;
    double ar = aor * aor;
    double br = 0, bt = 0, bp = 0, bpp = 0;
    for (int n = 1; n <= 12; ++n) {
        // Multiplied before use, so degree n carries the power n + 2 of re / r: the cube for n =
        // 1.
        ar *= aor;
        for (int m = 0; m <= n; ++m) {
            if (n == m) {
                p[m][n] = st * p[m - 1][n - 1];
                dp[m][n] = st * dp[m - 1][n - 1] + ct * p[m - 1][n - 1];
            } else if (n == 1 && m == 0) {
                p[m][n] = ct * p[m][n - 1];
                dp[m][n] = ct * dp[m][n - 1] - st * p[m][n - 1];
            } else if (n > 1 && n != m) {
                // For m = n - 1 the term two degrees down would have an order above its degree, so
                // it counts as zero.
                if (m > n - 2) {
                    p[m][n - 2] = 0;
                    dp[m][n - 2] = 0.0;
                }
                p[m][n] = ct * p[m][n - 1] - mo.k[m][n] * p[m][n - 2];
                dp[m][n] = ct * dp[m][n - 1] - st * p[m][n - 1] - mo.k[m][n] * dp[m][n - 2];
            }
            tc[m][n] = mo.c[m][n] + dt * mo.cd[m][n];
            if (m != 0)
                tc[n][m - 1] = mo.c[n][m - 1] + dt * mo.cd[n][m - 1];
            const double par = ar * p[m][n];
            double temp1, temp2;
            if (m == 0) {
                temp1 = tc[m][n] * cp[m];
                temp2 = tc[m][n] * sp[m];
            } else {
                temp1 = tc[m][n] * cp[m] + tc[n][m - 1] * sp[m];
                temp2 = tc[m][n] * sp[m] - tc[n][m - 1] * cp[m];
            }
            bt = bt - ar * temp1 * dp[m][n];
            bp += fm[m] * temp2 * par;
            br += fn[n] * temp1 * par;
            // At a pole bp cannot be divided by st. pp runs the same recursion for order 1 with
            // the factor st already taken out, and bpp sums the east component from it.
            if (st == 0.0 && m == 1) {
                if (n == 1)
                    pp[n] = pp[n - 1];
                else
                    pp[n] = ct * pp[n - 1] - mo.k[m][n] * pp[n - 2];
                bpp += fm[m] * temp2 * ar * pp[n];
            }
        }
    }
    if (st == 0.0)
        bp = bpp;
    else
        bp /= st;

    Field f;
    // Turns the geocentric components by the angle between the geocentric and the geodetic
    // vertical. bz points down.
    f.bx = -bt * ca - br * sa;
    f.by = bp;
    f.bz = bt * sa - br * ca;
    f.bh = std::sqrt(f.bx * f.bx + f.by * f.by);
    f.ti = std::sqrt(f.bh * f.bh + f.bz * f.bz);
    f.dec = std::atan2(f.by, f.bx) * 180.0 / pi;
    f.dip = std::atan2(f.bz, f.bh) * 180.0 / pi;
    return f;
}

} // namespace literal
