#pragma once

// What assistive tools are told about the kit's own controls: a PressLabel is a push button with
// a press action; a CustomDropdown is a combo box whose value (and name, after its label) is the
// value it shows.

class QObject;

namespace velmora::night {

// Installs the accessibility factory for these controls, once, and drops an interface already
// made for `control` while it was still being built (its base class's, a label's or a frame's),
// so that the next query meets the control's own. Each control calls it at the end of its
// constructor.
void install_night_accessibility(QObject *control);

} // namespace velmora::night
