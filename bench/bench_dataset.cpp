// SPDX-License-Identifier: LicenseRef-Mervak
// Filling a stock-search sized data set: 50,000 rows of 37 columns, the shape of the stock list.
#include "remote/dataset.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace Mervak;

namespace {

// Row count shared by both benchmarks; the fill benchmark also divides memory usage by it to get
// bytes per row.
constexpr int kRows = 50000;

// fill writes cells by position, so the field order here fixes the indexes: strings at 0 to 11,
// integers at 12 to 21, doubles at 22 to 35 and the date at 36. The three loops must stay in step
// with fill's loops.
void addStockFields(DataSet &ds)
{
    // 12 strings, 10 integers, 14 doubles, 1 date: the mix of a stock-search reply.
    for (int i = 0; i < 12; ++i)
        ds.addField(QStringLiteral("S%1").arg(i), FieldType::String, 40);
    for (int i = 0; i < 10; ++i)
        ds.addField(QStringLiteral("I%1").arg(i), FieldType::Integer);
    for (int i = 0; i < 14; ++i)
        ds.addField(QStringLiteral("D%1").arg(i), FieldType::Float);
    ds.addField(QStringLiteral("TARIH"), FieldType::Date);
}

// Every row gets the same pattern, so the memory figure depends only on the value sizes. For
// example, row 400 gets "PARCA-400-0" in column 0, 4000 in column 12 and 500.0 in column 22.
void fill(DataSet &ds)
{
    ds.disableControls();
    ds.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        const int row = ds.appendRow();
        int c = 0;
        for (int i = 0; i < 12; ++i, ++c)
            ds.setString(row, c, QStringLiteral("PARCA-%1-%2").arg(r).arg(i));
        for (int i = 0; i < 10; ++i, ++c)
            ds.setInt(row, c, r * 10 + i);
        for (int i = 0; i < 14; ++i, ++c)
            ds.setDouble(row, c, r * 1.25 + i);
        // After the three loops c is 36, the date field, which is set through setDouble with 46000
        // plus r modulo 365 (row 400 gives 46035).
        ds.setDouble(row, c, 46000.0 + r % 365);
    }
    ds.enableControls();
}

// A new data set is built on each iteration, so the timed work includes adding the fields, the
// reserve and every cell write. bytes keeps only the last iteration's memory usage.
void BM_FillStockDataSet(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        DataSet ds;
        addStockFields(ds);
        fill(ds);
        bytes = ds.memoryUsage();
        benchmark::DoNotOptimize(ds.rowCount());
    }
    state.counters["bytes_per_row"] = double(bytes) / kRows;
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_FillStockDataSet)->Unit(benchmark::kMillisecond);

// The data set is filled once, outside the timed loop.
void BM_SortKeyCompare(benchmark::State &state)
{
    DataSet ds;
    addStockFields(ds);
    fill(ds);
    std::vector<int> order(kRows);
    for (auto _ : state) {
        // order is reset to 0..kRows-1 on each iteration, so every sort starts from the same input
        // and not from the previous sort's result.
        for (int i = 0; i < kRows; ++i)
            order[std::size_t(i)] = i;
        // Column 14 is the third integer field, I2, whose values r*10+2 rise with the row. A row
        // comes before another when compare returns a positive value for the pair.
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return ds.compare(a, b, 14) > 0; });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_SortKeyCompare)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
