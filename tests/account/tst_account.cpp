// SPDX-License-Identifier: LicenseRef-Mervak
// The account statement, its invoice and collection details, the card receipt and the
// card-payment page against the reference server: the running balance and its markers, the
// period with its opening and closing balance lines and its Excel and PDF exports, which
// type names open which detail, the invoice's totals and facts, the receipt only when it
// arrived whole, and the payment address with every value encoded.
#include "account/accountcolumns.h"
#include "account/accounttexts.h"
#include "account/cardpaymentpage.h"
#include "account/collectiondetaildialog.h"
#include "account/invoicedetaildialog.h"
#include "account/receiptfile.h"
#include "account/runningbalance.h"
#include "account/statementpage.h"
#include "appcore/backgroundtask.h"
#include "appcore/deploysettings.h"
#include "appcore/pagecontrol.h"
#include "appcore/tabload.h"
#include "appcore/webbrowser.h"
#include "common/connectcheck.h"
#include "common/messagedialog.h"
#include "common/remotecall.h"
#include "remote/dataset.h"
#include "remote/displayformat.h"
#include "support/desktopstandin.h"
#include "support/messageanswerer.h"
#include "support/testserver.h"
#include "support/testshell.h"
#include "support/widgetfinder.h"
#include "widgets/datagrid.h"
#include "widgets/pdfexport.h"

#include <QBuffer>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

#include <memory>
#include <optional>

using namespace Mervak;
using Mervak::Test::findNamed;
using Mervak::Test::TestServer;
using namespace Qt::StringLiterals;

namespace {

QString str(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// One statement line: debit and credit, either of them possibly null.
struct Movement
{
    std::optional<double> debit;
    std::optional<double> credit;
};
using Movements = QList<Movement>;

std::unique_ptr<DataSet> statementOf(const Movements &movements)
{
    auto ds = std::make_unique<DataSet>();
    const int debit = ds->addField(QStringLiteral("BORC"), FieldType::Float);
    const int credit = ds->addField(QStringLiteral("ALACAK"), FieldType::Float);
    ds->addField(QStringLiteral("BAKIYE"), FieldType::Float);
    ds->addField(QStringLiteral("D"), FieldType::String, 1);
    ds->open();
    for (const Movement &m : movements) {
        const int row = ds->appendRow();
        if (m.debit)
            ds->setDouble(row, debit, *m.debit);
        if (m.credit)
            ds->setDouble(row, credit, *m.credit);
    }
    return ds;
}

Movements cents(int count, double credit)
{
    // Many one-cent debits, then one credit that settles them.
    Movements m;
    for (int i = 0; i < count; ++i)
        m.append({0.01, 0.0});
    m.append({0.0, credit});
    return m;
}

int rowOf(const DataSet &ds, const std::function<bool(int row)> &match)
{
    for (int row = 0; row < ds.rowCount(); ++row) {
        if (match(row))
            return row;
    }
    return -1;
}

QString text(const DataSet &ds, int row, const char *field)
{
    return ds.stringAt(row, ds.fieldIndex(QString::fromUtf8(field)));
}

double amount(const DataSet &ds, int row, const char *field)
{
    return ds.doubleAt(row, ds.fieldIndex(QString::fromUtf8(field)));
}

QDate dateAt(const DataSet &ds, int row)
{
    return ds.value(row, ds.fieldIndex(QStringLiteral("TARIH"))).toDate();
}

// The output of a program, or an empty text when it is not there or failed.
QString run(const QString &program, const QStringList &arguments)
{
    const QString path = QFileInfo(program).isAbsolute() ? program
                                                         : QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return {};
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << process.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A workbook read back with openpyxl: per row, per cell [value, type name, number format, bold].
QJsonArray readWorkbook(const QString &path)
{
    const char *script = R"(
import datetime, json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
rows = []
for row in ws.iter_rows():
    cells = []
    for c in row:
        v = c.value
        t = type(v).__name__
        if isinstance(v, (datetime.datetime, datetime.date)):
            v = v.isoformat()
        cells.append([v, t, c.number_format, bool(c.font and c.font.b)])
    rows.append(cells)
print(json.dumps(rows))
)";
    return QJsonDocument::fromJson(run("/usr/bin/python3", {"-c", script, path}).toUtf8()).array();
}

} // namespace

class tst_Account : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Balance and marker line by line: "B" owes, "A" in credit, a blank at exactly zero, also
    // after many cents; a null amount counts as 0.
    void runningBalance_data();
    void runningBalance();
    // The server's answer for a period framed by its balance lines: the carried balance opens
    // it, the closing balance is opening plus debits less credits, the sums are the
    // movements'; a reply without any line opens at zero.
    void balanceLines_data();
    void balanceLines();
    // Which type names open which detail.
    void documentKind_data();
    void documentKind();
    // The tab lists the customer's movements in the server's order with the balance computed
    // here, the sums in the footer, and no sorting by header.
    void statementTab();
    // The period of the date edits reaches the server: the lines shown are the movements of
    // the period, opened by the balance before it and closed by the balance at its end, in
    // bold and opening nothing; also for a period without movements.
    void statementPeriod_data();
    void statementPeriod();
    // A period that ends before it starts is refused before anything is sent; Enter in a
    // date edit shows the period.
    void periodRefusedAndEnter();
    // "Excel Kaydet": numbers as numbers, dates as dates, the balance lines bold. "Ekstre PDF":
    // title, customer, period, balances in Turkish notation on any locale, A4, a page count
    // as measured and "Sayfa n / m" on every page.
    void statementExports();
    // An invoice line opens the invoice: its lines, totals of the totals row and facts of its
    // last line.
    void invoiceFromStatement();
    void invoiceLabels();
    // A card collection offers "PDF Al"; the receipt is saved and handed to the PDF viewer.
    void cardCollectionReceipt();
    // "PDF Al" only for a card-payment number above 0.
    void pdfButtonByNumber_data();
    void pdfButtonByNumber();
    // A receipt that did not arrive whole is not saved, leaves no file, and an earlier one
    // stays as it was; a whole one replaces it, also in a documents folder not made yet.
    void receiptMustArriveWhole();
    // Every value of the payment address reaches the page as written.
    void paymentAddress_data();
    void paymentAddress();
    // The page as the server shows it for that address names the customer as written.
    void paymentPageSeesTheName();
    // Showing the tab opens the page for the session's customer; without a browser the
    // security warning; without a balance the connection error and back to the stock list.
    void cardPaymentTab();
    void cardPaymentWithoutBrowser();
    void cardPaymentWithoutBalance();
    // Every statement field the program reads is one the server sends: a misspelt name
    // would read as null without a word.
    void readFieldsAreServerFields_data();
    void readFieldsAreServerFields();

private:
    DataSet &statement() { return *m_page->data(); }
    void loadStatement();
    InvoiceDetailDialog *openInvoice(int row);
    CollectionDetailDialog *openCollection(int row);

