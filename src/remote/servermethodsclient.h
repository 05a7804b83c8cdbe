// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "remote/dataset.h"
#include "remote/servermethods.h"
#include "remote/sessionrecords.h"
#include "remote/stockrecords.h"
#include "remote/wirecodec.h"

#include <QIODevice>
#include <QJsonArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace Mervak {

class ServerConnection;

// The callback argument of MobilStokaraGeri. Our transport does not carry callbacks: the
// argument travels as null and the server refuses the call.
class RemoteCallback;

/*!
    The server methods of TServerMethods1 as ordinary operations, one per method, named,
    ordered and typed as the methods (the declarations are generated from the server-method
    table). Each call is one request and its reply on the client's open connection.

    Ownership shows in the types: record arguments are handed over (std::unique_ptr) and
    freed right after they were written, also when the call fails; record results are the
    caller's (std::unique_ptr). When the client owns its instances (the one-argument
    constructor), the other object results (tables without a target, streams, JSON arrays)
    stay the client's until the same method is called again through it or it is destroyed;
    copy what must live longer. Without ownership they are the caller's.

    A table result is loaded into a data set: the caller's `into` (its content replaced, the
    caller keeps it) or else one the client keeps as above. Every failure throws RemoteError:
    the server's text, or the client's Turkish text for a transport failure.
*/
class ServerMethodsClient
{
public:
    // Refuses a connection that is null or not open.
    explicit ServerMethodsClient(ServerConnection *connection);
    ServerMethodsClient(ServerConnection *connection, bool instanceOwner);
    ~ServerMethodsClient();
    ServerMethodsClient(const ServerMethodsClient &) = delete;
    ServerMethodsClient &operator=(const ServerMethodsClient &) = delete;

    bool instanceOwner() const { return m_instanceOwner; }

#include "servermethodsclient_methods.inc"

    // An integer the last reply of the method carried beside its result (the number of the
    // order SiparisKaydet stored: "siparisno"); empty when it had none.
    std::optional<qint64> replyMember(const MethodInfo &method, const char *name) const;

private:
    // The objects the last call of a method left with the client.
    struct Results
    {
        std::unique_ptr<DataSet> table;
        std::unique_ptr<QIODevice> stream;
        std::unique_ptr<QJsonArray> array;
        QHash<QByteArray, qint64> members;
    };

    void beginCall(const MethodInfo &method);
    std::unique_ptr<Wire::ReplyReader> execute(const MethodInfo &method, const QByteArray &request);
    DataSet *keepTable(const MethodInfo &method, Wire::ReplyReader &reply, int pos, DataSet *into);
    QIODevice *keepStream(const MethodInfo &method, Wire::ReplyReader &reply, int pos);
    QJsonArray *keepJsonArray(const MethodInfo &method, Wire::ReplyReader &reply, int pos);

    ServerConnection *m_connection;
    bool m_instanceOwner;
    std::vector<Results> m_results; // by MethodInfo::index
};

} // namespace Mervak
