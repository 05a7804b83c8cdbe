// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QHostAddress>
#include <QtGlobal>

namespace Mervak::Server {

// The two socket calls Qt does not offer, behind one interface for POSIX and Windows.
void closeDescriptor(qintptr descriptor); // a socket no QTcpSocket has taken
void shutdownSending(qintptr descriptor); // half-close: our side is done sending
// The peer's address of an accepted socket, IPv4 also when it came as an IPv6-mapped
// address; null when it cannot be read.
QHostAddress peerAddressOf(qintptr descriptor);

} // namespace Mervak::Server