    TestServer m_server;
    std::unique_ptr<TestShell> m_shell;
    StatementPage *m_page = nullptr;
    CardPaymentPage *m_cardPage = nullptr;
    QList<ShownMessage> m_messages;
    // Stands in for the default browser and the PDF viewer.
    Mervak::Test::DesktopStandIn m_desktop;
    QList<QUrl> &m_opened = m_desktop.opened;
};

void tst_Account::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY2(m_server.startDemo(), qPrintable(m_server.errors()));
    m_server.connection().connectRetry = {2, 0, {}};
    DeploySettings settings = DeploySettings::builtIn();
    settings.cardPaymentPage = m_server.httpBase() + QStringLiteral("/morlenkart.html");
    setDeployment(settings);
    m_shell = std::make_unique<TestShell>();
    m_shell->setConnection(&m_server.connection());
    m_shell->session().copyFrom(m_server.session());
    QVERIFY(m_shell->session().CARINO() > 0);
    m_page = new StatementPage(*m_shell);
    m_shell->placePage(TabPage::Statement, m_page);
    m_cardPage = new CardPaymentPage(*m_shell);
    m_shell->placePage(TabPage::CardPayment, m_cardPage);
    m_shell->resize(1350, 760);
    m_shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_shell.get()));
}

void tst_Account::cleanupTestCase()
{
    Test::answerMessages({});
    backgroundPool()->waitForDone();
    m_shell.reset();
    m_server.stop();
}

void tst_Account::init()
{
    m_messages.clear();
    m_opened.clear();
    m_desktop.setOpens(true);
    Test::answerMessages([this](const ShownMessage &m) {
        m_messages << m;
        return int(ResultOk);
    });
}

void tst_Account::runningBalance_data()
{
    QTest::addColumn<Movements>("movements");
    QTest::addColumn<QList<double>>("balances");
    QTest::addColumn<QString>("markers");

    QTest::newRow("empty") << Movements{} << QList<double>{} << "";
    QTest::newRow("owes, settles, in credit")
        << Movements{{100.0, 0.0}, {0.0, 40.0}, {0.0, 60.0}, {0.0, 25.5}, {10.0, 0.0}}
        << QList<double>{100.0, 60.0, 0.0, -25.5, -15.5} << "BB AA";
    QTest::newRow("thousand cents settled") << cents(1000, 10.0) << QList<double>{} << "";
    QTest::newRow("invoice paid in three parts")
        << Movements{{100.10, 0.0}, {0.0, 33.37}, {0.0, 33.37}, {0.0, 33.36}}
        << QList<double>{100.10, 66.73, 33.36, 0.0} << "BBB ";
    QTest::newRow("null amounts count as 0")
        << Movements{{std::nullopt, 50.0}, {20.0, std::nullopt}, {std::nullopt, std::nullopt}}
        << QList<double>{-50.0, -30.0, -30.0} << "AAA";
}

void tst_Account::runningBalance()
{
    QFETCH(Movements, movements);
    QFETCH(QList<double>, balances);
    QFETCH(QString, markers);
    auto ds = statementOf(movements);
    computeRunningBalance(*ds);
    const int balance = ds->fieldIndex(QStringLiteral("BAKIYE"));
    const int marker = ds->fieldIndex(QStringLiteral("D"));
    QCOMPARE(ds->rowCount(), movements.size());
    if (balances.isEmpty() && !movements.isEmpty()) {
        // Many lines: every line before the last owes, the last is exactly zero.
        const int last = ds->rowCount() - 1;
        for (int row = 0; row < last; ++row)
            QCOMPARE(ds->stringAt(row, marker), QStringLiteral("B"));
        QCOMPARE(ds->doubleAt(last, balance), 0.0);
        QCOMPARE(ds->stringAt(last, marker), QStringLiteral(" "));
        QCOMPARE(ds->displayText(last, balance).contains(u'-'), false);
        return;
    }
    for (int row = 0; row < ds->rowCount(); ++row) {
        QCOMPARE(ds->doubleAt(row, balance), balances[row]);
        QCOMPARE(ds->stringAt(row, marker), QString(markers[row]));
    }
}

void tst_Account::balanceLines_data()
{
    QTest::addColumn<Movements>("reply"); // the server's: the carried balance first
    QTest::addColumn<double>("opening");
    QTest::addColumn<double>("closing");
    QTest::addColumn<QList<double>>("balances");

    QTest::newRow("owed before, movements")
        << Movements{{100.0, 0.0}, {50.25, 0.0}, {0.0, 30.0}} << 100.0 << 120.25
        << QList<double>{100.0, 150.25, 120.25, 120.25};
    QTest::newRow("in credit before, settled")
        << Movements{{0.0, 40.0}, {40.0, 0.0}} << -40.0 << 0.0 << QList<double>{-40.0, 0.0, 0.0};
    QTest::newRow("no movements") << Movements{{0.0, 12.5}} << -12.5 << -12.5
                                  << QList<double>{-12.5, -12.5};
    QTest::newRow("nothing at all") << Movements{} << 0.0 << 0.0 << QList<double>{0.0, 0.0};
}

