// SPDX-License-Identifier: LicenseRef-Mervak
// The server side of the stock search on the 100,000-item demo catalogue, in-process: the
// store's query and the reply writer, next to the client's decode of the same reply bytes.
// The ratio of writing to reading is the figure; a word that matches nothing shows the cost
// of a search that finds nothing.
//
//   bench_server [--db FILE] [--items N] [--repeat N] [--dump FOLDER]
// Without --db the catalogue is generated into a temporary folder; with it, a missing file
// is generated once and kept for the next run.
#include "demo/demogenerator.h"
#include "remote/dataset.h"
#include "remote/servermethods.h"
#include "remote/wirecodec.h"
#include "remote/wireframe.h"
#include "store/sqlstore.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace Mervak;
using namespace Mervak::Server;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct Figures
{
    double store = 0;  // the query, its rows written as the reply's table
    double write = 0;  // the table into the reply's bytes
    double decode = 0; // the client: reply bytes into a data set
    int rows = 0;
    qsizetype bytes = 0;
};

Figures measure(SqlStore &store, int customerNo, const QString &text, int repeat,
                const QString &dumpFolder)
{
    const MethodInfo &method = *ServerMethods::find(u"StokAraGetir");
    std::vector<double> storeMs, writeMs, decodeMs;
    Figures f;
    for (int i = 0; i < repeat; ++i) {
        StockQuery query;
        query.text = text;
        QElapsedTimer clock;
        clock.start();
        const Wire::WrittenTable table = store.searchStock(query, customerNo);
        storeMs.push_back(clock.nsecsElapsed() / 1e6);

        clock.restart();
        Wire::ReplyWriter reply(method);
        reply.resultTable(table);
        const QByteArray bytes = reply.finish();
        writeMs.push_back(clock.nsecsElapsed() / 1e6);

        // As a frame arrives: spare room after the payload for the parser.
        QByteArray padded(bytes.size() + Wire::PayloadPadding, '\0');
        std::memcpy(padded.data(), bytes.constData(), std::size_t(bytes.size()));
        padded.resize(bytes.size());
        DataSet decoded;
        clock.restart();
        Wire::ReplyReader reader(method, padded);
        reader.table(0, decoded);
        decodeMs.push_back(clock.nsecsElapsed() / 1e6);
        f.rows = decoded.rowCount();
        f.bytes = bytes.size();
        if (!dumpFolder.isEmpty() && i == 0) {
            QFile out(QDir(dumpFolder).filePath(text + QStringLiteral(".json")));
            if (out.open(QIODevice::WriteOnly))
                out.write(bytes);
        }
    }
    f.store = median(storeMs);
    f.write = median(writeMs);
    f.decode = median(decodeMs);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    // The demo generator draws its pictures.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("db"), QStringLiteral("Catalogue database (kept)."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("items"), QStringLiteral("Catalogue size."),
                      QStringLiteral("n"), QStringLiteral("100000")});
    parser.addOption({QStringLiteral("repeat"), QStringLiteral("Runs per query (median)."),
                      QStringLiteral("n"), QStringLiteral("15")});
    parser.addOption({QStringLiteral("dump"),
                      QStringLiteral("Writes each reply into this folder (to compare builds)."),
                      QStringLiteral("folder")});
    parser.process(app);

    QTemporaryDir dir;
    const QString file = parser.isSet(QStringLiteral("db"))
                             ? parser.value(QStringLiteral("db"))
                             : dir.filePath(QStringLiteral("bench.db"));
    const int repeat = qMax(1, parser.value(QStringLiteral("repeat")).toInt());
    try {
        SqlStore store(file);
        if (!store.hasCatalogue()) {
            DemoOptions options;
            options.items = parser.value(QStringLiteral("items")).toInt();
            std::fprintf(stderr, "Demo catalogue of %d items is being generated into %s...\n",
                         options.items, qPrintable(file));
            DemoGenerator(store, options).run();
        }
        const std::optional<UserInfo> dealer = store.userByName(QString::fromLatin1(DemoUserName));
        const int customerNo = dealer ? dealer->carino : 0;

        std::printf("%-16s %7s %9s %9s %9s %9s %9s %7s\n", "query", "rows", "MB", "store ms",
                    "write ms", "server ms", "decode ms", "ratio");
        for (const QString &text :
             {QStringLiteral("FREN BALATASI"), QStringLiteral("FREN"), QStringLiteral("XQZWV")}) {
            const Figures f = measure(store, customerNo, text, repeat,
                                      parser.value(QStringLiteral("dump")));
            const double server = f.store + f.write;
            std::printf("%-16s %7d %9.2f %9.2f %9.2f %9.2f %9.2f %7.1f\n", qPrintable(text), f.rows,
                        f.bytes / 1e6, f.store, f.write, server, f.decode,
                        f.decode > 0 ? server / f.decode : 0.0);
        }
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
