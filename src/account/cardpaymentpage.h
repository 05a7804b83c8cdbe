// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;

class QPushButton;

namespace Mervak {

class ShellWindow;
class WebBrowser;

/*!
    The payment page's address: \a page (the distributor's "…/morlenkart.html") with the
    customer number, the branch MERKEZ, the customer's name, the balance and the session
    token of the signed-in user as its query customerNo, sube, firmasi, bakiye and oturum. The
    page takes a payment only for a customer that session may act for. Every value is
    percent-encoded on its own, so a name with "&", "#", "+" or blanks reaches the page as
    it is written.
*/
QUrl cardPaymentUrl(const QString &page, int customerNo, const QString &customerName,
                    const QString &balance, const QString &sessionToken);

/*!
    The "Sanal Pos" page: each time it is shown it asks the server for the customer's
    balance and opens the distributor's card-payment page for it, inside the tab where the
    program has a web engine, otherwise in the default browser.
*/
class CardPaymentPage : public QWidget
{
    Q_OBJECT

public:
    explicit CardPaymentPage(ShellWindow &shell, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }

    // The tab is shown: fetch the balance, then open the page.
    void showPage();
    // Hides the tab and goes back to the stock list ("Kapat", Ctrl+W, or no page to show).
    void closePage();

    // What is said when no browser can open the page: on Windows an update is missing.
    static QString noBrowserText();

Q_SIGNALS:
    // After the page was opened (or not: \a url empty).
    void pageOpened(const QUrl &url);

private:
    void openPage(const QString &balance);

    ShellWindow &m_shell;
    WebBrowser *m_browser = nullptr;
    QPushButton *m_closeButton = nullptr;
    bool m_loading = false;
};

} // namespace Mervak
