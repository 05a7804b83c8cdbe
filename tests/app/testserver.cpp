// SPDX-License-Identifier: LicenseRef-Mervak
#include "testserver.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpServer>

TestServer::~TestServer()
{
    // Ends a server still running so no process outlives the object; stop() returns at once when
    // none runs.
    stop();
}

QString TestServer::executable()
{
    return QStringLiteral(MERVAK_SERVER_EXE);
}

bool TestServer::admin(const QString &db, const QStringList &arguments, QString *output)
{
    QProcess p;
    p.start(executable(), QStringList{QStringLiteral("--db"), db} + arguments);
    // A command still running after 60 seconds counts as failure, and output is then left
    // untouched.
    if (!p.waitForFinished(60000))
        return false;
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    // Success needs both a normal exit and exit code 0, so a crash fails whatever its code.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool TestServer::start(const QString &db, const QStringList &extraArguments)
{
    // The ports are cleared first so that a failed start leaves port() and httpPort() at 0.
    m_port = 0;
    m_httpPort = 0;
    m_log.clear();
    // Port 0 on both listeners lets the system pick free ports; the real numbers are parsed from
    // what the server prints.
    m_process.start(executable(),
                    QStringList{QStringLiteral("--db"), db, QStringLiteral("--listen"),
                                QStringLiteral("127.0.0.1:0"), QStringLiteral("--http"),
                                QStringLiteral("127.0.0.1:0")}
                        + extraArguments);
    if (!m_process.waitForStarted(10000))
        return false;
    static const QRegularExpression listening(QStringLiteral("LISTENING (\\d+)"));
    static const QRegularExpression http(QStringLiteral("HTTP [^\\s:]+:(\\d+)"));
    QString out;
    QDeadlineTimer deadline(60000);
    // Loops until both ports are known, the process stops, or 60 seconds pass, waiting at most 200
    // ms for output each round.
    while ((m_port == 0 || m_httpPort == 0) && !deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running)
            break;
        m_process.waitForReadyRead(200);
        out += QString::fromUtf8(m_process.readAllStandardOutput());
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        if (const auto m = listening.match(out); m.hasMatch())
            m_port = quint16(m.captured(1).toUInt());
        if (const auto m = http.match(m_log); m.hasMatch())
            m_httpPort = quint16(m.captured(1).toUInt());
    }
    return m_port != 0 && m_httpPort != 0;
}

void TestServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the process to end first and kills it only if it has not exited after 10 seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString TestServer::httpBase() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_httpPort);
}

quint16 unusedPort()
{
    QTcpServer probe;
    // Port 0 makes the system choose a free loopback port; closing the probe right after leaves
    // nothing listening there.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
