// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

namespace Mervak {

class ServerConnection;

inline const QString ConnectionFailedMessage = QStringLiteral(
    "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

/*!
    Check-opens a connection before a call: closes it, then tries to open it as its
    connectRetry says (11 times, 500 ms apart unless its owner set otherwise). The attempts
    show nothing; with reportFlag 1 a final failure shows the one error dialog
    ConnectionFailedMessage with the last attempt's technical text behind "Ayrıntılar" (from
    background work after the work has ended, see MessageDeferral). With reportFlag 0 the
    caller reports the failure. Answers whether the connection is open; a connection that
    could not be opened is left closed. A server whose certificate is refused is not tried
    again: ServerIdentityMessage is shown once, with the reason behind "Ayrıntılar", whatever
    the flag.
*/
bool connectCheck(ServerConnection *connection, int reportFlag);

} // namespace Mervak
