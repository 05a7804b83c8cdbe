// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/tabload.h"

#include "appcore/backgroundload.h"
#include "common/messagedialog.h"
#include "remote/dataset.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"
#include "widgets/datagrid.h"

#include <memory>

namespace Mervak {

const char ConnectionFailedText[] = "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!";

TabLoad::TabLoad(QObject *parent)
    : QObject(parent)
{}

void TabLoad::setViewBinding(std::function<void()> detach, std::function<void()> attach)
{
    m_detach = std::move(detach);
    m_attach = std::move(attach);
}

void TabLoad::setGrid(DataGrid *grid)
{
    m_disabled = grid;
    QPointer<DataGrid> guard(grid);
    setViewBinding(
        [guard] {
            if (guard) {
                guard->detach();
                guard->beginUpdate();
            }
        },
        [guard] {
            if (guard) {
                guard->attach();
                guard->endUpdate();
            }
        });
}

void TabLoad::setLoad(ServerConnection *connection, const TSonucBilgisi *session, Load load,
                      Capture capture)
{
    m_connection = connection;
    m_session = session;
    m_load = std::move(load);
    m_capture = std::move(capture);
}

void TabLoad::trigger()
{
    if (m_running) {
        m_queued = true;
        return;
    }
    start();
}

void TabLoad::start()
{
    m_running = true;
    // Everything the worker reads is taken here, on the user-interface thread: the capture
    // now, the clone and the session copy by loadInBackground.
    QVariant captured;
    try {
        if (m_capture)
            captured = m_capture();
    } catch (...) {
        m_running = false;
        showDefaultError(std::current_exception());
        // Whoever waits for this page's load to settle must not wait for ever.
        Q_EMIT finished(true);
        return;
    }

    if (m_busy)
        m_busy->show();
    if (m_disabled)
        m_disabled->setEnabled(false);
    if (m_detach)
        m_detach();
    if (m_dataSet)
        m_dataSet->disableControls();
    Q_EMIT started();

    struct Loaded
    {
        bool failed = false;
        std::unique_ptr<DataSet> rows;
        std::exception_ptr error;
        std::any result;
    };
    loadInBackground(
        CallSource(m_connection, m_session), this,
        [load = m_load, captured](const BackgroundCall &call) {
            Loaded loaded{false, std::make_unique<DataSet>(), nullptr, {}};
            // Caught here so that rows the load opened before its error still reach the page.
            try {
                if (load)
                    loaded.failed = load(Context{call.connection, call.session, captured,
                                                 *loaded.rows, loaded.result});
            } catch (...) {
                loaded.error = std::current_exception();
            }
            return loaded;
        },
        [this](std::optional<Loaded> loaded) {
            // Always there (the work step catches); an empty one would leave the list as it is.
            DataSet none;
            const std::exception_ptr error = loaded ? loaded->error : nullptr;
            complete(loaded && loaded->failed, bool(error), loaded ? *loaded->rows : none,
                     loaded ? std::move(loaded->result) : std::any());
            // Shown by the default error display, after the completion step.
            if (error)
                std::rethrow_exception(error);
        },
        LoadBusy::Quiet);
}

void TabLoad::complete(bool failed, bool threw, DataSet &rows, std::any result)
{
    m_lastLoadThrew = threw;
    m_lastResult = std::move(result);
    // A load that did not get its rows leaves the page's list as it was.
    if (m_dataSet && rows.isOpen())
        m_dataSet->takeContent(rows);
    if (m_dataSet)
        m_dataSet->enableControls();
    if (m_attach)
        m_attach();
    if (m_disabled)
        m_disabled->setEnabled(true);
    if (m_finish)
        m_finish(failed);
    // Handed to the finishing only; not kept until the next load.
    m_lastResult.reset();
    if (m_busy)
        m_busy->hide();
    if (failed && m_reportFailure)
        showMessageDialog(QString::fromUtf8(ConnectionFailedText), MessageError, OkButtonOnly,
                          ButtonOk);

    m_running = false;
    Q_EMIT finished(failed);
    if (m_queued) {
        m_queued = false;
        // Queued, so that this completion step has returned before the next load begins.
        QMetaObject::invokeMethod(this, &TabLoad::trigger, Qt::QueuedConnection);
    }
}

} // namespace Mervak
