// SPDX-License-Identifier: LicenseRef-Mervak
#include "account/cardpaymentpage.h"

#include "account/accounttexts.h"
#include "appcore/backgroundload.h"
#include "appcore/deploysettings.h"
#include "appcore/pagecontrol.h"
#include "appcore/shellwindow.h"
#include "appcore/webbrowser.h"
#include "common/messagedialog.h"
#include "common/remotecall.h"
#include "common/textrules.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace Mervak {

namespace {

// QUrl::toPercentEncoding escapes every byte of the UTF-8 form except letters, digits and "-._~",
// so the result is pure ASCII and fromLatin1 loses nothing. For example, "A&B Ltd" becomes
// "A%26B%20Ltd".
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QUrl cardPaymentUrl(const QString &page, int customerNo, const QString &customerName,
                    const QString &balance, const QString &sessionToken)
{
    // Trimming keeps stray blanks in the configured address out of the URL. setQuery below
    // replaces any query the configured page already had.
    QUrl url(page.trimmed());
    // The customer number is written as decimal digits and needs no escaping; every other value
    // goes through encoded, so a "&" or "=" in a name cannot start a new parameter.
    const QString query = QStringLiteral("carino=") + QString::number(customerNo)
                          + QStringLiteral("&sube=")
                          + encoded(uiText(AccountTexts::CardPaymentBranch))
                          + QStringLiteral("&firmasi=") + encoded(customerName)
                          + QStringLiteral("&bakiye=") + encoded(balance)
                          + QStringLiteral("&oturum=") + encoded(sessionToken);
    // StrictMode takes the text as already encoded, so an escaped "%26" stays escaped instead of
    // turning into a separator.
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

CardPaymentPage::CardPaymentPage(ShellWindow &shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("cardPaymentPage"));
    auto layout = new QVBoxLayout(this);
    // Zero margins let the browser widget fill the whole tab below the close bar.
    layout->setContentsMargins(0, 0, 0, 0);
    // The tab is opened from the menu and has no place among the fixed ones: it closes here.
    auto bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 0);
    bar->addStretch(1);
    m_closeButton = new QPushButton(uiText(AccountTexts::CloseCardPayment), this);
    m_closeButton->setObjectName(QStringLiteral("closeCardPayment"));
    m_closeButton->setAutoDefault(false);
    m_closeButton->setToolTip(uiText(AccountTexts::CloseCardPaymentHint));
    m_closeButton->setAccessibleName(uiText(AccountTexts::CloseCardPaymentHint));
    connect(m_closeButton, &QPushButton::clicked, this, &CardPaymentPage::closePage);
    bar->addWidget(m_closeButton);
    layout->addLayout(bar);
    auto closeKey = new QShortcut(QKeySequence::Close, this);
    // With this context, the Close key sequence fires only while the focus is inside this page, so
    // the same keys on other tabs do not hide it.
    closeKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(closeKey, &QShortcut::activated, this, &CardPaymentPage::closePage);
    m_browser = new WebBrowser(this);
    m_browser->setObjectName(QStringLiteral("cardPaymentBrowser"));
    m_browser->setAccessibleName(uiText(AccountTexts::CardPaymentTitle));
    layout->addWidget(m_browser);
}

void CardPaymentPage::showPage()
{
    // A repeated showPage while a balance fetch is still running is ignored. m_loading is cleared
    // only in the completion callback.
    if (m_loading)
        return;
    m_loading = true;
    // Any failure leaves the balance empty.
    loadInBackground(
        m_shell, this,
        [](const BackgroundCall &call) {
            QString balance;
            try {
                // The retry argument is 0 here. Any exception from the call leaves the balance
                // empty, and openPage treats an empty balance as failure.
                RemoteCall::run(call.connection, nullptr, 0,
                                [&](ServerMethodsClient &client, SessionCopy &) {
                                    balance = client.CariDurumVer(call.session.CARINO());
                                });
            } catch (const std::exception &) {
                balance.clear();
            }
            return balance;
        },
        [this](std::optional<QString> balance) {
            m_loading = false;
            // A background call that produced no value (nullopt) is handled like a failed fetch:
            // openPage gets an empty text.
            openPage(balance.value_or(QString()));
        },
        LoadBusy::Quiet);
}

void CardPaymentPage::openPage(const QString &balance)
{
    // On failure the tab is hidden first, and then pageOpened carries an empty URL, so listeners
    // learn that no page opened.
    if (balance.isEmpty()) {
        showMessageDialog(uiText(AccountTexts::CardPaymentConnectionError), MessageError,
                          OkButtonOnly, ButtonOk);
        closePage();
        Q_EMIT pageOpened(QUrl());
        return;
    }
    const TSonucBilgisi &session = m_shell.session();
    // The page credits nobody without a session that may act for the customer.
    const QUrl url = cardPaymentUrl(Deployment().cardPaymentPage, session.CARINO(),
                                    session.CariAdi(), balance,
                                    m_shell.connection().sessionToken());
    // navigate returns false when the page could be opened neither inside the tab nor in a desktop
    // browser.
    if (!m_browser->navigate(url)) {
        // Neither a web engine inside nor a browser on the desktop: no tab to show either.
        showMessageDialog(noBrowserText(), MessageWarning, OkButtonOnly, ButtonOk);
        closePage();
        Q_EMIT pageOpened(QUrl());
        return;
    }
    Q_EMIT pageOpened(url);
}

void CardPaymentPage::closePage()
{
    PageControl *pages = m_shell.pageControl();
    // The stock list is made current before the card-payment tab is hidden, so the tab being
    // hidden is no longer the current one.
    pages->setCurrentIndex(int(TabPage::StockList));
    pages->setTabVisible(int(TabPage::CardPayment), false);
}

QString CardPaymentPage::noBrowserText()
{
#ifdef Q_OS_WIN
    return uiText(AccountTexts::NotSecureWarning);
#else
    return uiText(AccountTexts::NoBrowserWarning);
#endif
}

} // namespace Mervak
