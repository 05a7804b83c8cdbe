// SPDX-License-Identifier: LicenseRef-Mervak
#include "support/rawclient.h"

#include <QDeadlineTimer>
#include <QtEndian>

#include <algorithm>

namespace Mervak::Test {

RawClient::RawClient(quint16 port, const QHostAddress &from)
{
    // Binding to a given loopback address first makes the server see the connection as coming from
    // that address; a null address leaves the choice to the system.
    if (!from.isNull())
        m_socket.bind(from);
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    m_socket.waitForConnected(5000);
}

void RawClient::send(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.waitForBytesWritten(5000);
}

bool RawClient::pump()
{
    m_socket.flush();
    // A zero wait reads whatever has already arrived without blocking, so the buffer keeps what
    // the server sent while writing goes on.
    m_socket.waitForReadyRead(0);
    m_buffer += m_socket.readAll();
    return connected() && m_socket.bytesToWrite() > 0;
}

QByteArray RawClient::receive(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // A frame is a four-byte big-endian length followed by that many payload bytes. For
        // example, 00 00 00 03 then "abc" returns "abc" and drops seven bytes from the buffer.
        if (m_buffer.size() >= 4) {
            const quint32 n = qFromBigEndian<quint32>(m_buffer.constData());
            if (m_buffer.size() >= qsizetype(4 + n)) {
                const QByteArray payload = m_buffer.mid(4, n);
                m_buffer.remove(0, 4 + n);
                return payload;
            }
        }
        if (deadline.hasExpired())
            return {};
        // Waits at most 50 ms at a time. It gives up before the deadline only when no data came,
        // the socket is no longer connected and nothing is left unread.
        if (!m_socket.waitForReadyRead(int(std::min<qint64>(50, deadline.remainingTime())))
            && !connected() && m_socket.bytesAvailable() == 0)
            return {};
        m_buffer += m_socket.readAll();
    }
}

bool RawClient::closedWithin(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (connected() && !deadline.hasExpired()) {
        m_socket.waitForReadyRead(50);
        m_buffer += m_socket.readAll();
    }
    return !connected();
}

RawClients connectFrom(const QHostAddress &from, quint16 port, int count)
{
    RawClients clients;
    for (int i = 0; i < count; ++i)
        clients.push_back(std::make_unique<RawClient>(port, from));
    return clients;
}

int closedCount(const RawClients &clients)
{
    return int(std::count_if(clients.begin(), clients.end(),
                             [](const auto &c) { return !c->connected(); }));
}

} // namespace Mervak::Test
