// SPDX-License-Identifier: LicenseRef-Mervak
// Background pairs, the synchronous hand-over and the tab load pattern.
#include "appcore/backgroundload.h"
#include "appcore/backgroundtask.h"
#include "appcore/tabload.h"
#include "common/connectcheck.h"
#include "common/messagedialog.h"
#include "common/remotecall.h"
#include "common/uithread.h"
#include "remote/dataset.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"
#include "support/messageanswerer.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <stdexcept>

using namespace Mervak;

class tst_Background : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void completionRunsOnUiThreadAfterWork();
    void uncaughtErrorShownAfterCompletion_data();
    void uncaughtErrorShownAfterCompletion();
    void completionDroppedWithItsContext();
    void handOverWaitsForUiThread();
    void handOverCarriesErrorBack();
    void workerMessagesShownAfterWork();

    void loadHandsOverResult_data();
    void loadHandsOverResult();
    void loadTakesCopiesAtStart();
    void loadDroppedWithItsContext();

    void tabLoadStates_data();
    void tabLoadStates();
    void tabLoadUncaughtError();
    void tabLoadTriggeredAgainWhileRunning();
    void tabLoadPreparesOnUiThread();
    void tabLoadWithGrid();
    void tabLoadServerUnreachable();
    void tabLoadCaptureErrorEndsTheLoad();
    void tabLoadHandsResultToFinish();

    void outageShowsOneSentenceWithDetails_data();
    void outageShowsOneSentenceWithDetails();

private:
    QList<ShownMessage> m_messages;
    QStringList m_events; // completion steps and messages in the order they happened
};

void tst_Background::init()
{
    m_messages.clear();
    m_events.clear();
    Test::answerMessages([this](const ShownMessage &m) {
        m_messages << m;
        m_events << QStringLiteral("message:") + m.text;
        return int(ResultOk);
    });
}

void tst_Background::cleanup()
{
    Test::answerMessages({});
    backgroundPool()->waitForDone();
}

void tst_Background::completionRunsOnUiThreadAfterWork()
{
    QThread *workThread = nullptr;
    QThread *completionThread = nullptr;
    std::atomic<bool> workDone = false;
    bool workDoneSeenByCompletion = false;
    bool completed = false;

    runInBackground(
        [&] {
            workThread = QThread::currentThread();
            workDone = true;
        },
        nullptr,
        [&] {
            completionThread = QThread::currentThread();
            workDoneSeenByCompletion = workDone;
            completed = true;
        });
    // runInBackground returns at once: the completion needs the event loop.
    QVERIFY(!completed);
    QTRY_VERIFY(completed);
    QVERIFY(workThread != QThread::currentThread());
    QCOMPARE(completionThread, QThread::currentThread());
    QVERIFY(workDoneSeenByCompletion);
    QVERIFY(m_messages.isEmpty());
}

// An error the work step does not catch must not be lost: the completion step still runs
// (it hides the busy animation and reattaches grids) and the error text follows it.
void tst_Background::uncaughtErrorShownAfterCompletion_data()
{
    QTest::addColumn<bool>("withContext");
    QTest::newRow("no context") << false;
    QTest::newRow("context alive") << true;
}

void tst_Background::uncaughtErrorShownAfterCompletion()
{
    QFETCH(bool, withContext);
    QObject context;
    bool completed = false;
    runInBackground([] { throw std::runtime_error("Sunucu hatası: tablo yok"); },
                    withContext ? &context : nullptr,
                    [&] {
                        completed = true;
                        m_events << QStringLiteral("completion");
                    });
    QTRY_COMPARE(m_messages.size(), 1);
    QTest::qWait(50); // and only once
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(completed);
    QCOMPARE(m_events, (QStringList{QStringLiteral("completion"),
                                    QStringLiteral("message:Sunucu hatası: tablo yok")}));
    QCOMPARE(m_messages.first().type, MessageError);
}

void tst_Background::completionDroppedWithItsContext()
{
    auto context = new QObject;
    QSemaphore gate;
    bool completed = false;
    runInBackground([&] { gate.acquire(); }, context, [&] { completed = true; });
    delete context;
    gate.release();
    backgroundPool()->waitForDone();
    QTest::qWait(50);
    QCoreApplication::processEvents();
    QVERIFY(!completed);
}

