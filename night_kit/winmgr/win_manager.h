#pragma once

// The few Windows window-manager (user32) services the programs use and Qt does not offer: the
// work area, the virtual screen, the native frame restyle and move, and click-through windows.
// No Qt here: callers pass native window handles (QWidget::winId()) and get plain rectangles, so
// this file compiles on its own, also with a Windows cross compiler.
//
// On other systems nothing is called: the queries return nothing and the actions report that
// they did not happen, so the caller uses its Qt fallback.

#include <cstdint>
#include <optional>

namespace velmora::winmgr {

using NativeHandle = std::uintptr_t;

// Left, top, right, bottom, in screen pixels.
struct WorkArea
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Left, top, width, height, in screen pixels.
struct VirtualScreen
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// True when the program runs on Windows.
bool is_windows();

// The primary display less the task bar. On Windows a failed query leaves the rectangle all zero,
// as the caller expects. Nothing elsewhere.
std::optional<WorkArea> work_area();

// The rectangle that holds every display. Nothing elsewhere.
std::optional<VirtualScreen> virtual_screen();

// Restyles the top-level ancestor of `handle` so it has no caption and no sizing border but keeps
// its system menu and minimise box, and redraws the frame. Returns false where not done.
bool restyle_frameless(NativeHandle handle);

// Hands a window drag to the system's own move loop (the pointer button must be down). Returns
// false when that could not be started; the caller then drags by geometry.
bool begin_native_move(NativeHandle handle);

// Makes the window transparent to pointer input and focus. Returns false where not done.
bool make_click_through(NativeHandle handle);

} // namespace velmora::winmgr
