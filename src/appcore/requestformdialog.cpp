// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/requestformdialog.h"

#include "appcore/webbrowser.h"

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
    resize(780, 555);

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_browser = new WebBrowser(this);
    m_browser->setObjectName(QStringLiteral("browser"));
    layout->addWidget(m_browser, 1);

    auto panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("buttonStrip"));
    panel->setFixedHeight(41);
    auto row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 1, 2, 1);
    m_closeButton = new QPushButton(QStringLiteral("Kapat"), panel);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setFixedSize(131, 39);
    m_closeButton->setAutoDefault(false);
    row->addWidget(m_closeButton);
    row->addStretch(1);
    layout->addWidget(panel);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

QString RequestFormDialog::requestAddress(const QString &webBase, const QString &computerId)
{
    return webBase + QStringLiteral("formmailgonder.aspx?carino=0&kullanici= &id=") + computerId;
}

} // namespace Mervak
