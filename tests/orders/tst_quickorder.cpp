// SPDX-License-Identifier: LicenseRef-Mervak
// The quick order: lists read from pasted text and files, codes matched against the
// reference server's stock search, matched lines put into the basket, and a connection
// that breaks while lines are being sent.
#include "appcore/backgroundload.h"
#include "catalogue/itementry.h"
#include "catalogue/quantitybox.h"
#include "common/connectcheck.h"
#include "common/messagedialog.h"
#include "common/remotecall.h"
#include "orders/basketpage.h"
#include "orders/quickorderdialog.h"
#include "orders/quickorderlist.h"
#include "orders/quickordermatch.h"
#include "remote/dataset.h"
#include "support/messageanswerer.h"
#include "support/testserver.h"
#include "support/testshell.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <memory>

using namespace Mervak;
using Mervak::Test::TestServer;

namespace {

// A stock row of the demo distributor, by the codes a workshop may write.
struct Item
{
    int itemNo = 0;
    // The four codes a list line may carry, read as display text of the stock search row, so the
    // tests paste them as the server shows them.
    QString kod;
    QString barkod;
    QString oem;
    QString maker;
    // Box size from OZELKOD1, kept at 1 or more by initTestCase so the basket checks never round
    // to a box of zero.
    int box = 1;
};

using Entries = QList<QPair<QString, double>>; // code, quantity (0: unreadable)

} // namespace

// Registers the list type so QFETCH can carry it as a data column.
Q_DECLARE_METATYPE(Entries)

class tst_QuickOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Separators, a header line, decimal commas and thousands dots, lines without a
    // quantity, and a quantity that cannot be read.
    void parsesPastedLists_data();
    void parsesPastedLists();
    // Quantities go up to whole pieces and then to whole boxes, as in the item entry.
    void roundsToWholeBoxes_data();
    void roundsToWholeBoxes();
    // A Windows-1254 file and a UTF-8 file give the same Turkish text.
    void decodesTurkishFiles();
    // The first sheet of a workbook: shared strings, inline strings, numbers, gaps.
    void readsWorkbook();

    // The codes of each kind find their item; an unknown code nothing; a code two items
    // share both of them, none taken unasked; the chosen one and a line already in the
    // basket go in, the basket line increased and not doubled.
    void matchesAndAddsPastedList();
    // The .xlsx and the Windows-1254 .csv fixtures match like a pasted list.
    void matchesFiles();
    // The server stops after two lines: those two are reported and in the basket, the rest
    // stays in the window, nothing is lost.
    void connectionLostHalfWay();

private:
    void emptyBasket();
    std::unique_ptr<DataSet> basketRows();
    QuickOrderDialog *openDialog();
    bool matchAndWait(QuickOrderDialog *dialog);
    bool addAndWait(QuickOrderDialog *dialog);
    int lineOf(QuickOrderDialog *dialog, const QString &code) const;

    // Started in initTestCase on the edited demo database; connectionLostHalfWay kills it and
    // starts it again.
    TestServer m_server;
    std::unique_ptr<TestShell> m_shell;
    // Not owned here; set in initTestCase and used as long as the shell lives.
    ItemEntry *m_entry = nullptr;
    BasketPage *m_basket = nullptr;
    QList<Item> m_items; // distinct demo items
    QString m_sharedOem; // an OEM number of two items
    // Item numbers of the two sharing items: A has the lower item number and owns the number as
    // OEM1; B gets it written into OEM4 in initTestCase.
    int m_sharedA = 0;
    int m_sharedB = 0;
    // Every message shown during the current test function, filled by the answerer installed in
    // init.
    QList<ShownMessage> m_messages;
    // Holds the list files written by the reading tests; it is removed together with the test
    // object.
    QTemporaryDir m_dir;
};

