#pragma once

// The settings file of redpane: the four overlay strengths and whether the overlays are on.
// No widgets here; the control window reads and writes through these functions.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace velmora::redpane {

inline constexpr const char *SETTINGS_FILENAME = "zell_night_vision.json";
// A settings file that does not read is kept under its name with this ending before the defaults
// replace it.
inline constexpr const char *UNREADABLE_SUFFIX = ".unreadable";

inline constexpr int DEFAULT_CONTRAST = 63; // the whole part of a quarter of 255
inline constexpr int DEFAULT_RED_SATURATION = 100;
inline constexpr int DEFAULT_RED_BRIGHTNESS = 255;
inline constexpr double DEFAULT_OPACITY = 1.0;
inline constexpr bool DEFAULT_VISIBLE = true;

// What a settings file gives, key by key; a key that is missing or holds a value of the wrong
// type is empty. Strengths are whole JSON numbers (also in float form, 300.0), held within the int
// range; "opacity" is any finite JSON number; "visible" is true or false.
struct StoredSettings
{
    std::optional<int> contrast;
    std::optional<int> red_saturation;
    std::optional<int> red_brightness;
    std::optional<double> opacity;
    std::optional<bool> visible;
};

// The values the overlays get at start: the stored ones as read, or the defaults.
struct Settings
{
    int contrast = DEFAULT_CONTRAST;
    int red_saturation = DEFAULT_RED_SATURATION;
    int red_brightness = DEFAULT_RED_BRIGHTNESS;
    double opacity = DEFAULT_OPACITY;
    bool visible = DEFAULT_VISIBLE;
};

// Parses the file's bytes. Anything that is not a JSON object (empty, garbage, an array) gives
// empty settings.
StoredSettings parse_settings(const QByteArray &bytes);

// True when the bytes hold something that is not a JSON object (a trailing comma, a comment,
// UTF-16, NaN, an array): something the user may have written and the program cannot read. Bytes
// that are only blanks hold nothing and are not unreadable.
bool is_unreadable_settings(const QByteArray &bytes);

Settings with_defaults(const StoredSettings &stored);

// Where the settings file is: beside the program when it can be written there (an existing file
// that opens for writing, or a folder that takes a new one), else in the per-user folder
// velmora/redpane/ under APPDATA, else LOCALAPPDATA, else `home`, which is made when missing.
// `env` reads an environment variable.
QString settings_file_path(const QString &program_dir,
                           const std::function<QString(const char *)> &env, const QString &home);

// The opacity slider's position (0 to 100) for an opacity: opacity x 100 to the nearest whole
// number, held within the slider's range, so that any stored hundredth comes back unchanged.
int opacity_to_slider(double opacity);

// The file's bytes for the slider values: five keys in fixed order, 4-space indent, opacity as
// slider / 100.0 in its shortest form with a fraction (1.0, 0.9, 0.28), no line end at the end.
QByteArray serialize_settings(int contrast, int red_saturation, int red_brightness,
                              int opacity_slider, bool visible);

} // namespace velmora::redpane
