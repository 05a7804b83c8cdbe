// SPDX-License-Identifier: LicenseRef-Mervak
// The launcher's promise: a server never outlives the process that started it.
#include "support/testserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

using Mervak::Test::TestServer;

namespace {

// With this argument the executable only starts a server, prints "SERVER <pid>" and waits
// to be killed.
constexpr char HoldServerArgument[] = "--hold-server";

int holdServer()
{
    TestServer server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errors()));
        return 1;
    }
    std::printf("SERVER %lld\n", server.processId());
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

#ifdef Q_OS_UNIX
// Gone or a zombie waiting for init to reap it: either way it no longer runs.
bool processRuns(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return errno != ESRCH;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')'); // the name may hold spaces
    return !(end > 0 && line.size() > end + 2 && line.at(end + 2) == 'Z');
}
#endif

} // namespace

class tst_TestServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serverDiesWithKilledParent();
    void announcedPortsAndExitCode();
};

void tst_TestServer::serverDiesWithKilledParent()
{
#ifndef Q_OS_LINUX
    QSKIP("The parent-death signal is Linux's; Windows uses a job object");
#else
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(HoldServerArgument)});
    QVERIFY2(holder.waitForStarted(10000), qPrintable(holder.errorString()));
    QByteArray out;
    QDeadlineTimer started(120000);
    while (!out.contains('\n') && holder.state() == QProcess::Running && !started.hasExpired()) {
        holder.waitForReadyRead(100);
        out += holder.readAllStandardOutput();
    }
    QVERIFY2(out.startsWith("SERVER "),
             qPrintable(QString::fromUtf8(out + holder.readAllStandardError())));
    const qint64 serverPid = out.mid(7).trimmed().toLongLong();
    QVERIFY(serverPid > 0);
    QVERIFY(processRuns(serverPid));
    // Left running by a failure here, it would hold its port and folder.
    const auto killLeftover = qScopeGuard([serverPid] {
        if (processRuns(serverPid))
            ::kill(pid_t(serverPid), SIGKILL);
    });

    holder.kill(); // SIGKILL: no destructor, no clean-up of its own
    QVERIFY(holder.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!processRuns(serverPid), 10000);
#endif
}

void tst_TestServer::announcedPortsAndExitCode()
{
    TestServer server;
    QVERIFY2(server.start(), qPrintable(server.errors()));
    QVERIFY(server.port() > 0);
#ifdef MERVAK_SERVER_HAS_WEB
    QVERIFY(server.httpPort() > 0);
    QVERIFY(server.httpPort() != server.port());
#endif
    QCOMPARE(server.connection().Port, QString::number(server.port()));
    QCOMPARE(server.stop(), 0);
    // Started again on the same database: a fresh port is announced.
    QVERIFY2(server.start(), qPrintable(server.errors()));
    QVERIFY(server.port() > 0);
    QCOMPARE(server.stop(), 0);
}

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], HoldServerArgument) == 0) {
        QCoreApplication app(argc, argv);
        return holdServer();
    }
    QCoreApplication app(argc, argv);
    tst_TestServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_testserver.moc"
