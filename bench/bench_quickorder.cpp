// SPDX-License-Identifier: LicenseRef-Mervak
// The quick order matching a 500-line list (codes of every kind, some unknown) against a
// 20,000-item demo catalogue: the time from "Eşleştir" to every line matched, and the
// longest stall of the user-interface thread meanwhile (a 1 ms timer on that thread).
#include "common/remotecall.h"
#include "demoshell.h"
#include "orders/basketpage.h"
#include "orders/quickorderdialog.h"
#include "remote/dataset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Mervak;

namespace {

constexpr int CatalogueItems = 20000;
constexpr int ListLines = 500;

// The demo and the list are built once in main and shared by every iteration.
struct Setup
{
    DemoShell demo;
    QString list;
};

// Benchmark functions receive only their State, so main publishes the setup here before running
// and clears it afterwards.
Setup *g_setup = nullptr;

// Codes of the catalogue, a different kind on each line, every tenth one unknown.
QString makeList(Setup &s)
{
    // The codes come from the rows a StokAraGetir call with text "-1" returns through the demo
    // server's connection.
    DataSet rows;
    RemoteCall::run(s.demo.server.connection(), &s.demo.shell->session(), 0,
                    [&](ServerMethodsClient &client, SessionCopy &copy) {
                        client.StokAraGetir(QStringLiteral("-1"), std::move(copy), &rows);
                    });
    QStringList lines{QStringLiteral("Kod\tMiktar")};
    const char *fields[] = {"KOD", "BARKOD", "OEM1", "URETICIKODU"};
    // With no rows, the loop stops at once and the list is only its header line.
    for (int i = 0; i < ListLines && rows.rowCount() > 0; ++i) {
        // Stepping by 37 modulo the row count spreads the picks over the catalogue: i = 3 takes
        // row 111 and reads its BARKOD, since fields[3 % 4] is URETICIKODU only for i = 3 mod 4...
        // i = 3 takes row 111 with field fields[3], URETICIKODU.
        const int row = (i * 37) % rows.rowCount();
        // i = 9 gives "YOK-900009", so 50 of the 500 lines are unknown.
        QString code = i % 10 == 9
                           ? QStringLiteral("YOK-%1").arg(900000 + i)
                           : rows.displayText(row,
                                              rows.fieldIndex(QString::fromLatin1(fields[i % 4])));
        // Each line is the code, a tab and a quantity from 1 to 7.
        lines << code + QStringLiteral("\t%1").arg(1 + i % 7);
    }
    return lines.join(QLatin1Char('\n'));
}

void BM_MatchList(benchmark::State &state)
{
    Setup &s = *g_setup;
    double worstStall = 0;
    double totalMs = 0;
    int found = 0;
    for (auto _ : state) {
        // A new dialog on each iteration keeps one iteration's matches from carrying into the
        // next.
        QuickOrderDialog dialog(*s.demo.shell, *s.demo.basket, s.demo.shell.get());
        dialog.show();
        dialog.setListText(s.list);
        // Events from showing and filling the dialog run before the clock starts, so they are not
        // timed.
        QCoreApplication::processEvents();

        QEventLoop loop;
        // The connection is made before the click that starts the matching.
        QObject::connect(&dialog, &QuickOrderDialog::matchingFinished, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        StallWatch watch;
        dialog.findChild<QPushButton *>(QStringLiteral("matchButton"))->click();
        loop.exec();
        const double ms = clock.nsecsElapsed() / 1e6;
        const double stall = watch.stopMs();
        // With UseManualTime, the time reported is from the click to matchingFinished, not the
        // whole loop body.
        state.SetIterationTime(ms / 1000.0);
        worstStall = qMax(worstStall, stall);
        totalMs += ms;
        // found is reset on each iteration, so the counter shows the last iteration's count of
        // lines with a pick.
        found = 0;
        for (const auto &line : dialog.lines())
            found += QuickOrderDialog::pickOf(line) ? 1 : 0;
    }
    state.counters["lines"] = ListLines;
    state.counters["found"] = found;
    // The average match time over the three fixed iterations.
    state.counters["match_ms"] = totalMs / double(state.iterations());
    state.counters["longest_ui_stall_ms"] = worstStall;
}

BENCHMARK(BM_MatchList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The platform is forced only when unset, so a caller can still choose another one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    Setup setup;
    if (!setup.demo.start(CatalogueItems))
        return 1;
    setup.demo.show();
    // The list is built once, before any benchmark runs.
    setup.list = makeList(setup);
    g_setup = &setup;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_setup = nullptr;
    return 0;
}
