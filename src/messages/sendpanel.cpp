// SPDX-License-Identifier: LicenseRef-Mervak
#include "messages/sendpanel.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace Mervak {

SendPanel createSendPanel(QWidget *parent)
{
    SendPanel p;
    auto panel = new QDialogButtonBox(parent);
    panel->setObjectName(QStringLiteral("buttonPanel"));
    panel->setContentsMargins(15, 3, 15, 3);
    p.panel = panel;
    // The reset role is the one a button row keeps at its left edge, apart from the others:
    // "Gönder" stays where dealers know it. The dialogs connect both buttons themselves.
    p.send = panel->addButton(QStringLiteral("Gönder"), QDialogButtonBox::ResetRole);
    p.send->setObjectName(QStringLiteral("sendButton"));
    p.close = panel->addButton(QStringLiteral("Kapat"), QDialogButtonBox::RejectRole);
    p.close->setObjectName(QStringLiteral("closeButton"));
    for (QPushButton *b : {p.send, p.close}) {
        b->setMinimumSize(131, 35);
        b->setAccessibleName(b->text());
        b->setAutoDefault(false);
    }
    return p;
}

} // namespace Mervak
