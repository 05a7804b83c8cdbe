// SPDX-License-Identifier: LicenseRef-Mervak
#include "testserver.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

namespace Mervak::Test {

TestServer::~TestServer()
{
    // Ends the server process so it does not outlive this object.
    stop();
}

bool TestServer::start(const QStringList &extraArguments)
{
    // Port 0 on both listeners lets the server pick free ports; the database lies in this object's
    // temporary directory, so each instance has a file of its own.
    QStringList arguments{QStringLiteral("--listen"),
                          QStringLiteral("127.0.0.1:0"),
                          QStringLiteral("--http"),
                          QStringLiteral("127.0.0.1:0"),
                          QStringLiteral("--db"),
                          m_dir.filePath(QStringLiteral("test.sqlite")),
                          QStringLiteral("--test-methods")};
    arguments += extraArguments;
    m_process.start(QStringLiteral(MERVAK_SERVER_PATH), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_stderr = m_process.errorString();
        return false;
    }
    // Waits up to 30 s for a first whole line, giving up early if the process ends.
    QDeadlineTimer deadline(30000);
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running
           && !deadline.hasExpired())
        m_process.waitForReadyRead(100);
    const QByteArray line = m_process.readLine().trimmed();
    if (!line.startsWith("LISTENING ")) {
        // Gives the process a moment to end so its standard error can be kept for errors().
        m_process.waitForFinished(1000);
        m_stderr += QString::fromUtf8(line) + u'\n'
                    + QString::fromUtf8(m_process.readAllStandardError());
        return false;
    }
    // mid(10) skips the 10 characters of "LISTENING ", so "LISTENING 41234" gives 41234; text that
    // is not a number gives 0, which counts as failure.
    m_port = quint16(line.mid(10).toUInt());
    return m_port != 0;
}

int TestServer::stop()
{
    // Already ended, or never started: its last exit code, without waiting.
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitCode();
    m_process.terminate();
    // After 15 s without ending it is killed, and -1 tells that it did not end by itself; a crash
    // also gives -1.
    if (!m_process.waitForFinished(15000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return -1;
    }
    // Kept here so errors() still shows it after the process is gone.
    m_stderr += QString::fromUtf8(m_process.readAllStandardError());
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString TestServer::errors()
{
    // Appended, because reading standard error takes the bytes out of the process buffer; later
    // calls then see everything written so far.
    m_stderr += QString::fromUtf8(m_process.readAllStandardError());
    return m_stderr;
}

quint16 freePort()
{
    // Listening on port 0 makes the system choose a port; the probe closes when it goes out of
    // scope, so the port may already be taken by the time it is used, and a failed listen gives 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QByteArray frame(const QByteArray &payload)
{
    QByteArray header(4, Qt::Uninitialized);
    // Same layout as the rawexchange.cpp frame(): 4-byte big-endian size, then the payload.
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
        // Stops as soon as 4 + n bytes are in, n read from the header.
        if (received.size() >= 4) {
            const quint32 n = qFromBigEndian<quint32>(received.constData());
            if (received.size() >= qsizetype(4 + n))
                break;
        }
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
            QDeadlineTimer wait(5000);
            // Polls in 100 ms steps so a close by the server is noticed within the 5 s wait.
            while (socket.state() == QAbstractSocket::ConnectedState && !wait.hasExpired())
                socket.waitForReadyRead(100);
            closed = socket.state() != QAbstractSocket::ConnectedState;
        }
        *closedByServer = closed;
    }
    if (received.size() < 4)
        return {};
    return received.mid(4, qFromBigEndian<quint32>(received.constData()));
}

} // namespace Mervak::Test
