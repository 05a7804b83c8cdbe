// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/await.h"

#include "common/messagedialog.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <stdexcept>

namespace Mervak {

// An empty work function is allowed; Await checks it before calling it.
TAwait::TAwait(std::function<void()> work)
    : FAsync(std::move(work))
{}

// shared_from_this requires the object to already be owned by a shared_ptr, as BeginAsync creates
// it; calling Await on a TAwait made any other way throws std::bad_weak_ptr.
void TAwait::Await(std::function<void()> completion, QObject *context)
{
    // The guard is only read on the user-interface thread; copying it on the worker is safe.
    QPointer<QObject> guard(context);
    // A QPointer is null both when no context was given and when the context was deleted. This
    // flag tells those two cases apart, so that only a deleted context drops the completion.
    const bool hasContext = context != nullptr;
    // The running task holds this object, and with it both steps, until the completion ran.
    auto self = shared_from_this();
    BackgroundPool()->start([self, completion = std::move(completion), guard, hasContext]() mutable {
        std::exception_ptr error;
        try {
            if (self->FAsync)
                self->FAsync();
        } catch (...) {
            error = std::current_exception();
        }
        // Without an application object there is no event loop to post to, so the completion never
        // runs and a work error is not shown.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        // The completion is posted to the application object and so runs on the user-interface
        // thread, after the work step has finished.
        QMetaObject::invokeMethod(
            app,
            [self, completion = std::move(completion), guard, hasContext, error] {
                if (hasContext && guard.isNull())
                    return;
                try {
                    if (completion)
                        completion();
                } catch (...) {
                    // An error from the completion step is shown first, then the work step's
                    // error.
                    ShowDefaultError(std::current_exception());
                }
                if (error)
                    ShowDefaultError(error);
            },
            Qt::QueuedConnection);
    });
}

IAwaitPtr BeginAsync(std::function<void()> work)
{
    return std::make_shared<TAwait>(std::move(work));
}

// The pool is created once, under the thread-safe initialisation of a function-local static, and
// is never deleted.
QThreadPool *BackgroundPool()
{
    static QThreadPool *pool = [] {
        auto p = new QThreadPool;
        p->setMaxThreadCount(BackgroundPoolSize);
        p->setObjectName(QStringLiteral("BackgroundPool"));
        return p;
    }();
    return pool;
}

bool IsUiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void RunOnUiThread(const std::function<void()> &change)
{
    // A blocking queued call made from the user-interface thread would wait on itself forever, so
    // that thread, or a process without an application object, runs the change directly.
    if (IsUiThread() || !QCoreApplication::instance()) {
        change();
        return;
    }
    std::exception_ptr error;
    // The lambda captures by reference, which holds because BlockingQueuedConnection keeps the
    // caller waiting until the lambda has finished.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&change, &error] {
            try {
                change();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

// An std::exception gives its what() text and a thrown QString gives itself. Any other type gives
// a fixed text, and a null pointer gives an empty string.
QString ErrorText(std::exception_ptr error)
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

void ShowDefaultError(const QString &text)
{
    ShowMessageDialog(text, mtError, mbOKOnly, mbOK);
}

void ShowDefaultError(std::exception_ptr error)
{
    ShowDefaultError(ErrorText(error));
}

void RunGuarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (...) {
        ShowDefaultError(std::current_exception());
    }
}

} // namespace Mervak
