#pragma once

// The exposure planner's computations: aperture, effective focal length, field of view, pixel
// scale, seeing in arc-seconds and pixels, a recommended sub-exposure and two limiting
// magnitudes, from the texts of the form. No widgets here.

#include "astro_form.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora::exposcope {

// How a text converted.
struct NumberRead
{
    enum Status { OK, NOT_A_NUMBER, OUT_OF_RANGE };
    Status status = NOT_A_NUMBER;
    double value = 0.0;

    bool ok() const { return status == OK; }
};

// A decimal number: the whole text, blanks (ASCII white space) around it ignored, in plain
// decimal notation: an optional sign, digits with an optional full stop (digits on at least one
// side of it), then an optional exponent. "350", "4.9", ".5", "5.", "1e3" and "-2.5E-1" convert;
// "inf", "nan", "1,5", "0x10", "1_000" and the empty text do not. A number beyond the double
// range is OUT_OF_RANGE; one too small for it becomes zero of its sign.
NumberRead read_decimal(std::string_view text);

// A whole number: the whole text, blanks around it ignored, an optional sign and decimal digits.
// "2.0" is not one. Held as a double (exact up to 2^53); beyond the double range OUT_OF_RANGE.
NumberRead read_whole(std::string_view text);

// `value` with exactly `decimals` digits after the full stop, rounded from the exact binary value
// with ties to the even digit (22.5 gives "22").
std::string fixed_text(double value, int decimals);

// What a calculation gives: the ten result texts, or the description of its first failure.
struct Calculation
{
    bool ok = false;
    ResultTexts results;
    std::string error;
};

// Reads the form's values as they stand and computes the ten results, failing at the first
// value that does not convert, division by zero, logarithm outside its domain, or intermediate
// value outside the double range; no result text ever shows infinity or not-a-number.
Calculation calculate(const FormValues &form);

// The model's constants.
inline constexpr double BASELINE_EXP_S = 180.0;
inline constexpr double BASELINE_SIGNAL = 144.0;
inline constexpr double MIN_EXPOSURE_S = 15.0;
inline constexpr double NO_FILTER_BANDWIDTH_NM = 100.0;

} // namespace velmora::exposcope
