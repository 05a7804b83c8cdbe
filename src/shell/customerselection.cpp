// SPDX-License-Identifier: LicenseRef-Mervak
#include "shell/customerselection.h"

#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"

namespace Mervak {

bool RunCustomerSelection(QWidget *, ServerConnection &, TSonucBilgisi &)
{
    // Until the selection window exists the representative works for the customer the
    // server's session record names.
    return true;
}

} // namespace Mervak
