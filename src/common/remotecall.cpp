// SPDX-License-Identifier: LicenseRef-Mervak
#include "common/remotecall.h"

#include "common/connectcheck.h"
#include "common/uithread.h"
#include "remote/serverconnection.h"

#include <memory>

namespace Mervak {

namespace {

enum class Opening { Check, Direct };

bool sequence(ServerConnection &given, const TSonucBilgisi *session, int reportFlag,
              const RemoteCall::Body &body, RemoteCall::Use use, Opening opening)
{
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
        if (!ConnectCheck(&connection, reportFlag))
            return false;
    } else {
        connection.close();
        connection.open();
    }

    SessionCopy copy = session ? RemoteCall::copySession(*session) : nullptr;
    ServerMethodsClient client(&connection);
    body(client, copy);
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

SessionCopy RemoteCall::copySession(const TSonucBilgisi &session)
{
    auto copy = std::make_unique<TSonucBilgisi>();
    copy->Kopyala(session);
    return copy;
}

} // namespace Mervak
