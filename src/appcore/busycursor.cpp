// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/busycursor.h"

#include "common/uithread.h"

#include <QApplication>
#include <QMetaObject>

namespace Mervak {

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    // release() already restored the cursor; restoring it a second time would take away an
    // override that someone else set.
    if (!m_shown)
        return;
    if (isUiThread()) {
        release();
        return;
    }
    // Off the user-interface thread the restore is posted to the application object, which lives
    // on that thread; without an application object nothing is restored.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { QApplication::restoreOverrideCursor(); }, Qt::QueuedConnection);
}

void BusyCursor::release()
{
    if (!m_shown)
        return;
    m_shown = false;
    QApplication::restoreOverrideCursor();
}

} // namespace Mervak
