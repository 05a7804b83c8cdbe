// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTcpServer;

namespace Mervak::Server {

/*!
    Accepts the connections of a listening QTcpServer in its place and hands each descriptor
    over. Running out of descriptors (EMFILE, ENFILE, or the kernel's buffers) neither spins
    nor stops the port: Qt 6.4 retries the failed accept on every pass of the event loop, a
    core at 100 %, and later versions pause the server for good.

    Serving a connection takes more descriptors than its socket (the new thread's wake-up
    descriptor, and Qt and GLib stop the process when they cannot have it; a database
    connection). So the loop counts what is free, by taking up to ProbeCount spare descriptors
    for a moment, and accepts only while at least Margin stay free with DescriptorsPerConnection
    for each connection accepted since. It counts only when no connection handed over may
    still be taking descriptors (settling(), e.g. a thread still starting): the count itself
    must not take the last one from it.

    When descriptors are short, the loop logs it once, closes the connections waiting in the
    backlog with the help of a few descriptors it keeps in reserve (a waiting client sees a
    close rather than a hang), and tries again every PauseMs; the first connection accepted
    again is logged too.

        listen(address, port);
        m_accepting = std::make_unique<AcceptLoop>(*this, [this](qintptr d) {
            incomingConnection(d);
        });
        ...
        m_accepting.reset(); // before close()
*/
class AcceptLoop : public QObject
{
public:
    using HandOver = std::function<void(qintptr descriptor)>;

    // server must be listening; accepting moves from Qt to this object at once.
    AcceptLoop(QTcpServer &server, HandOver handOver, std::function<bool()> settling = {});
    ~AcceptLoop() override;

    static constexpr int PauseMs = 100; // between attempts while descriptors are short
    static constexpr int Reserve = 4;   // descriptors kept for closing waiting connections
    static constexpr int ProbeCount = 64;
    static constexpr int Margin = 8;
    static constexpr int DescriptorsPerConnection = 4; // socket, thread, database

private:
    void acceptWaiting();
    int roomNow();
    void ranOut(const QString &reason);
    int closeWaiting();
    void pause(int ms);
    void resume();

    QTcpServer &m_server;
    HandOver m_handOver;
    std::function<bool()> m_settling;
    QString m_name; // the listening address, for the log
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_pause;
    std::vector<qintptr> m_reserve;
    bool m_short = false; // out of descriptors since the last accepted connection
    int m_closed = 0;     // connections closed unserved while short
};

} // namespace Mervak::Server
