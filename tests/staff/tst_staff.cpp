// SPDX-License-Identifier: LicenseRef-Mervak
// The sales staff's windows against the reference server: the customer selection with its
// counts, search and choice, the balances and PDF reports opened from it, the reports
// window, and what the server lets each kind of user see.
#include "appcore/backgroundtask.h"
#include "appcore/endprocess.h"
#include "appcore/webbrowser.h"
#include "common/connectcheck.h"
#include "common/messagedialog.h"
#include "common/remotecall.h"
#include "orders/orderbalanceswindow.h"
#include "orders/quickorderlist.h"
#include "remote/dataset.h"
#include "remote/displayformat.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "staff/customerselectionwindow.h"
#include "staff/datedialog.h"
#include "staff/reportdownload.h"
#include "staff/reportswindow.h"
#include "staff/staffcolumns.h"
#include "support/desktopstandin.h"
#include "support/freeport.h"
#include "support/messageanswerer.h"
#include "support/testserver.h"
#include "support/testshell.h"
#include "support/widgetfinder.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

using namespace Mervak;
using Mervak::Test::findNamed;
using Mervak::Test::TestServer;
using namespace Qt::StringLiterals;

namespace {

const QString RepComputer = QStringLiteral("DEMO-TIP1");
// Computer whose session the type 2 rows of the data tables use; its user sees more customers than
// RepComputer's, as representativeSeesOwnCustomers checks.
const QString ManagerComputer = QStringLiteral("DEMO-TIP2");
// Computer whose session has MusteriTipi 0; dealersAreRefused expects every staff method to refuse
// it.
const QString DealerComputer = QStringLiteral("DEMO-TIP0");
// Registered by initTestCase for the user CARISIZ, so its session lists no customers and has an
// empty basket.
const QString LoneRepComputer = QStringLiteral("TEST-TIP1-CARISIZ");

double num(const DataSet &ds, int row, const char *field)
{
    // Looks the field up by name on every call, so callers can pass any column of whichever data
    // set a window has loaded.
    return ds.doubleAt(row, ds.fieldIndex(QString::fromLatin1(field)));
}

QString text(const DataSet &ds, int row, const char *field)
{
    // Uses the data set's display text rather than the raw value, which is what the grids and the
    // session fields are compared against.
    return ds.displayText(row, ds.fieldIndex(QString::fromLatin1(field)));
}

// Accepts the next date dialog once it runs, after \a adjust had its say.
void acceptDateDialog(CustomerSelectionWindow &window, std::function<void(DateDialog *)> adjust = {})
{
    // Qt::SingleShotConnection drops the connection after the first dialog, so each call affects
    // only the next date dialog the window shows, and a later report entry is not accepted by a
    // stale handler.
    QObject::connect(
        &window, &CustomerSelectionWindow::dateDialogAboutToShow, &window,
        [adjust](DateDialog *dialog) {
            // adjust runs before the dialog is shown, so dates set here are what the report
            // request picks up and isSingleDate already reflects the entry's mode.
            if (adjust)
                adjust(dialog);
            // The click is deferred to the event loop the dialog runs, because clicking before the
            // dialog executes would be lost when it starts; using the dialog as context drops the
            // click if the dialog is destroyed first.
            QTimer::singleShot(0, dialog, [dialog] {
                findNamed<QPushButton>(*dialog, u"chooseButton"_s)->click();
            });
        },
        Qt::SingleShotConnection);
}

} // namespace

// Each slot below is one Qt Test function run in declaration order against the shared server and
// shell; the _data slots feed the same-named tests one row per QTest::newRow.
class tst_Staff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests; every later test relies on the server, the temporary home and
    // the CARISIZ user it sets up.
    void initTestCase();
    void cleanupTestCase();
    // Runs before every test and resets the recorders, so each test's checks of m_messages,
    // m_exitCodes and m_desktop only see its own events.
    void init();
    void cleanup();

    // The search text goes without the dotless ı and without surrounding blanks.
    void searchText_data();
    void searchText();
    // Enter in an empty edit lists every customer the user may see, as "Tüm Cariler" does.
    void enterInEmptyEditListsAll();
    // The counts on the buttons: the basket's caption stays empty at 0, the states show theirs.
    void counts();
    void basketCountZeroLeavesCaptionEmpty();
    // A state button lists the customers with orders in that state.
    void stateListsCustomersInState();
    // The details panel shows the focused customer and hides when nothing is focused.
    void detailsFollowFocus();
    // Choosing writes CARINO, carikod and CariAdi; a row without a customer number cannot
    // be chosen; "Vazgeç", the close box and Escape close without a choice, the session as
    // it was and the program running (the caller decides what follows).
    void chooseWritesSession();
    void rowWithoutNumberCannotBeChosen();
    void cancelLeavesSession_data();
    void cancelLeavesSession();
    // A server that cannot be reached is told once; the list stays as it was.
    void unreachableServerKeepsList();
    // "Bakiyelerini Göster": the focused customer's lines, the columns by user type.
    void balancesOfFocusedCustomer_data();
    void balancesOfFocusedCustomer();
    // The date dialog: the period's end has its own label; single dates hide it.
    void dateDialogLabels();
    // What the report entries send.
    void reportRequests_data();
    void reportRequests();
    void reportWithoutCustomerIsNotRequested();
    // Each report of each customer has a file of its own: report 6 of customer 4 and report 7
    // of customer 3 no longer meet in one file.
    void reportFileNames_data();
    void reportFileNames();
    void reportDownloadsAndOpens();
    // A failed download keeps the earlier report and opens nothing.
    void failedDownloadKeepsEarlierFile();
    // The received orders are grouped by representative, collapsed, with each one's sums.
    void receivedOrdersGroupedByRepresentative();
    // "Göster" loads only the report of the tab in front.
    void showLoadsActiveTabOnly();
    // Every staff grid shows Turkish captions, none a field name of the server.
    void staffCaptions_data();
    void staffCaptions();
    void captionOfField_data();
    void captionOfField();
    // "Excel Kaydet" and "PDF" of the reports write the report in front as a workbook and a
    // PDF with the whole total; the footer's box is wide enough for it on the screen too.
    void reportExports_data();
    void reportExports();
    // The server: staff only, and a representative sees his own customers only.
    void dealersAreRefused_data();
    void dealersAreRefused();
    void representativeSeesOwnCustomers();
    void representativeReportsOnOwnCustomersOnly();

private:
    // Loads the server's session for computerId into the shell, so the windows created afterwards
    // act as that computer's user.
    void useComputer(const QString &computerId);
    std::unique_ptr<CustomerSelectionWindow> selectionWindow();
    // Returns true only when the list loaded and its customersLoaded signal reported success.
    bool waitForList(CustomerSelectionWindow &window, const std::function<void()> &start);
    // Fetches the customers the given computer's user may see, straight from the server, as the
    // reference the window's lists are compared with.
    std::unique_ptr<DataSet> customersOf(const QString &computerId);

    // One demo server for the whole run; its connection is handed to the shell and used for the
    // direct reference calls.
    TestServer m_server;
    // Created after the server starts and destroyed before it stops; every window under test takes
    // its session and connection from it.
    std::unique_ptr<TestShell> m_shell;
    // Becomes HOME for the run, so report files and configuration land in a folder removed at the
    // end.
    QTemporaryDir m_home;
    // Every message box shown during the current test, in order; many tests require it to be empty
    // or to hold exactly one error.
    QList<ShownMessage> m_messages;
    // Exit codes passed to ProcessEnd during the current test; an empty list means nothing asked
    // the program to end.
    QList<int> m_exitCodes;
    // Kept so cleanup can drop the connection init made; otherwise each test would add another
    // recorder to ProcessEnd.
    QMetaObject::Connection m_exitWatch;
    // Stands in for the PDF viewer: the files it was asked to open.
    Mervak::Test::DesktopStandIn m_desktop;
    QStringList openedFiles() const;
};