void tst_Account::balanceLines()
{
    QFETCH(Movements, reply);
    QFETCH(double, opening);
    QFETCH(double, closing);
    QFETCH(QList<double>, balances);
    auto ds = statementOf(reply);
    ds->addField(QStringLiteral("TARIH"), FieldType::Date);
    ds->addField(QStringLiteral("TURADI"), FieldType::String, 50);
    ds->addField(QStringLiteral("IDNO"), FieldType::Integer);
    for (int row = 1; row < ds->rowCount(); ++row)
        ds->setInt(row, ds->fieldIndex(QStringLiteral("IDNO")), 100 + row);
    const QDate from(2025, 3, 1);
    const QDate to(2025, 3, 31);
    const PeriodBalances result = addBalanceLines(*ds, from, to);
    QCOMPARE(result.opening, opening);
    QCOMPARE(result.closing, closing);
    QCOMPARE(roundDecimal(result.opening + result.debits - result.credits, 2), closing);
    QCOMPARE(ds->rowCount(), balances.size());
    const int last = ds->rowCount() - 1;
    for (int row = 0; row <= last; ++row) {
        QCOMPARE(amount(*ds, row, "BAKIYE"), balances[row]);
        QCOMPARE(isBalanceLine(*ds, row), row == 0 || row == last);
    }
    QCOMPARE(text(*ds, 0, "TURADI"), str(AccountTexts::OpeningBalanceLine));
    QCOMPARE(text(*ds, last, "TURADI"), str(AccountTexts::ClosingBalanceLine));
    QCOMPARE(dateAt(*ds, 0), from);
    QCOMPARE(dateAt(*ds, last), to);
    // The balance lines hold no debit or credit: the sums are the movements'.
    for (int row : {0, last}) {
        QVERIFY(ds->isNull(row, ds->fieldIndex(QStringLiteral("BORC"))));
        QVERIFY(ds->isNull(row, ds->fieldIndex(QStringLiteral("ALACAK"))));
    }
}

void tst_Account::documentKind_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("kind");
    QTest::newRow("sales invoice") << "Satış Faturası" << int(DocumentKind::Invoice);
    QTest::newRow("return invoice") << "İade Faturası" << int(DocumentKind::Invoice);
    QTest::newRow("Fatura alone") << "Fatura" << int(DocumentKind::Invoice);
    QTest::newRow("fatura lower case") << "satış faturası" << int(DocumentKind::None);
    QTest::newRow("Tahsilat") << "Tahsilat" << int(DocumentKind::Collection);
    QTest::newRow("tahsilat lower case") << "tahsilat" << int(DocumentKind::None);
    QTest::newRow("Tediye") << "Tediye" << int(DocumentKind::Collection);
    QTest::newRow("Tediye with a blank") << "Tediye " << int(DocumentKind::None);
    QTest::newRow("Tahsilat Fişi") << "Tahsilat Fişi" << int(DocumentKind::None);
    QTest::newRow("opening balance") << "Devir Fişi" << int(DocumentKind::None);
    QTest::newRow("empty") << "" << int(DocumentKind::None);
}

void tst_Account::documentKind()
{
    QFETCH(QString, typeName);
    QFETCH(int, kind);
    QCOMPARE(int(documentKindOf(typeName)), kind);
}

void tst_Account::loadStatement()
{
    QSignalSpy loaded(m_page, &StatementPage::loaded);
    m_page->showPage();
    QVERIFY(loaded.wait(30000));
    QCOMPARE(loaded.first().first().toBool(), false);
}

void tst_Account::statementTab()
{
    // The page opens on the last twelve months, today included.
    const QDate today = QDate::currentDate();
    QCOMPARE(findNamed<QDateEdit>(*m_page, u"periodStartEdit"_s)->date(),
             today.addMonths(-12).addDays(1));
    QCOMPARE(findNamed<QDateEdit>(*m_page, u"periodEndEdit"_s)->date(), today);
    QCOMPARE(findNamed<QDateEdit>(*m_page, u"periodStartEdit"_s)->displayFormat(),
             QStringLiteral("dd.MM.yyyy"));
    QVERIFY(findNamed<QDateEdit>(*m_page, u"periodEndEdit"_s)->calendarPopup());
    // A period from before the first movement: every movement, opened at zero.
    findNamed<QDateEdit>(*m_page, u"periodStartEdit"_s)->setDate(QDate::currentDate().addYears(-3));
    findNamed<QDateEdit>(*m_page, u"periodEndEdit"_s)->setDate(QDate::currentDate());
    loadStatement();
    const DataSet &ds = statement();
    QVERIFY(ds.rowCount() >= 5);
    DataGrid *grid = findNamed<DataGrid>(*m_page, u"statementGrid"_s);
    QCOMPARE(grid->rowCount(), ds.rowCount());
    QVERIFY(!grid->isSortingEnabled());
    QCOMPARE(grid->visibleColumns(), QStringList({"TARIH", "TURADI", "EVRAK", "BORC", "ALACAK",
                                                  "KUR", "BAKIYE", "D", "ACIKLAMA"}));
    QVERIFY(!grid->chooserColumns().contains(QStringLiteral("CARINO")));
    QVERIFY(!grid->chooserColumns().contains(QStringLiteral("IDNO")));

    // The balance is recomputed line by line in the server's order.
    const int debit = ds.fieldIndex(QStringLiteral("BORC"));
    const int credit = ds.fieldIndex(QStringLiteral("ALACAK"));
    const int balance = ds.fieldIndex(QStringLiteral("BAKIYE"));
    const int marker = ds.fieldIndex(QStringLiteral("D"));
    double running = 0;
    double debits = 0;
    double credits = 0;
    for (int row = 0; row < ds.rowCount(); ++row) {
        running = roundDecimal(running + ds.doubleAt(row, debit) - ds.doubleAt(row, credit), 2);
        debits += ds.doubleAt(row, debit);
        credits += ds.doubleAt(row, credit);
        QCOMPARE(ds.doubleAt(row, balance), running);
        const QString expected = running > 0 ? "B" : (running < 0 ? "A" : " ");
        QCOMPARE(ds.stringAt(row, marker), expected);
    }
    QCOMPARE(ds.field(balance).displayFormat, QString::fromLatin1(MoneyFormat));
    QCOMPARE(grid->footerText(QStringLiteral("BORC")), formatFloat(MoneyFormat, debits));
    QCOMPARE(grid->footerText(QStringLiteral("ALACAK")), formatFloat(MoneyFormat, credits));
    QVERIFY(m_messages.isEmpty());

    // A double-click without a focused line opens nothing.
    grid->focusRow(-1);
    QSignalSpy invoices(m_page, &StatementPage::invoiceAboutToShow);
    QSignalSpy collections(m_page, &StatementPage::collectionAboutToShow);
    m_page->inspectMovement();
    QTest::qWait(50);
    QCOMPARE(invoices.size() + collections.size(), 0);
}

