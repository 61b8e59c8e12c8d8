#include "vornik.h"

#include "text/number_text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace velmora::magnetic {

namespace {

// WGS-84 ellipsoid and the model's reference sphere, in km.
constexpr double A = 6378.137;
constexpr double B = 6356.7523142;
constexpr double RE = 6371.2;
constexpr double A2 = A * A;
constexpr double B2 = B * B;
constexpr double C2 = A2 - B2;
constexpr double A4 = A2 * A2;
constexpr double B4 = B2 * B2;
constexpr double C4 = A4 - B4;

constexpr double FEET_PER_KM = 3280.8399;
constexpr double PI = 3.14159265358979323846;
constexpr double DEG_TO_RAD = PI / 180.0;
constexpr double RAD_TO_DEG = 180.0 / PI;

constexpr int N = Vornik::MAXDEG + 1; // table size, 0..12

// Longest field kept from a line. A longer one cannot be a number this reader accepts; it keeps
// a line of megabytes from holding more than this much memory.
constexpr std::size_t MAX_FIELD = 4096;

// Largest coefficient file read; the published files have 5 kB. The limit stops a read from a
// device or pipe that never ends.
constexpr std::size_t MAX_FILE_BYTES = std::size_t(128) << 20;

std::nullopt_t fail(std::string *error, std::string message)
{
    if (error)
        *error = std::move(message);
    return std::nullopt;
}

// A field (never blank-edged: fields are split at blanks) as a decimal number in the C locale's
// form; "nan" and "inf" read as numbers here and are judged by the caller.
bool read_field(const std::string &text, double &value)
{
    const std::optional<double> read = velmora::parse_decimal(text);
    if (read)
        value = *read;
    return read.has_value();
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool is_separator(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
}

bool is_leap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

std::optional<double> decimal_year(const Date &date)
{
    static constexpr int days_before[12]
            = { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334 };
    static constexpr int month_days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (date.month < 1 || date.month > 12)
        return std::nullopt;
    const int leap_day = is_leap(date.year) ? 1 : 0;
    const int length = month_days[date.month - 1] + (date.month == 2 ? leap_day : 0);
    if (date.day < 1 || date.day > length)
        return std::nullopt;
    const int day_index
            = days_before[date.month - 1] + (date.month > 2 ? leap_day : 0) + date.day - 1;
    return date.year + day_index / 365.0;
}

// Reads coefficient text fed in pieces of any size: splits it into lines and fields as they go,
// keeping at most six fields of at most MAX_FIELD characters, so memory stays small and time
// linear whatever the input. finish() normalises the coefficients into the model's terms.
class CofReader
{
public:
    explicit CofReader(Vornik &model)
        : _model(model)
    { }

    bool feed(const char *data, std::size_t size)
    {
        std::size_t i = 0;
        while (i < size) {
            const char ch = data[i];
            if (ch == '\n' || ch == '\r') {
                // "\r\n" ends one line, not two.
                const bool second_half = ch == '\n' && _after_cr;
                _after_cr = ch == '\r';
                ++i;
                if (!second_half && !end_line())
                    return false;
                continue;
            }
            _after_cr = false;
            if (is_blank(ch)) {
                _in_field = false;
                ++i;
                continue;
            }
            // A run of field characters, taken whole.
            std::size_t end = i + 1;
            while (end < size && !is_separator(data[end]))
                ++end;
            if (!_in_field) {
                _in_field = true;
                if (_count < _fields.size()) {
                    _fields[_count].clear();
                    _overlong[_count] = false;
                }
                ++_count;
            }
            const std::size_t index = _count - 1;
            if (index < _fields.size()) {
                std::string &field = _fields[index];
                const std::size_t room = MAX_FIELD - field.size();
                field.append(data + i, std::min(room, end - i));
                if (end - i > room)
                    _overlong[index] = true;
            }
            i = end;
        }
        return true;
    }

    bool finish()
    {
        if (_count > 0 && !end_line())
            return false;
        return normalise();
    }

    const std::string &error() const { return _error; }

private:
    bool end_line()
    {
        const std::size_t count = _count;
        _count = 0;
        _in_field = false;
        ++_line;
        if (count == 3)
            return header();
        if (count == 6)
            return coefficients();
        return true;
    }

    bool number(std::size_t index, double &value)
    {
        if (!_overlong[index] && read_field(_fields[index], value))
            return true;
        std::string shown = _fields[index].substr(0, 40);
        if (_overlong[index] || _fields[index].size() > shown.size())
            shown += "...";
        _error = "line " + std::to_string(_line) + ": '" + shown + "' is not a number";
        return false;
    }

    bool header()
    {
        double epoch = 0;
        if (!number(0, epoch))
            return false;
        if (!std::isfinite(epoch)) {
            _error = "line " + std::to_string(_line) + ": the epoch is not a finite number";
            return false;
        }
        _model._epoch = epoch;
        _model._model = _fields[1];
        _model._modeldate = _fields[2];
        return true;
    }

    bool coefficients()
    {
        double v[6];
        for (std::size_t i = 0; i < 6; ++i) {
            if (!number(i, v[i]))
                return false;
        }
        if (!std::isfinite(v[0]) || !std::isfinite(v[1])) {
            _error = "line " + std::to_string(_line) + ": degree or order is not a finite number";
            return false;
        }
        // Degree and order are cut to whole numbers; the range is checked on the doubles so that
        // no out-of-range value is ever converted to int.
        const double nd = std::trunc(v[0]);
        const double md = std::trunc(v[1]);
        if (!(nd >= 1 && nd <= Vornik::MAXDEG && md >= 0 && md <= nd))
            return true;
        const int n = static_cast<int>(nd);
        const int m = static_cast<int>(md);
        c_[m][n] = v[2];
        _cd[m][n] = v[4];
        if (m != 0) {
            c_[n][m - 1] = v[3];
            _cd[n][m - 1] = v[5];
        }
        return true;
    }

    // Schmidt semi-normalisation of the coefficients and the Legendre recursion factors, then the
    // terms in the order the synthesis visits them.
    bool normalise()
    {
        double snorm[N][N] = {};
        double k[N][N] = {};
        snorm[0][0] = 1.0;
        for (int n = 1; n < N; ++n) {
            snorm[0][n] = snorm[0][n - 1] * (2 * n - 1) / n;
            double j = 2.0;
            for (int m = 0; m <= n; ++m) {
                k[m][n] = double((n - 1) * (n - 1) - m * m) / double((2 * n - 1) * (2 * n - 3));
                if (m > 0) {
                    snorm[m][n] = snorm[m - 1][n] * std::sqrt((n - m + 1) * j / (n + m));
                    j = 1.0;
                    c_[n][m - 1] *= snorm[m][n];
                    _cd[n][m - 1] *= snorm[m][n];
                }
                c_[m][n] *= snorm[m][n];
                _cd[m][n] *= snorm[m][n];
            }
        }
        int t = 0;
        for (int m = 0; m < N; ++m) {
            for (int n = m > 0 ? m : 1; n < N; ++n) {
                Vornik::Term &term = _model._terms[t++];
                term.g = c_[m][n];
                term.gd = _cd[m][n];
                term.h = m > 0 ? c_[n][m - 1] : 0.0;
                term.hd = m > 0 ? _cd[n][m - 1] : 0.0;
                term.k = k[m][n];
                term.fn = n + 1;
                if (!std::isfinite(term.g) || !std::isfinite(term.gd) || !std::isfinite(term.h)
                    || !std::isfinite(term.hd)) {
                    _error = "the coefficients of degree " + std::to_string(n) + " and order "
                             + std::to_string(m) + " are not finite";
                    return false;
                }
            }
        }
        return true;
    }

    Vornik &_model;
    double c_[N][N] = {};
    double _cd[N][N] = {};
    std::array<std::string, 6> _fields;
    std::array<bool, 6> _overlong {};
    std::size_t _count = 0;
    bool _in_field = false;
    bool _after_cr = false;
    std::size_t _line = 0;
    std::string _error;
};

std::optional<Vornik> Vornik::from_text(std::string_view text, std::string *error)
{
    Vornik model;
    CofReader reader(model);
    if (!reader.feed(text.data(), text.size()) || !reader.finish())
        return fail(error, reader.error());
    return model;
}

std::optional<Vornik> Vornik::load(const std::string &path, std::string *error)
{
    namespace fs = std::filesystem;
    const fs::path file = fs::u8path(path);
    std::error_code ec;
    if (fs::is_directory(file, ec))
        return fail(error, path + ": is a folder");
    // A FIFO would hold the start until someone wrote to it; a device need not end.
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec))
        return fail(error, path + ": not a regular file");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return fail(error, path + ": cannot be opened");
    Vornik model;
    CofReader reader(model);
    std::vector<char> buffer(1 << 16);
    std::size_t total = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        total += got;
        if (total > MAX_FILE_BYTES)
            return fail(error,
                        path + ": larger than " + std::to_string(MAX_FILE_BYTES >> 20) + " MB");
        if (got > 0 && !reader.feed(buffer.data(), got))
            return fail(error, path + ": " + reader.error());
    }
    if (in.bad())
        return fail(error, path + ": cannot be read");
    if (!reader.finish())
        return fail(error, path + ": " + reader.error());
    return model;
}

