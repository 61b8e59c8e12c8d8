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

// RED on BG, selected text RED on "#551111", the themed buttons and group boxes.
inline constexpr night::LookOptions LOOK {
    night::BG, night::RED, night::SELECT_BG, night::RED, night::EntryLook::BlankWhenDisabled, false,
    true,      0
};

// Results kept from an earlier input after a failed Calculate: the kit's dim red, as disabled
// text.
inline constexpr const char *STALE_TEXT = night::SELECT_BG;

inline constexpr night::FrameOptions FRAME {
    TITLE,
    night::RimStyle::Banded,
    night::RED, // rim
    26, // bar height, exactly
    true,
    0, // no ring around the bar
    QMargins(), // bar
    { "Segoe UI", 10, true }, // title
    QMargins(8, 0, 8, 0),
    { "Segoe UI", 12, true }, // glyphs
    "\u2716",
    night::GlyphKind::PressLabel,
    QMargins(5, 0, 5, 0), // close glyph
    QMargins(5, 0, 5, 0), // minimise glyph
    0,
    0,
    0,
    night::DragMethod::ScreenDelta,
    night::RED, // the separator under the bar
    "velmora", // the form's group box
};

inline constexpr night::DropdownOptions DROPDOWN {
    night::BG,
    night::RED,
    false, // the label stretches
    QMargins(), // text
    QMargins(2, 0, 4, 0), // arrow
    0, // pop-up as wide as the control
    20, // row height
    false, // not modal
};

// The hover tips of the form's controls: "red" on black, no visible outline, 20 pixels right of the
// control and 5 under it.
inline constexpr night::ToolTipOptions TOOL_TIP {
    night::BLACK,
    night::PURE_RED,
    night::BLACK, // outline
    { "Segoe UI", 8, false },
    QMargins(4, 2, 4, 2),
    QPoint(20, 5),
    false,
};

inline constexpr night::StartupOptions STARTUP {
    1200, 420, 12, QSize(480, 720), night::RevealVariant::LateReveal, QSize()
};

inline constexpr night::DockOptions DOCK { { 260, 34, 12, 6, 1, 10 },
                                           night::DockIcon::Telescope,
                                           true };

} // namespace velmora::exposcope