void tst_Staff::initTestCase()
{
    // The default locale is Turkish so number formatting matches what the windows show, for
    // example the comma decimal separator detailsFollowFocus checks.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY(m_home.isValid());
    // Every other test needs the server; QVERIFY2 stops the run here with the server's own errors
    // when it cannot start.
    QVERIFY2(m_server.startDemo(), qPrintable(m_server.errors()));
    // The reports are written into the documents folder of this home.
    qputenv("HOME", m_home.path().toLocal8Bit());
    // Configuration also goes under the temporary home, so settings written during the run stay
    // out of the real user's folder.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toLocal8Bit());
    // A representative without customers of his own.
    QString output;
    // Adds user CARISIZ of type 1 with CARINO 1001 to the server's database through the command
    // line; a non-zero exit code fails the whole run.
    QCOMPARE(TestServer::run({QStringLiteral("--db"), m_server.database(),
                              QStringLiteral("user-add"), QStringLiteral("--name"),
                              QStringLiteral("CARISIZ"), QStringLiteral("--password"),
                              QStringLiteral("CARISIZ"), QStringLiteral("--type"),
                              QStringLiteral("1"), QStringLiteral("--carino"),
                              QStringLiteral("1001")},
                             &output),
             0);
    // Binds LoneRepComputer to that user, so m_server.session(LoneRepComputer) gives a session of
    // a type 1 user owning no customers.
    QCOMPARE(TestServer::run({QStringLiteral("--db"), m_server.database(),
                              QStringLiteral("computer-add"), LoneRepComputer,
                              QStringLiteral("CARISIZ")},
                             &output),
             0);
    // The same retry setting the unreachable connections below use, set before the shell takes the
    // connection.
    m_server.connection().connectRetry = {2, 0, {}};
    m_shell = std::make_unique<TestShell>();
    m_shell->setConnection(&m_server.connection());
}

void tst_Staff::cleanupTestCase()
{
    // Removes the message answerer before teardown, so a message shown after this point is not
    // recorded into a test's list.
    Test::answerMessages({});
    // Waits for background tasks first, because they use the shell and the server connection that
    // are destroyed next.
    backgroundPool()->waitForDone();
    // The shell goes before the server stops, so nothing it owns still holds a connection to a
    // stopped server.
    m_shell.reset();
    m_server.stop();
}

void tst_Staff::init()
{
    m_messages.clear();
    m_exitCodes.clear();
    m_desktop.opened.clear();
    m_desktop.setOpens(true);
    // Each message is recorded and answered with ResultOk at once, so no test blocks on a modal
    // box.
    Test::answerMessages([this](const ShownMessage &m) {
        m_messages << m;
        return int(ResultOk);
    });
    // Recording exit requests instead of ending lets the cancel and choose tests check that
    // closing the selection window leaves the program running.
    m_exitWatch = connect(ProcessEnd::instance(), &ProcessEnd::requested, this,
                          [this](int code) { m_exitCodes << code; });
    // RepComputer is the default user; tests needing another type call useComputer again at their
    // start.
    useComputer(RepComputer);
}

void tst_Staff::cleanup()
{
    disconnect(m_exitWatch);
    // Waits for the tasks a test started and then delivers their queued results, so a late load
    // cannot land in the next test's window or recorders.
    backgroundPool()->waitForDone();
    QCoreApplication::processEvents();
}

QStringList tst_Staff::openedFiles() const
{
    QStringList files;
    for (const QUrl &url : m_desktop.opened)
        files << url.toLocalFile();
    return files;
}

void tst_Staff::useComputer(const QString &computerId)
{
    m_shell->session().copyFrom(m_server.session(computerId));
    // A session without a positive Sirano means the computer is not known to the server, and
    // everything the test does with it would be meaningless.
    QVERIFY2(m_shell->session().Sirano() > 0, qPrintable(computerId));
}

std::unique_ptr<CustomerSelectionWindow> tst_Staff::selectionWindow()
{
    // The shell is passed both as the window's context and as its Qt parent; the returned
    // unique_ptr still deletes the window at the end of the test.
    auto window = std::make_unique<CustomerSelectionWindow>(*m_shell, m_shell.get());
    window->resize(1300, 700);
    return window;
}

bool tst_Staff::waitForList(CustomerSelectionWindow &window, const std::function<void()> &start)
{
    // The spy is created before start runs, so an emission made synchronously inside start is
    // caught as well.
    QSignalSpy loaded(&window, &CustomerSelectionWindow::customersLoaded);
    start();
    // If start already produced a signal no wait happens; otherwise it waits up to 30 s. The
    // short-circuit keeps last() from being read on an empty spy, and the success flag of the
    // latest emission is returned.
    return (!loaded.isEmpty() || loaded.wait(30000)) && loaded.last().first().toBool();
}

std::unique_ptr<DataSet> tst_Staff::customersOf(const QString &computerId)
{
    const TSonucBilgisi session = m_server.session(computerId);
    auto rows = std::make_unique<DataSet>();
    // The search text is empty, the same request an empty search edit makes, as
    // enterInEmptyEditListsAll checks by comparing row counts; Use::Clone works on a copy of the
    // session so the shell's session stays untouched.
    RemoteCall::runDirect(
        m_server.connection(), &session,
        [&](ServerMethodsClient &client, SessionCopy &copy) {
            client.CariAra(std::move(copy), QString(), rows.get());
        },
        RemoteCall::Use::Clone);
    return rows;
}

void tst_Staff::searchText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    // Plain text is sent as typed.
    QTest::newRow("plain") << QStringLiteral("OTO") << QStringLiteral("OTO");
    // Only the dotless ı is replaced by i; the ç is kept, so "kılıç" becomes "kiliç".
    QTest::newRow("dotless ı") << QStringLiteral("kılıç") << QStringLiteral("kiliç");
    // Blanks are trimmed before the replacement, so "  ışık  " becomes "işik".
    QTest::newRow("blanks") << QStringLiteral("  ışık  ") << QStringLiteral("işik");
    // An empty text stays empty rather than turning into a blank.
    QTest::newRow("empty") << QString() << QString();
}

void tst_Staff::searchText()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QCOMPARE(CustomerSelectionWindow::searchTextToSend(typed), sent);
}

void tst_Staff::enterInEmptyEditListsAll()
{
    // The manager's computer is used because it sees more than five customers, so the narrowing
    // later in this test can show.
    useComputer(ManagerComputer);
    auto window = selectionWindow();
    window->show();
    const int all = customersOf(ManagerComputer)->rowCount();
    QVERIFY(all > 5);

    // Blanks only count as an empty edit, so Enter lists everyone instead of searching for spaces.
    findNamed<QLineEdit>(*window, u"searchEdit"_s)->setText(QStringLiteral("   "));
    QVERIFY(waitForList(*window, [&] {
        QTest::keyClick(findNamed<QLineEdit>(*window, u"searchEdit"_s), Qt::Key_Return);
    }));
    QCOMPARE(window->customers()->rowCount(), all);
    // The CARIKOD column's footer shows the row count.
    QCOMPARE(findNamed<DataGrid>(*window, u"customersGrid"_s)->footerText(QStringLiteral("CARIKOD")),
             QString::number(all));

    // A search narrows the list; the button lists everyone again and empties the edit.
    const QString code = text(*window->customers(), 0, "CARIKOD");
    findNamed<QLineEdit>(*window, u"searchEdit"_s)->setText(code);
    QVERIFY(waitForList(*window, [&] { window->searchCustomers(); }));
    QVERIFY(window->customers()->rowCount() < all);
    QVERIFY(waitForList(*window, [&] {
        findNamed<QPushButton>(*window, u"allCustomersButton"_s)->click();
    }));
    QCOMPARE(window->customers()->rowCount(), all);
    // The all-customers button empties the edit, so a later Enter would not reapply the old
    // search.
    QVERIFY(findNamed<QLineEdit>(*window, u"searchEdit"_s)->text().isEmpty());
    QVERIFY(m_messages.isEmpty());
}