void tst_Background::handOverWaitsForUiThread()
{
    QThread *changeThread = nullptr;
    QString seenAfterHandOver;
    auto label = std::make_unique<QLabel>();
    bool completed = false;
    runInBackground(
        [&] {
            runOnUiThreadAndWait([&] {
                changeThread = QThread::currentThread();
                label->setText(QStringLiteral("Firma: DEMO"));
            });
            // The worker goes on only after the change was made.
            seenAfterHandOver = label->text();
        },
        nullptr, [&] { completed = true; });
    QTRY_VERIFY(completed);
    QCOMPARE(changeThread, QThread::currentThread());
    QCOMPARE(seenAfterHandOver, QStringLiteral("Firma: DEMO"));
}

void tst_Background::handOverCarriesErrorBack()
{
    QString caught;
    bool completed = false;
    runInBackground(
        [&] {
            try {
                runOnUiThreadAndWait([] { throw std::runtime_error("etiket yok"); });
            } catch (const std::exception &e) {
                caught = QString::fromUtf8(e.what());
            }
        },
        nullptr, [&] { completed = true; });
    QTRY_VERIFY(completed);
    QCOMPARE(caught, QStringLiteral("etiket yok"));
    QVERIFY(m_messages.isEmpty());
}

// Background work never waits for the user-interface thread to tell the user something: the
// connection failure is shown there after the work has ended, before the completion, and
// also when the completion was dropped with its window.
void tst_Background::workerMessagesShownAfterWork()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    ServerConnection nowhere;
    nowhere.HostName = QStringLiteral("127.0.0.1");
    nowhere.Port = QString::number(probe.serverPort());
    probe.close();
    nowhere.connectRetry = {2, 1, {}};

    for (const bool windowClosed : {false, true}) {
        m_events.clear();
        std::atomic<bool> workEnded = false;
        std::atomic<bool> opened = true;
        bool completed = false;
        auto window = std::make_unique<QObject>();
        runInBackground(
            [&] {
                opened = RemoteCall::run(nowhere, nullptr, 1,
                                         [](ServerMethodsClient &, SessionCopy &) {});
                workEnded = true;
            },
            window.get(),
            [&] {
                m_events << QStringLiteral("completion");
                completed = true;
            });
        if (windowClosed)
            window.reset();
        // The user-interface thread looks at none of its events meanwhile.
        QElapsedTimer waited;
        waited.start();
        while (!workEnded && waited.elapsed() < 20000)
            QThread::msleep(5);
        QVERIFY2(workEnded, "the worker waited for the user-interface thread");
        QVERIFY(!opened);
        QStringList expected{QStringLiteral("message:") + ConnectionFailedMessage};
        if (!windowClosed) {
            QTRY_VERIFY(completed);
            expected << QStringLiteral("completion");
        } else {
            QTRY_COMPARE(m_events.size(), 1);
        }
        QCOMPARE(m_events, expected);
    }
}

// What the work step returns reaches the completion on the user-interface thread; an error it
// lets through leaves the completion without a result and is shown after it. The busy cursor
// is back before the completion shows anything.
void tst_Background::loadHandsOverResult_data()
{
    QTest::addColumn<bool>("throws");
    QTest::addColumn<bool>("returnsNothing");
    QTest::newRow("result") << false << false;
    QTest::newRow("error") << true << false;
    QTest::newRow("no result, ran to its end") << false << true;
    QTest::newRow("no result, error") << true << true;
}

