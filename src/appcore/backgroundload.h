// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "appcore/backgroundtask.h"
#include "appcore/busycursor.h"
#include "remote/sessionrecords.h"

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace Mervak {

class ServerConnection;
class ShellWindow;

/*!
    What the work step of a background load works with: a clone of the connection and a copy
    of the session record, both its own and both made on the user-interface thread when the
    load starts, so that the worker never reads what that thread may change or delete
    meanwhile (a change of customer, a closed window). RemoteCall uses the clone itself.
*/
struct BackgroundCall
{
    ServerConnection &connection;
    const TSonucBilgisi &session; // empty when the load was given no session
    // The session to hand to RemoteCall: none when the load was given none, so that a call
    // without a session sends none.
    const TSonucBilgisi *givenSession;
};

// Where a load takes its connection and session record from: the main window's, or a given
// connection (a new, unset one without) and session record (none: an empty one).
struct CallSource
{
    CallSource(ShellWindow &shell);
    CallSource(const ServerConnection *connection, const TSonucBilgisi *session = nullptr);

    const ServerConnection *connection = nullptr;
    const TSonucBilgisi *session = nullptr;
};

// Whether the load shows the busy cursor until its completion step; a load with a busy
// indicator of its own, or one the user does not wait for, stays quiet.
enum class LoadBusy { Cursor, Quiet };

namespace BackgroundLoadDetail {

// The worker's own clone, session copy and busy cursor, taken when the load starts. The one
// place where background work clones the connection.
class CallCopies
{
public:
    CallCopies(const CallSource &source, LoadBusy busy);
    ~CallCopies();
    CallCopies(const CallCopies &) = delete;
    CallCopies &operator=(const CallCopies &) = delete;

    BackgroundCall call()
    {
        return {*m_connection, m_session, m_hasSession ? &m_session : nullptr};
    }
    void releaseBusy();

private:
    std::unique_ptr<ServerConnection> m_connection;
    TSonucBilgisi m_session;
    bool m_hasSession = false;
    std::unique_ptr<BusyCursor> m_busy;
};

template<typename T>
struct Outcome : CallCopies
{
    using CallCopies::CallCopies;
    template<typename Work>
    void run(Work &work)
    {
        result.emplace(work(call()));
    }
    template<typename Done>
    void handOver(Done &done)
    {
        done(std::move(result));
    }
    std::optional<T> result;
};

template<>
struct Outcome<void> : CallCopies
{
    using CallCopies::CallCopies;
    template<typename Work>
    void run(Work &work)
    {
        work(call());
        finished = true;
    }
    template<typename Done>
    void handOver(Done &done)
    {
        done(finished);
    }
    bool finished = false;
};

} // namespace BackgroundLoadDetail

/*!
    Loads something from the server off the user-interface thread: takes the worker's own
    clone of the connection and copy of the session record from \a source (see
    BackgroundCall), shows the busy cursor unless \a busy says otherwise, runs \a work on a
    worker of the shared pool and hands what it returns to \a done on the user-interface
    thread.

    \a work is called as work(const BackgroundCall &) and returns a T (or nothing); \a done
    gets a std::optional<T>, empty when the work step ended by an error it did not catch,
    which is then shown by showDefaultError right after \a done (for T = void, \a done gets
    a bool: the work step ran to its end). The busy cursor is restored before \a done runs.

    As with runInBackground, \a done is dropped when \a context is gone by then; without a
    context it always runs. A table the work step fills travels in T as a
    std::unique_ptr<DataSet> of its own, taken over by the window's data set in \a done.
*/
template<typename Work, typename Done>
void loadInBackground(const CallSource &source, QObject *context, Work work, Done done,
                      LoadBusy busy = LoadBusy::Cursor)
{
    using Result = std::invoke_result_t<Work &, const BackgroundCall &>;
    using State = BackgroundLoadDetail::Outcome<Result>;
    // Shared by both steps: the completion may be dropped, and the worker's clone must live
    // as long as the work step runs.
    auto state = std::make_shared<State>(source, busy);
    runInBackground([state, work = std::move(work)]() mutable { state->run(work); }, context,
                    [state, done = std::move(done)]() mutable {
                        state->releaseBusy();
                        state->handOver(done);
                    });
}

} // namespace Mervak
