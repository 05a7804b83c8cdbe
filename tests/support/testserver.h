// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace Mervak::Test {

/*!
    The real mervak-server as the tests start it: a database file of its own (or the one
    given), free loopback ports for the calls and the web side, read from what it announces
    at start ("LISTENING <port>" on standard output, "HTTP <address>:<port>" on standard
    error). Stopped when destroyed. A server never outlives the process that started it,
    also when that process crashes or is killed. On Linux that is the parent-death signal,
    which follows the starting thread: start it from a thread that lives as long as it.
*/
class TestServer
{
public:
    TestServer();
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    // The database; by default "server.db" in a temporary folder of this server (on
    // PostgreSQL a database of its own: testDatabase()).
    QString database() const { return m_database; }
    void setDatabase(const QString &file) { m_database = file; }

    // The program start() runs: by default the server of this build (executable()).
    void setProgram(const QString &program) { m_program = program; }

    // Fills the database with the generated demo distributor (items: catalogue size).
    bool generateDemo(int items = 600);
    // Starts the server on the database with further options ("--demo", "--test-methods",
    // TestCertificates::serverOptions(): then connection() uses TLS; set its
    // tlsCaCertificates to the test CA).
    bool start(const QStringList &options = {});
    // The demo distributor generated, then the server started in demo mode; connection()
    // is signed in as the demo dealer.
    bool startDemo(int items = 600);
    // Stops it (SIGTERM, then waited for); the exit code, -1 when it did not end by itself.
    int stop();

    quint16 port() const { return m_port; }
    quint16 httpPort() const { return m_httpPort; }
    QString httpBase() const; // "http://127.0.0.1:<web port>", https with TLS
    qint64 processId() const { return m_process.processId(); }
    // Everything the server wrote on standard error so far (and why it did not start).
    QString errors();

    // A connection set to the server once it runs, and the session it keeps for a computer
    // ("DEMO-TIP0" is the demo dealer), fetched through that connection. An active user is
    // signed in too: the connection then carries his session token.
    ServerConnection &connection() { return m_connection; }
    TSonucBilgisi session(const QString &computerId = QStringLiteral("DEMO-TIP0"));

    static QString executable();
    // Runs the executable once to its end (administration commands, demo generation);
    // the exit code, -1 when it crashed or did not end in time. output: what it printed;
    // input: what it reads on standard input (closed after it).
    static int run(const QStringList &arguments, QString *output = nullptr,
                   const QByteArray &input = {});

private:
    QTemporaryDir m_dir;
    QString m_database;
    QString m_program;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_httpPort = 0;
    bool m_httpTls = false;
    QString m_stderr;
    ServerConnection m_connection;
};

} // namespace Mervak::Test