void tst_Account::statementPeriod_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("movements"); // 1 some, 0 none, -1 either
    const QDate today = QDate::currentDate();
    QTest::newRow("default: the last twelve months")
        << today.addMonths(-12).addDays(1) << today << 1;
    QTest::newRow("a month within") << today.addDays(-120) << today.addDays(-90) << 1;
    QTest::newRow("one day") << today.addDays(-60) << today.addDays(-60) << -1;
    QTest::newRow("before the first movement") << today.addYears(-3) << today.addYears(-2) << 0;
    QTest::newRow("after the last movement") << today.addDays(10) << today.addDays(40) << 0;
}

void tst_Account::statementPeriod()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, movements);
    findNamed<QDateEdit>(*m_page, u"periodStartEdit"_s)->setDate(from);
    findNamed<QDateEdit>(*m_page, u"periodEndEdit"_s)->setDate(to);
    QSignalSpy loaded(m_page, &StatementPage::loaded);
    findNamed<QPushButton>(*m_page, u"showPeriodButton"_s)->click();
    QVERIFY(loaded.wait(30000));
    QCOMPARE(loaded.first().first().toBool(), false);
    QCOMPARE(m_page->shownStart(), from);
    QCOMPARE(m_page->shownEnd(), to);

    // The whole statement, read here: what the period must hold.
    DataSet all;
    RemoteCall::run(m_server.connection(), nullptr, 0,
                    [&](ServerMethodsClient &client, SessionCopy &) {
                        client.CariEkstreVer(m_shell->session().CARINO(), &all);
                    });
    QVERIFY(all.rowCount() > 0);
    double before = 0;
    QList<qint64> expected;
    for (int row = 0; row < all.rowCount(); ++row) {
        const QDate date = dateAt(all, row);
        if (date < from)
            before = roundDecimal(before + amount(all, row, "BORC") - amount(all, row, "ALACAK"), 2);
        else if (date <= to)
            expected << all.intAt(row, all.fieldIndex(QStringLiteral("IDNO")));
    }
    if (movements >= 0)
        QCOMPARE(!expected.isEmpty(), movements == 1);

    const DataSet &ds = statement();
    const int last = ds.rowCount() - 1;
    QCOMPARE(ds.rowCount(), expected.size() + 2);
    QList<qint64> shown;
    double debits = 0;
    double credits = 0;
    for (int row = 1; row < last; ++row) {
        QVERIFY(!isBalanceLine(ds, row));
        const QDate date = dateAt(ds, row);
        QVERIFY2(date >= from && date <= to, qPrintable(date.toString()));
        shown << ds.intAt(row, ds.fieldIndex(QStringLiteral("IDNO")));
        debits = roundDecimal(debits + amount(ds, row, "BORC"), 2);
        credits = roundDecimal(credits + amount(ds, row, "ALACAK"), 2);
    }
    QCOMPARE(shown, expected);

    // Opening and closing: the balance before the period, and that plus its movements.
    const double closing = roundDecimal(before + debits - credits, 2);
    QCOMPARE(text(ds, 0, "TURADI"), str(AccountTexts::OpeningBalanceLine));
    QCOMPARE(text(ds, last, "TURADI"), str(AccountTexts::ClosingBalanceLine));
    QCOMPARE(amount(ds, 0, "BAKIYE"), before);
    QCOMPARE(amount(ds, last, "BAKIYE"), closing);
    QCOMPARE(m_page->balances().opening, before);
    QCOMPARE(m_page->balances().closing, closing);
    QCOMPARE(amount(ds, last - 1, "BAKIYE"), closing);
    QCOMPARE(text(ds, last, "D"), QString(closing > 0 ? "B" : (closing < 0 ? "A" : " ")));
    // The footer sums the movements only.
    DataGrid *grid = findNamed<DataGrid>(*m_page, u"statementGrid"_s);
    QCOMPARE(grid->footerText(QStringLiteral("BORC")), formatFloat(MoneyFormat, debits));
    QCOMPARE(grid->footerText(QStringLiteral("ALACAK")), formatFloat(MoneyFormat, credits));
    // Bold, and nothing to open behind them.
    QVERIFY(grid->isRowEmphasised(0));
    QVERIFY(grid->isRowEmphasised(last));
    QCOMPARE(grid->isRowEmphasised(1), last == 1);
    QCOMPARE(grid->rowAt(0).text(QStringLiteral("TARIH")), from.toString("dd.MM.yyyy"));
    QSignalSpy invoices(m_page, &StatementPage::invoiceAboutToShow);
    QSignalSpy collections(m_page, &StatementPage::collectionAboutToShow);
    for (int row : {0, last}) {
        QVERIFY(grid->focusRow(row));
        Q_EMIT grid->rowActivated(grid->focusedRow());
        m_page->inspectMovement();
    }
    QTest::qWait(100);
    QCOMPARE(invoices.size() + collections.size(), 0);
    QVERIFY(m_messages.isEmpty());
}

void tst_Account::periodRefusedAndEnter()
{
    const QDate today = QDate::currentDate();
    findNamed<QDateEdit>(*m_page, u"periodStartEdit"_s)->setDate(today.addDays(-10));
    findNamed<QDateEdit>(*m_page, u"periodEndEdit"_s)->setDate(today.addDays(-11));
    QSignalSpy started(m_page->load(), &TabLoad::started);
    findNamed<QPushButton>(*m_page, u"showPeriodButton"_s)->click();
    QTest::keyClick(findNamed<QDateEdit>(*m_page, u"periodEndEdit"_s), Qt::Key_Return);
    m_page->showPage();
    QCOMPARE(m_messages.size(), 3);
    QCOMPARE(m_messages.first().text, str(AccountTexts::ReversedPeriod));
    QCOMPARE(started.size(), 0);

    // Put right, Enter in either date edit shows the period.
    m_messages.clear();
    findNamed<QDateEdit>(*m_page, u"periodEndEdit"_s)->setDate(today);
    QSignalSpy loaded(m_page, &StatementPage::loaded);
    findNamed<QDateEdit>(*m_page, u"periodStartEdit"_s)->setFocus();
    QTest::keyClick(findNamed<QDateEdit>(*m_page, u"periodStartEdit"_s), Qt::Key_Enter);
    QVERIFY(loaded.wait(30000));
    QCOMPARE(m_page->shownStart(), today.addDays(-10));
    QCOMPARE(m_page->shownEnd(), today);
    QVERIFY(m_messages.isEmpty());
}

