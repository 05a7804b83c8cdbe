// SPDX-License-Identifier: LicenseRef-Mervak
// A load generator: N virtual dealers work against a real mervak-server over TCP, one
// connection per call as the client makes them, each doing what a dealer does (search a word
// from the catalogue, open an item's picture, add to the basket, list it, tick a line,
// sometimes send the order, look at the statement and the earlier orders). It prints calls/s
// and p50/p99 per method and the errors; at the end it checks that every order it sent is
// stored whole and that no basket line was lost.
//
//   loadgen [--dealers N] [--seconds S] [--think MS] [--db FILE|postgresql://...] [--items N]
//           [--server PATH] [--threads N]
//
// The database gets one customer, user and computer of its own per virtual dealer (so the
// checks know exactly what each basket and order must hold); without --db it is generated
// into a temporary folder, with --db a missing file (or an empty PostgreSQL database) is
// generated once and kept.
#include "dealers.h"

#include "demo/demogenerator.h"
#include "store/sqldialect.h"
#include "store/sqlstore.h"

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace Mervak;
using namespace Mervak::Bench;
using namespace Mervak::Server;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const auto option = [&parser](const char *name, const char *help, const char *value,
                                  const char *fallback = nullptr) {
        parser.addOption({QString::fromLatin1(name), QString::fromLatin1(help),
                          QString::fromLatin1(value),
                          fallback ? QString::fromLatin1(fallback) : QString()});
    };
    option("dealers", "Virtual dealers.", "n", "16");
    option("seconds", "Length of the run.", "s", "20");
    option("think", "Mean think time between a dealer's calls (0: none).", "ms", "0");
    option("db", "Database: SQLite file or postgresql:// URL (kept; generated when empty).",
           "file|url");
    option("items", "Catalogue size when generated.", "n", "100000");
    option("server", "The mervak-server program.", "path");
    option("threads", "Calls the server runs at the same time (its default when absent).", "n");
    parser.process(app);

    const int dealerCount = qMax(1, parser.value(QStringLiteral("dealers")).toInt());
    const int seconds = qMax(1, parser.value(QStringLiteral("seconds")).toInt());
    const int thinkMs = qMax(0, parser.value(QStringLiteral("think")).toInt());
    QTemporaryDir dir;
    const QString file = parser.isSet(QStringLiteral("db"))
                             ? parser.value(QStringLiteral("db"))
                             : dir.filePath(QStringLiteral("load.db"));
    QString serverPath = parser.value(QStringLiteral("server"));
    if (serverPath.isEmpty())
        serverPath = defaultServerPath();

    Catalogue catalogue;
    qint64 firstOrder = 0;
    try {
        SqlStore store(file);
        if (!store.hasCatalogue()) {
            DemoOptions options;
            options.items = parser.value(QStringLiteral("items")).toInt();
            std::fprintf(stderr, "Demo catalogue of %d items is being generated into %s...\n",
                         options.items, qPrintable(Sql::displayLocation(file)));
            DemoGenerator(store, options).run();
        }
        catalogue = prepare(store, dealerCount);
        firstOrder = lastOrder(store);
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (catalogue.items.empty() || catalogue.searches.isEmpty() || catalogue.withPicture.empty()) {
        std::fprintf(stderr, "the catalogue is empty\n");
        return 1;
    }

    // The server, with room for every dealer's connection from this one address.
    QProcess server;
    // Next to a database file; for a PostgreSQL database in the temporary folder, never in
    // the working folder (a checkout).
    const QString serverLog = Sql::isPostgresLocation(file)
                                  ? QDir::temp().filePath(QStringLiteral("loadgen-server.log"))
                                  : file + QStringLiteral(".server.log");
    QStringList arguments = serverArguments(file, dealerCount);
    if (parser.isSet(QStringLiteral("threads")))
        arguments << QStringLiteral("--threads") << parser.value(QStringLiteral("threads"));
    const quint16 port = startServer(server, serverPath, arguments, serverLog);
    if (!port) {
        std::fprintf(stderr, "%s did not start (see %s)\n", qPrintable(serverPath),
                     qPrintable(serverLog));
        return 1;
    }

    ServerConnection settings;
    settings.HostName = QStringLiteral("127.0.0.1");
    settings.Port = QString::number(port);
    settings.callTimeoutMs = 120000;
    std::vector<std::unique_ptr<Dealer>> dealers;
    for (int n = 0; n < dealerCount; ++n) {
        dealers.push_back(std::make_unique<Dealer>(n, settings, catalogue, thinkMs));
        try {
            dealers.back()->signIn();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "sign-in of dealer %d failed: %s\n", n, e.what());
            server.terminate();
            server.waitForFinished(30000);
            return 1;
        }
    }

    std::printf("%d dealers, %d s, think time %d ms, catalogue %s\n", dealerCount, seconds, thinkMs,
                qPrintable(file));
    std::vector<Stats> stats{std::size_t(dealerCount)};
    const QDeadlineTimer until(qint64(seconds) * 1000);
    QElapsedTimer wall;
    wall.start();
    {
        std::vector<std::thread> threads;
        threads.reserve(std::size_t(dealerCount));
        for (int n = 0; n < dealerCount; ++n)
            threads.emplace_back(
                [&, n] { dealers[std::size_t(n)]->run(until, stats[std::size_t(n)]); });
        for (std::thread &t : threads)
            t.join();
    }
    const double elapsed = wall.nsecsElapsed() / 1e9;

    server.terminate();
    if (!server.waitForFinished(60000))
        server.kill();

    std::printf("%-20s %9s %9s %9s %9s %7s\n", "method", "calls", "calls/s", "p50 ms", "p99 ms",
                "errors");
    qint64 totalCalls = 0;
    int totalErrors = 0;
    std::vector<double> all;
    for (std::size_t a = 0; a < std::size(kActionNames); ++a) {
        std::vector<double> ms;
        int errors = 0;
        for (Stats &s : stats) {
            ms.insert(ms.end(), s.ms[a].begin(), s.ms[a].end());
            errors += s.errors[a];
        }
        all.insert(all.end(), ms.begin(), ms.end());
        totalCalls += qint64(ms.size());
        totalErrors += errors;
        const std::size_t calls = ms.size();
        std::printf("%-20s %9zu %9.1f %9.2f %9.2f %7d\n", kActionNames[a], calls,
                    double(calls) / elapsed, percentile(ms, 0.5), percentile(ms, 0.99), errors);
    }
    std::printf("%-20s %9lld %9.1f %9.2f %9.2f %7d\n", "all", totalCalls,
                double(totalCalls) / elapsed, percentile(all, 0.5), percentile(all, 0.99),
                totalErrors);
    for (const Stats &s : stats) {
        for (const QString &sample : s.errorSamples)
            std::printf("error: %s\n", qPrintable(sample));
    }

    int faults = 0;
    int mismatches = 0;
    std::size_t orders = 0;
    for (const auto &d : dealers) {
        mismatches += d->mismatches();
        orders += d->orders().size();
    }
    try {
        SqlStore store(file);
        faults = checkStored(store, firstOrder, dealers);
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("orders sent %zu; basket listings that differed from what was put in: %d; "
                "dealers whose stored orders or basket differ: %d\n",
                orders, mismatches, faults);
    return faults == 0 && mismatches == 0 && totalErrors == 0 ? 0 : 2;
}
