// SPDX-License-Identifier: LicenseRef-Mervak
#include "staff/staffcall.h"

#include "appcore/backgroundtask.h"
#include "common/messagedialog.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"
#include "staff/stafftexts.h"

#include <memory>

namespace Mervak {

namespace {

struct CallOutcome
{
    bool ok = false;
    bool unreachable = false;
    QString details;
    std::exception_ptr error;
};

void callCatching(ServerConnection &connection, const TSonucBilgisi *session,
                  const RemoteCall::Body &body, CallOutcome &outcome)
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

void report(const CallOutcome &outcome)
{
    if (outcome.unreachable)
        ShowMessageDialog(QString::fromUtf8(StaffTexts::ConnectionFailed), mtError, mbOKOnly, mbOK,
                          outcome.details);
    else if (outcome.error)
        showDefaultError(outcome.error);
}

} // namespace

void runStaffCall(ServerConnection &connection, const TSonucBilgisi *session, QObject *context,
                  RemoteCall::Body body, std::function<void(bool ok)> done)
{
    // Taken here: the worker must not read what this thread may change meanwhile.
    std::shared_ptr<ServerConnection> clone = connection.clone();
    std::shared_ptr<TSonucBilgisi> copy;
    if (session) {
        copy = std::make_shared<TSonucBilgisi>();
        copy->Kopyala(*session);
    }
    auto outcome = std::make_shared<CallOutcome>();
    runInBackground([clone, copy, body = std::move(body),
                     outcome] { callCatching(*clone, copy.get(), body, *outcome); },
                    context,
                    [outcome, done = std::move(done)] {
                        report(*outcome);
                        if (done)
                            done(outcome->ok);
                    });
}

bool callStaffNow(ServerConnection &connection, const TSonucBilgisi *session,
                  const RemoteCall::Body &body)
{
    CallOutcome outcome;
    callCatching(connection, session, body, outcome);
    report(outcome);
    return outcome.ok;
}

} // namespace Mervak
