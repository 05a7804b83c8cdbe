// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/endprocess.h"

#include <cstdio>
#include <cstdlib>

namespace Mervak {

ProcessEnd *ProcessEnd::instance()
{
    static ProcessEnd processEnd;
    return &processEnd;
}

void endProcess(int code)
{
    Q_EMIT ProcessEnd::instance()->requested(code);
}

void exitAtOnce(int code)
{
    std::fflush(nullptr);
    // Like the process termination of the system: no destructors, no pending events.
    std::_Exit(code);
}

} // namespace Mervak
