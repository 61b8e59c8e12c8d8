#pragma once

// What assistive tools are told about the kit's own controls: a PressLabel is a push button with
// a press action; a CustomDropdown is a combo box whose value (and name, after its label) is the
// value it shows.

namespace velmora::night {

// Installs the accessibility factory for these controls, once; each control calls it.
void install_night_accessibility();

} // namespace velmora::night
