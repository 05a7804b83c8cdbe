// SPDX-License-Identifier: LicenseRef-Mervak
#include "common/connectcheck.h"

#include "common/messagedialog.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/tlstrust.h"

#include <QThread>

#include <atomic>

namespace Mervak {

namespace {

constexpr int kAttempts = 11;
constexpr int kPauseMs = 500;

std::atomic<int> g_attempts{kAttempts};
std::atomic<int> g_pauseMs{kPauseMs};

} // namespace

bool ConnectCheck(ServerConnection *connection, int reportFlag)
{
    if (connection) {
        connection->close();
        const int attempts = g_attempts;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            try {
                connection->open();
                return true;
            } catch (const ServerIdentityError &e) {
                // Another attempt meets the same certificate: said once, with the reason
                // behind "Ayrıntılar", and the caller's own failure report is not added.
                connection->close();
                ShowMessageDialog(ServerIdentityMessage, mtError, mbOKOnly, mbOK, e.message());
                return false;
            } catch (const RemoteError &e) {
                ShowPlainMessage(e.message());
            }
            connection->close();
            QThread::msleep(ulong(g_pauseMs.load()));
        }
    }
    if (reportFlag == 1)
        ShowMessageDialog(ConnectionFailedMessage, mtError, mbOKOnly, mbOK);
    return false;
}

namespace Testing {

void setConnectCheckTiming(int attempts, int pauseMs)
{
    g_attempts = attempts;
    g_pauseMs = pauseMs;
}

void resetConnectCheckTiming()
{
    g_attempts = kAttempts;
    g_pauseMs = kPauseMs;
}

} // namespace Testing

} // namespace Mervak
