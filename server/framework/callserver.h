// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "framework/dispatcher.h"
#include "framework/serverconfig.h"

#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace Mervak::Server {

/*!
    Accepts connections and serves each on a thread of its pool: one call sequence per
    connection, request and reply in turn, until the client closes it. The accepting thread
    only hands sockets over, so a slow call never holds up the others.

    Every open connection has its thread, so idle or slow clients never keep a waiting one
    from being served; the number of calls running at once is limited separately. The
    connections of one address, and in all, are capped: one beyond the cap is closed at once.
*/
class CallServer : public QTcpServer
{
    Q_OBJECT

public:
    CallServer(const ServerConfig &config, const HandlerRegistry &registry,
               QObject *parent = nullptr);
    ~CallServer() override;

    bool start(QString *error);
    // Stops accepting, lets the calls in progress finish and ends the connections.
    void stop();

    int callLimit() const { return m_callLimit; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    bool admit(const QHostAddress &peer);
    void release(const QHostAddress &peer);

    ServerConfig m_config;
    Dispatcher m_dispatcher;
    int m_callLimit = 0;
    QSemaphore m_calls;
    // Ended in stop(): the threads' own database connections close while the store is
    // still there.
    std::unique_ptr<QThreadPool> m_pool = std::make_unique<QThreadPool>();
    std::atomic<bool> m_stopping{false};

    QMutex m_connectionsMutex;
    QHash<QHostAddress, int> m_connectionsByAddress;
    int m_connections = 0;
};

} // namespace Mervak::Server