void tst_Account::statementExports()
{
    // The year and more: a statement of several pages.
    findNamed<QDateEdit>(*m_page, u"periodStartEdit"_s)->setDate(QDate::currentDate().addYears(-2));
    findNamed<QDateEdit>(*m_page, u"periodEndEdit"_s)->setDate(QDate::currentDate());
    loadStatement();
    const DataSet &ds = statement();
    const int last = ds.rowCount() - 1;
    QVERIFY(last > 60);
    QTemporaryDir folder;

    // The workbook: a header, then every line, then the footer sums.
    const QString xlsx = folder.filePath("ekstre.xlsx");
    QVERIFY(m_page->saveExcel(xlsx));
    const QJsonArray rows = readWorkbook(xlsx);
    QCOMPARE(rows.size(), ds.rowCount() + 2);
    const QStringList columns = findNamed<DataGrid>(*m_page, u"statementGrid"_s)->visibleColumns();
    auto cell = [&](int row, const char *column) {
        return rows.at(row).toArray().at(columns.indexOf(column)).toArray();
    };
    QCOMPARE(cell(0, "TURADI").at(0).toString(), str("Tür Adı"));
    QCOMPARE(cell(1, "TURADI").at(0).toString(), str(AccountTexts::OpeningBalanceLine));
    QCOMPARE(cell(last + 1, "TURADI").at(0).toString(), str(AccountTexts::ClosingBalanceLine));
    QVERIFY(cell(1, "TURADI").at(3).toBool());
    QVERIFY(cell(last + 1, "BAKIYE").at(3).toBool());
    QVERIFY(!cell(2, "TURADI").at(3).toBool());
    for (int row = 1; row <= last + 1; ++row) {
        QCOMPARE(cell(row, "TARIH").at(1).toString(), QString("datetime"));
        QCOMPARE(cell(row, "TARIH").at(0).toString().left(10),
                 dateAt(ds, row - 1).toString(Qt::ISODate));
        QVERIFY(QStringList({"int", "float"}).contains(cell(row, "BAKIYE").at(1).toString()));
        QCOMPARE(cell(row, "BAKIYE").at(0).toDouble(), amount(ds, row - 1, "BAKIYE"));
    }
    QCOMPARE(cell(2, "BORC").at(2).toString(), QString("#,##0.00"));
    QCOMPARE(cell(1, "TARIH").at(2).toString(), QString("dd.mm.yyyy"));
    QVERIFY(cell(1, "BORC").at(0).isNull()); // no debit on a balance line

    // The PDF, written on an English machine: still in Turkish notation.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString pdf = folder.filePath("ekstre.pdf");
    const bool saved = m_page->savePdf(pdf);
    const int pages = pdfPageCount(*findNamed<DataGrid>(*m_page, u"statementGrid"_s),
                                   m_page->pdfHeading());
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY(saved);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(pages > 1);
    const QString info = run("pdfinfo", {pdf});
    if (info.isEmpty())
        QSKIP("pdfinfo and pdftotext (poppler-utils) are not installed");
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))),
             qPrintable(info));
    QVERIFY2(info.contains(
                 QRegularExpression("Page size:\\s+84[12][.\\d]* x 595[.\\d]* pts \\(A4\\)")),
             qPrintable(info));
    const QString textOfPdf = run("pdftotext", {"-layout", pdf, "-"});
    const TSonucBilgisi &session = m_shell->session();
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    for (const QString &expected :
         {str(AccountTexts::StatementPdfTitle), session.CariAdi().trimmed(),
          session.carikod().trimmed(), QString::number(session.CARINO()),
          m_page->shownStart().toString("dd.MM.yyyy"), m_page->shownEnd().toString("dd.MM.yyyy"),
          str(AccountTexts::OpeningBalanceLine), str(AccountTexts::ClosingBalanceLine),
          formatFloat(MoneyFormat, amount(ds, last, "BAKIYE"), turkish),
          QStringLiteral("Sayfa 1 / %1").arg(pages), QStringLiteral("Sayfa %1 / %1").arg(pages)}) {
        QVERIFY2(textOfPdf.contains(expected), qPrintable(expected));
    }
    // Amounts over a thousand are grouped with a dot and have a decimal comma.
    QVERIFY(textOfPdf.contains(QRegularExpression("\\d\\.\\d{3},\\d{2}")));
    QVERIFY(m_messages.isEmpty());
}

InvoiceDetailDialog *tst_Account::openInvoice(int row)
{
    InvoiceDetailDialog *shown = nullptr;
    auto connection = connect(m_page, &StatementPage::invoiceAboutToShow, this,
                              [&](InvoiceDetailDialog *d) { shown = d; });
    if (!findNamed<DataGrid>(*m_page, u"statementGrid"_s)->focusRow(row))
        return nullptr;
    m_page->inspectMovement();
    (void) QTest::qWaitFor([&] { return shown != nullptr; }, 30000);
    disconnect(connection);
    return shown;
}

CollectionDetailDialog *tst_Account::openCollection(int row)
{
    CollectionDetailDialog *shown = nullptr;
    auto connection = connect(m_page, &StatementPage::collectionAboutToShow, this,
                              [&](CollectionDetailDialog *d) { shown = d; });
    if (!findNamed<DataGrid>(*m_page, u"statementGrid"_s)->focusRow(row))
        return nullptr;
    m_page->inspectMovement();
    (void) QTest::qWaitFor([&] { return shown != nullptr; }, 30000);
    disconnect(connection);
    return shown;
}

