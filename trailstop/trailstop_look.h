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
inline constexpr night::LookOptions LOOK { night::BLACK,
                                           night::PURE_RED,
                                           night::SELECT_BG,
                                           night::PURE_RED,
                                           night::EntryLook::BlankWhenDisabled,
                                           false,
                                           false,
                                           0 };

inline constexpr night::FrameOptions FRAME {
    TITLE,
    night::RimStyle::Ringed,
    night::PURE_RED, // rim
    0, // bar height: as its items
    false,
    2, // the bar has its own ring
    QMargins(), // bar
    { "Segoe UI", 11, true }, // title
    QMargins(10, 0, 10, 0),
    { "Segoe UI", 11, true }, // glyphs
    "\u2716",
    night::GlyphKind::ReleaseButton,
    QMargins(), // close glyph
    QMargins(), // minimise glyph
    5, // before the glyphs
    10, // between them
    5, // after them
    night::DragMethod::ItemRelative,
    nullptr, // no separator
    nullptr, // plain content
};

inline constexpr night::DropdownOptions DROPDOWN {
    night::BLACK,
    night::PURE_RED,
    true, // fixed-width label
    QMargins(6, 2, 2, 2), // text
    QMargins(2, 0, 6, 0), // arrow
    260, // pop-up width, at least
    22, // row height
    true, // modal
};

// The main window's size, centred on the screen.
inline constexpr int MAIN_WIDTH = 420;
inline constexpr int MAIN_HEIGHT = 220;

inline constexpr night::StartupOptions STARTUP { 800,
                                                 320,
                                                 10,
                                                 QSize(420, 420),
                                                 night::RevealVariant::LateRevealOnTopPulse,
                                                 QSize(MAIN_WIDTH, MAIN_HEIGHT) };

inline constexpr night::DockOptions DOCK { { 260, 34, 12, 6, 3, 10 }, night::DockIcon::Star, true };

inline constexpr char ICON_FILE[] = "500_rule.ico";

} // namespace velmora::trailstop