void tst_Background::loadHandsOverResult()
{
    QFETCH(bool, throws);
    QFETCH(bool, returnsNothing);
    ServerConnection connection;
    QObject context;
    std::atomic<bool> cursorDuringWork = false;
    std::atomic<bool> sessionGiven = true; // none was: RemoteCall must send none
    bool cursorAtCompletion = true;
    QThread *completionThread = nullptr;
    std::optional<bool> handedOver; // "ran to its end" for the load without a result
    QString value;
    auto done = [&] {
        completionThread = QThread::currentThread();
        cursorAtCompletion = QApplication::overrideCursor() != nullptr;
        m_events << QStringLiteral("completion");
    };
    if (returnsNothing) {
        loadInBackground(
            CallSource(&connection), &context,
            [&](const BackgroundCall &call) {
                cursorDuringWork = QApplication::overrideCursor() != nullptr;
                sessionGiven = call.givenSession != nullptr;
                if (throws)
                    throw std::runtime_error("Sipariş bulunamadı");
            },
            [&](bool finished) {
                done();
                handedOver = finished;
            });
    } else {
        loadInBackground(
            CallSource(&connection), &context,
            [&](const BackgroundCall &call) {
                cursorDuringWork = QApplication::overrideCursor() != nullptr;
                sessionGiven = call.givenSession != nullptr;
                if (throws)
                    throw std::runtime_error("Sipariş bulunamadı");
                return QStringLiteral("1.250,00");
            },
            [&](std::optional<QString> result) {
                done();
                handedOver = result.has_value();
                value = result.value_or(QString());
            });
    }
    QTRY_VERIFY(handedOver.has_value());
    QTest::qWait(50);
    QCOMPARE(*handedOver, !throws);
    QCOMPARE(value, throws || returnsNothing ? QString() : QStringLiteral("1.250,00"));
    QCOMPARE(completionThread, QThread::currentThread());
    QVERIFY(cursorDuringWork);
    QVERIFY(!sessionGiven);
    QVERIFY(!cursorAtCompletion);
    QStringList expected{QStringLiteral("completion")};
    if (throws)
        expected << QStringLiteral("message:Sipariş bulunamadı");
    QCOMPARE(m_events, expected);
    QVERIFY(!QApplication::overrideCursor());
}

// The worker reads the connection and the customer as they were at the start: the window
// may switch the customer or drop its connection meanwhile.
void tst_Background::loadTakesCopiesAtStart()
{
    auto connection = std::make_unique<ServerConnection>();
    connection->HostName = QStringLiteral("10.0.0.1");
    TSonucBilgisi session;
    session.setCARINO(1);
    QSemaphore gate;
    ServerConnection *used = nullptr;
    bool sessionGiven = false;
    std::optional<std::pair<QString, int>> seen;
    loadInBackground(
        CallSource(connection.get(), &session), nullptr,
        [&](const BackgroundCall &call) {
            gate.acquire();
            used = &call.connection;
            sessionGiven = call.givenSession == &call.session;
            return std::pair(call.connection.HostName, call.session.CARINO());
        },
        [&](std::optional<std::pair<QString, int>> result) { seen = result; }, LoadBusy::Quiet);
    QVERIFY(!QApplication::overrideCursor());
    session.setCARINO(2);
    connection->HostName = QStringLiteral("10.0.0.2");
    ServerConnection *original = connection.get();
    connection.reset();
    gate.release();
    QTRY_VERIFY(seen.has_value());
    QCOMPARE(seen->first, QStringLiteral("10.0.0.1"));
    QCOMPARE(seen->second, 1);
    QVERIFY(used && used != original);
    QVERIFY(sessionGiven);
}

// A window closed during the load gets no completion, and the cursor does not stay busy.
void tst_Background::loadDroppedWithItsContext()
{
    ServerConnection connection;
    auto context = new QObject;
    QSemaphore gate;
    bool completed = false;
    loadInBackground(
        CallSource(&connection), context, [&](const BackgroundCall &) { gate.acquire(); },
        [&](bool) { completed = true; });
    QVERIFY(QApplication::overrideCursor());
    delete context;
    gate.release();
    backgroundPool()->waitForDone();
    QTRY_VERIFY(!QApplication::overrideCursor());
    QTest::qWait(50);
    QVERIFY(!completed);
}

struct Page
{
    ServerConnection connection; // never opened: these loads do not call the server
    TSonucBilgisi session;
    QWidget grid;
    QLabel busy;
    DataSet data;
    TabLoad load;
    int attached = 1;
};

void tst_Background::tabLoadStates_data()
{
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("report");
    QTest::addColumn<int>("failureMessages");
    QTest::newRow("success") << false << true << 0;
    QTest::newRow("caught failure") << true << true << 1;
    // The basket: its connect-check reported already, no message of its own.
    QTest::newRow("caught failure, reported elsewhere") << true << false << 0;
}

