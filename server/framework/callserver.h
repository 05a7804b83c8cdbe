// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "framework/dispatcher.h"
#include "framework/serverconfig.h"

#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QTcpServer>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <vector>

namespace Mervak::Server {

class AcceptLoop;
class RequestMemory;

/*!
    Accepts connections and serves each on a thread of its pool: one call sequence per
    connection, request and reply in turn, until the client closes it. The accepting thread
    only hands sockets over, so a slow call never holds up the others.

    Every open connection has its thread, so idle or slow clients never keep a waiting one
    from being served; the number of calls running at once is limited separately. The
    connections of one address are capped: one beyond the cap is closed at once. When all the
    server's connections are taken, a newcomer takes the place of a waiting connection of the
    address that holds the most, as long as that address holds at least two more than the
    newcomer's; otherwise it is closed at once. So slow or idle connections from a few
    addresses cannot lock everyone else out.

    A request must arrive whole within its deadline, and the memory of requests being read
    and replies being sent stays within a budget in all and per address (ServerConfig).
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

    // One admitted connection: its address, whether it was told to make room, whether a call
    // of it is being served (then it is not).
    struct Slot
    {
        QHostAddress address;
        std::atomic<bool> evicted{false};
        std::atomic<bool> busy{false};
    };

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    std::shared_ptr<Slot> admit(const QHostAddress &peer);
    void release(const std::shared_ptr<Slot> &slot);

    ServerConfig m_config;
    Dispatcher m_dispatcher;
    int m_callLimit = 0;
    // The calls themselves, at most callLimit() at once; the connection threads only read and
    // write. Ended in stop() as the connections' pool.
    std::unique_ptr<QThreadPool> m_calls = std::make_unique<QThreadPool>();
    std::unique_ptr<RequestMemory> m_memory;
    std::unique_ptr<AcceptLoop> m_accepting;
    // Ended in stop(): the threads' own database connections close while the store is
    // still there.
    std::unique_ptr<QThreadPool> m_pool = std::make_unique<QThreadPool>();
    std::atomic<bool> m_stopping{false};
    // Connections handed to the pool whose run has not begun: a new thread may still be
    // taking its descriptors.
    std::atomic<int> m_starting{0};

    QMutex m_connectionsMutex;
    // The open connections of each address, oldest first.
    QHash<QHostAddress, std::vector<std::shared_ptr<Slot>>> m_slots;
    int m_connections = 0;
};

} // namespace Mervak::Server
