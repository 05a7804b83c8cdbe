// SPDX-License-Identifier: LicenseRef-Mervak
#include "common/remotecall.h"

#include "common/connectcheck.h"
#include "common/uithread.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"

#include <QMutex>

#include <memory>

namespace Mervak {

namespace {

enum class Opening { Check, Direct };

// Guards renewalHook, which can be set and read from different threads. sessionRenewal returns a
// copy, so the hook itself is called outside the lock.
QMutex renewalMutex;
RemoteCall::SessionRenewal renewalHook;

RemoteCall::SessionRenewal sessionRenewal()
{
    const QMutexLocker lock(&renewalMutex);
    return renewalHook;
}

// Shared by run and runDirect; opening chooses connectCheck or a plain close-and-open.
bool sequence(ServerConnection &given, const TSonucBilgisi *session, int reportFlag,
              const RemoteCall::Body &body, RemoteCall::Use use, Opening opening)
{
    // Auto clones only off the user-interface thread, so a worker never uses the caller's
    // connection itself.
    const bool clone = use == RemoteCall::Use::Clone
                       || (use == RemoteCall::Use::Auto && !isUiThread());
    std::unique_ptr<ServerConnection> cloned = clone ? given.clone() : nullptr;
    ServerConnection &connection = clone ? *cloned : given;

    // Closes the connection on every path; the clone goes with its unique_ptr.
    struct Closer
    {
        ServerConnection &c;
        ~Closer() { c.close(); }
    } closer{connection};

    if (opening == Opening::Check) {
        if (!connectCheck(&connection, reportFlag))
            return false;
    } else {
        // Closing first makes an already open connection start anew. A failed open throws out of
        // here, and closer still runs.
        connection.close();
        connection.open();
    }

    SessionCopy copy = session ? RemoteCall::copySession(*session) : nullptr;
    try {
        ServerMethodsClient client(&connection);
        body(client, copy);
    } catch (const SessionExpiredError &) {
        // Workers rethrow at once, since they never wait for the user.
        if (!isUiThread())
            throw;
        // Only an answer given now counts: a later one belongs to a renewal this call
        // cannot wait for (another one's dialog is open).
        auto answered = std::make_shared<std::optional<QString>>();
        // Once renewSession returns, waiting is false, so an answer arriving later is ignored. The
        // shared pointers keep both flags alive for such a late callback.
        auto waiting = std::make_shared<bool>(true);
        RemoteCall::renewSession(connection.sessionToken(),
                                 [answered, waiting](std::optional<QString> token) {
                                     if (*waiting)
                                         *answered = std::move(token);
                                 });
        *waiting = false;
        const std::optional<QString> token = *answered;
        // No renewal set, a declined sign-in or a late answer all leave answered empty; the
        // original refusal is then rethrown.
        if (!token)
            throw;
        // The server keeps the connection after this refusal: the same call, once more.
        connection.setSessionToken(*token);
        // The first copy may have been consumed by the failed body, so a fresh one is made.
        SessionCopy again = session ? RemoteCall::copySession(*session) : nullptr;
        ServerMethodsClient client(&connection);
        // A second refusal here is not caught again; it leaves the call.
        body(client, again);
    }
    return true;
}

} // namespace

bool RemoteCall::run(ServerConnection &connection, const TSonucBilgisi *session, int reportFlag,
                     const Body &body, Use use)
{
    return sequence(connection, session, reportFlag, body, use, Opening::Check);
}

void RemoteCall::runDirect(ServerConnection &connection, const TSonucBilgisi *session,
                           const Body &body, Use use)
{
    sequence(connection, session, 0, body, use, Opening::Direct);
}

void RemoteCall::setSessionRenewal(SessionRenewal renewal)
{
    const QMutexLocker lock(&renewalMutex);
    renewalHook = std::move(renewal);
}

bool RemoteCall::renewSession(const QString &refusedToken, Answer answer)
{
    const SessionRenewal renewal = sessionRenewal();
    if (!renewal)
        return false;
    renewal(refusedToken, std::move(answer));
    return true;
}

SessionCopy RemoteCall::copySession(const TSonucBilgisi &session)
{
    auto copy = std::make_unique<TSonucBilgisi>();
    copy->copyFrom(session);
    return copy;
}

} // namespace Mervak
