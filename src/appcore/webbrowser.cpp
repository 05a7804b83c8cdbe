// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/webbrowser.h"

#include "common/messagedialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#ifdef MERVAK_HAVE_WEBENGINE
#include <QWebEngineView>
#endif

namespace Mervak {

bool openWithDesktop(const QUrl &url)
{
    // The answer is QDesktopServices' own: false when no handler or program took the URL.
    return QDesktopServices::openUrl(url);
}

bool openSavedDocument(const QString &path, const QString &noViewerText)
{
    // The path is turned into a file URL so the desktop opens it with the program for its type.
    if (openWithDesktop(QUrl::fromLocalFile(path)))
        return true;
    // The path is shown with the platform's separators in place of %1.
    showMessageDialog(noViewerText.arg(QDir::toNativeSeparators(path)), MessageInformation,
                      OkButtonOnly, ButtonOk);
    return false;
}

WebBrowser::WebBrowser(QWidget *parent)
    : QWidget(parent)
{
    auto layout = new QVBoxLayout(this);
    // No margins, so the embedded view fills the whole widget.
    layout->setContentsMargins(0, 0, 0, 0);
#ifdef MERVAK_HAVE_WEBENGINE
    auto view = new QWebEngineView(this);
    m_view = view;
    layout->addWidget(view);
#else
    // Without WebEngine, the same layout holds a message, the address and a button, with stretches
    // above and below that keep them centred vertically.
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    auto info = new QLabel(this);
    info->setObjectName(QStringLiteral("infoLabel"));
    info->setWordWrap(true);
    info->setAlignment(Qt::AlignCenter);
    QFont f = info->font();
    f.setPixelSize(18);
    info->setFont(f);
    layout->addWidget(info);
    m_address = new QLabel(this);
    m_address->setObjectName(QStringLiteral("addressLabel"));
    m_address->setAlignment(Qt::AlignCenter);
    m_address->setWordWrap(true);
    // The address can be selected with the mouse, so the user can copy it into a browser by hand.
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_address);
    auto again = new QPushButton(QStringLiteral("Tarayıcıda Tekrar Aç"), this);
    again->setObjectName(QStringLiteral("openAgainButton"));
    // Not an auto-default button, so Enter pressed in an enclosing dialog does not reopen the
    // page.
    again->setAutoDefault(false);
    again->setAccessibleName(again->text());
    // Reopens the address from the last navigate, query included.
    connect(again, &QPushButton::clicked, this, [this] { openWithDesktop(m_url); });
    layout->addWidget(again, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // m_view holds the message label here, and navigate casts it back to QLabel to set its text.
    m_view = info;
#endif
}

bool WebBrowser::isEmbedded()
{
#ifdef MERVAK_HAVE_WEBENGINE
    return true;
#else
    return false;
#endif
}

bool WebBrowser::navigate(const QUrl &url)
{
    // Stored before either branch, so url() and the reopen button both see the latest address.
    m_url = url;
#ifdef MERVAK_HAVE_WEBENGINE
    static_cast<QWebEngineView *>(m_view)->setUrl(url);
    return true;
#else
    // Only where the page is: its query holds the customer, the balance and the session.
    m_address->setText(
        url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo));
    const bool opened = openWithDesktop(url);
    // The message tells whether the desktop took the page, and navigate returns the same outcome.
    static_cast<QLabel *>(m_view)->setText(
        opened ? QStringLiteral("Sayfa varsayılan web tarayıcınızda açıldı.")
               : QStringLiteral("Sayfa açılamadı: bu bilgisayarda bir web tarayıcısı bulunamadı."));
    return opened;
#endif
}

} // namespace Mervak
