// SPDX-License-Identifier: LicenseRef-Mervak
#include "demoshell.h"

#include "catalogue/itementry.h"
#include "common/messagedialog.h"
#include "orders/basketpage.h"
#include "support/messageanswerer.h"

#include <QTest>

#include <cstdio>

namespace Mervak {

// An empty answerer replaces the one start installed.
DemoShell::~DemoShell()
{
    Test::answerMessages({});
}

// The answerer is installed before the shell is built, so messages shown during setup are printed
// and answered with ResultOk. The item entry must exist before the basket page that takes it, and
// is then linked back to that page.
bool DemoShell::start(int items)
{
    std::fprintf(stderr, "Demo catalogue of %d items is being generated...\n", items);
    if (!server.startDemo(items)) {
        std::fprintf(stderr, "mervak-server did not start: %s\n", qPrintable(server.errors()));
        return false;
    }
    Test::answerMessages([](const ShownMessage &m) {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return int(ResultOk);
    });
    shell = std::make_unique<TestShell>();
    shell->setConnection(&server.connection());
    shell->session().copyFrom(server.session());
    entry = new ItemEntry(*shell, shell.get());
    basket = new BasketPage(*shell, *entry);
    entry->setBasketLink(basket);
    shell->placePage(TabPage::Basket, basket);
    return true;
}

void DemoShell::show()
{
    shell->resize(1600, 900);
    shell->show();
    if (!QTest::qWaitForWindowExposed(shell.get()))
        std::fprintf(stderr, "the window was not shown\n");
}

// Each tick of the 1 ms timer measures the time since the previous tick and keeps the largest gap;
// with ticks 1 ms apart and then a 250 ms block, the result is 250.
StallWatch::StallWatch()
{
    m_ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker, [this] {
        m_stallMs = qMax(m_stallMs, m_sinceTick.nsecsElapsed() / 1e6);
        m_sinceTick.restart();
    });
    m_sinceTick.start();
    m_ticker.start(1);
}

// The gap since the last tick is counted too, so a stall still going on at stop is measured.
double StallWatch::stopMs()
{
    m_stallMs = qMax(m_stallMs, m_sinceTick.nsecsElapsed() / 1e6);
    m_ticker.stop();
    return m_stallMs;
}

} // namespace Mervak
