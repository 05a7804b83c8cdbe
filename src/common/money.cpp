// SPDX-License-Identifier: LicenseRef-Mervak
#include "common/money.h"

#include "remote/dataset.h"
#include "remote/displayformat.h"

namespace Mervak {

// Each field is checked by index; only the exact Float type gets the format.
void applyMoneyFormat(DataSet &dataSet)
{
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        if (dataSet.field(i).type == FieldType::Float)
            dataSet.setDisplayFormat(i, QString::fromLatin1(MoneyFormat));
    }
}

bool hasRows(const DataSet &dataSet)
{
    return dataSet.isOpen() && dataSet.rowCount() != 0;
}

bool hasSelectedRows(DataSet &dataSet, const QString &tickField)
{
    if (!hasRows(dataSet))
        return false;
    // A missing tick field gives false.
    const int sec = dataSet.fieldIndex(tickField);
    if (sec < 0)
        return false;
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        // Only the value 1 counts as ticked; any other value does not.
        if (dataSet.intAt(dataSet.recNo(), sec) == 1)
            return true;
    }
    return false;
}

double roundToCents(double value)
{
    // Rounds through roundDecimal to two places.
    return roundDecimal(value, 2);
}

} // namespace Mervak
