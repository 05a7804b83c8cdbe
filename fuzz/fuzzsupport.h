// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace Mervak::Fuzz {

// Sockets and text codecs want an application object; one for the whole run.
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A broken promise of the code under test: libFuzzer keeps the input that caused it.
[[noreturn]] inline void violated(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void check(bool condition, const char *what)
{
    if (!condition)
        violated(what);
}

} // namespace Mervak::Fuzz