void tst_QuickOrder::initTestCase()
{
    // The test data write quantities with decimal commas and thousands dots, so the default locale
    // is Turkish before anything is parsed or shown.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY(m_dir.isValid());
    // The demo database must exist before it is opened and edited below, and it is edited while no
    // server has it open yet.
    QVERIFY2(m_server.generateDemo(), qPrintable(m_server.errors()));
    // Two items share an OEM number, as makers' numbers do.
    {
        // A separately named connection leaves the default one alone; it is closed inside the
        // block so removeDatabase can drop it after the block.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(m_server.database());
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The two lowest item numbers among active items with a non-empty OEM1; the first row's
        // OEM1 becomes the shared number.
        QVERIFY(q.exec(QStringLiteral(
            "SELECT stokno, oem1 FROM items WHERE active = 1 AND oem1 <> '' ORDER BY stokno "
            "LIMIT 2")));
        QVERIFY(q.next());
        m_sharedA = q.value(0).toInt();
        m_sharedOem = q.value(1).toString();
        QVERIFY(q.next());
        m_sharedB = q.value(0).toInt();
        QSqlQuery u(db);
        // Writes the shared number into B's OEM4 and appends it to B's search key three times: as
        // written, upper-cased, and upper-cased without dashes and blanks. For example, a number
        // 'ab-12 3' would append 'ab-12 3 AB-12 3 AB123'. A search in any of these forms then
        // finds A and B alike.
        u.prepare(QStringLiteral(
            "UPDATE items SET oem4 = ?, search_key = search_key || ' ' || ? || ' ' || ? "
            "WHERE stokno = ?"));
        QString compact = m_sharedOem;
        compact.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
        u.addBindValue(m_sharedOem);
        u.addBindValue(m_sharedOem.toUpper());
        u.addBindValue(compact.toUpper());
        u.addBindValue(m_sharedB);
        QVERIFY(u.exec());
        db.close();
    }
    // Only after the block, once the QSqlDatabase handle and both queries are destroyed, can the
    // named connection be removed.
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    // The server starts on the edited file, so its stock search and basket both see the shared
    // number.
    QVERIFY2(m_server.start({QStringLiteral("--demo")}), qPrintable(m_server.errors()));
    QVERIFY(!m_server.session().ADI().isEmpty());
    m_server.connection().connectRetry = {2, 0, {}};

    // The shell uses the server's connection and a copy of its session, so the pages call the same
    // server as the helpers in this test.
    m_shell = std::make_unique<TestShell>();
    m_shell->setConnection(&m_server.connection());
    m_shell->session().copyFrom(m_server.session());
    // The entry and the basket page are linked both ways: the basket is built on the entry, and
    // the entry learns the basket through setBasketLink.
    m_entry = new ItemEntry(*m_shell, m_shell.get());
    m_basket = new BasketPage(*m_shell, *m_entry);
    m_entry->setBasketLink(m_basket);
    m_shell->placePage(TabPage::Basket, m_basket);
    // A fixed, small window size, which the barcode width check in matchesAndAddsPastedList
    // measures against.
    m_shell->resize(1300, 760);
    m_shell->show();

    // Items with codes of every kind, none of them one of the two sharing the OEM number.
    DataSet rows;
    // One stock search with the argument as given; its rows supply the items that all later tests
    // use.
    QVERIFY(RemoteCall::run(m_server.connection(), &m_shell->session(), 0,
                            [&](ServerMethodsClient &client, SessionCopy &copy) {
                                client.StokAraGetir(QStringLiteral("-1002"), std::move(copy), &rows);
                            }));
    // Display text of a named field in the search result, looked up by field index.
    auto text = [&](int row, const char *field) {
        return rows.displayText(row, rows.fieldIndex(QString::fromLatin1(field)));
    };
    // Takes rows in search order until six are collected. It skips the two sharing items, because
    // the OEM number of either one would match two items and turn a per-kind match into a choice.
    for (int row = 0; row < rows.rowCount() && m_items.size() < 6; ++row) {
        Item item;
        item.itemNo = int(rows.intAt(row, rows.fieldIndex(QStringLiteral("STOK_STOKNO"))));
        if (item.itemNo == m_sharedA || item.itemNo == m_sharedB)
            continue;
        item.kod = text(row, "KOD");
        item.barkod = text(row, "BARKOD");
        item.oem = text(row, "OEM1");
        item.maker = text(row, "URETICIKODU");
        item.box = qMax(1, int(rows.intAt(row, rows.fieldIndex(QStringLiteral("OZELKOD1")))));
        m_items << item;
    }
    // The tests index m_items up to 5, so a search with fewer usable rows fails here instead of
    // later.
    QCOMPARE(m_items.size(), 6);
}

void tst_QuickOrder::cleanupTestCase()
{
    // The recording answerer captures this object, so it is dropped first; the window then goes
    // before the server it talks to.
    Test::answerMessages({});
    m_shell.reset();
    m_server.stop();
}

void tst_QuickOrder::init()
{
    m_messages.clear();
    // Each message is recorded and answered with OK at once, so no message box waits for a click,
    // and tests inspect m_messages afterwards.
    Test::answerMessages([this](const ShownMessage &m) {
        m_messages << m;
        return int(ResultOk);
    });
}