void tst_Staff::counts()
{
    useComputer(ManagerComputer);
    auto window = selectionWindow();
    // Both counts are written without showing the window, so they do not depend on a list being
    // loaded.
    window->writeBasketCount();
    window->writeStateCounts();
    const TSonucBilgisi &session = m_shell->session();
    int basket = 0;
    TTusSonuclari expected;
    RemoteCall::runDirect(
        m_server.connection(), &session,
        [&](ServerMethodsClient &client, SessionCopy &copy) {
            // The first call gets a copy of its own, because copy is moved into the second call on
            // the next line.
            basket = client.SepetSayisi(RemoteCall::copySession(session));
            expected = *client.TusSonuclariVer(std::move(copy));
        },
        RemoteCall::Use::Clone);
    QVERIFY(basket > 0);
    // Button 1 carries the basket count; buttons 2 to 7 carry the six state counts in
    // TTusSonuclari's order, from Alindi to SevkEdildi.
    QCOMPARE(window->stateButton(1)->text(), QString::number(basket));
    QCOMPARE(window->stateButton(2)->text(), QString::number(expected.Alindi()));
    QCOMPARE(window->stateButton(3)->text(), QString::number(expected.Onaylandi()));
    QCOMPARE(window->stateButton(4)->text(), QString::number(expected.Goruldu()));
    QCOMPARE(window->stateButton(5)->text(), QString::number(expected.ParcaliHazirlandi()));
    QCOMPARE(window->stateButton(6)->text(), QString::number(expected.Hazirlandi()));
    QCOMPARE(window->stateButton(7)->text(), QString::number(expected.SevkEdildi()));
    // The all-customers button gets no count caption.
    QVERIFY(findNamed<QPushButton>(*window, u"allCustomersButton"_s)->text().isEmpty());
    QVERIFY(m_messages.isEmpty());
}

void tst_Staff::basketCountZeroLeavesCaptionEmpty()
{
    // The lone representative has nothing in his basket, so this checks the caption for a count of
    // 0.
    useComputer(LoneRepComputer);
    auto window = selectionWindow();
    window->writeBasketCount();
    window->writeStateCounts();
    QVERIFY(m_messages.isEmpty());
    // An empty basket leaves button 1 with no caption rather than "0".
    QCOMPARE(window->stateButton(1)->text(), QString());
    // The states show their 0.
    QCOMPARE(window->stateButton(2)->text(), QStringLiteral("0"));
}

void tst_Staff::stateListsCustomersInState()
{
    useComputer(ManagerComputer);
    auto window = selectionWindow();
    window->show();
    // Every state button must produce a successful load; only the basket list (state 1) is also
    // checked row by row, each row having a SEPET above 0.
    for (int state = 1; state <= 7; ++state) {
        QVERIFY(waitForList(*window, [&] { window->stateButton(state)->click(); }));
        const DataSet &rows = *window->customers();
        const char *field = state == 1 ? "SEPET" : nullptr;
        if (field) {
            for (int row = 0; row < rows.rowCount(); ++row)
                QVERIFY(num(rows, row, field) > 0);
        }
    }
    // The basket list gives the edit its focus back with the text selected.
    findNamed<QLineEdit>(*window, u"searchEdit"_s)->setText(QStringLiteral("ABC"));
    // With "ABC" in the edit, the basket list selects the whole edit text, so the next key typed
    // replaces it.
    QVERIFY(waitForList(*window, [&] { window->stateButton(1)->click(); }));
    QCOMPARE(findNamed<QLineEdit>(*window, u"searchEdit"_s)->selectedText(), QStringLiteral("ABC"));
    QVERIFY(m_messages.isEmpty());
}

void tst_Staff::detailsFollowFocus()
{
    auto window = selectionWindow();
    window->show();
    // The details panel is hidden before anything is listed and focused.
    QVERIFY(findNamed<QGroupBox>(*window, u"detailsPanel"_s)->isHidden());
    QVERIFY(waitForList(*window, [&] { window->listAllCustomers(); }));
    QVERIFY(window->customers()->rowCount() > 0);
    QVERIFY(findNamed<QGroupBox>(*window, u"detailsPanel"_s)->isVisible());
    const DataSet &rows = *window->customers();
    // The grid picks its own focused row after loading; the panel is compared with that row,
    // whichever it is.
    const int row = findNamed<DataGrid>(*window, u"customersGrid"_s)->focusedRow().row();
    QCOMPARE(window->detailText(QStringLiteral("carikod")), text(rows, row, "CARIKOD"));
    // ilce joins ILCE and IL with a slash, for example "Kadıköy/İstanbul".
    QCOMPARE(window->detailText(QStringLiteral("ilce")),
             text(rows, row, "ILCE") + u'/' + text(rows, row, "IL"));
    const QString balance = window->detailText(QStringLiteral("bakiye"));
    QVERIFY2(balance.endsWith(u' ' + text(rows, row, "DURUM")), qPrintable(balance));
    QVERIFY2(balance.contains(u','), qPrintable(balance)); // two decimals, Turkish style

    // A text that matches no customer gives an empty list, and with no focused row the panel hides
    // again.
    findNamed<QLineEdit>(*window, u"searchEdit"_s)->setText(QStringLiteral("BÖYLE BİR CARİ YOK ZZZ"));
    QVERIFY(waitForList(*window, [&] { window->searchCustomers(); }));
    QCOMPARE(window->customers()->rowCount(), 0);
    QVERIFY(findNamed<QGroupBox>(*window, u"detailsPanel"_s)->isHidden());
}

void tst_Staff::chooseWritesSession()
{
    auto window = selectionWindow();
    window->show();
    QVERIFY(waitForList(*window, [&] { window->listAllCustomers(); }));
    const DataSet &rows = *window->customers();
    QVERIFY(rows.rowCount() > 1);
    // The last row is taken so its customer is likely to differ from the session's; the next check
    // makes sure of it, otherwise a session left unchanged would pass unnoticed.
    const int row = findNamed<DataGrid>(*window, u"customersGrid"_s)->rows().back();
    QVERIFY(findNamed<DataGrid>(*window, u"customersGrid"_s)->focusRow(row));
    const int customerNo = int(num(rows, row, "CARINO"));
    QVERIFY(customerNo != m_shell->session().CARINO());
    // Choosing accepts the window and writes the row's CARINO, CARIKOD and CARIADI into the
    // shell's session.
    findNamed<QPushButton>(*window, u"chooseButton"_s)->click();
    QCOMPARE(window->result(), int(QDialog::Accepted));
    QCOMPARE(m_shell->session().CARINO(), customerNo);
    QCOMPARE(m_shell->session().carikod(), text(rows, row, "CARIKOD"));
    QCOMPARE(m_shell->session().CariAdi(), text(rows, row, "CARIADI"));
    // Choosing does not ask the program to end.
    QVERIFY(m_exitCodes.isEmpty());
}

