// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "common/remotecall.h"

#include <functional>

class QObject;

namespace Mervak {

class ServerConnection;
class TSonucBilgisi;

/*!
    A server call of the staff windows. The body runs on a worker with its own clone of
    \a connection and its own copy of \a session (none when null); afterwards \a done runs on
    the user-interface thread with true when the call went through. A connection that could
    not be opened, or broke, is told with "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"
    and the server's own refusals with their text, before \a done; the window stays as it
    was. \a done is dropped when \a context is gone.
*/
void runStaffCall(ServerConnection &connection, const TSonucBilgisi *session, QObject *context,
                  RemoteCall::Body body, std::function<void(bool ok)> done);

/*!
    The same on the user-interface thread, for the few figures a window needs before it is
    shown; answers true when the call went through.
*/
bool callStaffNow(ServerConnection &connection, const TSonucBilgisi *session,
                  const RemoteCall::Body &body);

} // namespace Mervak
