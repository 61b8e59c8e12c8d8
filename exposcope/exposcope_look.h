#pragma once

// exposcope's look and its values for the night kit: colours, frame, drop-down, tool tips,
// start-up and dock.

#include "ui/custom_dropdown.h"
#include "ui/dock.h"
#include "ui/night_frame.h"
#include "ui/night_startup.h"
#include "ui/night_style.h"
#include "ui/palette.h"
#include "ui/tool_tip.h"

namespace velmora::exposcope {

inline constexpr char TITLE[] = "velmora \u2014 Astrophotography Exposure Calculator";

// RED on BLACK, selected text RED on "#551111", the themed buttons and group boxes.
inline constexpr night::LookOptions LOOK = [] {
    night::LookOptions o;
    o.background = night::BLACK;
    o.text = night::RED;
    o.selection_background = night::SELECT_BG;
    o.selection_text = night::RED;
    o.entry = night::EntryLook::BlankWhenDisabled;
    o.themed_styles = true;
    return o;
}();

// Results kept from an earlier input after a failed Calculate: the kit's dim red, as disabled
// text.
inline constexpr const char *STALE_TEXT = night::SELECT_BG;

inline constexpr night::FrameOptions FRAME = [] {
    night::FrameOptions o;
    o.title = TITLE;
    o.rim = night::RimStyle::Banded;
    o.rim_colour = night::RED;
    o.bar_height = 26; // exactly
    o.bar_height_fixed = true;
    o.title_font = { "Segoe UI", 10, true };
    o.title_margins = QMargins(8, 0, 8, 0);
    o.glyph_font = { "Segoe UI", 12, true };
    o.close_glyph = "\u2716";
    o.glyph_kind = night::GlyphKind::PressLabel;
    o.close_margins = QMargins(5, 0, 5, 0);
    o.minimize_margins = QMargins(5, 0, 5, 0);
    o.drag = night::DragMethod::ScreenDelta;
    o.separator_colour = night::RED; // the line under the bar
    o.caption = "velmora"; // the form's group box
    return o;
}();

inline constexpr night::DropdownOptions DROPDOWN = [] {
    night::DropdownOptions o;
    o.background = night::BLACK;
    o.text = night::RED;
    o.fixed_width_label = false; // the label stretches
    o.arrow_margins = QMargins(2, 0, 4, 0);
    o.popup_min_width = 0; // as wide as the control
    o.row_height = 20;
    o.modal = false;
    return o;
}();

// The hover tips of the form's controls: "red" on black, no visible outline, 20 pixels right of the
// control and 5 under it.
inline constexpr night::ToolTipOptions TOOL_TIP = [] {
    night::ToolTipOptions o;
    o.background = night::BLACK;
    o.text = night::PURE_RED;
    o.border = night::BLACK;
    o.font = { "Segoe UI", 8, false };
    o.padding = QMargins(4, 2, 4, 2);
    o.offset = QPoint(20, 5);
    o.keep_in_work_area = false;
    return o;
}();

inline constexpr night::StartupOptions STARTUP = [] {
    night::StartupOptions o;
    o.min_ms = 1200;
    o.fade_ms = 420;
    o.fade_steps = 12;
    o.fallback_splash = QSize(480, 720);
    o.reveal = night::RevealVariant::LateReveal;
    return o;
}();

inline constexpr night::DockOptions DOCK = [] {
    night::DockOptions o;
    o.geometry.slot_index = 1;
    o.icon = night::DockIcon::Telescope;
    o.borderless_on_restore = true;
    return o; // the kit's bar: 260 x 34, 12 from the left, 6 from the bottom, 10 between slots
}();

} // namespace velmora::exposcope
