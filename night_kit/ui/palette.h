#pragma once

// The night palette: the only colours any window of the night-kit programs may show, one name
// each.

namespace velmora::night {

// Every background: the named colour "black".
inline constexpr const char BLACK[] = "#000000";
// Text, rims and glyphs: the named colour "red" (trailstop, skyclock, the kit's glyphs).
inline constexpr const char PURE_RED[] = "#ff0000";
// exposcope's text and rim, and the dock bar's rim, title and icon strokes.
inline constexpr const char RED[] = "#ff2a2a";
// The lighter strokes of the dock icons and the dock's restore glyph under the pointer.
inline constexpr const char RED_ACCENT[] = "#ff4d4d";
// Selections, focus outlines, pressed glyphs and disabled text.
inline constexpr const char SELECT_BG[] = "#551111";
// Pressed bordered buttons, the dark bevels of the style and the dock bar under its rim.
inline constexpr const char PRESSED_BG[] = "#220000";
// ActionButton under the pointer or pressed.
inline constexpr const char RED_HOVER[] = "#aa0000";

} // namespace velmora::night