// While the load runs the user cannot click into the grid, sees the busy animation and the
// grid shows nothing of the half-filled data set; afterwards all is back, the page's own
// finishing has run and a caught failure is reported once, after that finishing.
void tst_Background::tabLoadStates()
{
    QFETCH(bool, failed);
    QFETCH(bool, report);
    QFETCH(int, failureMessages);

    Page page;
    page.data.addField(QStringLiteral("STOK_KODU"), FieldType::String);
    page.data.open();
    page.busy.hide();
    page.load.setBusyIndicator(&page.busy);
    page.load.setDisabledControl(&page.grid);
    page.load.setDataSet(&page.data);
    page.load.setViewBinding([&] { --page.attached; }, [&] { ++page.attached; });
    page.load.setReportFailure(report);

    QSemaphore gate;
    int resets = 0;
    connect(&page.data, &DataSet::reset, this, [&] { ++resets; });
    page.load.setLoad(&page.connection, &page.session, [&](const TabLoad::Context &) {
        gate.acquire();
        const int row = page.data.appendRow();
        page.data.setString(row, 0, QStringLiteral("ABC-123"));
        return failed;
    });
    bool finishFailed = !failed;
    bool busyVisibleInFinish = false;
    page.load.setFinish([&](bool f) {
        finishFailed = f;
        busyVisibleInFinish = !page.busy.isHidden();
        m_events << QStringLiteral("finish");
    });
    QSignalSpy finished(&page.load, &TabLoad::finished);

    page.load.trigger();
    QVERIFY(page.load.isRunning());
    QVERIFY(!page.busy.isHidden());
    QVERIFY(!page.grid.isEnabled());
    QCOMPARE(page.attached, 0);
    QVERIFY(page.data.controlsDisabled());

    gate.release();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), failed);
    QVERIFY(!page.load.isRunning());
    QVERIFY(page.busy.isHidden());
    QVERIFY(page.grid.isEnabled());
    QCOMPARE(page.attached, 1);
    QVERIFY(!page.data.controlsDisabled());
    QCOMPARE(resets, 1); // the view reloads whole once, at the reattach
    QCOMPARE(finishFailed, failed);
    QVERIFY(busyVisibleInFinish);
    QCOMPARE(m_messages.size(), failureMessages);
    if (failureMessages) {
        QCOMPARE(m_messages.first().text,
                 QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
        QCOMPARE(m_messages.first().type, MessageError);
        QCOMPARE(m_events.first(), QStringLiteral("finish"));
    }
}

// A server error that the load routine lets pass: the grid is usable again before the
// error text appears, and no connection-failure message follows.
void tst_Background::tabLoadUncaughtError()
{
    Page page;
    page.load.setBusyIndicator(&page.busy);
    page.load.setDisabledControl(&page.grid);
    page.load.setDataSet(&page.data);
    page.load.setLoad(&page.connection, &page.session, [](const TabLoad::Context &) -> bool {
        throw std::runtime_error("KampanyaliVer2: erişim hatası");
    });
    bool gridEnabledAtMessage = false;
    Test::answerMessages([&](const ShownMessage &m) {
        m_messages << m;
        gridEnabledAtMessage = page.grid.isEnabled() && page.busy.isHidden();
        return int(ResultOk);
    });
    QSignalSpy finished(&page.load, &TabLoad::finished);
    page.load.trigger();
    QTRY_COMPARE(m_messages.size(), 1);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(m_messages.first().text, QStringLiteral("KampanyaliVer2: erişim hatası"));
    QVERIFY(gridEnabledAtMessage);
    QVERIFY(!page.data.controlsDisabled());
}

// Showing a page again while its load still runs queues one more load instead of starting a
// second fill of the same data set; further triggers in the meantime fold into that one.
void tst_Background::tabLoadTriggeredAgainWhileRunning()
{
    Page page;
    page.load.setBusyIndicator(&page.busy);
    page.load.setDisabledControl(&page.grid);
    page.load.setDataSet(&page.data);
    std::atomic<int> running = 0;
    std::atomic<int> maxRunning = 0;
    std::atomic<int> loads = 0;
    QSemaphore gate;
    page.load.setLoad(&page.connection, &page.session, [&](const TabLoad::Context &) {
        const int now = ++running;
        maxRunning = std::max(maxRunning.load(), now);
        gate.acquire();
        ++loads;
        --running;
        return false;
    });
    QSignalSpy finished(&page.load, &TabLoad::finished);
    QSignalSpy started(&page.load, &TabLoad::started);

    page.load.trigger();
    page.load.trigger();
    page.load.trigger();
    QCOMPARE(started.size(), 1);
    QVERIFY(page.load.isQueued());

    gate.release();
    QTRY_COMPARE(finished.size(), 1);
    QTRY_COMPARE(started.size(), 2); // the queued load starts after the first completed
    QVERIFY(!page.busy.isHidden());
    QVERIFY(!page.grid.isEnabled());
    gate.release();
    QTRY_COMPARE(finished.size(), 2);
    QTest::qWait(50);
    QCOMPARE(started.size(), 2);
    QCOMPARE(loads.load(), 2);
    QCOMPARE(maxRunning.load(), 1);
    QVERIFY(page.busy.isHidden());
    QVERIFY(page.grid.isEnabled());
}

