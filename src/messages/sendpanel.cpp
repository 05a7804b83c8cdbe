// SPDX-License-Identifier: LicenseRef-Mervak
#include "messages/sendpanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

namespace Mervak {

SendPanel createSendPanel(QWidget *parent)
{
    SendPanel p;
    auto panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("buttonPanel"));
    panel->setFixedHeight(41);
    auto row = new QHBoxLayout(panel);
    row->setContentsMargins(15, 3, 15, 3);
    p.panel = panel;
    p.send = new QPushButton(QStringLiteral("Gönder"), panel);
    p.send->setObjectName(QStringLiteral("sendButton"));
    p.close = new QPushButton(QStringLiteral("Kapat"), panel);
    p.close->setObjectName(QStringLiteral("closeButton"));
    for (QPushButton *b : {p.send, p.close}) {
        b->setFixedSize(131, 35);
        b->setAccessibleName(b->text());
        b->setAutoDefault(false);
    }
    row->addWidget(p.send);
    row->addStretch(1);
    row->addWidget(p.close);
    return p;
}

} // namespace Mervak
