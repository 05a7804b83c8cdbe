// SPDX-License-Identifier: LicenseRef-Mervak
#include "servercalls.h"

#include "remote/remoteerror.h"
#include "remote/wireframe.h"

#include <QTcpSocket>

namespace Mervak::Test {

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
