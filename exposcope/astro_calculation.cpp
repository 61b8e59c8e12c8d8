/*
 * Turns the texts of the planner's form into ten result texts, or into a description of the first
 * failure. A field's text is trimmed, matched against a strict number grammar and then converted,
 * so conversion relies on the grammar check having passed. The calculation runs through one step
 * object that holds the form and the latest error; a failing step fills the error and returns
 * false, and the calculation stops there. The order of the steps therefore decides which failure
 * is reported when several inputs are bad. Formatting comes last, after the range checks.
 */
#include "astro_calculation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace velmora::exposcope {

FormValues default_form()
{
    FormValues form;
    for (std::size_t i = 0; i < FIELD_COUNT; ++i)
        form.values[i] = DEFAULTS[i];
    return form;
}

namespace {

// A fixed ASCII set, independent of the locale, and fine with negative char values, which
// std::isspace does not allow.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The result is a view into the caller's text, so it must not outlive it. A text of blanks alone
// gives an empty view.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Converts a text that already matches the decimal grammar. std::from_chars takes no '+' and
// leaves the value alone when it is out of range, so the direction is worked out here: the
// decimal exponent of the first significant digit says overflow or underflow.
NumberRead convert_checked(std::string_view s)
{
    const bool negative = !s.empty() && s.front() == '-';
    // The sign is taken off for both signs and put back on the result, which also lets the digit
    // scan below start at a digit or the full stop.
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec == std::errc() && ptr == s.data() + s.size())
        return { NumberRead::OK, negative ? -value : value };
    // Any other error leaves the default status, NOT_A_NUMBER.
    if (ec != std::errc::result_out_of_range)
        return {};

    // Position of the first non-zero digit relative to the full stop, and the exponent.
    long long magnitude = 0;
    bool seen_point = false;
    bool found = false;
    long long int_digits = 0;
    long long leading_fraction_zeros = 0;
    std::size_t i = 0;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            seen_point = true;
            continue;
        }
        if (!seen_point) {
            // Leading zeros of the integer part don't count: "0012" has two integer digits.
            if (found || s[i] != '0') {
                found = true;
                ++int_digits;
            }
        } else if (!found) {
            if (s[i] == '0')
                ++leading_fraction_zeros;
            else
                found = true;
        }
    }
    // "1234" gives 3 and "0.001" gives -3, the powers of ten of their first non-zero digits.
    magnitude = int_digits > 0 ? int_digits - 1 : -(leading_fraction_zeros + 1);
    long long exponent = 0;
    if (i < s.size()) {
        ++i;
        bool exp_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            exp_negative = s[i++] == '-';
        // The cap keeps a very long exponent from overflowing the integer, while still leaving it
        // large enough to decide the direction.
        for (; i < s.size(); ++i)
            exponent = std::min<long long>(exponent * 10 + (s[i] - '0'), 1LL << 40);
        if (exp_negative)
            exponent = -exponent;
    }
    // "1234e400" gives 3 + 400 = 403, an overflow; "0.001e-400" gives -3 - 400 = -403, which falls
    // through to a zero that keeps its sign.
    if (magnitude + exponent > 0)
        return { NumberRead::OUT_OF_RANGE, 0.0 };
    return { NumberRead::OK, negative ? -0.0 : 0.0 };
}

} // namespace

// Walks the grammar by hand before converting, because std::from_chars would accept "inf" and
// "nan" and would stop quietly at the first character that doesn't fit.
NumberRead read_decimal(std::string_view text)
{
    const std::string_view s = trimmed(text);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && is_digit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) {
            ++i;
            ++digits;
        }
    }
    // Turns away the empty text, a lone sign and a lone full stop.
    if (digits == 0)
        return {};
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t exp_digits = 0;
        while (i < s.size() && is_digit(s[i])) {
            ++i;
            ++exp_digits;
        }
        if (exp_digits == 0)
            return {};
    }
    // Anything left over fails the whole text: in "1,5" the scan stops at the comma.
    if (i != s.size())
        return {};
    return convert_checked(s);
}

NumberRead read_whole(std::string_view text)
{
    const std::string_view s = trimmed(text);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // Catches both the empty text and a sign without digits; the loop below would let them pass.
    if (i == s.size())
        return {};
    for (std::size_t k = i; k < s.size(); ++k) {
        if (!is_digit(s[k]))
            return {};
    }
    return convert_checked(s);
}

