// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

class QPushButton;
class QWidget;

namespace Mervak {

// The strip under a message dialog: "Gönder" on the left, "Kapat" on the right. Neither is a
// default button, so an Enter typed into the message never sends it.
struct SendPanel
{
    QWidget *panel = nullptr;
    QPushButton *send = nullptr;
    QPushButton *close = nullptr;
};

SendPanel createSendPanel(QWidget *parent);

} // namespace Mervak
