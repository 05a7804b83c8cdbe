// SPDX-License-Identifier: LicenseRef-Mervak
#include "serverprocess.h"

#include "remote/remoteerror.h"
#include "remote/wireframe.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpSocket>

namespace Mervak::Test {

ServerProcess::~ServerProcess()
{
    // Stopping here keeps a server from outliving its test object. stop() does nothing when the
    // process has already finished.
    stop();
}

QString ServerProcess::executable()
{
    return QStringLiteral(MERVAK_SERVER_EXECUTABLE);
}

bool ServerProcess::start(const QString &dbFile, const QStringList &extraArguments)
{
    // Port 0 on both listeners lets the server pick free ports. The ports it chose are then read
    // from its output.
    QStringList arguments{QStringLiteral("--db"),     dbFile,
                          QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                          QStringLiteral("--http"),   QStringLiteral("127.0.0.1:0")};
    arguments << extraArguments;
    m_process.start(executable(), arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    // The first line of standard output is "LISTENING <port>"; the web port comes on
    // standard error as "HTTP <address>:<port>" before it.
    QByteArray out;
    // Standard output is polled every 200 ms for up to 120 s, until a full line has arrived or the
    // process stops running.
    QDeadlineTimer deadline(120000);
    while (!out.contains('\n') && !deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running)
            break;
        m_process.waitForReadyRead(200);
        out += m_process.readAllStandardOutput();
    }
    // Standard error is kept in m_stderr, so errorOutput() can show it later together with
    // anything written after this point.
    m_stderr += QString::fromUtf8(m_process.readAllStandardError());
    // The pattern is anchored, so LISTENING must start the output. For example, "LISTENING
    // 40123\n" sets m_port to 40123.
    static const QRegularExpression listening(QStringLiteral("^LISTENING (\\d+)"));
    const QRegularExpressionMatch match = listening.match(QString::fromUtf8(out));
    if (!match.hasMatch())
        return false;
    m_port = quint16(match.captured(1).toUInt());
    static const QRegularExpression http(QStringLiteral("HTTP [^\\s]*:(\\d+)"));
    const QRegularExpressionMatch web = http.match(m_stderr);
    if (web.hasMatch())
        m_httpPort = quint16(web.captured(1).toUInt());
    return true;
}

void ServerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The server is first asked to terminate and given 20 s. After that it is killed and given 5 s
    // more.
    m_process.terminate();
    if (!m_process.waitForFinished(20000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString ServerProcess::errorOutput()
{
    m_stderr += QString::fromUtf8(m_process.readAllStandardError());
    return m_stderr;
}

// Runs the server once as a separate command. It returns -1 when the command does not finish
// within 120 s. Otherwise it returns the exit code, and output receives standard output followed
// by standard error.
int ServerProcess::run(const QStringList &arguments, QString *output)
{
    QProcess process;
    process.start(executable(), arguments);
    if (!process.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput())
                  + QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}

void addArg(Wire::RequestWriter &w, const QString &value)
{
    w.addString(value);
}
void addArg(Wire::RequestWriter &w, const char *value)
{
    w.addString(QString::fromUtf8(value));
}
void addArg(Wire::RequestWriter &w, int value)
{
    w.addInteger(value);
}
void addArg(Wire::RequestWriter &w, double value)
{
    w.addDouble(value);
}
void addArg(Wire::RequestWriter &w, bool value)
{
    w.addBoolean(value);
}
void addArg(Wire::RequestWriter &w, const TransferRecord *record)
{
    w.addRecord(record);
}
void addArg(Wire::RequestWriter &w, const TSonucBilgisi &session)
{
    w.addRecord(&session);
}
void addArg(Wire::RequestWriter &w, Out)
{
    w.addNull();
}

// Each request uses its own local connection, with the same timeouts and the same RemoteError
// texts for each failing step.
std::unique_ptr<Wire::ReplyReader> sendRequest(quint16 port, const MethodInfo &method,
                                               const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000))
        throw RemoteError(QStringLiteral("no connection to the server"));
    if (!Wire::writeFrame(socket, request, 30000))
        throw RemoteError(QStringLiteral("request not sent"));
    QByteArray payload;
    Wire::ReadOptions options;
    options.firstByteTimeoutMs = 120000;
    if (Wire::readFrame(socket, options, &payload) != Wire::ReadStatus::Ok)
        throw RemoteError(QStringLiteral("no reply from the server"));
    socket.disconnectFromHost();
    return std::make_unique<Wire::ReplyReader>(method, payload);
}

std::unique_ptr<DataSet> table(const Wire::ReplyReader &reply, int pos)
{
    auto data = std::make_unique<DataSet>();
    reply.table(pos, *data);
    return data;
}

// The computer id is a plain string here, so call() records no computer and sends the token of the
// last session opened on the port, if there is one. No sign-in happens here.
TSonucBilgisi session(quint16 port, const QString &computerId)
{
    const auto reply = call(port, "BuyukGetir", computerId);
    std::unique_ptr<TransferRecord> record = reply->record(0);
    auto *typed = dynamic_cast<TSonucBilgisi *>(record.get());
    if (!typed)
        throw RemoteError(QStringLiteral("BuyukGetir answered no session"));
    return *typed;
}

} // namespace Mervak::Test
