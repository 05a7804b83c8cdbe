// SPDX-License-Identifier: LicenseRef-Mervak
// The distributor's item import: a generated CSV of N items (default 1,000,000) read into an
// empty database in one transaction, then once more (every row left alone). Prints rows per
// second and the process's peak memory, which must not grow with the file.
//
//   bench_import [--items N] [--dir FOLDER]
#include "import/importer.h"
#include "store/sqlstore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

using namespace Mervak::Server;

namespace {

// ru_maxrss is the peak resident size of the process since it started, so the figure after the
// second run covers both runs.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Writes the header, then count lines numbered from 1. It returns false only when the file cannot
// be opened.
bool writeItems(const QString &path, qint64 count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("stok_kodu;stok_adi;marka;oem1;fiyat;kdv;koli_adedi;ana_grup\n");
    // One buffer is reused for every line.
    QByteArray line;
    for (qint64 n = 1; n <= count; ++n) {
        // n = 1 gives "BNC-1;FREN BALATASI ÖN 1;MARKA-1;OEM7;11,50;20;2;GRUP 1". The stock code is
        // unique per n, and the price uses a decimal comma.
        line = "BNC-" + QByteArray::number(n) + ";FREN BALATASI ÖN " + QByteArray::number(n % 997)
               + ";MARKA-" + QByteArray::number(n % 40) + ";OEM" + QByteArray::number(n * 7) + ";"
               + QByteArray::number(10 + n % 5000) + ",50;20;" + QByteArray::number(1 + n % 4)
               + ";GRUP " + QByteArray::number(n % 30) + "\n";
        file.write(line);
    }
    return true;
}

// Import messages go to a string and errors to stderr. rows per second is count over seconds:
// 1,000,000 rows in 20.0 s prints 50000.
void run(SqlStore &store, const QString &csv, qint64 count, const char *what)
{
    QString output;
    QTextStream out(&output);
    QTextStream err(stderr);
    QElapsedTimer clock;
    clock.start();
    ImportSummary summary;
    const int code = runImport(store, QStringLiteral("items"), csv, false, out, err, &summary);
    const double seconds = double(clock.elapsed()) / 1000.0;
    std::printf("%-14s exit %d, %lld added, %lld unchanged: %.1f s, %.0f rows/s, peak %.0f MB\n",
                what, code, static_cast<long long>(summary.added),
                static_cast<long long>(summary.unchanged), seconds, double(count) / seconds,
                peakMegabytes());
    // Flushing makes the line appear before the next run, which can take a long time.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption itemsOption(QStringLiteral("items"), QStringLiteral("Rows"),
                                         QStringLiteral("N"), QStringLiteral("1000000"));
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("Work folder"),
                                       QStringLiteral("FOLDER"));
    parser.addOptions({itemsOption, dirOption});
    parser.process(app);
    // A value that is not a number converts to 0, which means an empty CSV.
    const qint64 count = parser.value(itemsOption).toLongLong();
    // The temporary folder is made even when --dir is given, and it is deleted with its contents
    // on exit.
    QTemporaryDir temporary;
    const QString dir = parser.isSet(dirOption) ? parser.value(dirOption) : temporary.path();
    const QString csv = dir + QStringLiteral("/items.csv");
    const QString db = dir + QStringLiteral("/bench-import.db");
    // The database is removed so the first run starts from an empty one; writeItems overwrites the
    // CSV itself.
    QFile::remove(db);
    if (!writeItems(csv, count)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(csv));
        return 1;
    }
    std::printf("%lld items, CSV %.0f MB, peak before import %.0f MB\n",
                static_cast<long long>(count), double(QFile(csv).size()) / 1e6, peakMegabytes());
    // The same store serves both runs, so the second run finds every row of the first.
    SqlStore store(db);
    run(store, csv, count, "new items");
    run(store, csv, count, "same again");
    return 0;
}
