// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "support/testserver.h"
#include "support/testshell.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

namespace Mervak {

class BasketPage;
class ItemEntry;

/*!
    What the client-side benchmarks work in: a demo server with a generated catalogue, and a
    shell signed in to it with the item entry and the basket in place. Messages are printed,
    never shown.
*/
struct DemoShell
{
    Test::TestServer server;
    std::unique_ptr<TestShell> shell;
    ItemEntry *entry = nullptr;
    BasketPage *basket = nullptr;

    ~DemoShell();
    // Starts the server on a catalogue of this many items; false (said on stderr) when it
    // does not start.
    bool start(int items);
    // Shows the shell at 1600x900 once the benchmark's own pages are placed.
    void show();
};

// The longest gap between the ticks of a 1 ms timer on the user-interface thread, from
// construction to stopMs().
class StallWatch
{
public:
    StallWatch();
    double stopMs();

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    double m_stallMs = 0;
};

} // namespace Mervak
