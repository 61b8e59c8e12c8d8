#pragma once

// skyclock's look and its values for the night kit: colours, frame, tool tips, start-up and dock.

#include "ui/dock.h"
#include "ui/night_frame.h"
#include "ui/night_startup.h"
#include "ui/night_style.h"
#include "ui/palette.h"
#include "ui/tool_tip.h"

namespace velmora::sky {

inline constexpr char TITLE[] = "velmora \u2014 UTC, Timer, GPS, Astronomy Data & Weather";

// "red" on "black"; selected text black on red; the coordinate fields keep their red ring with
// the focus and have a 1-pixel cursor; the stopwatch and site buttons never change colour.
inline constexpr night::LookOptions LOOK { night::BLACK,
                                           night::PURE_RED,
                                           night::PURE_RED,
                                           night::BLACK,
                                           night::EntryLook::Steady,
                                           true,
                                           false,
                                           1 };

inline constexpr night::FrameOptions FRAME {
    TITLE,
    night::RimStyle::Banded,
    night::PURE_RED, // rim
    24, // bar height, at least: it grows to its tallest item
    false,
    0, // no ring around the bar
    QMargins(8, 0, 4, 0), // bar
    { "Helvetica", 10, true }, // title
    QMargins(),
    { "Helvetica", 12, true }, // glyphs
    "\u2715",
    night::GlyphKind::PressLabel,
    QMargins(4, 0, 0, 0), // close glyph
    QMargins(), // minimise glyph
    0,
    8, // between the glyphs
    0,
    night::DragMethod::NativeWithFallback,
    nullptr, // no separator
    nullptr, // plain content
};

// The hover tips of the condition labels: "red" on black in a red outline, 20 pixels right of the
// label and 4 under it, kept on the screen.
inline constexpr night::ToolTipOptions TOOL_TIP {
    night::BLACK,
    night::PURE_RED,
    night::PURE_RED, // outline
    { "Helvetica", 9, false },
    QMargins(5, 3, 5, 3),
    QPoint(20, 4),
    true,
};

inline constexpr night::StartupOptions STARTUP {
    1600, 420, 12, QSize(480, 720), night::RevealVariant::EarlyShow, QSize()
};

inline constexpr night::DockOptions DOCK { { 260, 34, 12, 6, 2, 8 },
                                           night::DockIcon::ClockFace,
                                           false };

} // namespace velmora::sky
