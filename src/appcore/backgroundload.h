// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "appcore/backgroundtask.h"
#include "appcore/busycursor.h"
#include "common/remotecall.h"
#include "remote/sessionrecords.h"

#include <QObject>
#include <QPointer>

#include <exception>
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
    meanwhile (a change of customer, a closed window). RemoteCall may use the clone itself
    (RemoteCall::Use::Itself).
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

/*!
    How far the work step of a load has come, told by the work step as it goes: advanced is
    emitted on the worker after each step of a long piece of work (a line sent, an item
    looked up). Connected to a window on the user-interface thread it reaches the window
    queued (a progress bar); connected with Qt::DirectConnection it runs on the worker,
    between two steps. Shared by the work step and whoever started it, it lives until both
    have let it go, and is deleted on the thread it was made on.
*/
class WorkProgress : public QObject
{
    Q_OBJECT

public:
    static std::shared_ptr<WorkProgress> create();
    void advance(int done) { Q_EMIT advanced(done); }

Q_SIGNALS:
    void advanced(int done);

private:
    WorkProgress() = default;
};

namespace BackgroundLoadDetail {

// The worker's own clone and session copy, taken when the load starts. The one place where
// background work clones the connection.
class CallCopies
{
public:
    explicit CallCopies(const CallSource &source);
    ~CallCopies();
    CallCopies(const CallCopies &) = delete;
    CallCopies &operator=(const CallCopies &) = delete;

    BackgroundCall call()
    {
        return {*m_connection, m_session, m_hasSession ? &m_session : nullptr};
    }
    QString sessionToken() const;
    void setSessionToken(const QString &token);

private:
    std::unique_ptr<ServerConnection> m_connection;
    TSonucBilgisi m_session;
    bool m_hasSession = false;
};

template<typename T>
struct Outcome
{
    template<typename Work>
    void run(Work &work)
    {
        result.emplace(work());
    }
    template<typename Done>
    void handOver(Done &done)
    {
        done(std::move(result));
    }
    std::unique_ptr<BusyCursor> busy;
    std::optional<T> result;
};

template<>
struct Outcome<void>
{
    template<typename Work>
    void run(Work &work)
    {
        work();
        finished = true;
    }
    template<typename Done>
    void handOver(Done &done)
    {
        done(finished);
    }
    std::unique_ptr<BusyCursor> busy;
    bool finished = false;
};

// Whether \a error is the server's refusal of a lapsed session.
bool sessionLapsed(std::exception_ptr error);

/*!
    A load from the server: the work step with the copies it works on, shared by its runs (the
    first, and one more after a lapsed session was renewed), and the completion step's part,
    which only the user-interface thread touches.
*/
template<typename Work, typename Done>
class CallLoad
{
public:
    CallLoad(const CallSource &source, QObject *context, Work work, Done done, LoadBusy busy)
        : m_work(std::make_shared<WorkStep>(source, std::move(work)))
        , m_finish(std::make_shared<FinishStep>(std::move(done), context, busy))
    {}

    void start() { start(m_work, m_finish); }

private:
    using Result = std::invoke_result_t<Work &, const BackgroundCall &>;
    struct WorkStep
    {
        WorkStep(const CallSource &source, Work w)
            : copies(source)
            , work(std::move(w))
        {}
        void run()
        {
            auto step = [this] { return work(copies.call()); };
            outcome.run(step);
        }
        CallCopies copies;
        Work work;
        Outcome<Result> outcome;
    };
    struct FinishStep
    {
        FinishStep(Done d, QObject *c, LoadBusy b)
            : done(std::move(d))
            , context(c)
            , hasContext(c != nullptr)
            , busy(b)
        {}
        Done done;
        QPointer<QObject> context;
        bool hasContext;
        LoadBusy busy;
    };

    static void start(std::shared_ptr<WorkStep> work, std::shared_ptr<FinishStep> finish)
    {
        if (finish->busy == LoadBusy::Cursor)
            work->outcome.busy = std::make_unique<BusyCursor>();
        QObject *context = finish->context.data();
        runInBackgroundTakingError([work] { work->run(); }, context,
                                   [work, finish](std::exception_ptr error) {
                                       completed(work, finish, error);
                                   });
    }

    static void completed(std::shared_ptr<WorkStep> work, std::shared_ptr<FinishStep> finish,
                          std::exception_ptr error)
    {
        if (work->outcome.busy)
            work->outcome.busy->release();
        // The session lapsed: once the user has signed in again (or another call renewed it),
        // the work runs once more with the new session; the worker never waited for that.
        if (sessionLapsed(error)
            && RemoteCall::renewSession(work->copies.sessionToken(),
                                        [work, finish, error](std::optional<QString> token) {
                                            if (finish->hasContext && finish->context.isNull())
                                                return;
                                            if (token) {
                                                work->copies.setSessionToken(*token);
                                                start(work, finish);
                                                return;
                                            }
                                            handOver(*work, *finish, error);
                                        }))
            return;
        handOver(*work, *finish, error);
    }

    static void handOver(WorkStep &work, FinishStep &finish, std::exception_ptr error)
    {
        runGuarded([&] { work.outcome.handOver(finish.done); });
        if (error)
            showDefaultError(error);
    }

    std::shared_ptr<WorkStep> m_work;
    std::shared_ptr<FinishStep> m_finish;
};

} // namespace BackgroundLoadDetail

/*!
    Runs \a work on a worker of the shared pool and hands what it returns to \a done on the
    user-interface thread; shows the busy cursor meanwhile unless \a busy says otherwise.

    \a work is called without arguments and returns a T (or nothing); \a done gets a
    std::optional<T>, empty when the work step ended by an error it did not catch, which is
    then shown by showDefaultError right after \a done (for T = void, \a done gets a bool:
    the work step ran to its end). The busy cursor is restored before \a done runs.

    As with runInBackground, \a done is dropped when \a context is gone by then; without a
    context it always runs. A table the work step fills travels in T as a
    std::unique_ptr<DataSet> of its own, taken over by the window's data set in \a done.
*/
template<typename Work, typename Done>
void loadInBackground(QObject *context, Work work, Done done, LoadBusy busy = LoadBusy::Cursor)
{
    using Result = std::invoke_result_t<Work &>;
    using State = BackgroundLoadDetail::Outcome<Result>;
    // Shared by both steps: the completion may be dropped, the work step never is.
    auto state = std::make_shared<State>();
    if (busy == LoadBusy::Cursor)
        state->busy = std::make_unique<BusyCursor>();
    runInBackground([state, work = std::move(work)]() mutable { state->run(work); }, context,
                    [state, done = std::move(done)]() mutable {
                        if (state->busy)
                            state->busy->release();
                        state->handOver(done);
                    });
}

/*!
    The same for a load from the server: takes the worker's own clone of the connection and
    copy of the session record from \a source (see BackgroundCall) here, on the
    user-interface thread, and calls \a work as work(const BackgroundCall &).

    When the server refused the work because the session lapsed, the user is asked to sign in
    again on the user-interface thread (RemoteCall::renewSession; loads that meet the lapse
    together share one dialog) and the work runs once more from its start with the new
    session; \a done then gets the second run's result. Without a new session \a done gets
    nothing and the refusal is shown.
*/
template<typename Work, typename Done>
void loadInBackground(const CallSource &source, QObject *context, Work work, Done done,
                      LoadBusy busy = LoadBusy::Cursor)
{
    BackgroundLoadDetail::CallLoad<Work, Done>(source, context, std::move(work), std::move(done),
                                               busy)
        .start();
}

} // namespace Mervak