void tst_QuickOrder::parsesPastedLists_data()
{
    // Each row pairs a pasted text with its entries in order. The check uses value_or(0), so an
    // expected 0 accepts both a missing quantity and one read as zero.
    QTest::addColumn<QString>("text");
    QTest::addColumn<Entries>("expected");

    // The header line is dropped and the blank line skipped; a tab separates code from quantity,
    // so the blanks in 'X 12 3' stay in the code.
    QTest::newRow("tabs and header")
        << QStringLiteral("Stok Kodu\tMiktar\nBRE-10001\t3\n\nX 12 3\t2,5\n")
        << Entries{{"BRE-10001", 3}, {"X 12 3", 2.5}};
    // After a semicolon the blank is ignored and '1.250' carries a thousands dot: 1250.
    QTest::newRow("semicolons and header") << QStringLiteral("Kod;Adet\r\nA-1;4\r\nB-2; 1.250\r\n")
                                           << Entries{{"A-1", 4}, {"B-2", 1250}};
    // Without a tab or semicolon, the last blank-separated word is the quantity and everything
    // before it stays the code, runs of blanks included.
    QTest::newRow("blanks, code with blanks") << QStringLiteral("11 22 333 444   6\nA-1 2,5")
                                              << Entries{{"11 22 333 444", 6}, {"A-1", 2.5}};
    // Only the first comma separates: 'B-2,2,5' is code B-2 with 2.5, the second comma being the
    // decimal comma.
    QTest::newRow("comma separated, decimal comma")
        << QStringLiteral("A-1,2\nB-2,2,5\nC-3, 7")
        << Entries{{"A-1", 2}, {"B-2", 2.5}, {"C-3", 7}};
    // '1.250,5' reads as 1250.5 while '2.5' stays 2.5, and a quoted quantity loses its quotes.
    QTest::newRow("thousands and decimals") << QStringLiteral("A;1.250,5\nB;2.5\nC;\"3\"")
                                            << Entries{{"A", 1250.5}, {"B", 2.5}, {"C", 3}};
    // A line without a quantity still yields an entry whose quantity compares as 1, and a first
    // line that is a code is not taken for a header.
    QTest::newRow("no quantity asks for one, first line no header")
        << QStringLiteral("A-1\nB-2\t5") << Entries{{"A-1", 1}, {"B-2", 5}};
    // A header naming only a code column is recognised and dropped too.
    QTest::newRow("header of a code column only")
        << QStringLiteral("Parça No\nA-1 2") << Entries{{"A-1", 2}};
    // Text, zero and negative quantities all compare as 0, so none of them reaches the basket as a
    // number.
    QTest::newRow("unreadable and zero quantities")
        << QStringLiteral("A;3\nB;çok\nC;0\nD;-2")
        << Entries{{"A", 3}, {"B", 0}, {"C", 0}, {"D", 0}};
}

void tst_QuickOrder::parsesPastedLists()
{
    QFETCH(QString, text);
    QFETCH(Entries, expected);
    // Parsing is a free function: no dialog and no server take part.
    const QList<QuickOrderEntry> entries = parseQuickOrderText(text);
    QCOMPARE(entries.size(), expected.size());
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].code, expected[i].first);
        QCOMPARE(entries[i].quantity.value_or(0.0), expected[i].second);
    }
}

void tst_QuickOrder::roundsToWholeBoxes_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("basket");
    QTest::newRow("whole boxes stay") << QStringLiteral("12") << 6 << 12;
    QTest::newRow("up to the next box") << QStringLiteral("7") << 6 << 12;
    // 2,5 first goes up to 3 whole pieces; with a box of 4, those 3 pieces then go up to 4.
    QTest::newRow("decimal comma up to a piece") << QStringLiteral("2,5") << 1 << 3;
    QTest::newRow("decimal comma up to a box") << QStringLiteral("2,5") << 4 << 4;
    // A box size of 0 is treated as 1, so 5 pieces stay 5.
    QTest::newRow("box of zero counts as one") << QStringLiteral("5") << 0 << 5;
}

void tst_QuickOrder::roundsToWholeBoxes()
{
    QFETCH(QString, quantity);
    QFETCH(int, box);
    QFETCH(int, basket);
    // A hand-built line with one Found candidate carrying the row's box size lets basketQuantityOf
    // be checked without a server.
    QuickOrderDialog::Line line;
    line.entry = splitQuickOrderLine(QStringLiteral("A-1;") + quantity);
    line.match.state = QuickOrderMatch::State::Found;
    QuickOrderCandidate c;
    c.product.koliadet = box;
    line.match.candidates << c;
    // -1 stands for no quantity returned, which no row expects.
    QCOMPARE(QuickOrderDialog::basketQuantityOf(line).value_or(-1), basket);
}

