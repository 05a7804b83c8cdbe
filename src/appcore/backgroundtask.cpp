// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/backgroundtask.h"

#include "common/messagedialog.h"
#include "remote/remoteerror.h"
#include "remote/tlstrust.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace Mervak {

void runInBackgroundTakingError(std::function<void()> work, QObject *context,
                                std::function<void(std::exception_ptr error)> completion)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        // No event loop to come back to: the work step is all there is.
        QFuture<void> alone = QtConcurrent::run(backgroundPool(), std::move(work));
        Q_UNUSED(alone)
        return;
    }
    struct Finished
    {
        std::exception_ptr error;
        QList<ShownMessage> messages;
    };
    // The whole chain is attached before the work may start, so the completion step is
    // always posted to the event loop from the worker and never runs inside this call.
    QPromise<void> go;
    go.start();
    // The work step's error and messages travel as the task's result, so that they reach
    // the user-interface thread in one piece.
    QFuture<Finished> task = go.future().then(backgroundPool(), [work = std::move(work)] {
        Finished finished;
        MessageDeferral deferral;
        try {
            if (work)
                work();
        } catch (...) {
            finished.error = std::current_exception();
        }
        finished.messages = deferral.take();
        return finished;
    });
    // The continuation is delivered through the application object, which outlives every
    // window; the caller's context is a guard read on the user-interface thread only. (A
    // continuation bound to the context itself would read it on the worker while the
    // user-interface thread may be deleting it.)
    const QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    task.then(app, [completion = std::move(completion), guard, hasContext](Finished finished) {
        showMessages(finished.messages);
        if (hasContext && guard.isNull())
            return;
        try {
            if (completion)
                completion(finished.error);
        } catch (...) {
            showDefaultError(std::current_exception());
        }
    });
    go.finish();
}

void runInBackground(std::function<void()> work, QObject *context, std::function<void()> completion)
{
    runInBackgroundTakingError(std::move(work), context,
                               [completion = std::move(completion)](std::exception_ptr error) {
                                   if (completion)
                                       runGuarded(completion);
                                   if (error)
                                       showDefaultError(error);
                               });
}

QThreadPool *backgroundPool()
{
    constexpr int ExitWaitMs = 5000;
    static QThreadPool *pool = [] {
        auto p = new QThreadPool;
        p->setMaxThreadCount(BackgroundPoolSize);
        p->setObjectName(QStringLiteral("BackgroundPool"));
        // The pool's threads are ended with the application object, not left idling into
        // the process's exit, where they would race the exit handlers of the runtime. A call
        // still waiting for the server is not waited for long: the window has already gone.
        qAddPostRoutine([] { backgroundPool()->waitForDone(ExitWaitMs); });
        return p;
    }();
    return pool;
}

QString errorText(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (const QString &text) {
        return text;
    } catch (...) {
        return QStringLiteral("Bilinmeyen hata");
    }
}

void showDefaultError(const QString &text)
{
    showMessageDialog(text, MessageError, OkButtonOnly, ButtonOk);
}

void showDefaultError(std::exception_ptr error)
{
    // A lost or silent server is told in one sentence the dealer can act on; the transport's
    // own text stays behind "Ayrıntılar" for whoever looks into it.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ServerIdentityError &e) {
        showMessageDialog(ServerIdentityMessage, MessageError, OkButtonOnly, ButtonOk, e.message());
        return;
    } catch (const TransportError &e) {
        showMessageDialog(ServerUnreachableMessage, MessageError, OkButtonOnly, ButtonOk,
                          e.message());
        return;
    } catch (...) {
    }
    showDefaultError(errorText(error));
}

void runGuarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (...) {
        showDefaultError(std::current_exception());
    }
}

} // namespace Mervak
