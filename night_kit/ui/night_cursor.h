#pragma once

// The text cursor of the night look: the focused line edit's cursor painted in the entry's text
// colour instead of Qt's inverted one (white on black), which the night style turns off.

namespace velmora::night {

// Installs the application-wide cursor painter once, then sets its width in pixels; a second call
// only changes the width.
void install_night_cursor(int width);

// The text cursor width of the installed look, in pixels; 0 before install_night_cursor().
int night_cursor_width();

} // namespace velmora::night
