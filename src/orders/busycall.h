// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <functional>

namespace Mervak {

/*!
    Runs \a call (server calls through RemoteCall, which clones the connection off the
    user-interface thread) as a background task and waits for it on the user-interface
    thread: the windows keep painting and a busy cursor shows, while the user's input waits.
    An error of the call is rethrown here, so that it reaches the caller's error handling as
    if the call had run in place.
*/
void RunWhileBusy(const std::function<void()> &call);

} // namespace Mervak
