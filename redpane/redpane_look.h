#pragma once

// The control window's colours. The window is drawn at WINDOW_OPACITY over whatever lies beneath
// it (the overlays, or a white page with the overlays off), so a colour is night-safe only when
// its green and blue stay within NIGHT_LIMIT on screen over white.

#include <QtGlobal>

namespace velmora::redpane::look {

inline constexpr double WINDOW_OPACITY = 0.8;
// The brightest green or blue a night screen may show.
inline constexpr int NIGHT_LIMIT = 80;

// The largest green or blue channel a colour of a window drawn at `opacity` may have, so that over
// white the screen shows at most NIGHT_LIMIT: opacity * c + (1 - opacity) * 255 <= NIGHT_LIMIT.
constexpr int night_safe_channel(double opacity)
{
    const double room = NIGHT_LIMIT - (1.0 - opacity) * 255.0;
    if (!(room > 0.0))
        return 0;
    const int channel = static_cast<int>(room / opacity);
    return channel > 255 ? 255 : channel;
}

// A title button under the pointer: the brightest red that stays night-safe, on a dark red fill.
inline constexpr int HOVER_CHANNEL = night_safe_channel(WINDOW_OPACITY);
inline constexpr const char HOVER_BG[] = "#550000";
// The tray menu's current row: a dark red fill in a red ring.
inline constexpr const char CURRENT_ROW_BG[] = "#551111";

} // namespace velmora::redpane::look
