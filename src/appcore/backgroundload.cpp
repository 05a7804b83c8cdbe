// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/backgroundload.h"

#include "appcore/shellwindow.h"
#include "remote/serverconnection.h"

namespace Mervak {

CallSource::CallSource(ShellWindow &shell)
    : connection(&shell.connection())
    , session(&shell.session())
{}

CallSource::CallSource(const ServerConnection *from, const TSonucBilgisi *record)
    : connection(from)
    , session(record)
{}

namespace BackgroundLoadDetail {

CallCopies::CallCopies(const CallSource &source, LoadBusy busy)
    : m_connection(source.connection ? source.connection->clone()
                                     : std::make_unique<ServerConnection>())
{
    if (source.session) {
        m_session.Kopyala(*source.session);
        m_hasSession = true;
    }
    if (busy == LoadBusy::Cursor)
        m_busy = std::make_unique<BusyCursor>();
}

CallCopies::~CallCopies() = default;

void CallCopies::releaseBusy()
{
    if (m_busy)
        m_busy->release();
}

} // namespace BackgroundLoadDetail

} // namespace Mervak
