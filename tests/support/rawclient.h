// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace Mervak::Test {

/*!
    A raw connection to the method port that reads whole frames with a deadline, from
    another loopback address (127.0.0.2, ...) when one is given. For tests of how the server
    treats callers that do not behave like the client.
*/
class RawClient
{
public:
    explicit RawClient(quint16 port, const QHostAddress &from = {});

    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray &bytes);
    // Queues bytes to go out as the server takes them (pump).
    void queue(const QByteArray &bytes) { m_socket.write(bytes); }
    // Writes what the server takes now and keeps what it sent; false once nothing is left to
    // do (all written, or the connection gone).
    bool pump();
    // The next frame's payload; empty when the server closed or nothing came in time.
    QByteArray receive(int timeoutMs = 10000);
    // Whether the server closes its side within the time given.
    bool closedWithin(int timeoutMs);

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

using RawClients = std::vector<std::unique_ptr<RawClient>>;

RawClients connectFrom(const QHostAddress &from, quint16 port, int count);
// How many of the clients the server has closed.
int closedCount(const RawClients &clients);

} // namespace Mervak::Test
