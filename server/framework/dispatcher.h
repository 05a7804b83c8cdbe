// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "framework/handlerregistry.h"
#include "framework/sessiontable.h"

#include <QByteArray>
#include <QString>

namespace Mervak::Server {

/*!
    Answers one request frame: reads it, finds the method's handler, runs it and writes the
    reply. Never throws; every failure becomes an error reply. Used by the connections and,
    without sockets, by the tests of the framework.
*/
class Dispatcher
{
public:
    explicit Dispatcher(const HandlerRegistry &registry, int sessionIdleMs = 30 * 60 * 1000)
        : m_registry(registry)
        , m_sessions(sessionIdleMs, registry.sharedSessions())
    {}

    struct Outcome
    {
        QByteArray reply;
        bool closeConnection = false; // the frame itself was unreadable
        QString command;              // "TServerMethods1.X", empty when unknown
        QString error;                // the error text sent, empty on success
    };

    // address: the caller's, without the port.
    Outcome handle(const QByteArray &payload, const QString &address = QString()) const;

    // The largest request frame a method takes, from its parameters at their largest real
    // size (see dispatcher.cpp), and the sign-in frame's; a larger one is answered with an
    // error before anything else is looked at. All are within Wire::MaxRequestSize.
    static quint32 requestLimit(const MethodInfo &method);
    static quint32 signInLimit();

    static QString notImplementedText(const MethodInfo &method);
    static QString noSessionText(const MethodInfo &method);

    SessionTable &sessions() const { return m_sessions; }

private:
    Outcome signIn(const Wire::Request &request) const;

    const HandlerRegistry &m_registry;
    mutable SessionTable m_sessions;
};

} // namespace Mervak::Server