void tst_Account::invoiceFromStatement()
{
    loadStatement();
    const int row = rowOf(statement(), [&](int r) {
        return text(statement(), r, "TURADI").contains(QLatin1String("Fatura"));
    });
    QVERIFY(row >= 0);
    const int idno = int(statement().intAt(row, statement().fieldIndex(QStringLiteral("IDNO"))));
    InvoiceDetailDialog *dialog = openInvoice(row);
    QVERIFY(dialog);
    QCOMPARE(dialog->idno(), idno);
    const DataSet &lines = *dialog->lines();
    QVERIFY(lines.rowCount() > 0);
    QCOMPARE(dialog->totals()->rowCount(), 1);
    QCOMPARE(dialog->windowTitle(), str(AccountTexts::InvoiceCaption));
    // The lines add up to the invoice's total.
    double sum = 0;
    for (int r = 0; r < lines.rowCount(); ++r)
        sum += lines.doubleAt(r, lines.fieldIndex(QStringLiteral("STOKHAR_TLTUTAR")));
    QCOMPARE(findNamed<QLabel>(*dialog, u"totalLabel"_s)->text(), formatFloat(MoneyFormat, sum));
    QCOMPARE(findNamed<QLabel>(*dialog, u"kindLabel"_s)->text(), text(statement(), row, "TURADI"));
    QCOMPARE(findNamed<QLabel>(*dialog, u"documentNoLabel"_s)->text(),
             text(statement(), row, "EVRAK"));
    QCOMPARE(lines.field(lines.fieldIndex(QStringLiteral("STOKHAR_TLTUTAR"))).displayFormat,
             QString::fromLatin1(MoneyFormat));
    QCOMPARE(findNamed<DataGrid>(*dialog, u"invoiceLinesGrid"_s)->footerText(QStringLiteral("OEMNO")),
             QString::number(lines.rowCount()));
    // Columns shown in their order; the foreign-currency ones never offered.
    const QStringList shown = findNamed<DataGrid>(*dialog, u"invoiceLinesGrid"_s)->visibleColumns();
    QCOMPARE(shown.first(), QStringLiteral("OEMNO"));
    QCOMPARE(shown.last(), QStringLiteral("STOKHAR_NETTLTUTAR"));
    QCOMPARE(shown.size(), 17);
    const QStringList offered = findNamed<DataGrid>(*dialog, u"invoiceLinesGrid"_s)->chooserColumns();
    QVERIFY(offered.contains(QStringLiteral("BARKOD")));
    QVERIFY(!offered.contains(QStringLiteral("STOKHAR_DOVIZTUTAR")));
    QVERIFY(!offered.contains(QStringLiteral("IDNO")));
    dialog->close();
    QVERIFY(m_messages.isEmpty());
}

void tst_Account::invoiceLabels()
{
    // The facts come from the last line, the totals from the totals row, in money format.
    InvoiceDetailDialog dialog(*m_shell, m_shell.get());
    DataSet &lines = *dialog.lines();
    const QStringList facts = {"STOKHAR_HAREKETTARIHI", "STOKHAR_HAREKETTIPI2", "SATICIADI",
                               "EVRAKNO", "STOKHAR_VADE"};
    for (const QString &f : facts)
        lines.addField(f, FieldType::String, 40);
    lines.open();
    for (const char *suffix : {"1", "2"}) {
        const int row = lines.appendRow();
        for (int c = 0; c < facts.size(); ++c)
            lines.setString(row, c, facts[c].left(4) + QString::fromLatin1(suffix));
    }
    DataSet &totals = *dialog.totals();
    const char *const totalFields[] = {"TOPLAM", "TOPLAMINDIRIM", "MATRAH", "KDVTUTAR", "KDVDAHIL"};
    for (const char *f : totalFields)
        totals.addField(QString::fromLatin1(f), FieldType::Float);
    totals.open();
    totals.appendRow();
    const double values[] = {12345.675, 345.5, 12000.175, 2400.03, 14400.2};
    for (int c = 0; c < 5; ++c)
        totals.setDouble(0, c, values[c]);
    dialog.showInvoice();
    QCOMPARE(findNamed<QLabel>(dialog, u"dateLabel"_s)->text(), QStringLiteral("STOK2"));
    QCOMPARE(findNamed<QLabel>(dialog, u"kindLabel"_s)->text(), QStringLiteral("STOK2"));
    QCOMPARE(findNamed<QLabel>(dialog, u"representativeLabel"_s)->text(), QStringLiteral("SATI2"));
    QCOMPARE(findNamed<QLabel>(dialog, u"documentNoLabel"_s)->text(), QStringLiteral("EVRA2"));
    QCOMPARE(findNamed<QLabel>(dialog, u"dueDaysLabel"_s)->text(), QStringLiteral("STOK2"));
    QCOMPARE(findNamed<QLabel>(dialog, u"totalLabel"_s)->text(), QStringLiteral("12.345,68"));
    QCOMPARE(findNamed<QLabel>(dialog, u"discountLabel"_s)->text(), QStringLiteral("345,50"));
    QCOMPARE(findNamed<QLabel>(dialog, u"subtotalLabel"_s)->text(), QStringLiteral("12.000,18"));
    QCOMPARE(findNamed<QLabel>(dialog, u"taxLabel"_s)->text(), QStringLiteral("2.400,03"));
    QCOMPARE(findNamed<QLabel>(dialog, u"grandTotalLabel"_s)->text(), QStringLiteral("14.400,20"));
    QVERIFY(findNamed<QLabel>(dialog, u"grandTotalLabel"_s)->font().bold());

    // Nothing loaded: empty labels, no failure.
    InvoiceDetailDialog empty(*m_shell, m_shell.get());
    empty.showInvoice();
    QVERIFY(findNamed<QLabel>(empty, u"grandTotalLabel"_s)->text().isEmpty());
    QVERIFY(findNamed<QLabel>(empty, u"dateLabel"_s)->text().isEmpty());
}

