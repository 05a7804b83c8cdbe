// SPDX-License-Identifier: LicenseRef-Mervak
#include "servercalls.h"

#include "remote/remoteerror.h"
#include "remote/wireframe.h"
#include "support/knownpasswords.h"

#include <QHash>
#include <QMutex>
#include <QTcpSocket>

namespace Mervak::Test {

// Each overload appends one argument to the writer. call() picks the overload by the C++ type of
// the argument, in the order the arguments are given.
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
// An Out argument takes its place in the request as a null value.
void addArg(Wire::RequestWriter &w, Out)
{
    w.addNull();
}

// Each request opens its own local connection. It allows 10 s to connect, 30 s to send, and up to
// 120 s for the first byte of the reply. Any of these failures throws RemoteError.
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

// Fills a new DataSet with the table at position pos of the reply.
std::unique_ptr<DataSet> table(const Wire::ReplyReader &reply, int pos)
{
    auto data = std::make_unique<DataSet>();
    reply.table(pos, *data);
    return data;
}

namespace {

// Holds, for each port, a token for each computer id and the computer whose session was opened
// last. The mutex guards both maps.
struct Sessions
{
    QMutex mutex;
    QHash<quint16, QHash<QString, QString>> byComputer;
    QHash<quint16, QString> last;
};

Sessions &sessions()
{
    static Sessions s;
    return s;
}

} // namespace

// Follows the same connection and frame steps as sendRequest, but sends the dedicated sign-in
// frame and reads the token from the reply.
QString signIn(quint16 port, const QString &computerId, const QString &userName,
               const QString &password)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000))
        throw RemoteError(QStringLiteral("no connection to the server"));
    if (!Wire::writeFrame(socket, Wire::signInRequest({computerId, userName, password}), 30000))
        throw RemoteError(QStringLiteral("request not sent"));
    QByteArray payload;
    Wire::ReadOptions options;
    options.firstByteTimeoutMs = 120000;
    if (Wire::readFrame(socket, options, &payload) != Wire::ReadStatus::Ok)
        throw RemoteError(QStringLiteral("no reply from the server"));
    socket.disconnectFromHost();
    return Wire::readSignInReply(payload);
}

int column(const DataSet &d, const char *name)
{
    const int c = d.fieldIndex(QLatin1String(name));
    // qFatal ends the whole test run, not only the current test.
    if (c < 0)
        qFatal("no field %s", name);
    return c;
}

bool quantities(const DataSet &lines, std::map<int, double> *out)
{
    for (int row = 0; row < lines.rowCount(); ++row) {
        const int stokno = int(lines.intAt(row, column(lines, "STOKNO")));
        // A second line for the same stokno makes emplace fail, and the function returns false.
        // The entries added so far stay in *out.
        if (!out->emplace(stokno, lines.doubleAt(row, column(lines, "MIKTAR"))).second)
            return false;
    }
    return true;
}

QString sessionTokenFor(quint16 port, const QString &computerId)
{
    Sessions &s = sessions();
    QMutexLocker lock(&s.mutex);
    // The token map is copied while the lock is held. An empty or unknown computer id falls back
    // to the last computer on the port. If that port has no session either, the token is an empty
    // QString.
    const QHash<QString, QString> tokens = s.byComputer.value(port);
    if (!computerId.isEmpty() && tokens.contains(computerId))
        return tokens.value(computerId);
    return tokens.value(s.last.value(port));
}

TSonucBilgisi session(quint16 port, const QString &computerId)
{
    // BuyukGetir is called with no token, so fetching the record does not depend on an earlier
    // session.
    const auto reply = callWithToken(port, QString(), "BuyukGetir", computerId);
    std::unique_ptr<TransferRecord> record = reply->record(0);
    auto *typed = dynamic_cast<TSonucBilgisi *>(record.get());
    if (!typed)
        throw RemoteError(QStringLiteral("BuyukGetir answered no session"));
    // Only a record that exists and has AKTIF equal to 1 leads to a sign-in, using knownPassword
    // for its name. That computer then becomes the last one on the port. Any other record is
    // returned and leaves the stored tokens unchanged.
    if (typed->Varmi() && typed->AKTIF() == 1) {
        const QString token = signIn(port, computerId, typed->ADI(), knownPassword(typed->ADI()));
        Sessions &s = sessions();
        QMutexLocker lock(&s.mutex);
        s.byComputer[port].insert(computerId, token);
        s.last.insert(port, computerId);
    }
    return *typed;
}

} // namespace Mervak::Test
