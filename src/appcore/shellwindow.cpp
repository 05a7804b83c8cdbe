// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/shellwindow.h"

#include "widgets/datagrid.h"

namespace Mervak {

void applyColumnSwitches(DataGrid &grid, TabPage page, const ColumnSwitches &switches)
{
    for (const ColumnSwitch &change : switches) {
        if (change.page != page)
            continue;
        // The column is found by the field it shows, whatever the grid calls it.
        for (const GridColumn &column : grid.columns()) {
            if (column.field != change.field)
                continue;
            grid.setColumnShown(column.key(), change.visible);
            grid.setColumnOffered(column.key(), change.inChooser);
        }
    }
}

} // namespace Mervak
