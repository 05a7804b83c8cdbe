// SPDX-License-Identifier: LicenseRef-Mervak
// The stock search of a 100,000-item demo catalogue that returns a few thousand rows: the
// time from Enter in the search edit to the rows shown, and the longest stall of the
// user-interface thread meanwhile (measured by a 1 ms timer on that thread). The first
// search after the start is reported apart (first_search_ms): it pays for first uses.
#include "catalogue/stocklistpage.h"
#include "demoshell.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Mervak;

namespace {

constexpr int CatalogueItems = 100000;
const char *const SearchWord = "FREN BALATASI";

struct Setup
{
    DemoShell demo;
    StockListPage *page = nullptr;
};

Setup *g_setup = nullptr;

struct Search
{
    double ms = 0;    // Enter to rows painted
    double stall = 0; // longest stall of the user-interface thread meanwhile
    int rows = 0;
};

Search searchOnce(Setup &s)
{
    QLineEdit *edit = s.demo.shell->searchEdit();
    DataGrid *grid = s.page->findChild<DataGrid *>(QStringLiteral("stockGrid"));
    // Start from an empty list, as after "Temizle".
    s.page->clearSearch();
    edit->setText(QString::fromLatin1(SearchWord));
    QCoreApplication::processEvents();

    QEventLoop loop;
    QObject::connect(s.page, &StockListPage::searchFinished, &loop, &QEventLoop::quit);

    QElapsedTimer clock;
    clock.start();
    StallWatch watch;
    QTest::keyClick(edit, Qt::Key_Return);
    loop.exec();
    // The rows are on the screen once the grid has painted them.
    grid->view()->viewport()->repaint();
    Search result;
    result.ms = clock.nsecsElapsed() / 1e6;
    result.stall = watch.stopMs();
    result.rows = grid->rowCount();
    return result;
}

// The first search after the start, apart: it also pays for first uses (the grid's glyphs,
// the reply parser's buffers, the database pages of the index).
Search g_first;

void BM_SearchEnterToRows(benchmark::State &state)
{
    double worstStall = 0;
    double totalMs = 0;
    int rows = 0;
    for (auto _ : state) {
        const Search search = searchOnce(*g_setup);
        state.SetIterationTime(search.ms / 1000.0);
        worstStall = qMax(worstStall, search.stall);
        totalMs += search.ms;
        rows = search.rows;
    }
    state.counters["rows"] = rows;
    state.counters["enter_to_rows_ms"] = totalMs / double(state.iterations());
    state.counters["longest_ui_stall_ms"] = worstStall;
    state.counters["first_search_ms"] = g_first.ms;
    state.counters["first_search_stall_ms"] = g_first.stall;
}

BENCHMARK(BM_SearchEnterToRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    Setup setup;
    if (!setup.demo.start(CatalogueItems))
        return 1;
    setup.page = new StockListPage(*setup.demo.shell, *setup.demo.entry);
    setup.demo.shell->placePage(TabPage::StockList, setup.page);
    setup.demo.show();
    g_setup = &setup;
    g_first = searchOnce(setup);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_setup = nullptr;
    return 0;
}