void tst_Staff::rowWithoutNumberCannotBeChosen()
{
    auto window = selectionWindow();
    window->show();
    // The window's own data set is rebuilt as a single row with CARINO 0 and code "BOS", so no
    // server row is involved.
    DataSet *rows = window->customers();
    // The rebuild is bracketed by disableControls and enableControls, so the grid is pointed at
    // the finished one-row set.
    rows->disableControls();
    rows->clear();
    const int customerNo = rows->addField(QStringLiteral("CARINO"), FieldType::Integer);
    const int code = rows->addField(QStringLiteral("CARIKOD"), FieldType::String, 25);
    rows->open();
    const int row = rows->appendRow();
    rows->setInt(row, customerNo, 0);
    rows->setString(row, code, QStringLiteral("BOS"));
    rows->enableControls();
    QVERIFY(findNamed<DataGrid>(*window, u"customersGrid"_s)->focusRow(row));
    // The session is copied before the click, so any field the choice might write shows up in the
    // comparisons.
    TSonucBilgisi before;
    before.copyFrom(m_shell->session());
    findNamed<QPushButton>(*window, u"chooseButton"_s)->click();
    // A row whose CARINO is 0 cannot be chosen: the window stays open, its result stays 0 and the
    // session keeps its CARINO and carikod.
    QVERIFY(window->isVisible());
    QCOMPARE(window->result(), 0);
    QCOMPARE(m_shell->session().CARINO(), before.CARINO());
    QCOMPARE(m_shell->session().carikod(), before.carikod());
}

void tst_Staff::cancelLeavesSession_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Vazgeç") << "button";
    QTest::newRow("close box") << "close";
    QTest::newRow("Escape") << "escape";
}

void tst_Staff::cancelLeavesSession()
{
    QFETCH(QString, how);
    auto window = selectionWindow();
    window->show();
    // Waiting for exposure lets the Escape key and the close request reach a window that is really
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(waitForList(*window, [&] { window->listAllCustomers(); }));
    TSonucBilgisi before;
    before.copyFrom(m_shell->session());
    // Another customer focused: only a choice may take it.
    const DataSet &rows = *window->customers();
    const int customerNoField = rows.fieldIndex(QStringLiteral("CARINO"));
    // Focuses the first row whose customer differs from the session's; had the window written the
    // focused row on closing, the comparisons below would catch it.
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (int(rows.intAt(row, customerNoField)) != before.CARINO()) {
            QVERIFY(findNamed<DataGrid>(*window, u"customersGrid"_s)->focusRow(row));
            break;
        }
    }
    // The three data rows close by the cancel button, the close box and Escape; each must reject
    // without changing the session or asking the program to end.
    if (how == QLatin1String("button"))
        findNamed<QPushButton>(*window, u"cancelButton"_s)->click();
    else if (how == QLatin1String("close"))
        window->close();
    else
        QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), int(QDialog::Rejected));
    QVERIFY(m_exitCodes.isEmpty());
    QCOMPARE(m_shell->session().CARINO(), before.CARINO());
    QCOMPARE(m_shell->session().carikod(), before.carikod());
    QCOMPARE(m_shell->session().CariAdi(), before.CariAdi());
}

void tst_Staff::unreachableServerKeepsList()
{
    auto window = selectionWindow();
    window->show();
    QVERIFY(waitForList(*window, [&] { window->listAllCustomers(); }));
    const int shown = window->customers()->rowCount();
    QVERIFY(shown > 0);

    // A connection to a free local port, where nothing listens, so every call on it fails to
    // connect.
    ServerConnection nowhere;
    nowhere.HostName = QStringLiteral("127.0.0.1");
    nowhere.Port = QString::number(Mervak::Test::freePort());
    nowhere.connectRetry = {2, 0, {}};
    // Only the shell's connection changes; the window keeps its loaded list while the search runs
    // through the unreachable one.
    m_shell->setConnection(&nowhere);
    QSignalSpy loaded(window.get(), &CustomerSelectionWindow::customersLoaded);
    window->searchCustomers();
    QVERIFY(loaded.wait(30000));
    // The server connection goes back right after the wait, before the checks, so later steps and
    // tests still reach the server even when a check fails.
    m_shell->setConnection(&m_server.connection());
    // The failed search reports false and leaves the earlier rows in place.
    QCOMPARE(loaded.first().first().toBool(), false);
    QCOMPARE(window->customers()->rowCount(), shown);
    // Exactly one message: the connection failure is told once, not once per retry.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text,
             QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
    QCOMPARE(m_messages.first().type, MessageError);
}

void tst_Staff::balancesOfFocusedCustomer_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<bool>("managerColumns");
    // The representative's balances lack the ILKFIYAT column and the price action; the manager's
    // have both.
    QTest::newRow("type 1") << RepComputer << false;
    QTest::newRow("type 2") << ManagerComputer << true;
}

void tst_Staff::balancesOfFocusedCustomer()
{
    QFETCH(QString, computer);
    QFETCH(bool, managerColumns);
    useComputer(computer);
    auto window = selectionWindow();
    window->show();
    QVERIFY(waitForList(*window, [&] { window->listAllCustomers(); }));
    // A customer other than the session's, with open balances.
    const DataSet &rows = *window->customers();
    int chosen = -1;
    // Looks for the first customer other than the session's whose balances are not empty, asking
    // the server directly without a session.
    for (int row = 0; row < rows.rowCount() && chosen < 0; ++row) {
        const int customerNo = int(num(rows, row, "CARINO"));
        if (customerNo == m_shell->session().CARINO())
            continue;
        DataSet balances;
        RemoteCall::runDirect(
            m_server.connection(), nullptr,
            [&](ServerMethodsClient &client, SessionCopy &) {
                client.BakiyelerVer2(customerNo, &balances);
            },
            RemoteCall::Use::Clone);
        if (balances.rowCount() > 0)
            chosen = row;
    }
    QVERIFY(chosen >= 0);
    QVERIFY(findNamed<DataGrid>(*window, u"customersGrid"_s)->focusRow(chosen));
    const int customerNo = int(num(rows, chosen, "CARINO"));

    // A QPointer, because the balances window is created by the selection window; the pointer
    // turns null once that window is deleted.
    QPointer<OrderBalancesWindow> balances;
    // balancesAboutToShow hands over the window before it loads, so the spy on balancesLoaded
    // exists before the load can finish.
    connect(window.get(), &CustomerSelectionWindow::balancesAboutToShow, this,
            [&](OrderBalancesWindow *w) { balances = w; });
    findNamed<QAction>(*window, u"balancesAction"_s)->trigger();
    QVERIFY(balances);
    QSignalSpy loaded(balances.data(), &OrderBalancesWindow::balancesLoaded);
    QVERIFY(loaded.wait(30000));
    QVERIFY(loaded.first().first().toBool());
    QVERIFY(balances->balances()->rowCount() > 0);
    // The customer's lines, not the session's: the session itself is unchanged.
    QVERIFY(m_shell->session().CARINO() != customerNo);
    QVERIFY(balances->windowTitle().contains(text(rows, chosen, "CARIADI")));
    const DataGrid *grid = balances->balancesGrid();
    // For ILKFIYAT, shown and offered both follow the user type, so a type 1 user cannot add the
    // column back either.
    QCOMPARE(grid->isColumnShown(QStringLiteral("ILKFIYAT")), managerColumns);
    QCOMPARE(grid->isColumnOffered(QStringLiteral("ILKFIYAT")), managerColumns);
    QCOMPARE(findNamed<QAction>(*balances, u"priceAction"_s)->isVisible(), managerColumns);
    // The three quantity columns are shown for both user types.
    for (const char *field : {"ELDEKI", "ALINANSIPARIS", "VERILENSIPARIS"})
        QVERIFY2(grid->isColumnShown(QString::fromLatin1(field)), field);
    balances->close();
    // Closing deletes the balances window, which the QPointer observes becoming null.
    QTRY_VERIFY(!balances);
}