// The connection clone and the session copy are made where the session is owned, at the
// trigger, so that a change of customer during a load cannot tear the copy.
void tst_Background::tabLoadPreparesOnUiThread()
{
    ServerConnection connection;
    connection.HostName = QStringLiteral("10.0.0.1");
    TSonucBilgisi session;
    session.setCARINO(1);
    TabLoad load;
    QThread *captureThread = nullptr;
    QThread *workThread = nullptr;
    QString searchText = QStringLiteral("FREN");
    QSemaphore gate;
    QString hostSeen;
    int customerNoSeen = 0;
    load.setLoad(
        &connection, &session,
        [&](const TabLoad::Context &context) {
            gate.acquire();
            workThread = QThread::currentThread();
            hostSeen = context.connection.HostName;
            customerNoSeen = context.session.CARINO();
            return context.captured.toString() != QStringLiteral("FREN");
        },
        [&] {
            captureThread = QThread::currentThread();
            return QVariant(searchText);
        });
    QSignalSpy finished(&load, &TabLoad::finished);
    load.trigger();
    // What the user-interface thread changes during the load is not what the load reads.
    searchText = QStringLiteral("BALATA");
    session.setCARINO(2);
    connection.HostName = QStringLiteral("10.0.0.2");
    gate.release();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(hostSeen, QStringLiteral("10.0.0.1"));
    QCOMPARE(customerNoSeen, 1);
    QThread *prepareThread = captureThread;
    QCOMPARE(prepareThread, QThread::currentThread());
    QVERIFY(workThread && workThread != QThread::currentThread());
}

// With the real grid: detached and disabled while the worker fills the data set (it shows no
// rows and reads nothing), attached again with the new rows afterwards.
void tst_Background::tabLoadWithGrid()
{
    DataSet data;
    data.addField(QStringLiteral("STOK_KODU"), FieldType::String);
    data.open();
    DataGrid grid;
    grid.setColumns({{.field = QStringLiteral("STOK_KODU"), .caption = QStringLiteral("Kod")}});
    grid.setDataSet(&data);
    grid.resize(300, 200);
    grid.show();
    ServerConnection connection;
    TSonucBilgisi session;
    TabLoad load;
    load.setGrid(&grid);
    load.setDataSet(&data);
    QSemaphore gate;
    load.setLoad(&connection, &session, [&](const TabLoad::Context &) {
        gate.acquire();
        for (int i = 0; i < 3; ++i)
            data.setString(data.appendRow(), 0, QStringLiteral("K%1").arg(i));
        return false;
    });
    QSignalSpy finished(&load, &TabLoad::finished);
    load.trigger();
    QVERIFY(!grid.isAttached());
    QVERIFY(!grid.isEnabled());
    QVERIFY(grid.isUpdating());
    gate.release();
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(grid.isAttached());
    QVERIFY(grid.isEnabled());
    QVERIFY(!grid.isUpdating());
    QCOMPARE(grid.rowCount(), 3);
}

// Showing a page while the server cannot be reached: the connect attempts stay quiet, then
// the page's one failure message; the grid is usable again and the data set
// keeps what it held.
void tst_Background::tabLoadServerUnreachable()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    ServerConnection bagc;
    bagc.HostName = QStringLiteral("127.0.0.1");
    bagc.Port = QString::number(probe.serverPort());
    probe.close();
    TSonucBilgisi sbilgi;

    DataSet data;
    data.addField(QStringLiteral("STOK_KODU"), FieldType::String);
    data.open();
    data.setString(data.appendRow(), 0, QStringLiteral("ONCEKI"));
    QWidget grid;
    QLabel busy;
    TabLoad load;
    load.setBusyIndicator(&busy);
    load.setDisabledControl(&grid);
    load.setDataSet(&data);
    load.setLoad(&bagc, &sbilgi, [&](const TabLoad::Context &context) {
        const bool opened = RemoteCall::run(context.connection, &context.session, 0,
                                            [&](ServerMethodsClient &client, SessionCopy &s) {
                                                client.YenilerVer2(s->CARINO(), &data);
                                            });
        return !opened;
    });
    bagc.connectRetry = {3, 10, {}};
    QSignalSpy finished(&load, &TabLoad::finished);
    load.trigger();
    QTRY_COMPARE(finished.size(), 1);

    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.last().text,
             QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
    QVERIFY(grid.isEnabled());
    QVERIFY(busy.isHidden());
    QCOMPARE(data.rowCount(), 1);
    QCOMPARE(data.stringAt(0, 0), QStringLiteral("ONCEKI"));
    QVERIFY(bagc.HostName == QStringLiteral("127.0.0.1") && !bagc.isOpen());
}

