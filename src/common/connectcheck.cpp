// SPDX-License-Identifier: LicenseRef-Mervak
#include "common/connectcheck.h"

#include "common/messagedialog.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/tlstrust.h"

#include <QThread>

#include <atomic>
#include <functional>

namespace Mervak {

namespace {

constexpr int kAttempts = 11;
constexpr int kPauseMs = 500;

std::atomic<int> g_attempts{kAttempts};
std::atomic<int> g_pauseMs{kPauseMs};
std::function<void(int)> g_attemptFailed;

} // namespace

bool connectCheck(ServerConnection *connection, int reportFlag)
{
    // The attempts stay quiet: one failure is one message, whatever the number of tries.
    QString lastError;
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
                showMessageDialog(ServerIdentityMessage, MessageError, OkButtonOnly, ButtonOk,
                                  e.message());
                return false;
            } catch (const RemoteError &e) {
                lastError = e.message();
            }
            connection->close();
            if (g_attemptFailed)
                g_attemptFailed(attempt + 1);
            QThread::msleep(ulong(g_pauseMs.load()));
        }
    }
    if (reportFlag == 1)
        showMessageDialog(ConnectionFailedMessage, MessageError, OkButtonOnly, ButtonOk, lastError);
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
    g_attemptFailed = nullptr;
}

void setConnectCheckAttemptHook(std::function<void(int failedAttempts)> hook)
{
    g_attemptFailed = std::move(hook);
}

} // namespace Testing

} // namespace Mervak
