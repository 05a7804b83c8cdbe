// SPDX-License-Identifier: LicenseRef-Mervak
#include "freeport.h"

#include <QTcpServer>

namespace Mervak::Test {

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    // Freed before returning, so another process could take the port before the caller binds it.
    probe.close();
    return port;
}

} // namespace Mervak::Test