// If the text doesn't fit the buffer the result is an empty string, so `decimals` has to stay
// small; the callers here use 0 to 3.
std::string fixed_text(double value, int decimals)
{
    // 309 integer digits at most, plus sign, point and decimals.
    char buf[400];
    const auto [end, ec]
            = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return {};
    return std::string(buf, end);
}

namespace {

// The label of a field as the failure descriptions name it.
std::string name_of(Field f)
{
    std::string label = FORM_LABELS[f];
    if (!label.empty() && label.back() == ':')
        label.pop_back();
    return label;
}

std::string quoted(const std::string &text)
{
    return "'" + text + "'";
}

// The first failure ends the calculation; each step below returns it as a description.
struct Steps
{
    const FormValues &form;
    std::string error;

    // Writes `*out` on success and leaves it untouched on failure, when `error` names the field
    // and quotes its text untrimmed.
    bool decimal(Field f, double *out)
    {
        const NumberRead read = read_decimal(form[f]);
        if (read.ok()) {
            *out = read.value;
            return true;
        }
        if (read.status == NumberRead::OUT_OF_RANGE)
            error = name_of(f) + ": number out of range: " + quoted(form[f]);
        else if (trimmed(form[f]).empty())
            error = name_of(f) + ": could not convert an empty text to a number";
        else
            error = name_of(f) + ": could not convert text to a decimal number: " + quoted(form[f]);
        return false;
    }

    bool whole(Field f, double *out)
    {
        const NumberRead read = read_whole(form[f]);
        if (read.ok()) {
            *out = read.value;
            return true;
        }
        if (read.status == NumberRead::OUT_OF_RANGE)
            error = name_of(f) + ": number out of range: " + quoted(form[f]);
        else if (trimmed(form[f]).empty())
            error = name_of(f) + ": could not convert an empty text to a whole number";
        else
            error = name_of(f) + ": could not convert text to a whole number: " + quoted(form[f]);
        return false;
    }

    // Every quantity is checked where it is computed, so that infinity or not-a-number never
    // reaches a result text.
    bool finite(double value, const char *what)
    {
        if (std::isfinite(value))
            return true;
        error = std::string("Result out of range: ") + what;
        return false;
    }

    // The comparison also catches negative zero.
    bool nonzero_divisor(double divisor, const char *what)
    {
        if (divisor != 0.0)
            return true;
        error = std::string("Division by zero: ") + what + " is zero";
        return false;
    }
};

} // namespace

