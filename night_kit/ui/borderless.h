#pragma once

// Windows without the window manager's frame.

class QWidget;

namespace velmora::night {

// On Windows restyles the native frame (no caption, no sizing border, system menu and minimise
// box kept); elsewhere makes the window borderless.
void restyle_native_frame(QWidget *main);

// Makes `window` borderless. A window already shown keeps its place on the screen and is not
// unmapped: the flag is changed on its native window directly.
void make_borderless(QWidget *window);

} // namespace velmora::night