void tst_Staff::dateDialogLabels()
{
    DateDialog dialog;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tarih Seç"));
    QCOMPARE(findNamed<QLabel>(dialog, u"secondDateLabel"_s)->text(), QStringLiteral("Tarih 2:"));
    // The first date starts at today.
    QCOMPARE(dialog.firstDate(), QDate::currentDate());
    findNamed<QDateEdit>(dialog, u"secondDateEdit"_s)->setDate(QDate::currentDate().addDays(5));
    QCOMPARE(dialog.secondDate(), QDate::currentDate().addDays(5));
    dialog.setSingleDate(true);
    QVERIFY(!findNamed<QLabel>(dialog, u"secondDateLabel"_s)->isVisible());
    QVERIFY(!findNamed<QDateEdit>(dialog, u"secondDateEdit"_s)->isVisible());
    // In single-date mode the second date edit and its label are hidden and secondDate returns the
    // first date, so callers can always read both.
    QCOMPARE(dialog.secondDate(), dialog.firstDate());
    // Enter in a date chooses.
    findNamed<QDateEdit>(dialog, u"firstDateEdit"_s)->setFocus();
    // The key goes to the date edit's inner line edit, where a real Enter lands, and it accepts
    // and closes the dialog.
    QTest::keyClick(findNamed<QDateEdit>(dialog, u"firstDateEdit"_s)->findChild<QLineEdit *>(),
                    Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void tst_Staff::reportRequests_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("report");
    QTest::addColumn<bool>("focusedCustomer");
    QTest::addColumn<bool>("period");
    // The receivables entry sends a fixed representative by user type: "TEMSILCI" for type 1 and
    // "." for type 2.
    QTest::addColumn<QString>("representative"); // "*": the focused row's SATICISI
    // The summary sends report 6 for the focused customer with a single date; the sales table
    // sends report 7 for the focused customer with a period.
    QTest::newRow("summary") << RepComputer << "summaryAction" << 6 << true << false << "*";
    QTest::newRow("sales table") << RepComputer << "salesTableAction" << 7 << true << true << "*";
    // Receivables send report 6 without a customer, CARINO 0.
    QTest::newRow("receivables type 1")
        << RepComputer << "receivablesAction" << 6 << false << false << "TEMSILCI";
    QTest::newRow("receivables type 2")
        << ManagerComputer << "receivablesAction" << 6 << false << false << ".";
}

void tst_Staff::reportRequests()
{
    QFETCH(QString, computer);
    QFETCH(QString, entry);
    QFETCH(int, report);
    QFETCH(bool, focusedCustomer);
    QFETCH(bool, period);
    QFETCH(QString, representative);
    useComputer(computer);
    auto window = selectionWindow();
    window->show();
    QVERIFY(waitForList(*window, [&] { window->listAllCustomers(); }));
    const DataSet &rows = *window->customers();
    // The last row is focused, so the request's customer and representative must come from that
    // row, not from the first.
    const int row = findNamed<DataGrid>(*window, u"customersGrid"_s)->rows().back();
    QVERIFY(findNamed<DataGrid>(*window, u"customersGrid"_s)->focusRow(row));

    // Both dates lie in the past and differ, so a request that kept today's defaults or swapped
    // the two would not match.
    const QDate from = QDate::currentDate().addDays(-40);
    const QDate to = QDate::currentDate().addDays(-2);
    bool secondShown = true;
    acceptDateDialog(*window, [&](DateDialog *dialog) {
        findNamed<QDateEdit>(*dialog, u"firstDateEdit"_s)->setDate(from);
        findNamed<QDateEdit>(*dialog, u"secondDateEdit"_s)->setDate(to);
        // Records whether the entry asks for a period; period in the data row must agree.
        secondShown = !dialog->isSingleDate();
    });
    QSignalSpy finished(window.get(), &CustomerSelectionWindow::reportFinished);
    // The entries are found by object name; this triggers the same action the menu does.
    window->findChild<QAction *>(entry)->trigger();
    QVERIFY(finished.wait(30000));
    QCOMPARE(secondShown, period);

    const ReportRequest &sent = window->lastReportRequest();
    QCOMPARE(int(sent.report), report);
    QCOMPARE(sent.userNo, m_shell->session().Sirano());
    QCOMPARE(sent.customerNo, focusedCustomer ? int(num(rows, row, "CARINO")) : 0);
    QCOMPARE(sent.representative,
             representative == u'*' ? text(rows, row, "SATICISI") : representative);
    // The request always starts at the first date; with a single date the end equals the start,
    // for example from today-40 to today-40.
    QCOMPARE(sent.from, from);
    // Single dates go as start and end alike.
    QCOMPARE(sent.to, period ? to : from);

    // reportFinished carries the written file's path, which must be the one reportFilePath names
    // for that report and customer.
    const QString path = finished.first().first().toString();
    QCOMPARE(path, reportFilePath(PdfReport(report), sent.customerNo));
    // Exactly one file is opened, the report just written.
    QCOMPARE(openedFiles(), QStringList{path});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file starts with the PDF header, so what was saved is the report and not an error text.
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(m_messages.isEmpty());
}

void tst_Staff::reportWithoutCustomerIsNotRequested()
{
    auto window = selectionWindow();
    window->show();
    bool asked = false;
    // Counts whether a date dialog appears at all; with no customer focused, the entries must stop
    // before asking for dates.
    connect(window.get(), &CustomerSelectionWindow::dateDialogAboutToShow, this,
            [&](DateDialog *) { asked = true; });
    // Nothing listed, nothing focused.
    findNamed<QAction>(*window, u"summaryAction"_s)->trigger();
    findNamed<QAction>(*window, u"salesTableAction"_s)->trigger();
    QVERIFY(!asked);
    // With nothing requested, nothing is opened.
    QVERIFY(m_desktop.opened.isEmpty());
}

void tst_Staff::reportFileNames_data()
{
    QTest::addColumn<int>("report");
    QTest::addColumn<int>("customerNo");
    QTest::addColumn<QString>("name");
    // Names are rapor, then the report number, an underscore and the customer number, then .pdf:
    // report 6 of customer 4 gives "rapor6_4.pdf".
    QTest::newRow("report 6 of customer 4") << 6 << 4 << "rapor6_4.pdf";
    QTest::newRow("report 7 of customer 3") << 7 << 3 << "rapor7_3.pdf";
    QTest::newRow("report 6 of customer 1234") << 6 << 1234 << "rapor6_1234.pdf";
    QTest::newRow("report 7 of customer 12") << 7 << 12 << "rapor7_12.pdf";
    // A report without a customer still has a name of its own, with 0 as the customer number.
    QTest::newRow("report 6 without customer") << 6 << 0 << "rapor6_0.pdf";
}

void tst_Staff::reportFileNames()
{
    QFETCH(int, report);
    QFETCH(int, customerNo);
    QFETCH(QString, name);
    QCOMPARE(QFileInfo(reportFilePath(PdfReport(report), customerNo)).fileName(), name);
}

void tst_Staff::reportDownloadsAndOpens()
{
    useComputer(ManagerComputer);
    // The request leaves its report at the default, and the test expects that to write the
    // Customer report's file for customer 0.
    const QString path = reportFilePath(PdfReport::Customer, 0);
    // The old file is removed first, so the size check below proves a fresh download.
    QFile::remove(path);
    ReportRequest request;
    request.userNo = m_shell->session().Sirano();
    request.representative = QStringLiteral(".");
    request.from = request.to = QDate::currentDate();
    // "-" marks that the callback has not run yet; an empty path then means it ran without opening
    // anything.
    QString opened = QStringLiteral("-");
    QObject context;
    // context is the download's receiver; living on the stack here, it ties the callback to this
    // test.
    downloadReport(m_server.connection(), request, &context, [&](const QString &p) { opened = p; });
    QTRY_VERIFY_WITH_TIMEOUT(opened != QStringLiteral("-"), 30000);
    QCOMPARE(opened, path);
    // Over 1000 bytes, so a real report arrived rather than an empty or error body.
    QVERIFY(QFileInfo(path).size() > 1000);
    // The report renders in a PDF viewer.
    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // The rendering check runs only when pdftoppm is installed; it renders the first page at 50
    // dpi into one PNG and expects a non-trivial image.
    if (!renderer.isEmpty()) {
        QProcess render;
        const QString image = m_home.filePath(QStringLiteral("rapor6"));
        render.start(renderer, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                QStringLiteral("-singlefile"), path, image});
        QVERIFY(render.waitForFinished(60000));
        QCOMPARE(render.exitCode(), 0);
        QVERIFY(QFileInfo(image + QStringLiteral(".png")).size() > 1000);
    }
    QVERIFY(m_messages.isEmpty());

    // Nothing on the desktop opens PDF files: the user is told where the report is.
    m_desktop.setOpens(false);
    opened = QStringLiteral("-");
    downloadReport(m_server.connection(), request, &context, [&](const QString &p) { opened = p; });
    QTRY_VERIFY_WITH_TIMEOUT(opened != QStringLiteral("-"), 30000);
    QVERIFY(opened.isEmpty());
    QVERIFY(QFileInfo(path).size() > 1000);
    QCOMPARE(m_messages.size(), 1);
    // The message gives the saved path in the platform's separators after the "Rapor kaydedildi:"
    // line.
    QVERIFY(m_messages.first().text.startsWith(QStringLiteral("Rapor kaydedildi:\r\n")
                                               + QDir::toNativeSeparators(path)));

    // Nothing but the file itself is left in the folder.
    const QStringList left = QFileInfo(path).dir().entryList(QDir::Files);
    // Every file left in the reports folder is a rapor*.pdf, so a download leaves no partial or
    // temporary files behind.
    for (const QString &name : left)
        QVERIFY2(name.startsWith(QStringLiteral("rapor")) && name.endsWith(QStringLiteral(".pdf")),
                 qPrintable(name));
}

