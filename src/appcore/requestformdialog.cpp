// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/requestformdialog.h"

#include "appcore/webbrowser.h"
#include "common/messagedialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace Mervak {

RequestFormDialog::RequestFormDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("requestFormDialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    fitToScreen(this, textSize(this, 111, 37));

    // Zero margins and the stretch of 1 give the browser all the window's space above the button
    // strip.
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_browser = new WebBrowser(this);
    m_browser->setObjectName(QStringLiteral("browser"));
    layout->addWidget(m_browser, 1);

    auto panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("buttonStrip"));
    auto row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 1, 2, 1);
    auto buttons = new QDialogButtonBox(panel);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    m_closeButton = buttons->addButton(QStringLiteral("Kapat"), QDialogButtonBox::RejectRole);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setMinimumSize(131, 39);
    // Auto-default off keeps Enter inside the page from closing the window; "Kapat" closes it
    // through accept.
    m_closeButton->setAutoDefault(false);
    row->addWidget(buttons);
    layout->addWidget(panel);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Plain concatenation with no encoding, so webBase must end with "/": base "w/" and ID "42" give
// "w/formmailgonder.aspx?carino=0&kullanici= &id=42".
QString RequestFormDialog::requestAddress(const QString &webBase, const QString &computerId)
{
    return webBase + QStringLiteral("formmailgonder.aspx?carino=0&kullanici= &id=") + computerId;
}

} // namespace Mervak
