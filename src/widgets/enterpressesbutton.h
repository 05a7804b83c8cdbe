// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

namespace Mervak {

/*!
    Makes Enter press a focused button the way Space does, in every window of the program.
    Dialogs keep Qt's own handling of their push buttons (Enter there presses the focused or
    the default button). Installed once by the main window; further calls do nothing.
*/
void installEnterPressesButton();

} // namespace Mervak