void tst_Staff::failedDownloadKeepsEarlierFile()
{
    const QString path = reportFilePath(PdfReport::SalesTable, 3);
    // The reports folder may not exist yet in the fresh home, so it is created before the earlier
    // file is written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // Known contents, so any overwrite or truncation by the failed download shows in the
        // comparison below.
        earlier.write("%PDF-1.4 earlier");
    }
    ServerConnection nowhere;
    nowhere.HostName = QStringLiteral("127.0.0.1");
    nowhere.Port = QString::number(Mervak::Test::freePort());
    nowhere.connectRetry = {2, 0, {}};
    ReportRequest request;
    request.report = PdfReport::SalesTable;
    request.userNo = m_shell->session().Sirano();
    request.customerNo = 3;
    request.from = request.to = QDate::currentDate();
    QString opened = QStringLiteral("-");
    QObject context;
    // The download goes to a port nobody listens on, so it fails to connect.
    downloadReport(nowhere, request, &context, [&](const QString &p) { opened = p; });
    QTRY_VERIFY_WITH_TIMEOUT(opened != QStringLiteral("-"), 30000);
    // The callback runs with an empty path and nothing is opened.
    QVERIFY(opened.isEmpty());
    QVERIFY(m_desktop.opened.isEmpty());
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The earlier file survives byte for byte; the failed download does not replace or empty it.
    QCOMPARE(kept.readAll(), QByteArray("%PDF-1.4 earlier"));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text,
             QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
}

void tst_Staff::receivedOrdersGroupedByRepresentative()
{
    useComputer(ManagerComputer);
    ReportsWindow window(*m_shell);
    window.resize(1300, 700);
    window.show();
    // Three years back to today, so the demo data holds orders from several representatives.
    findNamed<QDateEdit>(window, u"firstDateEdit"_s)->setDate(QDate::currentDate().addYears(-3));
    findNamed<QDateEdit>(window, u"secondDateEdit"_s)->setDate(QDate::currentDate());
    QSignalSpy loaded(&window, &ReportsWindow::reportLoaded);
    findNamed<QPushButton>(window, u"showButton"_s)->click();
    QVERIFY(loaded.wait(30000));
    // Nothing chose a tab, so the one in front when the window opens, the received orders, is the
    // one loaded.
    QCOMPARE(loaded.first().at(0).toInt(), int(ReportsWindow::ReceivedOrdersTab));
    QVERIFY(loaded.first().at(1).toBool());

    const DataSet &rows = *window.orders();
    QVERIFY(rows.rowCount() > 3);
    // The reference: for each SATICIADI, the sum of TUTAR and the number of rows, built from the
    // same rows the grid shows.
    std::map<QString, std::pair<double, int>> expected;
    for (int row = 0; row < rows.rowCount(); ++row) {
        auto &[sum, count] = expected[text(rows, row, "SATICIADI")];
        sum += num(rows, row, "TUTAR");
        ++count;
    }
    DataGrid *grid = findNamed<DataGrid>(window, u"ordersGrid"_s);
    QCOMPARE(grid->groupColumn(), QStringLiteral("SATICIADI"));
    // One group per distinct representative name, and at least two, so the grouping is really
    // exercised.
    QCOMPARE(grid->groupCount(), int(expected.size()));
    QVERIFY(grid->groupCount() >= 2);
    const GridSummary amount{.column = QStringLiteral("TUTAR"), .kind = SummaryKind::Sum};
    double total = 0;
    for (int g = 0; g < grid->groupCount(); ++g) {
        // Each group starts collapsed, yet its row count and sum are known.
        QVERIFY(grid->isGroupCollapsed(g));
        const auto &[sum, count] = expected.at(grid->groupValue(g));
        QCOMPARE(grid->groupRowCount(g), count);
        // Sums are compared to within half a cent, as the grid adds the same doubles in another
        // order.
        QVERIFY(qAbs(grid->summaryValue(amount, g) - sum) < 0.005);
        // The group footer under TARIH shows the group's row count; under TUTAR it shows the sum.
        QCOMPARE(grid->groupFooterText(g, QStringLiteral("TARIH")), QString::number(count));
        QVERIFY(!grid->groupFooterText(g, QStringLiteral("TUTAR")).isEmpty());
        total += sum;
    }
    QVERIFY(qAbs(grid->summaryValue(amount) - total) < 0.005);
    // The grand footer under TARIH counts all rows, for example 12 when three groups hold 5, 4 and
    // 3.
    QCOMPARE(grid->footerText(QStringLiteral("TARIH")), QString::number(rows.rowCount()));

    // A day without orders empties the report.
    findNamed<QDateEdit>(window, u"firstDateEdit"_s)->setDate(QDate(2001, 1, 1));
    findNamed<QDateEdit>(window, u"secondDateEdit"_s)->setDate(QDate(2001, 1, 1));
    loaded.clear();
    findNamed<QPushButton>(window, u"showButton"_s)->click();
    QVERIFY(loaded.wait(30000));
    QCOMPARE(window.orders()->rowCount(), 0);
    QVERIFY(m_messages.isEmpty());
}

