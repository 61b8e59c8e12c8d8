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
inline constexpr night::LookOptions LOOK = [] {
    night::LookOptions o;
    o.background = night::BLACK;
    o.text = night::PURE_RED;
    o.selection_background = night::PURE_RED;
    o.selection_text = night::BLACK;
    o.entry = night::EntryLook::Steady;
    o.steady_buttons = true;
    o.cursor_width = 1;
    return o;
}();

inline constexpr night::FrameOptions FRAME = [] {
    night::FrameOptions o;
    o.title = TITLE;
    o.rim = night::RimStyle::Banded;
    o.rim_colour = night::PURE_RED;
    o.bar_height = 24; // at least: it grows to its tallest item
    o.bar_margins = QMargins(8, 0, 4, 0);
    o.title_font = { "Helvetica", 10, true };
    o.glyph_font = { "Helvetica", 12, true };
    o.close_glyph = "\u2715";
    o.glyph_kind = night::GlyphKind::PressLabel;
    o.close_margins = QMargins(4, 0, 0, 0);
    o.space_between_glyphs = 8;
    o.drag = night::DragMethod::NativeWithFallback;
    return o; // no separator, plain content
}();

// The hover tips of the condition labels: "red" on black in a red outline, 20 pixels right of the
// label and 4 under it, kept on the screen.
inline constexpr night::ToolTipOptions TOOL_TIP = [] {
    night::ToolTipOptions o;
    o.background = night::BLACK;
    o.text = night::PURE_RED;
    o.border = night::PURE_RED;
    o.font = { "Helvetica", 9, false };
    o.padding = QMargins(5, 3, 5, 3);
    o.offset = QPoint(20, 4);
    o.keep_in_work_area = true;
    return o;
}();

inline constexpr night::StartupOptions STARTUP = [] {
    night::StartupOptions o;
    o.min_ms = 1600;
    o.fade_ms = 420;
    o.fade_steps = 12;
    o.fallback_splash = QSize(480, 720);
    o.reveal = night::RevealVariant::EarlyShow;
    return o;
}();

inline constexpr night::DockOptions DOCK = [] {
    night::DockOptions o;
    o.geometry.slot_index = 2;
    o.geometry.slot_gap = 8;
    o.icon = night::DockIcon::ClockFace;
    o.borderless_on_restore = false;
    return o; // the kit's bar otherwise: 260 x 34, 12 from the left, 6 from the bottom
}();

} // namespace velmora::sky