// A load whose capture fails never starts: the error is shown once and the load ends as
// failed, so that whoever waits for the page to settle is not left waiting.
void tst_Background::tabLoadCaptureErrorEndsTheLoad()
{
    Page page;
    page.busy.hide();
    page.load.setBusyIndicator(&page.busy);
    page.load.setDisabledControl(&page.grid);
    bool loaded = false;
    page.load.setLoad(
        &page.connection, &page.session,
        [&](const TabLoad::Context &) {
            loaded = true;
            return false;
        },
        []() -> QVariant { throw std::runtime_error("Arama metni okunamadı"); });
    QSignalSpy finished(&page.load, &TabLoad::finished);
    page.load.trigger();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(!page.load.isRunning());
    QTest::qWait(50);
    QVERIFY(!loaded);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, QStringLiteral("Arama metni okunamadı"));
    QVERIFY(page.busy.isHidden());
    QVERIFY(page.grid.isEnabled());
}

// A list that is not rows reaches the page's finishing through the load's result: only from
// the load that put it there, and not kept for the next load.
void tst_Background::tabLoadHandsResultToFinish()
{
    Page page;
    bool listed = true;
    page.load.setLoad(&page.connection, &page.session, [&](const TabLoad::Context &context) {
        if (listed)
            context.result = QStringList{QStringLiteral("Kampanya"), QStringLiteral("Duyuru")};
        return false;
    });
    std::optional<QStringList> seen;
    page.load.setFinish([&](bool) {
        const auto *list = std::any_cast<QStringList>(&page.load.lastResult());
        seen = list ? std::optional(*list) : std::nullopt;
    });
    QSignalSpy finished(&page.load, &TabLoad::finished);
    page.load.trigger();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(seen,
             std::optional(QStringList{QStringLiteral("Kampanya"), QStringLiteral("Duyuru")}));
    QVERIFY(!page.load.lastResult().has_value());

    listed = false;
    page.load.trigger();
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(seen, std::nullopt);
}

QTEST_MAIN(tst_Background)
#include "tst_background.moc"

// A call that fails in the transport: one dialog, the dealer's sentence in front and the
// transport's text behind "Ayrıntılar". A silent server gives up after the call time-out.
void tst_Background::outageShowsOneSentenceWithDetails_data()
{
    QTest::addColumn<bool>("silentPeer");
    QTest::addColumn<QString>("technical");
    QTest::newRow("closed port") << false << QStringLiteral("bağlantı reddedildi");
    QTest::newRow("silent peer") << true << QStringLiteral("1 saniye içinde yanıt vermedi");
}

void tst_Background::outageShowsOneSentenceWithDetails()
{
    QFETCH(bool, silentPeer);
    QFETCH(QString, technical);

    QTcpServer peer; // accepts and never answers
    QList<QTcpSocket *> accepted;
    connect(&peer, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *s = peer.nextPendingConnection())
            accepted << s;
    });
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    const quint16 port = peer.serverPort();
    if (!silentPeer)
        peer.close();

    ServerConnection connection;
    connection.HostName = QStringLiteral("127.0.0.1");
    connection.Port = QString::number(port);
    connection.callTimeoutMs = 400;

    QElapsedTimer clock;
    clock.start();
    bool completed = false;
    runInBackground(
        [&connection] {
            RemoteCall::runDirect(connection, nullptr,
                                  [](ServerMethodsClient &client, SessionCopy &) {
                                      client.EchoString(QStringLiteral("merhaba"));
                                  });
        },
        nullptr, [&] { completed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(completed && !m_messages.isEmpty(), 10000);
    QTest::qWait(50);
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, ServerUnreachableMessage);
    QCOMPARE(m_messages.first().type, MessageError);
    QVERIFY2(m_messages.first().details.contains(technical), qPrintable(m_messages.first().details));
    qDeleteAll(accepted);
}