void tst_Staff::showLoadsActiveTabOnly()
{
    useComputer(ManagerComputer);
    ReportsWindow window(*m_shell);
    window.show();
    // Only the first date moves; the second keeps its default.
    findNamed<QDateEdit>(window, u"firstDateEdit"_s)->setDate(QDate::currentDate().addYears(-3));
    // The sold items tab is put in front before showing, so only that report may load.
    findNamed<QTabWidget>(window, u"reportTabs"_s)->setCurrentIndex(ReportsWindow::SoldItemsTab);
    QSignalSpy loaded(&window, &ReportsWindow::reportLoaded);
    findNamed<QPushButton>(window, u"showButton"_s)->click();
    QVERIFY(loaded.wait(30000));
    // One reportLoaded emission, for the sold items tab; the orders stay unloaded, closed or
    // empty.
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().at(0).toInt(), int(ReportsWindow::SoldItemsTab));
    QVERIFY(window.items()->rowCount() > 0);
    QVERIFY(!window.orders()->isOpen() || window.orders()->rowCount() == 0);
    // The sums of the footer are those of the rows.
    double quantity = 0;
    for (int row = 0; row < window.items()->rowCount(); ++row)
        quantity += num(*window.items(), row, "MIKTAR");
    const GridSummary sum{.column = QStringLiteral("MIKTAR"), .kind = SummaryKind::Sum};
    // The footer's MIKTAR sum matches the rows' sum to within half a cent.
    QVERIFY(qAbs(findNamed<DataGrid>(window, u"itemsGrid"_s)->summaryValue(sum) - quantity) < 0.005);
    // Switching tabs loads nothing.
    findNamed<QTabWidget>(window, u"reportTabs"_s)->setCurrentIndex(ReportsWindow::ReceivedOrdersTab);
    // A short wait lets any load started by the tab switch emit; the count must still be 1.
    QTest::qWait(50);
    QCOMPARE(loaded.size(), 1);
}

void tst_Staff::staffCaptions_data()
{
    // Both windows are built without showing, and the index picks which grid's columns are
    // checked.
    QTest::addColumn<int>("grid"); // 0 customers, 1 received orders, 2 sold items
    QTest::newRow("customer selection") << 0;
    QTest::newRow("received orders") << 1;
    QTest::newRow("sold items") << 2;
}

void tst_Staff::staffCaptions()
{
    QFETCH(int, grid);
    useComputer(ManagerComputer);
    CustomerSelectionWindow selection(*m_shell);
    ReportsWindow reports(*m_shell);
    const DataGrid *const grids[] = {findNamed<DataGrid>(selection, u"customersGrid"_s),
                                     findNamed<DataGrid>(reports, u"ordersGrid"_s),
                                     findNamed<DataGrid>(reports, u"itemsGrid"_s)};
    const QList<GridColumn> &columns = grids[grid]->columns();
    QVERIFY(!columns.isEmpty());
    static const QRegularExpression turkishLetter(QStringLiteral("[çÇğĞıİöÖşŞüÜ]"));
    bool turkish = false;
    for (const GridColumn &c : columns) {
        // fieldCaption must be false: no column falls back to showing its field name.
        QVERIFY2(!c.fieldCaption, qPrintable(c.field));
        QVERIFY2(!c.headerText().isEmpty(), qPrintable(c.field));
        // Written as words are ("Durum"), not as the server's upper-case names ("DURUM").
        QVERIFY2(c.headerText() != c.field, qPrintable(c.field));
        // The header must differ from its own upper-case form, so words are written with
        // lower-case letters, not in the server's style.
        QVERIFY2(c.headerText() != c.headerText().toUpper(), qPrintable(c.headerText()));
        // Every header comes from staffCaption, so the grids and the exports share one table.
        QCOMPARE(c.headerText(), staffCaption(c.field));
        turkish = turkish || c.caption.contains(turkishLetter);
    }
    QVERIFY(turkish);
}

void tst_Staff::captionOfField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    const std::pair<const char *, const char *> cases[] = {
        {"CARIKOD", "Cari Kodu"},    {"CARIADI", "Cari Adı"}, {"TLBAKIYE", "TL Bakiye"},
        {"TARIH", "Tarih"},          {"VERGI", "Vergi"},      {"NETTUTAR", "Net Tutar"},
        {"SATICIADI", "Satıcı Adı"}, {"ILCE", "İlçe"},        {"tlbakiye", "TL Bakiye"},
        {"BILINMEYEN", ""},
    };
    for (const auto &[field, caption] : cases)
        QTest::newRow(field) << QString::fromUtf8(field) << QString::fromUtf8(caption);
}

void tst_Staff::captionOfField()
{
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QCOMPARE(staffCaption(field), caption);
}

void tst_Staff::reportExports_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("totalColumn");
    QTest::addColumn<QStringList>("headers");
    QTest::newRow("received orders")
        << int(ReportsWindow::ReceivedOrdersTab) << QStringLiteral("TUTAR")
        << QStringList{QStringLiteral("Tarih"), QStringLiteral("Net Tutar"),
                       QStringLiteral("Cari Adı"), QStringLiteral("Kargo Firması")};
    QTest::newRow("sold items") << int(ReportsWindow::SoldItemsTab) << QStringLiteral("TUTAR")
                                << QStringList{QStringLiteral("Barkod"), QStringLiteral("Stok Adı"),
                                               QStringLiteral("Miktar"),
                                               QStringLiteral("TL Vergi")};
}

