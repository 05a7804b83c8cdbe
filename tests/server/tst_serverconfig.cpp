// SPDX-License-Identifier: LicenseRef-Mervak
// The server's options from a configuration file and the command line, as a service starts
// it: the file first, the command line over it, and a broken file refused with its line.
#include "framework/serverconfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Mervak::Server;

// Calls parseServerArguments directly, with an argument list whose first entry is the program
// name, and calls plainListeningWarning on the result; no server is started. parseServerArguments
// returns false whenever the caller should not go on, and reports the message and exit code
// through its pointers.
class tst_ServerConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void configFile_data();
    void configFile();
    void missingFile();
    void version();
    void plainListening_data();
    void plainListening();
};

void tst_ServerConfig::initTestCase()
{
    // The --version answer is built from the name and version set here, joined by a space.
    QCoreApplication::setApplicationName(QStringLiteral("mervak-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral("7.3"));
}

void tst_ServerConfig::configFile_data()
{
    // Port, db, demo and threads are read only for rows where ok is true, and refusal only for
    // rows where it is false.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint16>("port");
    QTest::addColumn<QString>("db");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("threads");
    QTest::addColumn<QString>("refusal"); // a part of the message

    // A file as a service would have it: comment lines starting with '#' and ';', a blank line,
    // spaces around '=' or none, padding around a whole line, and flags written as words.
    const QByteArray service = "# hizmet\n"
                               "; eski yorum\n"
                               "\n"
                               "listen = 0.0.0.0:9191\n"
                               "allow-plain = evet\n"
                               "db=/var/lib/mervak/mervak.db\n"
                               "  threads = 8  \n"
                               "demo = hayır\n";
    QTest::newRow("file alone") << service << QStringList{} << true << quint16(9191)
                                << QStringLiteral("/var/lib/mervak/mervak.db") << false << 8
                                << QString();
    QTest::newRow("command line wins, in either order")
        << service
        << QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                       QStringLiteral("--db=/tmp/deneme.db"), QStringLiteral("--demo")}
        << true << quint16(0) << QStringLiteral("/tmp/deneme.db") << true << 8 << QString();
    // Without listen in the file the port falls back to 9090; threads stays 0 and db stays empty.
    QTest::newRow("flag switched on") << QByteArray("demo = evet\n") << QStringList{} << true
                                      << quint16(9090) << QString() << true << 0 << QString();
    QTest::newRow("unknown key") << QByteArray("listen = 0.0.0.0:9191\nport = 9191\n")
                                 << QStringList{} << false << quint16(0) << QString() << false << 0
                                 << QStringLiteral("satır 2: bilinmeyen ayar: port");
    // A file cannot point to another configuration file: config is an unknown key inside one.
    QTest::newRow("no nesting") << QByteArray("config = /etc/passwd\n") << QStringList{} << false
                                << quint16(0) << QString() << false << 0
                                << QStringLiteral("bilinmeyen ayar: config");
    // The fixed test answers switch the sign-in off: never from a service's file.
    QTest::newRow("no test methods")
        << QByteArray("test-methods = evet\n") << QStringList{} << false << quint16(0) << QString()
        << false << 0 << QStringLiteral("bilinmeyen ayar: test-methods");
    // A line without '=' is refused with its line number.
    QTest::newRow("line without value")
        << QByteArray("listen\n") << QStringList{} << false << quint16(0) << QString() << false << 0
        << QStringLiteral("satır 1");
    // A key with nothing after '=' is refused with a message naming the key.
    QTest::newRow("empty value") << QByteArray("db =\n") << QStringList{} << false << quint16(0)
                                 << QString() << false << 0
                                 << QStringLiteral("db için değer verilmemiş");
    // A flag value that is neither accepted word is refused, and the message names both words.
    QTest::newRow("bad flag") << QByteArray("demo = belki\n") << QStringList{} << false
                              << quint16(0) << QString() << false << 0
                              << QStringLiteral("evet ya da hayır");
    // threads in the file goes through the same check as --threads, so the message names the
    // option.
    QTest::newRow("bad value checked like the command line")
        << QByteArray("threads = sekiz\n") << QStringList{} << false << quint16(0) << QString()
        << false << 0 << QStringLiteral("--threads");
}

void tst_ServerConfig::configFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, arguments);
    QFETCH(bool, ok);

    QTemporaryDir dir;
    // The file is written and closed before parsing; --config comes before the row's arguments so
    // that they are read after it.
    const QString path = dir.filePath(QStringLiteral("mervak-server.conf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();

    ServerConfig config;
    QString message;
    // Starts at -1 so that a refusal which never sets the exit code still fails the nonzero check.
    int exitCode = -1;
    const QStringList all = QStringList{QStringLiteral("mervak-server"), QStringLiteral("--config"),
                                        path}
                            + arguments;
    // The return value must equal the row's ok.
    QCOMPARE(parseServerArguments(all, &config, &message, &exitCode), ok);
    if (!ok) {
        QFETCH(QString, refusal);
        QVERIFY2(message.contains(refusal), qPrintable(message));
        QVERIFY(exitCode != 0);
        return;
    }
    QFETCH(quint16, port);
    QFETCH(QString, db);
    QFETCH(bool, demo);
    QFETCH(int, threads);
    QCOMPARE(config.listenPort, port);
    QCOMPARE(config.dbFile, db);
    QCOMPARE(config.demo, demo);
    QCOMPARE(config.threads, threads);
    // test-methods cannot come from a file, and no row passes it on the command line, so it must
    // stay off.
    QVERIFY(!config.testMethods);
}

void tst_ServerConfig::missingFile()
{
    QTemporaryDir dir;
    ServerConfig config;
    QString message;
    int exitCode = 0;
    // A --config path that does not exist is refused before any option is applied.
    QVERIFY(!parseServerArguments({QStringLiteral("mervak-server"), QStringLiteral("--config"),
                                   dir.filePath(QStringLiteral("yok.conf"))},
                                  &config, &message, &exitCode));
    QVERIFY2(message.contains(QStringLiteral("Ayar dosyası okunamadı")), qPrintable(message));
    // A file that cannot be read gives exit code 1.
    QCOMPARE(exitCode, 1);
}

void tst_ServerConfig::version()
{
    ServerConfig config;
    QString message;
    int exitCode = -1;
    // --version also returns false, so the caller stops, but the message holds the version line
    // and the exit code is 0.
    QVERIFY(!parseServerArguments({QStringLiteral("mervak-server"), QStringLiteral("--version")},
                                  &config, &message, &exitCode));
    QCOMPARE(message, QStringLiteral("mervak-server 7.3"));
    QCOMPARE(exitCode, 0);
}

// Passwords cross the network in clear text without TLS: a port that other machines reach
// (the any-address included) is refused unless --allow-plain says it is meant, and then the
// start warns. Loopback in every spelling stays allowed.
void tst_ServerConfig::plainListening_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("refusal"); // a part of the message; empty: it starts
    QTest::addColumn<QString>("warning"); // a part of the start's warning; empty: none

    const QString refused = QStringLiteral("--allow-plain kullanın");
    // No file and no options: the default addresses start without refusal or warning.
    QTest::newRow("defaults") << QByteArray() << QStringList{} << QString() << QString();
    QTest::newRow("loopback range, IPv6 loopback")
        << QByteArray()
        << QStringList{QStringLiteral("--listen=127.0.0.2:9090"), QStringLiteral("--http=[::1]:0")}
        << QString() << QString();
    // localhost and the IPv4-mapped loopback address count as loopback too.
    QTest::newRow("localhost, mapped loopback")
        << QByteArray()
        << QStringList{QStringLiteral("--listen=localhost:9090"),
                       QStringLiteral("--http=[::ffff:127.0.0.1]:8080")}
        << QString() << QString();
    // The refusal quotes, in parentheses, the option and address it refuses.
    QTest::newRow("all IPv4 addresses")
        << QByteArray() << QStringList{QStringLiteral("--listen=0.0.0.0:9090")}
        << QStringLiteral("(--listen 0.0.0.0:9090)") << QString();
    QTest::newRow("all IPv6 addresses")
        << QByteArray() << QStringList{QStringLiteral("--http=[::]:8080")}
        << QStringLiteral("(--http [::]:8080)") << QString();
    // Both offending options are listed in one message, separated by a comma.
    QTest::newRow("one network address, both ports")
        << QByteArray()
        << QStringList{QStringLiteral("--listen=192.0.2.7:9090"),
                       QStringLiteral("--http=192.0.2.7:8080")}
        << QStringLiteral("--listen 192.0.2.7:9090, --http 192.0.2.7:8080") << QString();
    // A port without an address is refused as invalid, before the plain-listening check.
    QTest::newRow("a bare port is no address")
        << QByteArray() << QStringList{QStringLiteral("--listen=:9090")}
        << QStringLiteral("Geçersiz --listen") << QString();
    // An address set in the file is refused the same way as one on the command line.
    QTest::newRow("from the file")
        << QByteArray("listen = 0.0.0.0:9090\n") << QStringList{} << refused << QString();
    // --allow-plain on the command line admits an address set in the file, and the warning then
    // names it.
    QTest::newRow("allowed on the command line")
        << QByteArray("listen = 0.0.0.0:9090\n") << QStringList{QStringLiteral("--allow-plain")}
        << QString() << QStringLiteral("UYARI: --allow-plain: --listen 0.0.0.0:9090 TLS olmadan");
    QTest::newRow("allowed in the file")
        << QByteArray("http = 0.0.0.0:8080\nallow-plain = evet\n") << QStringList{} << QString()
        << QStringLiteral("--http 0.0.0.0:8080 TLS olmadan");
    // An explicit no in the file keeps the refusal.
    QTest::newRow("not allowed in the file")
        << QByteArray("http = 0.0.0.0:8080\nallow-plain = hayır\n") << QStringList{} << refused
        << QString();
}

void tst_ServerConfig::plainListening()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, arguments);
    QFETCH(QString, refusal);
    QFETCH(QString, warning);

    QStringList all{QStringLiteral("mervak-server")};
    QTemporaryDir dir;
    // A row without file content passes no --config at all.
    if (!file.isEmpty()) {
        QFile f(dir.filePath(QStringLiteral("mervak-server.conf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        all << QStringLiteral("--config") << f.fileName();
    }
    all += arguments;
    ServerConfig config;
    QString message;
    int exitCode = 0;
    const bool ok = parseServerArguments(all, &config, &message, &exitCode);
    if (!refusal.isEmpty()) {
        QVERIFY(!ok);
        QVERIFY2(message.contains(refusal), qPrintable(message));
        QVERIFY(exitCode != 0);
        return;
    }
    QVERIFY2(ok, qPrintable(message));
    // Asked only after a successful parse; empty text means no warning.
    const QString text = plainListeningWarning(config);
    if (warning.isEmpty())
        QVERIFY2(text.isEmpty(), qPrintable(text));
    else
        QVERIFY2(text.contains(warning), qPrintable(text));
}

QTEST_GUILESS_MAIN(tst_ServerConfig)
#include "tst_serverconfig.moc"
