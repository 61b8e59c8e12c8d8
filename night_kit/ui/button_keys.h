#pragma once

// Return and keypad Enter press the focused button as Space does, in every window of the program.
// A dialog's own buttons are left to the dialog, which presses its default (or focused
// auto-default) button on them already.

namespace velmora::night {

// Installs the application-wide key filter; once, later calls do nothing.
void install_button_keys();

} // namespace velmora::night
