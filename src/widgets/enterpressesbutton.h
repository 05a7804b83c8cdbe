// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

namespace Mervak {

/*!
    Makes Enter press a focused button the way Space does, in every window of the program.
    Dialogs keep Qt's own handling of their auto-default push buttons (Enter there presses
    the focused or the default button); a dialog button that is not auto-default, which Qt
    would leave alone, is pressed when it has the focus. Installed once by the main window;
    further calls do nothing.
*/
void installEnterPressesButton();

} // namespace Mervak
