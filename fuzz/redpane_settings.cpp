// redpane's settings file: any bytes parse without fault, and settings that read write back a
// file that reads to the same values.

#include "redpane_settings.h"

#include "fuzz_check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace redpane = velmora::redpane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const redpane::StoredSettings stored = redpane::parse_settings(bytes);
    const bool unreadable = redpane::is_unreadable_settings(bytes);
    // Bytes that hold an unreadable file give no value at all.
    if (unreadable)
        FUZZ_CHECK(!stored.contrast && !stored.red_saturation && !stored.red_brightness
                   && !stored.opacity && !stored.visible);
    if (stored.opacity)
        FUZZ_CHECK(std::isfinite(*stored.opacity));

    const redpane::Settings settings = redpane::with_defaults(stored);
    const int slider = redpane::opacity_to_slider(settings.opacity);
    FUZZ_CHECK(slider >= 0 && slider <= 100);
    const QByteArray written
            = redpane::serialize_settings(settings.contrast, settings.red_saturation,
                                          settings.red_brightness, slider, settings.visible);
    FUZZ_CHECK(!redpane::is_unreadable_settings(written));

    const redpane::StoredSettings again = redpane::parse_settings(written);
    FUZZ_CHECK(again.contrast == settings.contrast);
    FUZZ_CHECK(again.red_saturation == settings.red_saturation);
    FUZZ_CHECK(again.red_brightness == settings.red_brightness);
    FUZZ_CHECK(again.opacity && redpane::opacity_to_slider(*again.opacity) == slider);
    FUZZ_CHECK(again.visible == settings.visible);
    // What was written once is written again byte for byte.
    const redpane::Settings reread = redpane::with_defaults(again);
    FUZZ_CHECK(redpane::serialize_settings(
                       reread.contrast, reread.red_saturation, reread.red_brightness,
                       redpane::opacity_to_slider(reread.opacity), reread.visible)
               == written);
    return 0;
}
