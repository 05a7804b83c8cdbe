// SPDX-License-Identifier: LicenseRef-Mervak
#include "rawexchange.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QtEndian>

namespace Mervak::Test {

// Prefixes the payload with its size as a 4-byte big-endian header, so a 5-byte payload becomes 9
// bytes starting with 00 00 00 05.
QByteArray frame(const QByteArray &payload)
{
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), header.data());
    return header + payload;
}

QByteArray rawExchange(quint16 port, const QByteArray &bytes, bool *closedByServer)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(bytes);
    socket.waitForBytesWritten(5000);
    QByteArray received;
    QDeadlineTimer deadline(10000);
    bool closed = false;
    while (!deadline.hasExpired()) {
        // A whole frame is in once the bytes cover the header's length n: with n = 20 that takes
        // 24 received bytes.
        if (received.size() >= 4) {
            const quint32 n = qFromBigEndian<quint32>(received.constData());
            if (received.size() >= qsizetype(4 + n))
                break;
        }
        // A 100 ms wait that ends while still connected only loops again; once the socket has left
        // the connected state, what is left is read and the peer counts as closed.
        if (!socket.waitForReadyRead(100) && socket.state() != QAbstractSocket::ConnectedState) {
            received += socket.readAll();
            closed = true;
            break;
        }
        received += socket.readAll();
    }
    if (closedByServer) {
        // After an answer to a bad frame the server closes its side.
        if (!closed) {
            // The frame came whole, so the server gets up to 5 s to close its side before the
            // answer is given.
            QDeadlineTimer wait(5000);
            while (socket.state() == QAbstractSocket::ConnectedState && !wait.hasExpired())
                socket.waitForReadyRead(100);
            closed = socket.state() != QAbstractSocket::ConnectedState;
        }
        *closedByServer = closed;
    }
    if (received.size() < 4)
        return {};
    // With fewer bytes than the header promises (deadline passed), mid returns only what arrived.
    return received.mid(4, qFromBigEndian<quint32>(received.constData()));
}

} // namespace Mervak::Test
