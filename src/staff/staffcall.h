// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "appcore/backgroundload.h"
#include "common/remotecall.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QObject;

namespace Mervak {

class ServerConnection;
class TSonucBilgisi;

namespace StaffCallDetail {

struct Outcome
{
    bool ok = false;
    bool unreachable = false;
    QString details;
    std::exception_ptr error;
};

template<typename T>
struct Result : Outcome
{
    std::optional<T> value;
};

template<>
struct Result<void> : Outcome
{};

// Runs \a body on \a connection opened directly and notes how it went, never throwing.
void callCatching(ServerConnection &connection, const TSonucBilgisi *session,
                  const RemoteCall::Body &body, Outcome &outcome);
// Tells the user what went wrong, if anything.
void report(const Outcome &outcome);

} // namespace StaffCallDetail

/*!
    A server call of the staff windows, by loadInBackground: the body runs on a worker with
    its own clone of the connection of \a source and its own copy of its session (none when
    it has none) and returns what the window shows, or nothing; afterwards \a done runs on
    the user-interface thread with that, empty when the call did not go through (with a
    body that returns nothing: true when it went through). A connection that could not be
    opened, or broke, is told with "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!" and
    the server's own refusals with their text, before \a done; the window stays as it was.
    \a done is dropped when \a context is gone.
*/
template<typename Body, typename Done>
void runStaffCall(const CallSource &source, QObject *context, Body body, Done done)
{
    using T = std::invoke_result_t<Body &, ServerMethodsClient &, SessionCopy &>;
    using Result = StaffCallDetail::Result<T>;
    loadInBackground(
        source, context,
        [body = std::move(body)](const BackgroundCall &call) mutable {
            Result result;
            StaffCallDetail::callCatching(
                call.connection, call.givenSession,
                [&](ServerMethodsClient &client, SessionCopy &copy) {
                    if constexpr (std::is_void_v<T>)
                        body(client, copy);
                    else
                        result.value.emplace(body(client, copy));
                },
                result);
            return result;
        },
        [done = std::move(done)](std::optional<Result> result) mutable {
            // The work step catches everything; an empty result cannot come, but reads as a
            // call that did not go through.
            if (result)
                StaffCallDetail::report(*result);
            const bool ok = result && result->ok;
            if constexpr (std::is_void_v<T>)
                done(ok);
            else
                done(ok ? std::move(result->value) : std::optional<T>());
        },
        LoadBusy::Quiet);
}

/*!
    The same on the user-interface thread, for the few figures a window needs before it is
    shown; answers true when the call went through.
*/
bool callStaffNow(ServerConnection &connection, const TSonucBilgisi *session,
                  const RemoteCall::Body &body);

} // namespace Mervak
