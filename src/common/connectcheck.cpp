// SPDX-License-Identifier: LicenseRef-Mervak
#include "common/connectcheck.h"

#include "common/messagedialog.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/tlstrust.h"

#include <QThread>

namespace Mervak {

bool connectCheck(ServerConnection *connection, int reportFlag)
{
    // The attempts stay quiet: one failure is one message, whatever the number of tries.
    QString lastError;
    if (connection) {
        connection->close();
        const ServerConnection::Retry retry = connection->connectRetry;
        for (int attempt = 0; attempt < retry.attempts; ++attempt) {
            try {
                connection->open();
                return true;
            } catch (const ServerIdentityError &e) {
                // Another attempt meets the same certificate: said once, with the reason
                // behind "Ayrıntılar", and the caller's own failure report is not added.
                connection->close();
                showMessageDialog(ServerIdentityMessage, MessageError, OkButtonOnly, ButtonOk,
                                  e.message());
                return false;
            } catch (const RemoteError &e) {
                lastError = e.message();
            }
            connection->close();
            if (retry.attemptFailed)
                retry.attemptFailed(attempt + 1);
            QThread::msleep(ulong(retry.pauseMs));
        }
    }
    if (reportFlag == 1)
        showMessageDialog(ConnectionFailedMessage, MessageError, OkButtonOnly, ButtonOk, lastError);
    return false;
}

} // namespace Mervak
