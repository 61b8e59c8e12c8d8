/*
 * Turns the settings file's bytes into values and back. Reading goes in two steps: parse_settings
 * keeps what each key validly holds, then with_defaults fills the gaps, so one bad value does not
 * cost the others. Strengths are held within int but not within 0 to 255.
 */
#include "redpane_settings.h"

#include "core/json_file.h"
#include "core/user_folder.h"

#include <cmath>
#include <limits>

namespace velmora::redpane {

namespace {

using nlohmann::ordered_json;

std::optional<int> whole_number(const ordered_json &value)
{
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    // Unsigned goes first because is_number_integer is also true for unsigned values, and one
    // above the int64 range would not survive the signed read. 3000000000 gives 2147483647.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        return v > static_cast<std::uint64_t>(hi) ? hi : static_cast<int>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        return v > hi ? hi : v < lo ? lo : static_cast<int>(v);
    }
    if (value.is_number_float()) {
        // A whole number written in float form (300.0, 1e20) counts; a true fraction does not.
        const double v = value.get<double>();
        // The bounds are tested before the cast, since casting an out-of-range double to int is
        // undefined: 1e20 gives 2147483647, while 0.5 falls through to empty.
        if (std::isfinite(v) && std::trunc(v) == v)
            return v >= hi ? hi : v <= lo ? lo : static_cast<int>(v);
    }
    return std::nullopt; // fractions, text, null, arrays, objects
}

std::optional<double> finite_number(const ordered_json &value)
{
    if (!value.is_number())
        return std::nullopt;
    const double v = value.get<double>();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

} // namespace

StoredSettings parse_settings(const QByteArray &bytes)
{
    StoredSettings stored;
    // With exceptions off, malformed text yields a discarded value, which is not an object and so
    // ends in the empty result below.
    const ordered_json root = ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr,
                                                  /*allow_exceptions=*/false);
    if (!root.is_object())
        return stored;
    // The returned pointer points into root and is valid only while root lives.
    auto member = [&root](const char *key) -> const ordered_json * {
        auto it = root.find(key);
        return it == root.end() ? nullptr : &*it;
    };
    if (auto *v = member("contrast"))
        stored.contrast = whole_number(*v);
    if (auto *v = member("red_saturation"))
        stored.red_saturation = whole_number(*v);
    if (auto *v = member("red_brightness"))
        stored.red_brightness = whole_number(*v);
    if (auto *v = member("opacity"))
        stored.opacity = finite_number(*v);
    if (auto *v = member("visible"); v && v->is_boolean())
        stored.visible = v->get<bool>();
    return stored;
}

bool is_unreadable_settings(const QByteArray &bytes)
{
    if (bytes.trimmed().isEmpty())
        return false;
    // An object with wrong value types still counts as readable; parse_settings just leaves those
    // keys empty.
    return !ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr,
                                /*allow_exceptions=*/false)
                    .is_object();
}

Settings with_defaults(const StoredSettings &stored)
{
    Settings s;
    s.contrast = stored.contrast.value_or(DEFAULT_CONTRAST);
    s.red_saturation = stored.red_saturation.value_or(DEFAULT_RED_SATURATION);
    s.red_brightness = stored.red_brightness.value_or(DEFAULT_RED_BRIGHTNESS);
    s.opacity = stored.opacity.value_or(DEFAULT_OPACITY);
    s.visible = stored.visible.value_or(DEFAULT_VISIBLE);
    return s;
}

QString settings_file_path(const QString &program_dir,
                           const std::function<QString(const char *)> &env, const QString &home)
{
    return velmora::writable_file_path(program_dir,
                                       velmora::user_folder(QStringLiteral("redpane"), env, home),
                                       QString::fromLatin1(SETTINGS_FILENAME));
}

int opacity_to_slider(double opacity)
{
    const double percent = opacity * 100.0;
    if (!(percent > 0.0)) // also NaN
        return 0;
    if (percent >= 100.0)
        return 100;
    // Rounding matters: 0.29 * 100.0 is slightly below 29, and a plain cast would give 28.
    return static_cast<int>(std::lround(percent));
}

QByteArray serialize_settings(int contrast, int red_saturation, int red_brightness,
                              int opacity_slider, bool visible)
{
    // ordered_json keeps insertion order, so the order of these assignments is the key order in
    // the file.
    ordered_json object;
    object["contrast"] = contrast;
    object["red_saturation"] = red_saturation;
    object["red_brightness"] = red_brightness;
    // The divisor must be a double: 90 / 100.0 gives 0.9, where integer division would give 0.
    object["opacity"] = opacity_slider / 100.0;
    object["visible"] = visible;
    return velmora::dump_json(object);
}

} // namespace velmora::redpane
