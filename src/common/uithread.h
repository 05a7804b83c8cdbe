// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <functional>

namespace Mervak {

// True on the thread of the application object. Without an application object there is no
// other thread to hand work to, so that counts as the user-interface thread too.
bool isUiThread();

/*!
    Runs \a change on the user-interface thread and waits until it has run there. Called on
    the user-interface thread itself it simply runs \a change. An error thrown by \a change is
    carried back and rethrown in the caller, as if the change had run there.
*/
void runOnUiThreadAndWait(const std::function<void()> &change);

} // namespace Mervak
