// SPDX-License-Identifier: LicenseRef-Mervak
#include "framework/socketclose.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace Mervak::Server {

void closeDescriptor(qintptr descriptor)
{
    // A negative descriptor stands for no socket, so this returns without a system call;
    // shutdownSending and peerAddressOf below do the same.
    if (descriptor < 0)
        return;
#ifdef Q_OS_WIN
    ::closesocket(SOCKET(descriptor));
#else
    ::close(int(descriptor));
#endif
}

void shutdownSending(qintptr descriptor)
{
    if (descriptor < 0)
        return;
#ifdef Q_OS_WIN
    ::shutdown(SOCKET(descriptor), SD_SEND);
#else
    ::shutdown(int(descriptor), SHUT_WR);
#endif
}

QHostAddress peerAddressOf(qintptr descriptor)
{
    if (descriptor < 0)
        return {};
    // sockaddr_storage is large enough for an IPv4 or an IPv6 peer; length goes in as its size and
    // comes back as the size getpeername filled.
    sockaddr_storage storage{};
#ifdef Q_OS_WIN
    int length = int(sizeof storage);
    if (::getpeername(SOCKET(descriptor), reinterpret_cast<sockaddr *>(&storage), &length) != 0)
        return {};
#else
    socklen_t length = sizeof storage;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr *>(&storage), &length) != 0)
        return {};
#endif
    QHostAddress address(reinterpret_cast<const sockaddr *>(&storage));
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped && address.protocol() == QAbstractSocket::IPv6Protocol)
        address = QHostAddress(v4);
    return address;
}

} // namespace Mervak::Server
