// SPDX-License-Identifier: LicenseRef-Mervak
#include "staff/staffcall.h"

#include "appcore/backgroundtask.h"
#include "common/messagedialog.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"
#include "staff/stafftexts.h"

namespace Mervak {

namespace StaffCallDetail {

// Runs the call directly and sorts its outcome. Success sets ok, a TransportError sets unreachable
// and keeps its message, and any other exception is stored to be shown later, so nothing
// propagates to the caller.
void callCatching(ServerConnection &connection, const TSonucBilgisi *session,
                  const RemoteCall::Body &body, Outcome &outcome)
{
    try {
        RemoteCall::runDirect(connection, session, body, RemoteCall::Use::Itself);
        outcome.ok = true;
    } catch (const TransportError &e) {
        outcome.unreachable = true;
        outcome.details = e.message();
    } catch (...) {
        outcome.error = std::current_exception();
    }
}

// Shows at most one message: the connection-failure dialog with the transport details, or else the
// default error for a stored exception. A successful outcome shows nothing.
void report(const Outcome &outcome)
{
    if (outcome.unreachable)
        showMessageDialog(QString::fromUtf8(StaffTexts::ConnectionFailed), MessageError,
                          OkButtonOnly, ButtonOk, outcome.details);
    else if (outcome.error)
        showDefaultError(outcome.error);
}

} // namespace StaffCallDetail

// Returns whether the call succeeded, after any failure has already been shown to the user.
bool callStaffNow(ServerConnection &connection, const TSonucBilgisi *session,
                  const RemoteCall::Body &body)
{
    StaffCallDetail::Outcome outcome;
    StaffCallDetail::callCatching(connection, session, body, outcome);
    StaffCallDetail::report(outcome);
    return outcome.ok;
}

} // namespace Mervak