Calculation calculate(const FormValues &form)
{
    Calculation out;
    Steps step { form, {} };
    // Returns a copy of `out` whose `ok` is still false, since it is set after the last check.
    const auto fail = [&] {
        out.error = step.error;
        return out;
    };

    // 1. Effective focal length.
    double fl = 0.0;
    double bar = 0.0;
    if (!step.decimal(FOCAL_LENGTH, &fl) || !step.decimal(BARLOW, &bar))
        return fail();
    const double fl_eff = fl * bar;
    if (!step.finite(fl_eff, "effective focal length"))
        return fail();

    // 2. Sensor, pixel and focal ratio.
    double sw = 0.0;
    double sh = 0.0;
    double ps = 0.0;
    double fstop = 0.0;
    if (!step.decimal(SENSOR_WIDTH, &sw) || !step.decimal(SENSOR_HEIGHT, &sh)
        || !step.decimal(PIXEL_SIZE, &ps) || !step.decimal(F_STOP, &fstop))
        return fail();

    // 3. Field of view.
    if (!step.nonzero_divisor(fl_eff, "the effective focal length"))
        return fail();
    constexpr double degrees_per_radian = 180.0 / 3.14159265358979323846;
    // The arctangent is bounded, so the angle stays within 180 degrees either way and needs no
    // range check. A 36 mm width at 500 mm gives 2 * atan(0.036), about 4.12 degrees.
    const double fov_w = (2.0 * std::atan(sw / (2.0 * fl_eff))) * degrees_per_radian;
    const double fov_h = (2.0 * std::atan(sh / (2.0 * fl_eff))) * degrees_per_radian;

    // 4. Pixel scale: the product first, then the division.
    const double pix_scale = 206.265 * ps / fl_eff;
    if (!step.finite(pix_scale, "pixel scale"))
        return fail();

    // 5. Seeing.
    std::optional<double> fwhm;
    // An exact comparison with the untrimmed text; anything else must convert as a number.
    if (form[SEEING] != UNKNOWN_SEEING) {
        double seeing = 0.0;
        if (!step.decimal(SEEING, &seeing))
            return fail();
        fwhm = seeing;
    }

    // 6. Seeing in pixels.
    std::optional<double> fwhm_px;
    // A seeing of zero is treated like an unknown one. The zero check on the pixel scale sits
    // inside, so a pixel size of 0 fails only when there is a seeing to divide.
    if (fwhm && *fwhm != 0.0) {
        if (!step.nonzero_divisor(pix_scale, "the pixel scale"))
            return fail();
        fwhm_px = *fwhm / pix_scale;
        if (!step.finite(*fwhm_px, "FWHM in pixels"))
            return fail();
    }

    // 7. Aperture.
    if (!step.nonzero_divisor(fstop, "the F-stop"))
        return fail();
    const double aper = fl_eff / fstop;
    if (!step.finite(aper, "aperture"))
        return fail();

    // 8. Sky and binning.
    double bortle = 0.0;
    double binning = 0.0;
    if (!step.whole(BORTLE, &bortle) || !step.whole(BINNING, &binning))
        return fail();

    // 9. Bandwidth: without a filter the entry is not read.
    double filter_bw = NO_FILTER_BANDWIDTH_NM;
    // The filter test comes first, so without a filter a bad bandwidth entry can't fail the
    // calculation and the default bandwidth stays.
    if (form[FILTER_TYPE] != NO_FILTER && !step.decimal(FILTER_BANDWIDTH, &filter_bw))
        return fail();

    // 10. Sky penalty in magnitudes.
    const double sky_penalty = std::max(bortle - 1.0, 0.0) * 0.3;
    if (!step.finite(sky_penalty, "sky penalty"))
        return fail();

    // 11. Signal relative to the bandwidth and binning.
    const double divisor = filter_bw * (binning * binning);
    if (!step.finite(divisor, "bandwidth times binning squared"))
        return fail();
    if (!step.nonzero_divisor(divisor, "the bandwidth times the binning squared"))
        return fail();
    // With 350 mm at f/4.9 the aperture is 71.43 mm; at 100 nm and binning 1 the signal is 5102 /
    // 100, about 51.02.
    const double actual_signal = (aper * aper) / divisor;
    if (!step.finite(actual_signal, "signal"))
        return fail();

    // 12. Recommended exposure.
    double rec_exp = BASELINE_EXP_S * (actual_signal / BASELINE_SIGNAL);
    rec_exp = rec_exp * (1.0 - 0.05 * sky_penalty);
    // The lower bound also keeps the argument of the logarithm in step 14 positive.
    rec_exp = std::max(rec_exp, MIN_EXPOSURE_S);
    if (!step.finite(rec_exp, "recommended exposure"))
        return fail();

    // 13. Visual limiting magnitude.
    if (aper < 0.0) {
        out.error = "Math domain error: logarithm of a negative number (the aperture "
                    + fixed_text(aper, 2) + " mm is negative)";
        return out;
    }
    // The effective focal length is known to be non-zero here, so a zero aperture comes from a
    // quotient too small for a double.
    if (aper == 0.0) {
        out.error = "Math domain error: logarithm of zero (the aperture is zero)";
        return out;
    }
    const double lim_vis = (2.0 + 5.0 * std::log10(aper)) - sky_penalty;

    // 14. Limiting magnitude for the recommended exposure.
    const double lim_exp = 3.0 + 5.0 * std::log10(aper) + 2.5 * std::log10(rec_exp) - sky_penalty;
    if (!step.finite(lim_vis, "visual limiting magnitude")
        || !step.finite(lim_exp, "limiting magnitude for the exposure"))
        return fail();

    // 15. The texts.
    out.ok = true;
    // The window pairs these with its result labels by index, so the order must match theirs. The
    // two seeing texts are empty when the seeing is unknown or zero.
    out.results = {
        fixed_text(aper, 2),
        fixed_text(fl_eff, 1),
        fixed_text(fov_w, 3),
        fixed_text(fov_h, 3),
        fixed_text(pix_scale, 2),
        fwhm && *fwhm != 0.0 ? fixed_text(*fwhm, 2) : std::string(),
        fwhm_px && *fwhm_px != 0.0 ? fixed_text(*fwhm_px, 1) : std::string(),
        fixed_text(rec_exp, 0),
        fixed_text(lim_vis, 1),
        fixed_text(lim_exp, 1),
    };
    return out;
}

} // namespace velmora::exposcope
