// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/backgroundload.h"

#include "appcore/shellwindow.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"

namespace Mervak {

// Only the addresses are kept. CallCopies copies what they point to when the load starts, so the
// shell must still exist at that moment.
CallSource::CallSource(ShellWindow &shell)
    : connection(&shell.connection())
    , session(&shell.session())
{}

CallSource::CallSource(const ServerConnection *from, const TSonucBilgisi *record)
    : connection(from)
    , session(record)
{}

// The object belongs to the thread that calls create. deleteLater lets that thread's event loop
// delete it even when a worker drops the last reference.
std::shared_ptr<WorkProgress> WorkProgress::create()
{
    // The worker may hold it last: deleted by the event loop of its own thread.
    return std::shared_ptr<WorkProgress>(new WorkProgress,
                                         [](WorkProgress *progress) { progress->deleteLater(); });
}

namespace BackgroundLoadDetail {

// Without a connection the worker gets a new, unset one. The session is copied only when one was
// given, and m_hasSession records that.
CallCopies::CallCopies(const CallSource &source)
    : m_connection(source.connection ? source.connection->clone()
                                     : std::make_unique<ServerConnection>())
{
    if (source.session) {
        m_session.copyFrom(*source.session);
        m_hasSession = true;
    }
}

CallCopies::~CallCopies() = default;

QString CallCopies::sessionToken() const
{
    return m_connection->sessionToken();
}

void CallCopies::setSessionToken(const QString &token)
{
    m_connection->setSessionToken(token);
}

// Returns true only for a SessionExpiredError; a null pointer or any other error gives false.
bool sessionLapsed(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const SessionExpiredError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace BackgroundLoadDetail

} // namespace Mervak
