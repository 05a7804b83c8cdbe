// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>

class QThreadPool;

namespace Mervak {

/*!
    Runs \a work on a worker of the shared pool and returns at once. Afterwards \a completion
    runs on the user-interface thread whatever the work step did; when the work step ended by
    an error it did not catch, that error is shown by showDefaultError right after the
    completion step.

    The work step never waits for the user-interface thread to tell the user something:
    messages it raises that only inform (connection failures, say) are kept and shown on that
    thread before the completion step, also when the completion step is dropped.

    The completion step is dropped when \a context is gone by then, so a closed dialog is
    never touched from a late completion. Without a context the completion always runs.
*/
void runInBackground(std::function<void()> work, QObject *context, std::function<void()> completion);

// The same, but the completion step gets the work step's error (none: it ran to its end) and
// decides itself what becomes of it.
void runInBackgroundTakingError(std::function<void()> work, QObject *context,
                                std::function<void(std::exception_ptr error)> completion);

// The pool every background task runs on. Several loads may wait at the same time on
// connect attempts (each pauses between its attempts), so the pool is wider than the
// two cores of a small office machine.
QThreadPool *backgroundPool();
inline constexpr int BackgroundPoolSize = 8;

/*!
    The program's default error display: a message box with the error text, the way an error
    that nothing caught reaches the user. Any thread.
*/
void showDefaultError(const QString &text);
void showDefaultError(std::exception_ptr error);
QString errorText(std::exception_ptr error);

/*!
    Runs an event handler's body and shows an error it lets through with showDefaultError,
    since no error may travel through Qt's event loop.
*/
void runGuarded(const std::function<void()> &body);

} // namespace Mervak
