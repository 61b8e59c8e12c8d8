#pragma once

// The night palette: the only colours any window of the night-kit programs may show.

namespace velmora::night {

// Named colours.
inline constexpr const char BG[] = "#000000";
inline constexpr const char RED[] = "#ff2a2a";
inline constexpr const char RED_DIM[] = "#ff4d4d";
inline constexpr const char TITLE_DARK_RED[] = "#220000";

// Fixed colours.
inline constexpr const char BLACK[] = "#000000"; // the named colour "black"
inline constexpr const char PURE_RED[] = "#ff0000"; // the named colour "red", not RED
inline constexpr const char SELECT_BG[] = "#551111"; // selections, focus outlines, pressed glyphs
inline constexpr const char PRESSED_BG[] = "#220000"; // pressed bordered buttons
inline constexpr const char RED_HOVER[] = "#aa0000"; // Red.TButton under the pointer or pressed

} // namespace velmora::night
