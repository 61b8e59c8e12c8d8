#pragma once

// Window arithmetic of the night kit that needs no widget: where a program's dock bar goes, which
// screen the restore shield covers and how it fades, and the tick interval and opacities of a
// start-up fade. Screens and work areas come in as arguments so that tests can set them.

#include <QRect>

#include <vector>

namespace velmora {

// A program's dock bar: its size (width, height), its margins from the work area's bottom-left
// corner (margin_left, margin_bottom) and its slot (slot_index, with slot_gap between slots). Bars
// of different slots stand side by side without overlapping.
struct DockConstants
{
    int width = 260;
    int height = 34;
    int margin_left = 12;
    int margin_bottom = 6;
    int slot_index = 0;
    int slot_gap = 10;
};

// The bar's rectangle for the work area: its slot from the left and bottom edges, held inside the
// area (a slot that would reach past the right edge stands at it; never above the top nor left of
// the left edge). An area without width holds nothing across.
QRect dock_geometry(const QRect &work_area, const DockConstants &dock);

// The screen that holds a window, from the screens' rectangles (the primary screen first) and the
// window's rectangle: the screen with the window's centre in it, else the one the window overlaps
// most (the earlier on a tie), else the primary screen. An empty rectangle when there is no
// screen. Off Windows the restore shield covers this screen.
QRect screen_holding(const std::vector<QRect> &screens, const QRect &window);

// Restore shield: one step every SHIELD_STEP_MS, the first at once, opacity 1.0 - 0.05 k; the
// step that reaches 0 (k = SHIELD_STEPS) destroys the shield. The main window turns opaque and the
// fade begins SHIELD_DELAY_MS after the restore.
inline constexpr int SHIELD_STEPS = 20;
inline constexpr int SHIELD_STEP_MS = 40;
inline constexpr int SHIELD_DELAY_MS = 60;

// Opacity of shield step k, exactly 0.0 from k = SHIELD_STEPS on.
double shield_opacity(int step);

// The opacities the shield shows before it is destroyed: 1.0, 0.95 ... 0.05.
std::vector<double> shield_opacities();

// Fade engine: the larger of 1 and total_ms / steps, remainder dropped (420 / 12 gives 35).
int fade_tick_ms(int total_ms, int steps);

// Opacity at tick i of a fade of `steps` steps: max(0, 1 - i / steps).
double fade_opacity(int tick, int steps);

// Every opacity a fade sets, 1.0 first and 0.0 last: steps + 1 values.
std::vector<double> fade_opacities(int steps);

} // namespace velmora