void tst_QuickOrder::decodesTurkishFiles()
{
    const QString turkish = QStringLiteral("ŞAFT ĞÜİÖÇ şığüöç;2,5");
    // The same line in code page 1254: Ş DE, Ğ D0, Ü DC, İ DD, Ö D6, Ç C7, ş FE, ı FD, ğ F0.
    const QByteArray cp1254("\xDE"
                            "AFT \xD0\xDC\xDD\xD6\xC7 \xFE\xFD\xF0\xFC\xF6\xE7;2,5");
    // The same text must come back from code page 1254, from UTF-8, and from UTF-8 behind a byte
    // order mark, which the decoder drops.
    QCOMPARE(decodeQuickOrderText(cp1254), turkish);
    QCOMPARE(decodeQuickOrderText(turkish.toUtf8()), turkish);
    QCOMPARE(decodeQuickOrderText("\xEF\xBB\xBF" + turkish.toUtf8()), turkish);

    const QString path = m_dir.filePath(QStringLiteral("liste.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A header plus one code page 1254 line with CRLF endings: the reader must take the first line
    // as a header and return a single entry.
    file.write("Kod;Miktar\r\n" + cp1254 + "\r\n");
    file.close();
    QString error;
    // The result is empty on failure, with error filled in; here it must succeed.
    const auto entries = readQuickOrderFile(path, &error);
    QVERIFY2(entries, qPrintable(error));
    QCOMPARE(entries->size(), 1);
    QCOMPARE(entries->front().code, QStringLiteral("ŞAFT ĞÜİÖÇ şığüöç"));
    QCOMPARE(entries->front().quantity.value_or(0), 2.5);
}

namespace {

// A workbook as spreadsheets write it: a header, a code as text, a barcode as a number,
// a decimal quantity, an empty row between.
QString writeWorkbook(const QString &path, const QList<QPair<QString, double>> &lines,
                      bool numericFirstCode)
{
    // One sheet named Liste: the header in row 0, the lines from row 1 on.
    lxw_workbook *workbook = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Liste");
    worksheet_write_string(sheet, 0, 0, "Parça Kodu", nullptr);
    worksheet_write_string(sheet, 0, 1, "Miktar", nullptr);
    int row = 1;
    for (int i = 0; i < lines.size(); ++i) {
        // Row 2 stays empty, so three lines land in rows 1, 3 and 4, and the reader must skip the
        // gap.
        if (i == 1)
            ++row; // an empty row
        // With numericFirstCode the first code is stored as a number cell, as spreadsheets do with
        // barcodes.
        if (i == 0 && numericFirstCode)
            worksheet_write_number(sheet, row, 0, lines[i].first.toDouble(), nullptr);
        else
            worksheet_write_string(sheet, row, 0, lines[i].first.toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, row, 1, lines[i].second, nullptr);
        ++row;
    }
    // An empty path tells the caller that the workbook could not be written.
    return workbook_close(workbook) == LXW_NO_ERROR ? path : QString();
}

} // namespace

void tst_QuickOrder::readsWorkbook()
{
    // The 13-digit barcode is stored as a number cell, and the read code must come back as exactly
    // the same digits.
    const QString path = writeWorkbook(m_dir.filePath(QStringLiteral("liste.xlsx")),
                                       {{QStringLiteral("8691234567890"), 2},
                                        {QStringLiteral("ŞAFT-1"), 2.5},
                                        {QStringLiteral("B-2"), 10}},
                                       true);
    QVERIFY(!path.isEmpty());
    QString error;
    const auto entries = readQuickOrderFile(path, &error);
    QVERIFY2(entries, qPrintable(error));
    QCOMPARE(entries->size(), 3);
    QCOMPARE(entries->at(0).code, QStringLiteral("8691234567890"));
    QCOMPARE(entries->at(0).quantity.value_or(0), 2.0);
    QCOMPARE(entries->at(1).code, QStringLiteral("ŞAFT-1"));
    QCOMPARE(entries->at(1).quantity.value_or(0), 2.5);
    // Three entries, because the empty row gives none; the third quantity is not compared.
    QCOMPARE(entries->at(2).code, QStringLiteral("B-2"));

    // A file that is no workbook is refused with a reason.
    const QString bad = m_dir.filePath(QStringLiteral("bozuk.xlsx"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file begins with the zip signature, so the reader must get past the first bytes and
    // refuse the content.
    f.write("PK\x03\x04 not a workbook");
    f.close();
    QVERIFY(!readQuickOrderFile(bad, &error));
    QVERIFY(!error.isEmpty());
}

void tst_QuickOrder::emptyBasket()
{
    // Deletes every basket line on the server, then reloads the basket page so it shows no stale
    // rows.
    QVERIFY(RemoteCall::run(m_server.connection(), &m_shell->session(), 0,
                            [&](ServerMethodsClient &client, SessionCopy &copy) {
                                client.SepetHepsiniSil(std::move(copy));
                            }));
    QVERIFY(loadBasketAndWait(*m_basket));
}

// Reads the basket straight from the server by the shell session's CARINO, without a session copy,
// and returns whatever rows the call filled.
std::unique_ptr<DataSet> tst_QuickOrder::basketRows()
{
    auto rows = std::make_unique<DataSet>();
    RemoteCall::run(m_server.connection(), nullptr, 0,
                    [&](ServerMethodsClient &client, SessionCopy &) {
                        client.SepetVer2(m_shell->session().CARINO(), rows.get());
                    });
    return rows;
}

QuickOrderDialog *tst_QuickOrder::openDialog()
{
    // Close must not delete the dialog, so a test can still read lines() after closing and then
    // delete it itself.
    QuickOrderDialog *dialog = m_basket->openQuickOrder();
    if (dialog)
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    return dialog;
}

bool tst_QuickOrder::matchAndWait(QuickOrderDialog *dialog)
{
    // The spy exists before the click, so a finish signalled during the click itself is still
    // caught; the wait lasts up to 60 seconds.
    QSignalSpy finished(dialog, &QuickOrderDialog::matchingFinished);
    dialog->findChild<QPushButton *>(QStringLiteral("matchButton"))->click();
    return QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000);
}

bool tst_QuickOrder::addAndWait(QuickOrderDialog *dialog)
{
    // Same pattern as matchAndWait, with the add button and addingFinished.
    QSignalSpy finished(dialog, &QuickOrderDialog::addingFinished);
    dialog->findChild<QPushButton *>(QStringLiteral("addButton"))->click();
    return QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000);
}

// Index of the first line whose code equals the given text exactly, or -1 when there is none.
int tst_QuickOrder::lineOf(QuickOrderDialog *dialog, const QString &code) const
{
    for (int i = 0; i < dialog->lines().size(); ++i) {
        if (dialog->lines()[i].entry.code == code)
            return i;
    }
    return -1;
}

namespace {

// Sums MIKTAR, as whole numbers, over every basket row of one item and counts those rows. A count
// of 1 shows a line was increased rather than added a second time.
int quantityOf(const DataSet &basket, int itemNo, int *lines = nullptr)
{
    int quantity = 0;
    int count = 0;
    for (int row = 0; row < basket.rowCount(); ++row) {
        if (basket.intAt(row, basket.fieldIndex(QStringLiteral("STOKNO"))) == itemNo) {
            quantity += int(basket.doubleAt(row, basket.fieldIndex(QStringLiteral("MIKTAR"))));
            ++count;
        }
    }
    if (lines)
        *lines = count;
    return quantity;
}

} // namespace

void tst_QuickOrder::matchesAndAddsPastedList()
{
    // Starts from an empty basket, so the row counts below are exact.
    emptyBasket();
    const Item &inBasket = m_items[0];
    // One item is in the basket already, one box of it.
    ProductLine product;
    product.itemNo = inBasket.itemNo;
    {
        DataSet rows;
        RemoteCall::run(m_server.connection(), &m_shell->session(), 0,
                        [&](ServerMethodsClient &client, SessionCopy &copy) {
                            client.StokAraGetir(inBasket.kod, std::move(copy), &rows);
                        });
        const int row = findRow(rows, QStringLiteral("STOK_STOKNO"), inBasket.itemNo);
        QVERIFY(row >= 0);
        product = readProductLine(rows, row);
    }
    // With one box already in the basket, the list line for the same item must increase that
    // basket line.
    QCOMPARE(sendNewBasketLine(m_server.connection(), m_shell->session(), product, inBasket.box),
             std::optional<int>(1));
    QVERIFY(loadBasketAndWait(*m_basket));

    const QString unknown = QStringLiteral("YOKBOYLE-99999");
    // A header and seven lines, each using a different kind of code: item code, barcode with a
    // decimal comma, OEM, maker code in lower case, an unknown code, the shared OEM number, and
    // 20000 pieces.
    const QString text = QStringLiteral("Kod\tMiktar\n") + inBasket.kod + QStringLiteral("\t1\n")
                         + m_items[1].barkod + QStringLiteral(";2,5\n") + m_items[2].oem
                         + QStringLiteral("\t3\n") + m_items[3].maker.toLower()
                         + QStringLiteral(" 4\n") + unknown + QStringLiteral(";2\n") + m_sharedOem
                         + QStringLiteral(";1\n") + m_items[4].kod + QStringLiteral(";20000\n");
    QuickOrderDialog *dialog = openDialog();
    QVERIFY(dialog);
    dialog->setListText(text);
    QVERIFY(matchAndWait(dialog));
    // The header is dropped, leaving seven lines.
    QCOMPARE(dialog->lines().size(), 7);
    // Every barcode whole in its column, on this small screen too.
    {
        const DataGrid *grid = dialog->findChild<DataGrid *>(QStringLiteral("quickOrderGrid"));
        QVERIFY(grid);
        const QFontMetrics metrics(grid->view()->font());
        int barcodes = 0;
        for (int row : grid->rows()) {
            const QString barcode = grid->rowAt(row).text(QStringLiteral("BARKOD"));
            barcodes += barcode.isEmpty() ? 0 : 1;
            // Each barcode's text width plus 8 must fit in the BARKOD column. The count checked
            // after the loop ensures at least one barcode was actually measured.
            QVERIFY2(metrics.horizontalAdvance(barcode) + 8
                         <= grid->columnWidth(QStringLiteral("BARKOD")),
                     qPrintable(barcode));
        }
        QVERIFY(barcodes > 0);
    }

    using S = QuickOrderMatch::State;
    struct Expect
    {
        QString code;
        S state;
        int itemNo;
    };
    // The 20000-piece line is not listed here; its match is not checked.
    const QList<Expect> expected{{inBasket.kod, S::Found, inBasket.itemNo},
                                 {m_items[1].barkod, S::Found, m_items[1].itemNo},
                                 {m_items[2].oem, S::Found, m_items[2].itemNo},
                                 {m_items[3].maker.toLower(), S::Found, m_items[3].itemNo},
                                 {unknown, S::NotFound, 0},
                                 {m_sharedOem, S::Choose, 0}};
    for (const Expect &e : expected) {
        const int line = lineOf(dialog, e.code);
        QVERIFY2(line >= 0, qPrintable(e.code));
        const auto &l = dialog->lines()[line];
        QCOMPARE(l.match.state, e.state);
        // Only expectations with an item number have a pick to compare.
        if (e.itemNo)
            QCOMPARE(QuickOrderDialog::pickOf(l)->product.itemNo, e.itemNo);
    }
    // The shared number offers both items and takes neither unasked.
    const int shared = lineOf(dialog, m_sharedOem);
    const auto &choice = dialog->lines()[shared];
    QCOMPARE(choice.match.candidates.size(), 2);
    // There is no pick until the dealer chooses.
    QVERIFY(!QuickOrderDialog::pickOf(choice));
    QList<int> offered{choice.match.candidates[0].product.itemNo,
                       choice.match.candidates[1].product.itemNo};
    std::sort(offered.begin(), offered.end());
    QCOMPARE(offered, (QList<int>{qMin(m_sharedA, m_sharedB), qMax(m_sharedA, m_sharedB)}));
    // Candidate order is not fixed, so the index of B is looked up; the menu actions are taken to
    // follow candidate order.
    const int chosenIndex = choice.match.candidates[0].product.itemNo == m_sharedB ? 0 : 1;
    // The popup offers the candidates; the dealer picks the second item.
    auto grid = dialog->findChild<DataGrid *>(QStringLiteral("quickOrderGrid"));
    auto menu = dialog->findChild<QMenu *>(QStringLiteral("candidateMenu"));
    // The shared line is focused before the choose button is clicked, so the menu offers that
    // line's candidates.
    grid->focusRow(shared);
    dialog->findChild<QPushButton *>(QStringLiteral("chooseButton"))->click();
    QCOMPARE(menu->actions().size(), 2);
    menu->actions().at(chosenIndex)->trigger();
    menu->hide();
    QCOMPARE(QuickOrderDialog::pickOf(dialog->lines()[shared])->product.itemNo, m_sharedB);

    // Boxes as the item entry rounds them, told in the line's result before anything is sent.
    const int boxShared = QuickOrderDialog::pickOf(dialog->lines()[shared])->product.koliadet;
    int told = 0;
    for (int i = 0; i < dialog->lines().size(); ++i) {
        const auto &line = dialog->lines()[i];
        const auto *pick = QuickOrderDialog::pickOf(line);
        // Lines without a pick or without a quantity have no rounding to check.
        if (!pick || !line.entry.quantity)
            continue;
        // Pieces are rounded up first, then to whole boxes. For example, 2,5 with a box of 4 gives
        // 3 pieces and 4 in the basket, and the result column must end with that 4.
        const int wanted = wantedPieces(*line.entry.quantity);
        const int basket = roundUpToBox(wanted, pick->product.koliadet);
        const QString result = grid->rowAt(i).text(QStringLiteral("SONUC"));
        // A rounded line above MaxBasketQuantity is left out instead of rounded, so its result
        // must not mention rounding.
        if (basket != wanted && basket <= MaxBasketQuantity) {
            QVERIFY2(result.endsWith(QStringLiteral("koli adedine yuvarlandı: %1").arg(basket)),
                     qPrintable(result));
            ++told;
        } else {
            QVERIFY2(!result.contains(QStringLiteral("yuvarlandı")), qPrintable(result));
        }
    }
    // At least one line of the demo data must have been rounded, or the loop proved nothing.
    QVERIFY(told > 0);
    QVERIFY(addAndWait(dialog));
    // Four new lines (barcode, OEM, maker code and the chosen shared item) plus the one existing
    // line increased.
    QCOMPARE(dialog->lastAddSummary().added, 4);
    QCOMPARE(dialog->lastAddSummary().increased, 1);
    // The unknown code, and a line past the basket line's limit of 10,000.
    QCOMPARE(dialog->lastAddSummary().leftOut, 2);
    QVERIFY(!dialog->lastAddSummary().connectionLost);
    QVERIFY(!m_messages.isEmpty());
    QCOMPARE(m_messages.last().type, MessageInformation);
    QVERIFY(m_messages.last().text.contains(QStringLiteral("4 satır eklendi")));
    // Only those two stay, in the grid and in the text.
    QCOMPARE(dialog->lines().size(), 2);
    QCOMPARE(dialog->lines().front().entry.code, unknown);
    QCOMPARE(dialog->lines().back().entry.code, m_items[4].kod);
    QVERIFY(!dialog->lines().back().outcome.isEmpty());
    QCOMPARE(dialog->findChild<DataGrid *>(QStringLiteral("quickOrderGrid"))->rowCount(), 2);
    QCOMPARE(dialog->listText().trimmed(),
             unknown + QStringLiteral(";2\n") + m_items[4].kod + QStringLiteral(";20000"));

    const std::unique_ptr<DataSet> rows = basketRows();
    const DataSet &basket = *rows;
    // Five rows: the existing line plus four new ones.
    QCOMPARE(basket.rowCount(), 5);
    int lines = 0;
    // The existing line holds its first box plus the rounded single piece, all in one row: with a
    // box of 6, that is 6 + 6 = 12.
    QCOMPARE(quantityOf(basket, inBasket.itemNo, &lines),
             inBasket.box + roundUpToBox(1, inBasket.box));
    QCOMPARE(lines, 1);
    QCOMPARE(quantityOf(basket, m_items[1].itemNo), roundUpToBox(3, m_items[1].box));
    QCOMPARE(quantityOf(basket, m_items[2].itemNo), roundUpToBox(3, m_items[2].box));
    QCOMPARE(quantityOf(basket, m_items[3].itemNo), roundUpToBox(4, m_items[3].box));
    // Only the chosen B went in; A, never chosen, has nothing.
    QCOMPARE(quantityOf(basket, m_sharedB), roundUpToBox(1, boxShared));
    QCOMPARE(quantityOf(basket, m_sharedA), 0);
    QCOMPARE(quantityOf(basket, m_items[4].itemNo), 0);
    // The basket page shows the server's lines.
    QCOMPARE(m_basket->data()->rowCount(), 5);
    dialog->close();
    delete dialog;
}

void tst_QuickOrder::matchesFiles()
{
    // Two files on one dialog; openFile starts matching by itself, so each read waits on
    // matchingFinished.
    emptyBasket();
    QuickOrderDialog *dialog = openDialog();
    QVERIFY(dialog);

    // The barcode goes in as a number cell, and the second line has a decimal quantity.
    const QString xlsx = writeWorkbook(m_dir.filePath(QStringLiteral("siparis.xlsx")),
                                       {{m_items[4].barkod, 2}, {m_items[5].kod, 1.5}}, true);
    QVERIFY(!xlsx.isEmpty());
    QSignalSpy matched(dialog, &QuickOrderDialog::matchingFinished);
    QVERIFY(dialog->openFile(xlsx));
    QVERIFY(QTest::qWaitFor([&] { return !matched.isEmpty(); }, 60000));
    QCOMPARE(dialog->lines().size(), 2);
    QCOMPARE(QuickOrderDialog::pickOf(dialog->lines()[0])->product.itemNo, m_items[4].itemNo);
    QCOMPARE(QuickOrderDialog::pickOf(dialog->lines()[1])->product.itemNo, m_items[5].itemNo);
    // 1.5 goes up to 2 pieces, then to whole boxes.
    QCOMPARE(QuickOrderDialog::basketQuantityOf(dialog->lines()[1]).value_or(0),
             roundUpToBox(2, m_items[5].box));

    // A .csv saved by a Turkish Windows: code page 1254, semicolons, a header with "ı".
    const QString csv = m_dir.filePath(QStringLiteral("siparis.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Header bytes in code page 1254; the string is split because a hex escape would otherwise
    // swallow the hex digit 'a' that follows it.
    file.write("Par\xE7"
               "a Kodu;Miktar\xFD\r\n");
    file.write(m_items[0].oem.toLatin1() + ";2,5\r\n");
    // An unknown code with two letters in 1254 bytes: it must decode to YOK-ŞĞ and find nothing.
    file.write("YOK-\xDE\xD0;1\r\n");
    file.close();
    matched.clear();
    QVERIFY(dialog->openFile(csv));
    QVERIFY(QTest::qWaitFor([&] { return !matched.isEmpty(); }, 60000));
    // The header is dropped, leaving two lines.
    QCOMPARE(dialog->lines().size(), 2);
    QCOMPARE(QuickOrderDialog::pickOf(dialog->lines()[0])->product.itemNo, m_items[0].itemNo);
    QCOMPARE(dialog->lines()[0].entry.quantity.value_or(0), 2.5);
    QCOMPARE(dialog->lines()[1].entry.code, QStringLiteral("YOK-ŞĞ"));
    QCOMPARE(dialog->lines()[1].match.state, QuickOrderMatch::State::NotFound);
    dialog->close();
    delete dialog;
}

void tst_QuickOrder::connectionLostHalfWay()
{
    emptyBasket();
    QuickOrderDialog *dialog = openDialog();
    QVERIFY(dialog);
    // Four lines of one piece each, all of which must match before adding starts.
    QStringList text;
    for (int i = 0; i < 4; ++i)
        text << m_items[i].kod + QStringLiteral(";1");
    dialog->setListText(text.join(QLatin1Char('\n')));
    QVERIFY(matchAndWait(dialog));
    for (const auto &l : dialog->lines())
        QVERIFY(QuickOrderDialog::pickOf(l));

    // The server goes away once two lines are in.
    const qint64 pid = m_server.processId();
    // Called with the number of lines sent so far. At two it kills the server and waits up to
    // about five seconds (500 × 10 ms) for it to be gone, so the third send meets a closed
    // connection.
    const auto stopAfterTwo = [pid](int done) {
        if (done != 2)
            return;
        ::kill(pid_t(pid), SIGKILL);
        // Gone once it is a zombie or reaped: its sockets are closed by then.
        const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
        for (int i = 0; i < 500; ++i) {
            QFile f(stat);
            // No stat file means the process has already been reaped.
            if (!f.open(QIODevice::ReadOnly))
                return;
            const QByteArray line = f.readAll();
            // The state letter follows the parenthesised name and a blank; searching from the last
            // ')' keeps a ')' inside the name from misleading the check.
            const qsizetype close = line.lastIndexOf(')');
            if (close >= 0 && line.mid(close + 2, 1) == "Z")
                return;
            QThread::msleep(10);
        }
    };
    // On the sending worker, before it sends the third line.
    connect(dialog, &QuickOrderDialog::addingStarted, dialog, [stopAfterTwo](WorkProgress *progress) {
        connect(progress, &WorkProgress::advanced, progress, stopAfterTwo, Qt::DirectConnection);
    });
    QVERIFY(addAndWait(dialog));
    // Two lines sent, two left out, and the summary marks the lost connection.
    QCOMPARE(dialog->lastAddSummary().added, 2);
    QCOMPARE(dialog->lastAddSummary().leftOut, 2);
    QVERIFY(dialog->lastAddSummary().connectionLost);
    QCOMPARE(dialog->lines().size(), 2);
    // The unsent lines remain in their order, each with an outcome text.
    QCOMPARE(dialog->lines()[0].entry.code, m_items[2].kod);
    QCOMPARE(dialog->lines()[1].entry.code, m_items[3].kod);
    for (const auto &l : dialog->lines())
        QVERIFY(!l.outcome.isEmpty());
    // The report is looked for among all messages, since others may follow it, and it must be a
    // warning.
    const auto reported = std::find_if(m_messages.cbegin(), m_messages.cend(),
                                       [](const ShownMessage &m) {
                                           return m.text.contains(
                                               QStringLiteral("2 satır eklendi"));
                                       });
    QVERIFY(reported != m_messages.cend());
    QCOMPARE(reported->type, MessageWarning);
    dialog->close();
    delete dialog;

    // Back on: the basket holds exactly the two reported lines.
    QVERIFY2(m_server.start({QStringLiteral("--demo")}), qPrintable(m_server.errors()));
    QVERIFY(!m_server.session().ADI().isEmpty());
    const std::unique_ptr<DataSet> rows = basketRows();
    const DataSet &basket = *rows;
    // Exactly the two reported lines, one rounded piece each.
    QCOMPARE(basket.rowCount(), 2);
    QCOMPARE(quantityOf(basket, m_items[0].itemNo), roundUpToBox(1, m_items[0].box));
    QCOMPARE(quantityOf(basket, m_items[1].itemNo), roundUpToBox(1, m_items[1].box));
}

QTEST_MAIN(tst_QuickOrder)
#include "tst_quickorder.moc"
