// SPDX-License-Identifier: LicenseRef-Mervak
// What one sign-in costs the server in CPU: the Argon2id check of the password (the right one,
// a wrong one, and a name that does not exist, which must cost the same), and a new hash as
// user-add, user-password and the first sign-in after a cost change write it. The goal is well
// under 100 ms of one core for a check; read the "CPU" column.
#include "store/passwordhash.h"

#include <benchmark/benchmark.h>

using namespace Mervak::Server;

namespace {

const QString Password = QStringLiteral("Bayi-Şifresi-2026");

void BM_verifyRight(benchmark::State &state)
{
    const QString stored = PasswordHash::hash(Password);
    for (auto _ : state)
        benchmark::DoNotOptimize(PasswordHash::verify(stored, Password));
}
BENCHMARK(BM_verifyRight)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_verifyWrong(benchmark::State &state)
{
    const QString stored = PasswordHash::hash(Password);
    for (auto _ : state)
        benchmark::DoNotOptimize(PasswordHash::verify(stored, QStringLiteral("yanlis")));
}
BENCHMARK(BM_verifyWrong)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_unknownName(benchmark::State &state)
{
    PasswordHash::verifyNothing(Password); // its own hash, made once
    for (auto _ : state)
        PasswordHash::verifyNothing(Password);
}
BENCHMARK(BM_unknownName)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_hash(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PasswordHash::hash(Password));
}
BENCHMARK(BM_hash)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
