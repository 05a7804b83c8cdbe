// SPDX-License-Identifier: LicenseRef-Mervak
#include "common/dateedit.h"

#include "remote/displayformat.h"

#include <QDateEdit>

namespace Mervak {

// The edit is owned by parent as its Qt parent; with a null parent the caller must delete it.
QDateEdit *newDateEdit(QWidget *parent, const QString &objectName, const QString &accessibleName)
{
    auto edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(objectName);
    edit->setAccessibleName(accessibleName);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QLatin1String(DateFormat));
    return edit;
}

} // namespace Mervak
