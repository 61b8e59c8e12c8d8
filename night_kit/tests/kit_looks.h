#pragma once

// The kit tests' own option sets, one per way a program can use the kit:
//   steady  black and "red", steady entries and buttons, a banded frame, the clock-face dock icon
//   ringed  black and "red", a ringed frame with release-button glyphs, a modal drop-down
//   themed  BLACK and RED, the themed buttons and group boxes, a banded frame with a separator
// Their values are the ones the three programs use, so that a test's pixels stand for a real
// window's.

#include "ui/custom_dropdown.h"
#include "ui/dock.h"
#include "ui/night_frame.h"
#include "ui/night_startup.h"
#include "ui/night_style.h"
#include "ui/palette.h"
#include "ui/tool_tip.h"

namespace velmora::night::test {

namespace steady {

inline constexpr char TITLE[] = "kit test \u2014 steady look";

// "red" on "black"; selected text black on red; the coordinate fields keep their red ring with
// the focus and have a 1-pixel cursor; the stopwatch and site buttons never change colour.
inline constexpr velmora::night::LookOptions LOOK = [] {
    velmora::night::LookOptions o;
    o.background = velmora::night::BLACK;
    o.text = velmora::night::PURE_RED;
    o.selection_background = velmora::night::PURE_RED;
    o.selection_text = velmora::night::BLACK;
    o.entry = velmora::night::EntryLook::Steady;
    o.steady_buttons = true;
    o.cursor_width = 1;
    return o;
}();

inline constexpr velmora::night::FrameOptions FRAME = [] {
    velmora::night::FrameOptions o;
    o.title = TITLE;
    o.rim = velmora::night::RimStyle::Banded;
    o.rim_colour = velmora::night::PURE_RED;
    o.bar_height = 24; // at least: it grows to its tallest item
    o.bar_margins = QMargins(8, 0, 4, 0);
    o.title_font = { "Helvetica", 10, true };
    o.glyph_font = { "Helvetica", 12, true };
    o.close_glyph = "\u2715";
    o.glyph_kind = velmora::night::GlyphKind::PressLabel;
    o.close_margins = QMargins(4, 0, 0, 0);
    o.space_between_glyphs = 8;
    o.drag = velmora::night::DragMethod::NativeWithFallback;
    return o; // no separator, plain content
}();

// The hover tips of the condition labels: "red" on black in a red outline, 20 pixels right of the
// label and 4 under it, kept on the screen.
inline constexpr velmora::night::ToolTipOptions TOOL_TIP = [] {
    velmora::night::ToolTipOptions o;
    o.background = velmora::night::BLACK;
    o.text = velmora::night::PURE_RED;
    o.border = velmora::night::PURE_RED;
    o.font = { "Helvetica", 9, false };
    o.padding = QMargins(5, 3, 5, 3);
    o.offset = QPoint(20, 4);
    o.keep_in_work_area = true;
    return o;
}();

inline constexpr velmora::night::StartupOptions STARTUP = [] {
    velmora::night::StartupOptions o;
    o.min_ms = 1600;
    o.fade_ms = 420;
    o.fade_steps = 12;
    o.fallback_splash = QSize(480, 720);
    o.reveal = velmora::night::RevealVariant::EarlyShow;
    return o;
}();

inline constexpr velmora::night::DockOptions DOCK = [] {
    velmora::night::DockOptions o;
    o.geometry.slot_index = 2;
    o.geometry.slot_gap = 8;
    o.icon = velmora::night::DockIcon::ClockFace;
    o.borderless_on_restore = false;
    return o; // the kit's bar otherwise: 260 x 34, 12 from the left, 6 from the bottom
}();

} // namespace steady

namespace ringed {

inline constexpr char TITLE[] = "kit test \u2014 ringed frame";

// "red" on "black", selected text red on "#551111".
inline constexpr velmora::night::LookOptions LOOK = [] {
    velmora::night::LookOptions o;
    o.background = velmora::night::BLACK;
    o.text = velmora::night::PURE_RED;
    o.selection_background = velmora::night::SELECT_BG;
    o.selection_text = velmora::night::PURE_RED;
    o.entry = velmora::night::EntryLook::BlankWhenDisabled;
    return o;
}();

inline constexpr velmora::night::FrameOptions FRAME = [] {
    velmora::night::FrameOptions o;
    o.title = TITLE;
    o.rim = velmora::night::RimStyle::Ringed;
    o.rim_colour = velmora::night::PURE_RED;
    o.bar_height = 0; // as its items
    o.bar_ring_width = 2; // the bar has its own ring
    o.title_font = { "Segoe UI", 11, true };
    o.title_margins = QMargins(10, 0, 10, 0);
    o.glyph_font = { "Segoe UI", 11, true };
    o.close_glyph = "\u2716";
    o.glyph_kind = velmora::night::GlyphKind::ReleaseButton;
    o.space_before_glyphs = 5;
    o.space_between_glyphs = 10;
    o.space_after_glyphs = 5;
    o.drag = velmora::night::DragMethod::ItemRelative;
    return o; // no separator, plain content
}();

inline constexpr velmora::night::DropdownOptions DROPDOWN = [] {
    velmora::night::DropdownOptions o;
    o.background = velmora::night::BLACK;
    o.text = velmora::night::PURE_RED;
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

inline constexpr velmora::night::StartupOptions STARTUP = [] {
    velmora::night::StartupOptions o;
    o.min_ms = 800;
    o.fade_ms = 320;
    o.fade_steps = 10;
    o.fallback_splash = QSize(420, 420);
    o.reveal = velmora::night::RevealVariant::LateRevealOnTopPulse;
    o.pulse_size = QSize(MAIN_WIDTH, MAIN_HEIGHT);
    return o;
}();

inline constexpr velmora::night::DockOptions DOCK = [] {
    velmora::night::DockOptions o;
    o.geometry.slot_index = 3;
    o.icon = velmora::night::DockIcon::Star;
    o.borderless_on_restore = true;
    return o; // the kit's bar: 260 x 34, 12 from the left, 6 from the bottom, 10 between slots
}();

} // namespace ringed

namespace themed {

inline constexpr char TITLE[] = "kit test \u2014 themed look";

// RED on BLACK, selected text RED on "#551111", the themed buttons and group boxes.
inline constexpr velmora::night::LookOptions LOOK = [] {
    velmora::night::LookOptions o;
    o.background = velmora::night::BLACK;
    o.text = velmora::night::RED;
    o.selection_background = velmora::night::SELECT_BG;
    o.selection_text = velmora::night::RED;
    o.entry = velmora::night::EntryLook::BlankWhenDisabled;
    o.themed_styles = true;
    return o;
}();

// Results kept from an earlier input after a failed Calculate: the kit's dim red, as disabled
// text.
inline constexpr const char *STALE_TEXT = velmora::night::SELECT_BG;

inline constexpr velmora::night::FrameOptions FRAME = [] {
    velmora::night::FrameOptions o;
    o.title = TITLE;
    o.rim = velmora::night::RimStyle::Banded;
    o.rim_colour = velmora::night::RED;
    o.bar_height = 26; // exactly
    o.bar_height_fixed = true;
    o.title_font = { "Segoe UI", 10, true };
    o.title_margins = QMargins(8, 0, 8, 0);
    o.glyph_font = { "Segoe UI", 12, true };
    o.close_glyph = "\u2716";
    o.glyph_kind = velmora::night::GlyphKind::PressLabel;
    o.close_margins = QMargins(5, 0, 5, 0);
    o.minimize_margins = QMargins(5, 0, 5, 0);
    o.drag = velmora::night::DragMethod::ScreenDelta;
    o.separator_colour = velmora::night::RED; // the line under the bar
    o.caption = "velmora"; // the form's group box
    return o;
}();

inline constexpr velmora::night::DropdownOptions DROPDOWN = [] {
    velmora::night::DropdownOptions o;
    o.background = velmora::night::BLACK;
    o.text = velmora::night::RED;
    o.fixed_width_label = false; // the label stretches
    o.arrow_margins = QMargins(2, 0, 4, 0);
    o.popup_min_width = 0; // as wide as the control
    o.row_height = 20;
    o.modal = false;
    return o;
}();

// The hover tips of the form's controls: "red" on black, no visible outline, 20 pixels right of the
// control and 5 under it.
inline constexpr velmora::night::ToolTipOptions TOOL_TIP = [] {
    velmora::night::ToolTipOptions o;
    o.background = velmora::night::BLACK;
    o.text = velmora::night::PURE_RED;
    o.border = velmora::night::BLACK;
    o.font = { "Segoe UI", 8, false };
    o.padding = QMargins(4, 2, 4, 2);
    o.offset = QPoint(20, 5);
    o.keep_in_work_area = false;
    return o;
}();

inline constexpr velmora::night::StartupOptions STARTUP = [] {
    velmora::night::StartupOptions o;
    o.min_ms = 1200;
    o.fade_ms = 420;
    o.fade_steps = 12;
    o.fallback_splash = QSize(480, 720);
    o.reveal = velmora::night::RevealVariant::LateReveal;
    return o;
}();

inline constexpr velmora::night::DockOptions DOCK = [] {
    velmora::night::DockOptions o;
    o.geometry.slot_index = 1;
    o.icon = velmora::night::DockIcon::Telescope;
    o.borderless_on_restore = true;
    return o; // the kit's bar: 260 x 34, 12 from the left, 6 from the bottom, 10 between slots
}();

} // namespace themed

} // namespace velmora::night::test
