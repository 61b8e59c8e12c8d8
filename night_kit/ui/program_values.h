#pragma once

// What each night-kit program passes to the shared start-up and dock code. Nothing else about
// start-up or docking differs between the programs.

#include "dock_geometry.h"

#include <QSize>

namespace velmora::night {

// How the main window comes out from under the start-up veil.
enum class RevealVariant {
    EarlyShow, // shown behind the veil at once, centred on the splash
    LateReveal, // shown transparent when the splash has faded, opaque 40 ms later
    LateRevealOnTopPulse, // as LateReveal, centred at 420 x 220, on top for 500 ms
};

// The 20 x 20 picture on the dock bar.
enum class DockIcon { ClockFace, Star, Telescope };

struct ProgramValues
{
    int min_ms; // minimum splash time
    int fade_ms; // time of each fade, splash and veil
    int fade_steps; // opacity steps of each fade
    QSize fallback_splash; // splash size when the picture cannot be loaded
    RevealVariant reveal;
    DockConstants dock;
    DockIcon icon;
    bool borderless_on_restore; // re-applied to the main window when it comes back from the dock
};

inline const ProgramValues SKYCLOCK_VALUES {
    1600, // min_ms
    420, // fade_ms
    12, // fade_steps
    QSize(480, 720), // fallback_splash
    RevealVariant::EarlyShow, // reveal
    DockConstants { 260, 34, 12, 6, 2, 8 }, // dock: size, margins, slot, gap
    DockIcon::ClockFace, // icon
    false // borderless_on_restore
};

inline const ProgramValues TRAILSTOP_VALUES {
    800, // min_ms
    320, // fade_ms
    10, // fade_steps
    QSize(420, 420), // fallback_splash
    RevealVariant::LateRevealOnTopPulse, // reveal
    DockConstants { 260, 34, 12, 6, 3, 10 }, // dock: size, margins, slot, gap
    DockIcon::Star, // icon
    true // borderless_on_restore
};

inline const ProgramValues EXPOSCOPE_VALUES {
    1200, // min_ms
    420, // fade_ms
    12, // fade_steps
    QSize(480, 720), // fallback_splash
    RevealVariant::LateReveal, // reveal
    DockConstants { 260, 34, 12, 6, 1, 10 }, // dock: size, margins, slot, gap
    DockIcon::Telescope, // icon
    true // borderless_on_restore
};

} // namespace velmora::night