void tst_Staff::reportExports()
{
    QFETCH(int, tab);
    QFETCH(QString, totalColumn);
    QFETCH(QStringList, headers);
    useComputer(ManagerComputer);
    ReportsWindow window(*m_shell);
    window.resize(1280, 720);
    window.show();
    QCOMPARE(findNamed<QPushButton>(window, u"excelButton"_s)->text(),
             QStringLiteral("Excel Kaydet"));
    QCOMPARE(findNamed<QPushButton>(window, u"pdfButton"_s)->text(), QStringLiteral("PDF"));
    findNamed<QDateEdit>(window, u"firstDateEdit"_s)->setDate(QDate::currentDate().addYears(-3));
    findNamed<QDateEdit>(window, u"secondDateEdit"_s)->setDate(QDate::currentDate());
    findNamed<QTabWidget>(window, u"reportTabs"_s)->setCurrentIndex(tab);
    QSignalSpy loaded(&window, &ReportsWindow::reportLoaded);
    findNamed<QPushButton>(window, u"showButton"_s)->click();
    QVERIFY(loaded.wait(30000));
    DataGrid *grid = window.currentGrid();
    QVERIFY(grid->rowCount() > 0);
    const GridSummary sum{.column = totalColumn, .kind = SummaryKind::Sum};
    const double total = grid->summaryValue(sum);
    // The footer text is the total formatted with MoneyFormat in the Turkish locale, the same form
    // the PDF must contain.
    const QString shown = formatFloat(QString::fromLatin1(MoneyFormat), total,
                                      QLocale(QLocale::Turkish, QLocale::Turkey));
    QCOMPARE(grid->footerText(totalColumn), shown);
    // Whole on the screen: the bold figure and the footer box's margins fit the column.
    QFont bold = grid->font();
    bold.setBold(true);
    // The bold figure plus 16 pixels for the footer box's margins must fit the column width, so
    // the total is not cut on screen.
    QVERIFY2(QFontMetrics(bold).horizontalAdvance(shown) + 16 <= grid->columnWidth(totalColumn),
             qPrintable(QStringLiteral("%1 in %2").arg(shown).arg(grid->columnWidth(totalColumn))));

    QTemporaryDir dir;
    // The workbook, read back by the program's own reader: the captions and the total.
    const QString workbook = dir.filePath(QStringLiteral("rapor.xlsx"));
    QVERIFY(window.saveExcel(workbook));
    QString error;
    // The workbook is read back with the program's own reader; a null result carries the reader's
    // error.
    const auto sheet = readXlsxFirstSheet(workbook, &error);
    QVERIFY2(sheet, qPrintable(error));
    QVERIFY(sheet->size() > 2);
    for (const QString &header : headers)
        QVERIFY2(sheet->first().contains(header), qPrintable(header));
    const QStringList &last = sheet->last();
    QVERIFY2(std::any_of(last.begin(), last.end(),
                         [&](const QString &cell) {
                             bool ok = false;
                             const double value = cell.toDouble(&ok);
                             return ok && qAbs(value - total) < 0.005;
                         }),
             qPrintable(last.join(u'|')));

    // The PDF: the tab's title and the total whole, as pdftotext reads it.
    const QString pdf = dir.filePath(QStringLiteral("rapor.pdf"));
    QVERIFY(window.savePdf(pdf));
    QProcess text;
    // pdftotext is run on the exported PDF, writing its text to standard output, with -layout
    // keeping the words of one row together.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    QCOMPARE(text.exitCode(), 0);
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    // The PDF carries the tab's title, the formatted total whole and every expected header.
    QVERIFY(content.contains(findNamed<QTabWidget>(window, u"reportTabs"_s)->tabText(tab)));
    QVERIFY2(content.contains(shown), qPrintable(shown));
    for (const QString &header : headers)
        QVERIFY2(content.contains(header), qPrintable(header));
    QVERIFY(m_messages.isEmpty());
}

void tst_Staff::dealersAreRefused_data()
{
    QTest::addColumn<QString>("method");
    // Seven staff methods, one data row each; each is called with the dealer's session and must be
    // refused.
    for (const char *m : {"CariAra", "CariSepetVer", "SepetSayisi", "TusSonuclariVer",
                          "RaporAlinanSiparisler", "RaporEnCokSatilanStoklar", "RaporGetir"})
        QTest::newRow(m) << QString::fromLatin1(m);
}

void tst_Staff::dealersAreRefused()
{
    QFETCH(QString, method);
    const TSonucBilgisi dealer = m_server.session(DealerComputer);
    QVERIFY(dealer.MusteriTipi() == 0);
    // Dates go to the server as day counts; 900 days back gives the report calls a wide range, so
    // a refusal cannot come from an empty period.
    const double today = toDayCount(QDate::currentDate());
    QString refused;
    try {
        RemoteCall::runDirect(
            m_server.connection(), &dealer,
            [&](ServerMethodsClient &client, SessionCopy &copy) {
                DataSet rows;
                qint64 size = 0;
                // Dispatches on the row's method name; the final else covers RaporGetir, called
                // with the dealer's own Sirano and CARINO.
                if (method == u"CariAra")
                    client.CariAra(std::move(copy), QString(), &rows);
                else if (method == u"CariSepetVer")
                    client.CariSepetVer(std::move(copy), 2, &rows);
                else if (method == u"SepetSayisi")
                    client.SepetSayisi(std::move(copy));
                else if (method == u"TusSonuclariVer")
                    client.TusSonuclariVer(std::move(copy));
                else if (method == u"RaporAlinanSiparisler")
                    client.RaporAlinanSiparisler(std::move(copy), today - 900, today, &rows);
                else if (method == u"RaporEnCokSatilanStoklar")
                    client.RaporEnCokSatilanStoklar(std::move(copy), today - 900, today, &rows);
                else
                    client.RaporGetir(6, 6, dealer.Sirano(), dealer.CARINO(), QStringLiteral("."),
                                      today, today, size);
            },
            RemoteCall::Use::Clone);
    } catch (const RemoteError &e) {
        refused = e.message();
    }
    // A call that returns without throwing leaves refused empty and fails the row, as does a
    // refusal without a message.
    QVERIFY2(!refused.isEmpty(), qPrintable(method));
}

void tst_Staff::representativeSeesOwnCustomers()
{
    const std::unique_ptr<DataSet> minePtr = customersOf(RepComputer);
    const std::unique_ptr<DataSet> allPtr = customersOf(ManagerComputer);
    const DataSet &mine = *minePtr;
    const DataSet &all = *allPtr;
    QVERIFY(mine.rowCount() > 0);
    // The representative sees some customers but fewer than the manager.
    QVERIFY(mine.rowCount() < all.rowCount());
    std::set<QString> reps;
    for (int row = 0; row < mine.rowCount(); ++row)
        reps.insert(text(mine, row, "SATICISI"));
    // Every customer he sees has the same SATICISI, so the list is limited to one representative.
    QCOMPARE(reps.size(), std::size_t(1));
    // The representative registered without customers sees none at all.
    QCOMPARE(customersOf(LoneRepComputer)->rowCount(), 0);
}

void tst_Staff::representativeReportsOnOwnCustomersOnly()
{
    const std::unique_ptr<DataSet> minePtr = customersOf(RepComputer);
    const std::unique_ptr<DataSet> allPtr = customersOf(ManagerComputer);
    const DataSet &mine = *minePtr;
    const DataSet &all = *allPtr;
    std::set<int> own;
    for (int row = 0; row < mine.rowCount(); ++row)
        own.insert(int(num(mine, row, "CARINO")));
    int foreign = 0;
    // Takes the first customer in the manager's list that the representative does not see.
    for (int row = 0; row < all.rowCount() && foreign == 0; ++row) {
        const int customerNo = int(num(all, row, "CARINO"));
        if (!own.contains(customerNo))
            foreign = customerNo;
    }
    QVERIFY(foreign > 0);
    // RaporGetir is called without a session, so the check rests on the representative's Sirano
    // passed in the call.
    const TSonucBilgisi rep = m_server.session(RepComputer);
    const double today = toDayCount(QDate::currentDate());
    // Returns the server's refusal message, or an empty string when the report was served.
    auto ask = [&](int report, int customerNo) {
        QString refused;
        try {
            RemoteCall::runDirect(
                m_server.connection(), nullptr,
                [&](ServerMethodsClient &client, SessionCopy &) {
                    qint64 size = 0;
                    client.RaporGetir(report, report, rep.Sirano(), customerNo, QStringLiteral("."),
                                      today - 30, today, size);
                },
                RemoteCall::Use::Clone);
        } catch (const RemoteError &e) {
            refused = e.message();
        }
        return refused;
    };
    // Both report 6 and report 7 for a customer of another representative are refused.
    QVERIFY(!ask(6, foreign).isEmpty());
    QVERIFY(!ask(7, foreign).isEmpty());
    QVERIFY(ask(6, *own.begin()).isEmpty());
    // His own customer, and a request without a customer (0), are both served.
    QVERIFY(ask(6, 0).isEmpty());
}

QTEST_MAIN(tst_Staff)
#include "tst_staff.moc"
