// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "remote/dataset.h"
#include "remote/servermethods.h"
#include "remote/sessionrecords.h"
#include "remote/wirecodec.h"

#include <QString>

#include <map>
#include <memory>

namespace Mervak::Test {

// An out parameter's place in a request.
struct Out
{};

void addArg(Wire::RequestWriter &w, const QString &value);
void addArg(Wire::RequestWriter &w, const char *value);
void addArg(Wire::RequestWriter &w, int value);
void addArg(Wire::RequestWriter &w, double value);
void addArg(Wire::RequestWriter &w, bool value);
void addArg(Wire::RequestWriter &w, const TransferRecord *record);
void addArg(Wire::RequestWriter &w, const TSonucBilgisi &session);
void addArg(Wire::RequestWriter &w, Out);

// Sends one request on a connection of its own and returns the reply; an error reply
// throws RemoteError with the server's text.
std::unique_ptr<Wire::ReplyReader> sendRequest(quint16 port, const MethodInfo &method,
                                               const QByteArray &request);

// Signs in on a connection of its own; the session token, or RemoteError with the reason.
QString signIn(quint16 port, const QString &computerId, const QString &userName,
               const QString &password);

/*
    The session a call carries: the one session() opened for the computer of the session
    record among the arguments, else the one session() opened last on that port. So a test
    acts as the user whose record it fetched, as the client does after its login.
*/
QString sessionTokenFor(quint16 port, const QString &computerId);

// The column of a field that must be in the table (the test stops otherwise).
int column(const DataSet &d, const char *name);
// Item -> quantity of the lines of a basket or an order; false when an item has two lines.
bool quantities(const DataSet &lines, std::map<int, double> *out);

inline void noteComputer(QString *, const auto &) {}
inline void noteComputer(QString *computerId, const TSonucBilgisi &session)
{
    *computerId = session.BILGISAYARID();
}

// A call made with the given session token (empty: none).
template<typename... Args>
std::unique_ptr<Wire::ReplyReader> callWithToken(quint16 port, const QString &token,
                                                 const char *method, const Args &...args)
{
    const MethodInfo *info = ServerMethods::find(QString::fromLatin1(method));
    if (!info)
        throw std::logic_error(std::string("unknown method ") + method);
    Wire::RequestWriter w(*info);
    (addArg(w, args), ...);
    return sendRequest(port, *info, Wire::withSessionToken(w.finish(), token));
}

template<typename... Args>
std::unique_ptr<Wire::ReplyReader> call(quint16 port, const char *method, const Args &...args)
{
    QString computerId;
    (noteComputer(&computerId, args), ...);
    return callWithToken(port, sessionTokenFor(port, computerId), method, args...);
}

// The text of the error reply a call gets; empty when it succeeds.
template<typename... Args>
QString callError(quint16 port, const char *method, const Args &...args)
{
    try {
        call(port, method, args...);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

template<typename... Args>
QString callErrorWithToken(quint16 port, const QString &token, const char *method,
                           const Args &...args)
{
    try {
        callWithToken(port, token, method, args...);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// A table result at position pos of the reply.
std::unique_ptr<DataSet> table(const Wire::ReplyReader &reply, int pos);

// The session record the server keeps for a computer; an active user is signed in too.
TSonucBilgisi session(quint16 port, const QString &computerId);

} // namespace Mervak::Test
