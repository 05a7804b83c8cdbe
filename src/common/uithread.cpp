// SPDX-License-Identifier: LicenseRef-Mervak
#include "common/uithread.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>

namespace Mervak {

bool isUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // With no QCoreApplication, every thread counts as the UI thread, so runOnUiThreadAndWait then
    // runs the change directly in the caller.
    return !app || QThread::currentThread() == app->thread();
}

void runOnUiThreadAndWait(const std::function<void()> &change)
{
    if (isUiThread()) {
        change();
        return;
    }
    std::exception_ptr error;
    // BlockingQueuedConnection holds this thread until the lambda has finished in the application
    // object's thread, so the references to change and error stay valid for the whole run.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&change, &error] {
            try {
                change();
            } catch (...) {
                // The exception is stored here and rethrown below on the calling thread.
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

} // namespace Mervak
