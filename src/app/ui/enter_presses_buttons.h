#pragma once

namespace verallo {

// Makes Enter press the push or tool button that has the keys, as on Windows, where the focused button is the
// one Enter presses. Qt's buttons take Enter only as a dialog's default; the kit's painted controls already
// take it. Installed once on the application; later calls do nothing.
void pressFocusedButtonsWithEnter();

} // namespace verallo
