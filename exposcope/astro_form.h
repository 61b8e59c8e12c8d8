#pragma once

// The exposure planner's form as plain data: the 17 input texts in the order a profile stores
// them, the ten result texts, and the texts the form offers. No widgets here; the window and the
// command-line tool both hold their values in these.

#include <array>
#include <cstddef>
#include <string>

namespace velmora::exposcope {

// The inputs, in profile order. The first eight are the telescope-and-sensor values.
enum Field : std::size_t {
    FOCAL_LENGTH,
    BARLOW,
    SENSOR_WIDTH,
    SENSOR_HEIGHT,
    RESOLUTION_WIDTH,
    RESOLUTION_HEIGHT,
    PIXEL_SIZE,
    F_STOP,
    CAMERA_TYPE,
    ISO,
    GAIN,
    OFFSET,
    BORTLE,
    BINNING,
    FILTER_TYPE,
    FILTER_BANDWIDTH,
    SEEING,
    FIELD_COUNT
};

inline constexpr std::size_t VAR_COUNT = 8; // FOCAL_LENGTH .. F_STOP
inline constexpr std::size_t RESULT_COUNT = 10;

// Keys of the profile record, in field order. The first eight are also the form's labels
// (without their colon).
inline constexpr std::array<const char *, FIELD_COUNT> PROFILE_KEYS = {
    "Focal Length (mm)",
    "Barlow Multiplier",
    "Sensor Width (mm)",
    "Sensor Height (mm)",
    "Resolution Width (px)",
    "Resolution Height (px)",
    "Pixel Size (\u03bcm)",
    "F-Stop",
    "Camera Type",
    "ISO",
    "Gain",
    "Offset",
    "Bortle",
    "Binning",
    "Filter Type",
    "Filter Bandwidth",
    "Seeing",
};

// The form's label of each field, colon included.
inline constexpr std::array<const char *, FIELD_COUNT> FORM_LABELS = {
    "Focal Length (mm):",     "Barlow Multiplier:",
    "Sensor Width (mm):",     "Sensor Height (mm):",
    "Resolution Width (px):", "Resolution Height (px):",
    "Pixel Size (\u03bcm):",  "F-Stop:",
    "Camera Type:",           "ISO (Color):",
    "Gain (Mono):",           "Offset (Mono):",
    "Bortle Scale:",          "Binning:",
    "Filter Type:",           "Filter Bandwidth (nm):",
    "Seeing (arcsec):",
};

inline constexpr std::array<const char *, FIELD_COUNT> DEFAULTS = {
    "350",  "1.0", "17.7", "13.4", "4656", "3522", "3.8", "4.9",     "Monochrome",
    "1600", "120", "60",   "3",    "1",    "None", "7",   "Unknown",
};

inline constexpr std::array<const char *, RESULT_COUNT> RESULT_LABELS = {
    "Aperture (mm)",
    "Effective Focal Length (mm)",
    "Field of View Width (deg)",
    "Field of View Height (deg)",
    "Pixel Scale (arcsec/px)",
    "FWHM (arcsec)",
    "FWHM (px)",
    "Recommended Exposure (sec)",
    "Limiting Mag (Visual)",
    "Limiting Mag (Dynamic Exposure)",
};

inline constexpr const char MONOCHROME[] = "Monochrome";
inline constexpr const char NO_FILTER[] = "None";
inline constexpr const char UNKNOWN_SEEING[] = "Unknown";

inline constexpr std::array<const char *, 2> CAMERA_CHOICES = { "Color (Bayer)", "Monochrome" };
inline constexpr std::array<const char *, 9> BORTLE_CHOICES
        = { "1", "2", "3", "4", "5", "6", "7", "8", "9" };
inline constexpr std::array<const char *, 4> BINNING_CHOICES = { "1", "2", "3", "4" };
inline constexpr std::array<const char *, 4> FILTER_CHOICES = { "None", "H\u03b1", "OIII", "SII" };
// "Unknown", then k / 2 for k = 1 .. 20 with one decimal.
inline constexpr std::array<const char *, 21> SEEING_CHOICES = {
    "Unknown", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5",  "5.0",
    "5.5",     "6.0", "6.5", "7.0", "7.5", "8.0", "8.5", "9.0", "9.5", "10.0",
};

// The texts of the form, UTF-8.
struct FormValues
{
    std::array<std::string, FIELD_COUNT> values;

    const std::string &operator[](Field f) const { return values[f]; }
    std::string &operator[](Field f) { return values[f]; }

    bool operator==(const FormValues &other) const { return values == other.values; }
    bool operator!=(const FormValues &other) const { return values != other.values; }
};

FormValues default_form();

using ResultTexts = std::array<std::string, RESULT_COUNT>;

} // namespace velmora::exposcope
