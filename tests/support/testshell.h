// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "appcore/shellwindow.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"

#include <QHash>
#include <QWidget>

#include <array>

class QLineEdit;

namespace Mervak {
class BasketLink;
}

namespace Mervak {

/*!
    The parts of the main window the ordering pages use, without the login: a search edit,
    the tab control with its nine pages and the busy indicators. The tests put the pages
    into it as the main window does; the pages own their data sets.
*/
class TestShell : public QWidget, public ShellWindow
{
public:
    TestShell();
    ~TestShell() override;

    QWidget *window() override { return this; }
    PageControl *pageControl() const override { return m_pages; }
    QWidget *page(TabPage page) const override { return m_page[std::size_t(page)]; }
    BusyIndicator *busyIndicator(BusyGif gif) const override { return m_gifs[std::size_t(gif)]; }
    QLineEdit *searchEdit() const override { return m_searchEdit; }
    TSonucBilgisi &session() override { return m_session; }
    ServerConnection &connection() override { return *m_connection; }
    void setConnection(ServerConnection *connection) { m_connection = connection; }
    void setTabCaption(TabPage page, const QString &caption) override;
    ColumnSwitches columnSwitches() const override { return m_switches; }

    QString tabCaption(TabPage page) const;
    void setColumnSwitches(const ColumnSwitches &switches) { m_switches = switches; }
    // Puts a feature page into a tab page of the shell.
    void placePage(TabPage page, QWidget *content);

private:
    TSonucBilgisi m_session;
    // A page built without a server still has a connection to refer to: one that reaches
    // nothing until a test sets its own.
    ServerConnection m_unconnected;
    ServerConnection *m_connection = &m_unconnected;
    QLineEdit *m_searchEdit = nullptr;
    PageControl *m_pages = nullptr;
    std::array<QWidget *, TabPageCount> m_page{};
    std::array<BusyIndicator *, BusyGifCount> m_gifs{};
    ColumnSwitches m_switches;
};

// Loads the basket and waits until it has settled; true when it was loaded.
bool loadBasketAndWait(BasketLink &basket);
// Waits until no load fills the basket; false when it did not settle in time.
bool basketSettled(BasketLink &basket);

} // namespace Mervak
