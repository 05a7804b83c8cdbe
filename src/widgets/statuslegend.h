// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

class QFrame;
class QWidget;

namespace Mervak {

// The strip under a stock or balance list that explains the status pictures: "Durum
// Açıklaması:" and each picture with its caption, in the order dealers know. Named
// "legendPanel" for the style sheet; the pictures "legend<code>".
QFrame *createStatusLegend(QWidget *parent);

} // namespace Mervak