std::string ValiditySpan::text() const
{
    return format_fixed(first_year, 1) + " to " + format_fixed(last_year, 1);
}

std::string Vornik::name() const
{
    return _model.empty() ? "the model" : _model;
}

std::optional<ValiditySpan> Vornik::validity() const
{
    if (!_epoch)
        return std::nullopt;
    return ValiditySpan { *_epoch, *_epoch + ValiditySpan::YEARS };
}

std::string Vornik::outside_span_warning(const std::string &when) const
{
    const std::optional<ValiditySpan> span = validity();
    if (!span)
        return {};
    return when + " lies outside " + name() + "'s validity span " + span->text()
           + "; the values are extrapolated";
}

std::string Vornik::default_path(const std::string &base_dir)
{
    namespace fs = std::filesystem;
    return (fs::u8path(base_dir) / "Vornik" / "WMM.COF").u8string();
}

std::optional<RetObj> Vornik::field_at(double lat, double lon, double alt_ft, const Date &date,
                                       std::string *error) const
{
    const std::optional<double> year = decimal_year(date);
    if (!year)
        return fail(error, "the date does not exist");
    return field_at_year(lat, lon, alt_ft, *year, error);
}

std::optional<RetObj> Vornik::field_at_year(double lat, double lon, double alt_ft, double year,
                                            std::string *error) const
{
    if (!_epoch)
        return fail(error, "the model has no epoch: its coefficient file has no header line");
    if (!std::isfinite(lat) || !std::isfinite(lon))
        return fail(error, "the latitude or longitude is not a number");
    if (!std::isfinite(alt_ft) || !std::isfinite(year))
        return fail(error, "the altitude or date is not a number");

    const double dt = year - *_epoch;
    const double alt = alt_ft / FEET_PER_KM;

    // Geodetic to geocentric: ct, st are the cosine and sine of the geocentric colatitude, r the
    // geocentric radius, ca, sa the cosine and sine of the angle between the two verticals.
    const double rlat = lat * DEG_TO_RAD;
    const double rlon = lon * DEG_TO_RAD;
    const double sphi = std::sin(rlat);
    const double cphi = std::cos(rlat);
    const double slam = std::sin(rlon);
    const double clam = std::cos(rlon);
    const double sphi2 = sphi * sphi;
    const double cphi2 = cphi * cphi;
    const double q = std::sqrt(A2 - C2 * sphi2);
    const double q1 = alt * q;
    const double q2r = (q1 + A2) / (q1 + B2);
    const double q2 = q2r * q2r;
    const double ct = sphi / std::sqrt(q2 * cphi2 + sphi2);
    const double st = std::sqrt(1.0 - ct * ct);
    const double r = std::sqrt(alt * alt + 2.0 * q1 + (A4 - C4 * sphi2) / (q * q));
    const double d = std::sqrt(A2 * cphi2 + B2 * sphi2);
    const double ca = (alt + d) / r;
    const double sa = C2 * cphi * sphi / (r * d);

    double sp[N];
    double cp[N];
    sp[0] = 0.0;
    cp[0] = 1.0;
    sp[1] = slam;
    cp[1] = clam;
    for (int m = 2; m < N; ++m) {
        sp[m] = slam * cp[m - 1] + clam * sp[m - 1];
        cp[m] = clam * cp[m - 1] - slam * sp[m - 1];
    }

    // ar[n] = (re / r)^(n + 2)
    const double aor = RE / r;
    double ar[N];
    ar[0] = aor * aor;
    for (int n = 1; n < N; ++n)
        ar[n] = ar[n - 1] * aor;

    // For each order m, the Legendre functions P(m, n) and their derivatives run up in n from
    // the diagonal P(m, m); each term adds its g and h parts to six sums, which are turned by
    // cos(m lambda) and sin(m lambda) once per order. The same sums as the term-by-term
    // synthesis, with multiplications only inside the loop.
    double br = 0.0;
    double bt = 0.0;
    double bp = 0.0;
    double pmm = 1.0; // P(m, m) and its derivative, from P(0, 0)
    double dpmm = 0.0;
    const Term *term = _terms.data();
    for (int m = 0; m < N; ++m) {
        double p1; // P(m, n - 1)
        double dp1;
        double p; // P(m, n)
        double dp;
        int n;
        if (m == 0) {
            p1 = 1.0;
            dp1 = 0.0;
            p = ct;
            dp = -st;
            n = 1;
        } else {
            p1 = 0.0;
            dp1 = 0.0;
            p = st * pmm;
            dp = st * dpmm + ct * pmm;
            pmm = p;
            dpmm = dp;
            n = m;
        }
        double sg_p = 0.0, sh_p = 0.0; // sums of ar P g and ar P h
        double sg_r = 0.0, sh_r = 0.0; // the same weighted by n + 1
        double sg_d = 0.0, sh_d = 0.0; // sums of ar dP g and ar dP h
        for (;;) {
            const double g = term->g + dt * term->gd;
            const double h = term->h + dt * term->hd;
            const double arp = ar[n] * p;
            const double ardp = ar[n] * dp;
            const double gp = g * arp;
            const double hp = h * arp;
            sg_p += gp;
            sh_p += hp;
            sg_r += term->fn * gp;
            sh_r += term->fn * hp;
            sg_d += g * ardp;
            sh_d += h * ardp;
            ++term;
            if (++n == N)
                break;
            const double k = term->k;
            const double p_next = ct * p - k * p1;
            const double dp_next = ct * dp - st * p - k * dp1;
            p1 = p;
            dp1 = dp;
            p = p_next;
            dp = dp_next;
        }
        br += cp[m] * sg_r + sp[m] * sh_r;
        bt -= cp[m] * sg_d + sp[m] * sh_d;
        bp += m * (sp[m] * sg_p - cp[m] * sh_p);
    }

    if (st == 0.0) {
        // At a geographic pole every P(m, n) of order 1 and above vanishes and the east component
        // is the limit of bp / st, from the order-1 functions without their sine factor.
        const Term *order1 = _terms.data() + (N - 1);
        double pp2 = 0.0; // pp[n - 2]
        double pp1 = 1.0; // pp[n - 1], from pp[0] = 1
        double sg = 0.0;
        double sh = 0.0;
        for (int n = 1; n < N; ++n, ++order1) {
            const double pp = n == 1 ? pp1 : ct * pp1 - order1->k * pp2;
            pp2 = pp1;
            pp1 = pp;
            const double g = order1->g + dt * order1->gd;
            const double h = order1->h + dt * order1->hd;
            sg += g * ar[n] * pp;
            sh += h * ar[n] * pp;
        }
        bp = sp[1] * sg - cp[1] * sh;
    } else {
        bp /= st;
    }

    RetObj out;
    out.bx = -bt * ca - br * sa;
    out.by = bp;
    out.bz = bt * sa - br * ca;
    out.bh = std::sqrt(out.bx * out.bx + out.by * out.by);
    out.ti = std::sqrt(out.bh * out.bh + out.bz * out.bz);
    out.dec = std::atan2(out.by, out.bx) * RAD_TO_DEG;
    out.dip = std::atan2(out.bz, out.bh) * RAD_TO_DEG;
    out.lat = lat;
    out.lon = lon;
    out.alt = alt_ft;
    out.time = year;
    if (!std::isfinite(out.ti) || !std::isfinite(out.dec) || !std::isfinite(out.dip))
        return fail(error, "the field is not finite at this position and date");
    return out;
}

} // namespace velmora::magnetic
