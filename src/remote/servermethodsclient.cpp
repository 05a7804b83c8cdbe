// SPDX-License-Identifier: LicenseRef-Mervak
#include "remote/servermethodsclient.h"

#include "remote/remoteerror.h"
#include "remote/serverconnection.h"

#include <QBuffer>

namespace Mervak {

// Delegates with instanceOwner set to true, so object results stay with the client.
ServerMethodsClient::ServerMethodsClient(ServerConnection *connection)
    : ServerMethodsClient(connection, true)
{}

// m_results gets one slot per server method, so each slot can be addressed by MethodInfo::index.
ServerMethodsClient::ServerMethodsClient(ServerConnection *connection, bool instanceOwner)
    : m_connection(connection)
    , m_instanceOwner(instanceOwner)
    , m_results(ServerMethods::all().size())
{
    // Throws before anything else is set up, so no client is built on a null or closed connection.
    if (!connection || !connection->isOpen())
        throw RemoteError(
            QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
}

ServerMethodsClient::~ServerMethodsClient() = default;

// Must run before the call's objects are kept. Resetting the slot frees the previous table, stream
// and array, so pointers handed out by this method's last call dangle afterwards.
void ServerMethodsClient::beginCall(const MethodInfo &method)
{
    // The previous call's objects go when the same method runs again.
    m_results[std::size_t(method.index)] = Results();
}

// Sends the request and parses the reply. The reply's integer members are stored for replyMember
// before the reader is returned.
std::unique_ptr<Wire::ReplyReader> ServerMethodsClient::execute(const MethodInfo &method,
                                                                const QByteArray &request)
{
    const QByteArray reply = m_connection->exchange(method, request);
    try {
        auto reader = std::make_unique<Wire::ReplyReader>(method, reply);
        m_results[std::size_t(method.index)].members = reader->members();
        return reader;
    } catch (const TransportError &) {
        // A reply we cannot read leaves the connection in an unknown state.
        m_connection->close();
        throw;
    }
}

// Reads the members stored by this method's last execute; returns nullopt when the key is absent,
// for example "siparisno".
std::optional<qint64> ServerMethodsClient::replyMember(const MethodInfo &method,
                                                       const char *name) const
{
    const QHash<QByteArray, qint64> &members = m_results[std::size_t(method.index)].members;
    const auto it = members.constFind(QByteArray(name));
    if (it == members.cend())
        return std::nullopt;
    return *it;
}

// With into, the caller's set is filled and the client keeps nothing. Otherwise a new set is
// filled, and the unique_ptr frees it if loading throws. It is kept in the slot when the client
// owns instances, or else released to the caller.
DataSet *ServerMethodsClient::keepTable(const MethodInfo &method, Wire::ReplyReader &reply, int pos,
                                        DataSet *into)
{
    if (into) {
        reply.table(pos, *into);
        return into;
    }
    auto table = std::make_unique<DataSet>();
    reply.table(pos, *table);
    DataSet *raw = table.get();
    if (m_instanceOwner)
        m_results[std::size_t(method.index)].table = std::move(table);
    else
        table.release();
    return raw;
}

// Returns nullptr when the reply has no stream at that position. Otherwise the bytes go into a
// QBuffer opened read-only at position zero; ownership follows keepTable.
QIODevice *ServerMethodsClient::keepStream(const MethodInfo &method, Wire::ReplyReader &reply,
                                           int pos)
{
    std::optional<QByteArray> bytes = reply.stream(pos);
    if (!bytes)
        return nullptr;
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(*bytes);
    buffer->open(QIODevice::ReadOnly);
    QIODevice *raw = buffer.get();
    if (m_instanceOwner)
        m_results[std::size_t(method.index)].stream = std::move(buffer);
    else
        buffer.release();
    return raw;
}

// Follows the same ownership rule as keepStream, for a JSON array; returns nullptr when the array
// is absent.
QJsonArray *ServerMethodsClient::keepJsonArray(const MethodInfo &method, Wire::ReplyReader &reply,
                                               int pos)
{
    std::optional<QJsonArray> array = reply.jsonArray(pos);
    if (!array)
        return nullptr;
    auto kept = std::make_unique<QJsonArray>(std::move(*array));
    QJsonArray *raw = kept.get();
    if (m_instanceOwner)
        m_results[std::size_t(method.index)].array = std::move(kept);
    else
        kept.release();
    return raw;
}

} // namespace Mervak
