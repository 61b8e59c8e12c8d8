#pragma once

// trailstop's look and its values for the night kit: colours, frame, drop-down, start-up and
// dock.

#include "ui/custom_dropdown.h"
#include "ui/dock.h"
#include "ui/night_frame.h"
#include "ui/night_startup.h"
#include "ui/night_style.h"
#include "ui/palette.h"

namespace velmora::trailstop {

inline constexpr char TITLE[] = "velmora \u2014 500 Rule Calculator";

// "red" on "black", selected text red on "#551111".
inline constexpr night::LookOptions LOOK = [] {
    night::LookOptions o;
    o.background = night::BLACK;
    o.text = night::PURE_RED;
    o.selection_background = night::SELECT_BG;
    o.selection_text = night::PURE_RED;
    o.entry = night::EntryLook::BlankWhenDisabled;
    return o;
}();

inline constexpr night::FrameOptions FRAME = [] {
    night::FrameOptions o;
    o.title = TITLE;
    o.rim = night::RimStyle::Ringed;
    o.rim_colour = night::PURE_RED;
    o.bar_height = 0; // as its items
    o.bar_ring_width = 2; // the bar has its own ring
    o.title_font = { "Segoe UI", 11, true };
    o.title_margins = QMargins(10, 0, 10, 0);
    o.glyph_font = { "Segoe UI", 11, true };
    o.close_glyph = "\u2716";
    o.glyph_kind = night::GlyphKind::ReleaseButton;
    o.space_before_glyphs = 5;
    o.space_between_glyphs = 10;
    o.space_after_glyphs = 5;
    o.drag = night::DragMethod::ItemRelative;
    return o; // no separator, plain content
}();

inline constexpr night::DropdownOptions DROPDOWN = [] {
    night::DropdownOptions o;
    o.background = night::BLACK;
    o.text = night::PURE_RED;
    o.fixed_width_label = true;
    o.text_margins = QMargins(6, 2, 2, 2);
    o.arrow_margins = QMargins(2, 0, 6, 0);
    o.popup_min_width = 260;
    o.row_height = 22;
    o.modal = true;
    return o;
}();

// The main window's size, centred on the screen.
inline constexpr int MAIN_WIDTH = 420;
inline constexpr int MAIN_HEIGHT = 220;

inline constexpr night::StartupOptions STARTUP = [] {
    night::StartupOptions o;
    o.min_ms = 800;
    o.fade_ms = 320;
    o.fade_steps = 10;
    o.fallback_splash = QSize(420, 420);
    o.reveal = night::RevealVariant::LateRevealOnTopPulse;
    o.pulse_size = QSize(MAIN_WIDTH, MAIN_HEIGHT);
    return o;
}();

inline constexpr night::DockOptions DOCK = [] {
    night::DockOptions o;
    o.geometry.slot_index = 3;
    o.icon = night::DockIcon::Star;
    o.borderless_on_restore = true;
    return o; // the kit's bar: 260 x 34, 12 from the left, 6 from the bottom, 10 between slots
}();

inline constexpr char ICON_FILE[] = "500_rule.ico";

} // namespace velmora::trailstop
