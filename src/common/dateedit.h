// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

class QDateEdit;
class QWidget;

namespace Mervak {

// A date edit as every period of the program has it: today, a calendar popup and the one
// date format (dd.MM.yyyy); the name is for screen readers and tests.
QDateEdit *newDateEdit(QWidget *parent, const QString &objectName, const QString &accessibleName);

} // namespace Mervak