void tst_Account::cardCollectionReceipt()
{
    loadStatement();
    // A collection behind which the server keeps a card payment.
    int row = -1;
    int lineNo = 0;
    const int idField = statement().fieldIndex(QStringLiteral("IDNO"));
    for (int r = 0; r < statement().rowCount() && row < 0; ++r) {
        if (text(statement(), r, "TURADI") != QLatin1String("Tahsilat"))
            continue;
        const int idno = int(statement().intAt(r, idField));
        RemoteCall::run(m_server.connection(), nullptr, 0,
                        [&](ServerMethodsClient &client, SessionCopy &) {
                            lineNo = client.SanalposSiranoVer(idno);
                        });
        if (lineNo > 0)
            row = r;
    }
    QVERIFY2(row >= 0, "the demo dealer has no card payment");
    CollectionDetailDialog *dialog = openCollection(row);
    QVERIFY(dialog);
    QCOMPARE(dialog->receiptNumber(), lineNo);
    QVERIFY(dialog->entries()->rowCount() > 0);
    QVERIFY(!findNamed<QPushButton>(*dialog, u"pdfButton"_s)->isHidden());
    QCOMPARE(dialog->windowTitle(), str(AccountTexts::CollectionCaption));
    QCOMPARE(findNamed<DataGrid>(*dialog, u"collectionGrid"_s)->visibleColumns(),
             QStringList({"Tarih", "Türü", "Cins", "Vade", "Tutar", "Açıklama"}));
    QVERIFY(!findNamed<DataGrid>(*dialog, u"collectionGrid"_s)
                 ->chooserColumns()
                 .contains(QStringLiteral("KurTL")));

    QTemporaryDir folder;
    dialog->setReceiptFolder(folder.path());
    QSignalSpy finished(dialog, &CollectionDetailDialog::receiptFinished);
    QTest::mouseClick(findNamed<QPushButton>(*dialog, u"pdfButton"_s), Qt::LeftButton);
    QVERIFY(finished.wait(30000));
    const QString file = finished.first().first().toString();
    QCOMPARE(file, folder.filePath(QStringLiteral("sanalposodeme%1.pdf").arg(lineNo)));
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5).startsWith("%PDF"));
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    QVERIFY(m_messages.isEmpty());

    // Without a PDF viewer on the desktop the dealer is told where the receipt is.
    m_desktop.setOpens(false);
    finished.clear();
    dialog->fetchReceipt();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toString(), file);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().text.contains(QDir::toNativeSeparators(file)));
    m_messages.clear();
    m_desktop.setOpens(true);
    dialog->close();

    // A collection without a card payment offers no receipt.
    const int plain = rowOf(statement(), [&](int r) {
        if (text(statement(), r, "TURADI") != QLatin1String("Tahsilat"))
            return false;
        int number = 0;
        RemoteCall::run(m_server.connection(), nullptr, 0,
                        [&](ServerMethodsClient &client, SessionCopy &) {
                            number = client.SanalposSiranoVer(int(statement().intAt(r, idField)));
                        });
        return number <= 0;
    });
    if (plain >= 0) {
        CollectionDetailDialog *other = openCollection(plain);
        QVERIFY(other);
        QVERIFY(findNamed<QPushButton>(*other, u"pdfButton"_s)->isHidden());
        other->close();
    }
    QVERIFY(m_messages.isEmpty());
}

void tst_Account::pdfButtonByNumber_data()
{
    QTest::addColumn<int>("lineNo");
    QTest::addColumn<bool>("offered");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("negative") << -1 << false;
    QTest::newRow("first") << 1 << true;
}

void tst_Account::pdfButtonByNumber()
{
    QFETCH(int, lineNo);
    QFETCH(bool, offered);
    CollectionDetailDialog dialog(*m_shell, m_shell.get());
    dialog.setReceiptNumber(lineNo);
    dialog.show();
    QCOMPARE(findNamed<QPushButton>(dialog, u"pdfButton"_s)->isVisible(), offered);
    // At 0 a click would fetch nothing either.
    QSignalSpy finished(&dialog, &CollectionDetailDialog::receiptFinished);
    if (!offered) {
        dialog.fetchReceipt();
        QTest::qWait(20);
        QCOMPARE(finished.size(), 0);
    }
}

void tst_Account::receiptMustArriveWhole()
{
    QTemporaryDir folder;
    const QString file = receiptFileName(folder.path(), 7);
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("sanalposodeme7.pdf"));
    const QByteArray receipt = QByteArray("%PDF-1.4\n") + QByteArray(3000, 'x');

    // One byte short of what was announced: nothing at all is written.
    QBuffer shortStream;
    shortStream.setData(receipt.left(receipt.size() - 1));
    QVERIFY(!saveReceipt(&shortStream, receipt.size(), file));
    QVERIFY(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A whole one is saved.
    QBuffer whole;
    whole.setData(receipt);
    QVERIFY(saveReceipt(&whole, receipt.size(), file));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), receipt);
    saved.close();

    // A later short one leaves the earlier receipt as it was, and no other file.
    QBuffer again;
    again.setData(QByteArray("%PDF-1.7\n") + QByteArray(100, 'y'));
    QVERIFY(!saveReceipt(&again, 200, file));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), receipt);
    saved.close();
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("sanalposodeme7.pdf")});

    // An announced size of 0 is nothing to save.
    QBuffer empty;
    QVERIFY(!saveReceipt(&empty, 0, file));

    // A documents folder that does not exist yet is made.
    const QString fresh = receiptFileName(folder.filePath(QStringLiteral("Belgeler")), 8);
    QBuffer first;
    first.setData(receipt);
    QVERIFY(saveReceipt(&first, receipt.size(), fresh));
    QVERIFY(QFileInfo::exists(fresh));
}

void tst_Account::paymentAddress_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("balance");
    QTest::newRow("blanks and Turkish letters") << "ÖZ ŞAHİN OTO YEDEK PARÇA ĞÜÇ"
                                                << "1234.56";
    QTest::newRow("ampersand") << "AKIN & OĞULLARI OTO"
                               << "-20.00";
    QTest::newRow("hash and plus") << "A+B OTO #2 %50=İNDİRİM"
                                   << "0.10";
}

void tst_Account::paymentAddress()
{
    QFETCH(QString, name);
    QFETCH(QString, balance);
    const QString token(64, u'f');
    const QUrl url = cardPaymentUrl(QStringLiteral("https://odeme.example.com.tr/morlenkart.html"),
                                    4711, name, balance, token);
    QVERIFY(url.isValid());
    QCOMPARE(url.path(), QStringLiteral("/morlenkart.html"));
    QVERIFY(url.fragment().isEmpty());
    // What the page reads back, as it leaves the program.
    const QUrl sent(QString::fromLatin1(url.toEncoded()));
    const QUrlQuery query(sent.query(QUrl::FullyEncoded));
    QCOMPARE(query.queryItems().size(), 5);
    QCOMPARE(query.queryItemValue(QStringLiteral("carino"), QUrl::FullyDecoded),
             QStringLiteral("4711"));
    QCOMPARE(query.queryItemValue(QStringLiteral("sube"), QUrl::FullyDecoded),
             QStringLiteral("MERKEZ"));
    QCOMPARE(query.queryItemValue(QStringLiteral("firmasi"), QUrl::FullyDecoded), name);
    QCOMPARE(query.queryItemValue(QStringLiteral("bakiye"), QUrl::FullyDecoded), balance);
    QCOMPARE(query.queryItemValue(QStringLiteral("oturum"), QUrl::FullyDecoded), token);
    // Form decoding reads "+" as a blank: it must not travel bare.
    QVERIFY(!sent.query(QUrl::FullyEncoded).contains(u'+'));
    QVERIFY(sent.query(QUrl::FullyEncoded).startsWith(QLatin1String("carino=4711&sube=MERKEZ")));
}

