// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/busycall.h"

#include "appcore/backgroundtask.h"

#include <QApplication>
#include <QEventLoop>
#include <QScopeGuard>

#include <exception>
#include <memory>

namespace Mervak {

void RunWhileBusy(const std::function<void()> &call)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });

    // Shared: the work step may still hold it after this frame, should the loop be left early.
    auto error = std::make_shared<std::exception_ptr>();
    auto done = std::make_shared<bool>(false);
    QEventLoop loop;
    runInBackground(
        [call, error] {
            try {
                call();
            } catch (...) {
                *error = std::current_exception();
            }
        },
        &loop,
        [done, &loop] {
            *done = true;
            loop.quit();
        });
    if (!*done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (*error)
        std::rethrow_exception(*error);
}

} // namespace Mervak