void tst_Account::paymentPageSeesTheName()
{
    const QString name = QStringLiteral("AKIN & OĞULLARI + ORTAK #1");
    const QUrl url = cardPaymentUrl(Deployment().cardPaymentPage, m_shell->session().CARINO(), name,
                                    QStringLiteral("1234.50"),
                                    m_shell->connection().sessionToken());
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(30000));
    const QString page = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    QVERIFY2(page.contains(name.toHtmlEscaped()), qPrintable(page));
    // The balance is the server's own, written as the page reads amounts back.
    QVERIFY(page.contains(QRegularExpression(
        QStringLiteral("Bakiye:</b></td><td>-?\\d{1,3}(\\.\\d{3})*,\\d\\d TL"))));
}

void tst_Account::cardPaymentTab()
{
    QSignalSpy opened(m_cardPage, &CardPaymentPage::pageOpened);
    m_cardPage->showPage();
    QVERIFY(opened.wait(30000));
    const QUrl url = opened.first().first().toUrl();
    QVERIFY(!url.isEmpty());
    QVERIFY(m_messages.isEmpty());
    if (!WebBrowser::isEmbedded())
        QCOMPARE(m_opened, QList<QUrl>{url});
    QCOMPARE(findNamed<WebBrowser>(*m_cardPage, u"cardPaymentBrowser"_s)->url(), url);
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue(QStringLiteral("carino")),
             QString::number(m_shell->session().CARINO()));
    QCOMPARE(query.queryItemValue(QStringLiteral("firmasi"), QUrl::FullyDecoded),
             m_shell->session().CariAdi());
    QVERIFY(!query.queryItemValue(QStringLiteral("bakiye")).isEmpty());
    // What is shown of the address names the page, not the customer, balance or session.
    if (auto *address = m_cardPage->findChild<QLabel *>(QStringLiteral("addressLabel"))) {
        QCOMPARE(address->text(), url.toDisplayString(QUrl::RemoveQuery));
        QVERIFY(!address->text().contains(u'?'));
    }

    // The tab closes by Ctrl+W and by its button, back to the stock list.
    for (const bool byKey : {true, false}) {
        m_shell->pageControl()->setTabVisible(int(TabPage::CardPayment), true);
        m_shell->pageControl()->setCurrentIndex(int(TabPage::CardPayment));
        m_cardPage->showPage();
        QVERIFY(opened.wait(30000));
        if (byKey) {
            // A shortcut is taken only in the active window.
            m_shell->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_shell.get()));
            findNamed<QPushButton>(*m_cardPage, u"closeCardPayment"_s)->setFocus();
            QTest::keyClick(findNamed<QPushButton>(*m_cardPage, u"closeCardPayment"_s), Qt::Key_W,
                            Qt::ControlModifier);
        } else {
            findNamed<QPushButton>(*m_cardPage, u"closeCardPayment"_s)->click();
        }
        QVERIFY(!m_shell->pageControl()->isTabVisible(int(TabPage::CardPayment)));
        QCOMPARE(m_shell->pageControl()->currentIndex(), int(TabPage::StockList));
    }
}

void tst_Account::cardPaymentWithoutBrowser()
{
    if (WebBrowser::isEmbedded())
        QSKIP("the page opens inside the program");
    m_desktop.setOpens(false);
    QSignalSpy opened(m_cardPage, &CardPaymentPage::pageOpened);
    m_cardPage->showPage();
    QVERIFY(opened.wait(30000));
    QVERIFY(opened.first().first().toUrl().isEmpty());
    QCOMPARE(m_messages.size(), 1);
#ifdef Q_OS_WIN
    QCOMPARE(m_messages.first().text, str(AccountTexts::NotSecureWarning));
#else
    QCOMPARE(m_messages.first().text, str(AccountTexts::NoBrowserWarning));
#endif
    QCOMPARE(m_messages.first().type, MessageWarning);
    // No tab is left with nothing in it.
    QVERIFY(!m_shell->pageControl()->isTabVisible(int(TabPage::CardPayment)));
    QCOMPARE(m_shell->pageControl()->currentIndex(), int(TabPage::StockList));
}

void tst_Account::cardPaymentWithoutBalance()
{
    // A customer the server does not know has no balance to pay.
    const int customerNo = m_shell->session().CARINO();
    m_shell->session().setCARINO(999999);
    m_shell->pageControl()->setCurrentIndex(int(TabPage::Statement));
    QSignalSpy opened(m_cardPage, &CardPaymentPage::pageOpened);
    m_cardPage->showPage();
    const bool done = opened.wait(30000);
    m_shell->session().setCARINO(customerNo);
    QVERIFY(done);
    QVERIFY(opened.first().first().toUrl().isEmpty());
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, str(AccountTexts::CardPaymentConnectionError));
    QCOMPARE(m_messages.first().type, MessageError);
    QCOMPARE(m_shell->pageControl()->currentIndex(), int(TabPage::StockList));
}

QTEST_MAIN(tst_Account)
void tst_Account::readFieldsAreServerFields_data()
{
    QTest::addColumn<QString>("field");
    for (const QLatin1StringView field :
         {StatementField::DocumentId, StatementField::TypeName, StatementField::Debit,
          StatementField::Credit, StatementField::Balance, StatementField::Marker})
        QTest::newRow(field.data()) << QString(field);
}

void tst_Account::readFieldsAreServerFields()
{
    QFETCH(QString, field);
    loadStatement();
    QVERIFY(statement().isOpen());
    QVERIFY(statement().fieldIndex(field) >= 0);
}

#include "tst_account.moc"
