// SPDX-License-Identifier: LicenseRef-Mervak
// The stock search, its grid and layouts, the item entry flows and the new-product and
// campaign lists, against the reference server with its demo distributor.
#include "appcore/busyindicator.h"
#include "appcore/pagecontrol.h"
#include "appcore/tabload.h"
#include "catalogue/cataloguecolumns.h"
#include "catalogue/currencyedit.h"
#include "catalogue/itementry.h"
#include "catalogue/itementrydialog.h"
#include "catalogue/priceblock.h"
#include "catalogue/productlistpage.h"
#include "catalogue/quantitybox.h"
#include "catalogue/stocklistpage.h"
#include "common/connectcheck.h"
#include "common/messagedialog.h"
#include "common/textrules.h"
#include "orders/basketpage.h"
#include "orders/orderconfirmationdialog.h"
#include "remote/dataset.h"
#include "remote/displayformat.h"
#include "support/messageanswerer.h"
#include "support/testserver.h"
#include "support/testshell.h"
#include "support/widgetfinder.h"
#include "widgets/datagrid.h"
#include "widgets/gridproxymodel.h"
#include "widgets/gridview.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <optional>

using namespace Mervak;
using Mervak::Test::findNamed;

using Mervak::Test::TestServer;
using namespace Qt::StringLiterals;

namespace {

// The item entry dialog's controls by their object names.
QuantityBox *quantityEdit(const QWidget *dialog)
{
    return dialog->findChild<QuantityBox *>(u"quantityEdit"_s);
}

QPushButton *dialogButton(const QWidget *dialog, const QString &name)
{
    return dialog->findChild<QPushButton *>(name);
}

// What the item entry dialog showed when it opened.
struct DialogSeen
{
    QString priceCaption;
    QString discountText;
    QString barcode;
    int boxQuantity = 0;
    std::optional<int> quantity;
    bool unitPriceEditable = false;
    double vatIncluded = 0;
    QString title;
    QString okText;
};

} // namespace

class tst_StockList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Whatever the keyboard produced, the server gets unaccented capitals, untrimmed.
    void turkishLettersReachServerFolded_data();
    void turkishLettersReachServerFolded();
    // Fewer than three letters (blanks do not count) are refused and nothing is searched.
    void shortTextRefused_data();
    void shortTextRefused();
    // An empty result is an empty list, not a failure: no message, no count on the tab.
    void zeroRowsIsNoFailure();
    // An unreachable server empties the list and says so once, after the attempts.
    void unreachableServerEmptiesList();
    // "Temizle" empties the list and the edit; a double-click then opens nothing.
    void serverRefusalShownAsIs();
    void clearEmptiesListAndNothingOpens();

    // Below 1153 pixels the prices are one drawn block in taller rows.
    void layoutAtThreshold_data();
    void layoutAtThreshold();
    // The weights share the grid width less 30 pixels, the unit cut to a whole number.
    void unitWidths();
    // The price block has a campaign line only for items with a campaign price.
    void priceBlockLines_data();
    void priceBlockLines();
    void priceBlockOfServerRows();
    // Every field the typed rows read is one the server sends in the stock list or the
    // basket: a misspelt name would read as null without a word.
    void readFieldsAreServerFields_data();
    void readFieldsAreServerFields();
    // The column chooser names each column once: two entries of one caption could not be
    // told apart.
    void chooserEntriesUnique_data();
    void chooserEntriesUnique();

    // A new item goes in as whole boxes; opening it again edits its line instead of adding
    // a second one.
    void addNewItemThenEditExistingLine();
    // The dialog's texts follow the list and the row's campaign flag; "Vazgeç" sends nothing.
    void entryTextsByList_data();
    void entryTextsByList();
    // Enter on a row opens the item entry as a double-click does; once the item is in the
    // basket the search edit has the focus, its text selected for the next search.
    void enterOnRowOpensEntryAndFocusReturns();
    void staffColumnsCaptionedInWholePieces();
    void orderPathByKeyboard();
    // Both lists load when their tab is shown and carry their count in the tab caption.
    void listsLoadWithCount_data();
    void listsLoadWithCount();
    // The count in a list's tab caption follows a column filter, and comes back with it
    // cleared.
    void countsFollowFilters_data();
    void countsFollowFilters();

private:
    void search(const QString &typed);
    int rowWhere(const DataSet &ds, const std::function<bool(int row)> &pred) const;
    DataSet &stok() { return *m_stock->data(); }
    DataSet &basket() { return *m_basket->data(); }
    // Opens the item entry for a row of a grid; the action runs once the dialog is shown.
    void openEntry(const std::function<void()> &open,
                   const std::function<void(ItemEntryDialog *)> &action);

    TestServer m_server;
    std::unique_ptr<TestShell> m_shell;
    ItemEntry *m_entry = nullptr;
    StockListPage *m_stock = nullptr;
    BasketPage *m_basket = nullptr;
    ProductListPage *m_new = nullptr;
    ProductListPage *m_campaign = nullptr;
    QList<ShownMessage> m_messages;
    std::function<void(ItemEntryDialog *)> m_dialogAction;
    DialogSeen m_seen;
    int m_dialogs = 0;
};

void tst_StockList::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY2(m_server.startDemo(), qPrintable(m_server.errors()));
    m_server.connection().connectRetry = {2, 0, {}};

    m_shell = std::make_unique<TestShell>();
    m_shell->setConnection(&m_server.connection());
    m_shell->session().copyFrom(m_server.session());
    QVERIFY(m_shell->session().CARINO() > 0);
    m_entry = new ItemEntry(*m_shell, m_shell.get());
    m_stock = new StockListPage(*m_shell, *m_entry);
    m_basket = new BasketPage(*m_shell, *m_entry);
    m_new = new ProductListPage(*m_shell, *m_entry, ProductListPage::Kind::NewProducts);
    m_campaign = new ProductListPage(*m_shell, *m_entry, ProductListPage::Kind::Campaign);
    m_entry->setBasketLink(m_basket);
    m_shell->placePage(TabPage::StockList, m_stock);
    m_shell->placePage(TabPage::Basket, m_basket);
    m_shell->placePage(TabPage::NewItems, m_new);
    m_shell->placePage(TabPage::CampaignItems, m_campaign);
    m_shell->resize(1350, 700);
    m_shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_shell.get()));

    connect(m_entry, &ItemEntry::dialogAboutToShow, this, [this](ItemEntryDialog *d) {
        ++m_dialogs;
        m_seen = DialogSeen{d->priceLabel()->text(),
                            d->discountLabel()->text(),
                            d->barcodeLabel()->text(),
                            d->boxQuantity(),
                            d->quantity(),
                            !d->unitPriceEdit()->isReadOnly(),
                            d->vatIncludedEdit()->value(),
                            d->windowTitle(),
                            d->findChild<QPushButton *>(QStringLiteral("okButton"))->text()};
        QTimer::singleShot(0, d, [this, d] {
            if (m_dialogAction)
                m_dialogAction(d);
            else
                d->reject();
        });
    });
}

void tst_StockList::cleanupTestCase()
{
    Test::answerMessages({});
    m_shell.reset();
    m_server.stop();
}

void tst_StockList::init()
{
    m_messages.clear();
    m_dialogAction = {};
    m_dialogs = 0;
    Test::answerMessages([this](const ShownMessage &m) {
        m_messages << m;
        return int(m.defaultButton == ButtonNo ? ResultNo : ResultOk);
    });
}

namespace {

// Types text key by key, Turkish letters included, as a keyboard would.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

void tst_StockList::search(const QString &typed)
{
    QLineEdit *edit = m_shell->searchEdit();
    edit->clear();
    edit->setFocus();
    typeText(edit, typed);
    QSignalSpy finished(m_stock, &StockListPage::searchFinished);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(finished.wait(30000));
}

int tst_StockList::rowWhere(const DataSet &ds, const std::function<bool(int)> &pred) const
{
    for (int row = 0; row < ds.rowCount(); ++row) {
        if (pred(row))
            return row;
    }
    return -1;
}

void tst_StockList::openEntry(const std::function<void()> &open,
                              const std::function<void(ItemEntryDialog *)> &action)
{
    m_dialogAction = action;
    open();
    // The entry goes on once the basket has settled, and a line sent reloads the basket.
    QTRY_VERIFY_WITH_TIMEOUT(!m_entry->isBusy(), 30000);
    QVERIFY(basketSettled(*m_basket));
    m_dialogAction = {};
}

namespace {

double num(const DataSet &ds, int row, const char *field)
{
    return ds.doubleAt(row, ds.fieldIndex(QString::fromLatin1(field)));
}

QString txt(const DataSet &ds, int row, const char *field)
{
    return ds.displayText(row, ds.fieldIndex(QString::fromLatin1(field)));
}

bool hasTurkishLetter(const QString &text)
{
    for (const QChar ch : text) {
        if (QStringLiteral("ğüşöçıİĞÜŞÖÇ").contains(ch))
            return true;
    }
    return false;
}

} // namespace

void tst_StockList::turkishLettersReachServerFolded_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("sent");
    QTest::newRow("small letters with ğ and ı") << "yağ filtresi"
                                                << "YAĞ FİLTRESİ"
                                                << "YAG FILTRESI";
    QTest::newRow("capitals with Ş and İ") << "ŞANZIMAN TAKOZU"
                                           << "ŞANZIMAN TAKOZU"
                                           << "SANZIMAN TAKOZU";
    QTest::newRow("mixed, dotless ı") << "Fren Balatası"
                                      << "FREN BALATASI"
                                      << "FREN BALATASI";
    QTest::newRow("blanks kept") << "  yağ  "
                                 << "  YAĞ  "
                                 << "  YAG  ";
}

void tst_StockList::turkishLettersReachServerFolded()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, sent);
    search(typed);
    // Turkish on screen, folded on the wire.
    QCOMPARE(m_shell->searchEdit()->text(), shown);
    QCOMPARE(m_stock->lastSearchText(), sent);
    QVERIFY(!hasTurkishLetter(m_stock->lastSearchText()));
    QVERIFY(m_messages.isEmpty());
    // The server folds its side too, so the items are found.
    QVERIFY(stok().rowCount() > 0);
    QCOMPARE(findNamed<DataGrid>(*m_stock, u"stockGrid"_s)->rowCount(), stok().rowCount());
    QCOMPARE(m_shell->tabCaption(TabPage::StockList),
             QStringLiteral("%1=Stok Listesi").arg(stok().rowCount()));
    // The money fields carry the money format.
    const int f = stok().fieldIndex(QStringLiteral("NETFIYAT"));
    QCOMPARE(stok().field(f).displayFormat, QStringLiteral("#,###,##0.00"));
}

void tst_StockList::shortTextRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("two letters") << "ab";
    QTest::newRow("two letters in blanks") << "   ab   ";
    QTest::newRow("blanks only") << "      ";
    QTest::newRow("nothing") << "";
}

void tst_StockList::shortTextRefused()
{
    QFETCH(QString, typed);
    m_shell->setTabCaption(TabPage::StockList, QStringLiteral("7=Stok Listesi"));
    QSignalSpy started(m_stock->searchLoad(), &TabLoad::started);
    QLineEdit *edit = m_shell->searchEdit();
    edit->clear();
    edit->setFocus();
    typeText(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    m_stock->search(); // "Ara" acts as Enter
    QCoreApplication::processEvents();

    QCOMPARE(started.count(), 0);
    QCOMPARE(m_messages.size(), 2);
    for (const ShownMessage &m : std::as_const(m_messages)) {
        QCOMPARE(m.text, QStringLiteral("Lütfen en az 3 harf giriniz !"));
        QCOMPARE(m.type, MessageWarning);
        QCOMPARE(m.buttons, OkButtonOnly);
    }
    QCOMPARE(m_shell->tabCaption(TabPage::StockList), QStringLiteral("7=Stok Listesi"));
    QVERIFY(edit->isEnabled());
}

void tst_StockList::zeroRowsIsNoFailure()
{
    search(QStringLiteral("QQXQZZXQ"));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(stok().isOpen());
    QCOMPARE(stok().rowCount(), 0);
    QCOMPARE(findNamed<DataGrid>(*m_stock, u"stockGrid"_s)->rowCount(), 0);
    const TabCaption caption = splitTabCaption(m_shell->tabCaption(TabPage::StockList));
    QCOMPARE(caption.count, 0);
    QCOMPARE(caption.title, QStringLiteral("Stok Listesi"));
    QVERIFY(m_shell->searchEdit()->isEnabled());
    QVERIFY(m_shell->busyIndicator(BusyGif::StockSearch)->isHidden());
}

void tst_StockList::unreachableServerEmptiesList()
{
    search(QStringLiteral("fren"));
    QVERIFY(stok().rowCount() > 0);
    m_messages.clear();

    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 nowhere = closed.serverPort();
    closed.close();
    const QString port = m_server.connection().Port;
    m_server.connection().Port = QString::number(nowhere);
    search(QStringLiteral("fren"));
    m_server.connection().Port = port;

    // Two quiet attempts, then the one message.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.last().text,
             QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
    QCOMPARE(m_messages.last().type, MessageError);
    QCOMPARE(stok().rowCount(), 0);
    QCOMPARE(findNamed<DataGrid>(*m_stock, u"stockGrid"_s)->rowCount(), 0);
    QCOMPARE(m_shell->tabCaption(TabPage::StockList), QStringLiteral("Stok Listesi"));
    QVERIFY(m_shell->searchEdit()->isEnabled());
}

// What the server refused reaches the dealer in its own words, and the list stays; only a
// failed connection is "Bağlantı Kurulamıyor".
void tst_StockList::serverRefusalShownAsIs()
{
    search(QStringLiteral("fren"));
    const int rows = stok().rowCount();
    QVERIFY(rows > 0);
    m_messages.clear();

    const QString token = m_server.connection().sessionToken();
    m_server.connection().setSessionToken(QStringLiteral("gecersiz-oturum"));
    search(QStringLiteral("fren"));
    m_server.connection().setSessionToken(token);

    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.last().text.contains(QStringLiteral("oturum")),
             qPrintable(m_messages.last().text));
    QVERIFY(!m_messages.last().text.contains(QStringLiteral("Bağlantı Kurulamıyor")));
    QCOMPARE(stok().rowCount(), rows);
    QVERIFY(m_shell->searchEdit()->isEnabled());
}

void tst_StockList::clearEmptiesListAndNothingOpens()
{
    search(QStringLiteral("fren"));
    QVERIFY(stok().rowCount() > 0);
    m_shell->pageControl()->setCurrentIndex(int(TabPage::Basket));
    m_stock->clearSearch();
    QCOMPARE(m_shell->pageControl()->currentIndex(), int(TabPage::StockList));
    QCOMPARE(stok().rowCount(), 0);
    QCOMPARE(m_shell->tabCaption(TabPage::StockList), QStringLiteral("Stok Listesi"));
    QVERIFY(m_shell->searchEdit()->text().isEmpty());
    m_stock->addFocusedItemToBasket();
    QCOMPARE(m_dialogs, 0);
}

void tst_StockList::layoutAtThreshold_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("priceBlock");
    QTest::addColumn<int>("rowHeight");
    QTest::newRow("1152: narrow") << 1152 << true << 100;
    QTest::newRow("1153: wide") << 1153 << false << 80;
}

void tst_StockList::layoutAtThreshold()
{
    QFETCH(int, width);
    QFETCH(bool, priceBlock);
    QFETCH(int, rowHeight);
    m_shell->resize(width, 700);
    QTRY_COMPARE(m_shell->width(), width);
    QCoreApplication::processEvents();
    DataGrid *grid = findNamed<DataGrid>(*m_stock, u"stockGrid"_s);
    QCOMPARE(m_stock->isNarrow(), priceBlock);
    QCOMPARE(grid->isColumnShown(QString::fromLatin1(StockColumn::PriceBlock)), priceBlock);
    QCOMPARE(grid->isColumnShown(QString::fromLatin1(StockColumn::VatIncluded)), !priceBlock);
    QVERIFY(!grid->isColumnShown(QString::fromLatin1(StockColumn::NetPrice)));
    QVERIFY(!grid->isColumnShown(QString::fromLatin1(StockColumn::ListPrice)));
    QVERIFY(!grid->isColumnShown(QString::fromLatin1(StockColumn::CampaignPrice)));
    QCOMPARE(grid->rowHeight(), rowHeight);
    if (priceBlock)
        QCOMPARE(grid->columnWidth(QString::fromLatin1(StockColumn::PriceBlock)), 150);
    m_shell->resize(1350, 700);
}

void tst_StockList::unitWidths()
{
    DataGrid grid;
    grid.setColumns(stockListColumns());
    const QString name = QString::fromLatin1(StockColumn::Name);

    // Wide: weights 1, 2, 3, 1, 1, 2, 2, 1, 1, 2, 3 (sum 19); 1000 / 19 = 52.6 cuts to 52.
    StockListPage::applyStockLayout(grid, false, 1030);
    int sum = 0;
    for (int c : grid.visibleColumnIndexes())
        sum += grid.columns().at(c).weight;
    QCOMPARE(sum, 19);
    QCOMPARE(grid.columnWidth(name), 156);
    QCOMPARE(grid.columnWidth(QString::fromLatin1(StockColumn::VatIncluded)), 156);
    QCOMPARE(grid.columnWidth(QStringLiteral("DURUM")), 52);

    // Narrow: the price block (2) replaces the VAT-inclusive price (3): sum 18, unit 55,
    // and the block is then set to 150 pixels.
    StockListPage::applyStockLayout(grid, true, 1030);
    QCOMPARE(grid.columnWidth(name), 165);
    QCOMPARE(grid.columnWidth(QString::fromLatin1(StockColumn::PriceBlock)), 150);
    QCOMPARE(grid.rowHeight(), 100);
    // The OEM columns get their 80 pixels for when the user shows them.
    grid.setColumnShown(QString::fromLatin1(StockColumn::Oem1), true);
    QCOMPARE(grid.columnWidth(QString::fromLatin1(StockColumn::Oem1)), 80);
}

void tst_StockList::priceBlockLines_data()
{
    QTest::addColumn<double>("campaign");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no campaign: three lines")
        << 0.0
        << QStringList{"Liste Fiyatı: 1.234,50", "NetFiyat: 987,65", "KDV li Fiyat: 1.185,18"};
    QTest::newRow("campaign: four lines")
        << 1100.0
        << QStringList{"Liste Fiyatı: 1.234,50", "Kampanyalı Fiyat: 1.100,00", "NetFiyat: 987,65",
                       "KDV li Fiyat: 1.185,18"};
}

void tst_StockList::priceBlockLines()
{
    QFETCH(double, campaign);
    QFETCH(QStringList, lines);
    QCOMPARE(Mervak::priceBlockLines(1234.5, campaign, 987.65, 1185.18), lines);
}

void tst_StockList::priceBlockOfServerRows()
{
    search(QStringLiteral("fil"));
    DataSet &ds = stok();
    const int plain = rowWhere(ds, [&](int r) { return num(ds, r, "KAMPFIYAT") == 0; });
    const int campaign = rowWhere(ds, [&](int r) { return num(ds, r, "KAMPFIYAT") > 0; });
    QVERIFY(plain >= 0);
    QVERIFY(campaign >= 0);
    const QStringList three = Mervak::priceBlockLines(
        findNamed<DataGrid>(*m_stock, u"stockGrid"_s)->rowAt(plain));
    const QStringList four = Mervak::priceBlockLines(
        findNamed<DataGrid>(*m_stock, u"stockGrid"_s)->rowAt(campaign));
    QCOMPARE(three.size(), 3);
    QCOMPARE(four.size(), 4);
    QCOMPARE(three.at(0), QStringLiteral("Liste Fiyatı: ") + txt(ds, plain, "LISTEFIYAT1"));
    QVERIFY(four.at(1).startsWith(QStringLiteral("Kampanyalı Fiyat: ")));
    QCOMPARE(four.at(3), QStringLiteral("KDV li Fiyat: ") + txt(ds, campaign, "KDVDAHIL"));
}

void tst_StockList::chooserEntriesUnique_data()
{
    QTest::addColumn<QList<GridColumn>>("columns");
    QTest::newRow("stock list") << stockListColumns();
    QTest::newRow("new products") << newProductColumns();
    QTest::newRow("campaign") << campaignColumns();
}

void tst_StockList::chooserEntriesUnique()
{
    QFETCH(QList<GridColumn>, columns);
    QStringList entries;
    for (const GridColumn &column : std::as_const(columns)) {
        if (!column.offered)
            continue;
        QVERIFY2(!entries.contains(column.chooserText()), qPrintable(column.chooserText()));
        entries << column.chooserText();
    }
}

void tst_StockList::readFieldsAreServerFields_data()
{
    QTest::addColumn<bool>("basket");
    QTest::addColumn<QString>("field");
    for (const QLatin1StringView field :
         {StockField::ItemNo,    StockField::Code,        StockField::Barcode,
          StockField::BarcodeNo, StockField::Name,        StockField::FinishCode,
          StockField::MakerCode, StockField::Oem1,        StockField::Oem2,
          StockField::Oem3,      StockField::Oem4,        StockField::OemNo,
          StockField::Brand,     StockField::Model,       StockField::Vat,
          StockField::Price,     StockField::ListPrice,   StockField::CampaignPrice,
          StockField::NetPrice,  StockField::VatIncluded, StockField::DiscountText,
          StockField::Campaign,  StockField::Discount1,   StockField::Discount2,
          StockField::Discount3, StockField::Discount4,   StockField::BoxQuantity,
          StockField::Status,    StockField::OnHand})
        QTest::addRow("stock list %s", field.data()) << false << QString(field);
    for (const QLatin1StringView field :
         {BasketField::Selected,       BasketField::LineNo,       BasketField::ItemNo,
          BasketField::Barcode,        BasketField::ItemName,     BasketField::FinishCode,
          BasketField::Brand,          BasketField::Model,        BasketField::Vat,
          BasketField::UnitPrice,      BasketField::NetUnitPrice, BasketField::Quantity,
          BasketField::Discount1,      BasketField::Discount2,    BasketField::Discount3,
          BasketField::Discount4,      BasketField::BoxQuantity,  BasketField::Amount,
          BasketField::DiscountAmount, BasketField::TaxAmount})
        QTest::addRow("basket %s", field.data()) << true << QString(field);
}

void tst_StockList::readFieldsAreServerFields()
{
    QFETCH(bool, basket);
    QFETCH(QString, field);
    if (basket)
        QVERIFY(loadBasketAndWait(*m_basket));
    else
        search(QStringLiteral("fil"));
    const DataSet &ds = basket ? *m_basket->data() : *m_stock->data();
    QVERIFY(ds.isOpen());
    QVERIFY(ds.fieldIndex(field) >= 0);
}

void tst_StockList::addNewItemThenEditExistingLine()
{
    QVERIFY(loadBasketAndWait(*m_basket));
    search(QStringLiteral("filtre"));
    DataSet &ds = stok();
    // An item sold in boxes of more than one that is not in the basket yet.
    const int row = rowWhere(ds, [&](int r) {
        const int itemNo = int(num(ds, r, "STOK_STOKNO"));
        return num(ds, r, "OZELKOD1") > 1 && num(ds, r, "K") == 0
               && findRow(basket(), QStringLiteral("STOKNO"), itemNo) < 0;
    });
    QVERIFY(row >= 0);
    const int itemNo = int(num(ds, row, "STOK_STOKNO"));
    const int box = int(num(ds, row, "OZELKOD1"));
    const int linesBefore = basket().rowCount();
    QVERIFY(findNamed<DataGrid>(*m_stock, u"stockGrid"_s)->focusRow(row));

    // One box and a piece: rounded up to two boxes when confirmed.
    openEntry([this] { m_stock->addFocusedItemToBasket(); },
              [box](ItemEntryDialog *d) {
                  quantityEdit(d)->setFocus();
                  quantityEdit(d)->selectAll();
                  QTest::keyClicks(quantityEdit(d), QString::number(box + 1));
                  QTest::mouseClick(dialogButton(d, u"okButton"_s), Qt::LeftButton);
              });
    QCOMPARE(m_dialogs, 1);
    QCOMPARE(m_seen.boxQuantity, box);
    QCOMPARE(m_seen.quantity, std::optional<int>(box));
    QCOMPARE(m_seen.priceCaption, QStringLiteral("Fiyat:"));
    QCOMPARE(m_seen.discountText, QStringLiteral("İndirim: %") + txt(ds, row, "INDIRIMYAZI"));
    QCOMPARE(m_seen.barcode, txt(ds, row, "BARKOD"));
    QVERIFY(!m_seen.unitPriceEditable);
    QCOMPARE(m_seen.title, QStringLiteral("Sepete Ekle"));
    QCOMPARE(m_seen.okText, QStringLiteral("Sipariş ekle"));
    QCOMPARE(basket().rowCount(), linesBefore + 1);
    int line = findRow(basket(), QStringLiteral("STOKNO"), itemNo);
    QVERIFY(line >= 0);
    QCOMPARE(num(basket(), line, "MIKTAR"), double(2 * box));
    QCOMPARE(num(basket(), line, "BIRIMFIYAT"), num(ds, row, "FIYAT"));

    // The same item again: its line is edited, with the line's quantity.
    QVERIFY(findNamed<DataGrid>(*m_stock, u"stockGrid"_s)->focusRow(row));
    openEntry([this] { m_stock->addFocusedItemToBasket(); },
              [](ItemEntryDialog *d) {
                  quantityEdit(d)->stepBy(1);
                  QTest::keyClick(quantityEdit(d), Qt::Key_Return);
              });
    QCOMPARE(m_dialogs, 2);
    QCOMPARE(m_seen.quantity, std::optional<int>(2 * box));
    QCOMPARE(m_seen.boxQuantity, box); // from the item's stock row
    QCOMPARE(m_seen.priceCaption, QStringLiteral("Fiyat:"));
    QCOMPARE(m_seen.discountText, QStringLiteral("İndirim:"));
    QCOMPARE(m_seen.title, QStringLiteral("Sepet Satırını Değiştir"));
    QCOMPARE(m_seen.okText, QStringLiteral("Değiştir"));
    QCOMPARE(basket().rowCount(), linesBefore + 1);
    line = findRow(basket(), QStringLiteral("STOKNO"), itemNo);
    QCOMPARE(num(basket(), line, "MIKTAR"), double(3 * box));
    QVERIFY(m_messages.isEmpty());
}

void tst_StockList::entryTextsByList_data()
{
    QTest::addColumn<int>("list"); // 0 stock list, 1 new products, 2 campaign
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("priceCaption");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("customerType"); // the session's; the price box is read-only for all
    QTest::newRow("stock list, campaign row") << 0 << 1 << "Kampanyalı Fiyat:"
                                              << "Kampanyalı " << 4;
    QTest::newRow("new products, plain row") << 1 << 0 << "Fiyat:"
                                             << "İndirim:  % " << 4;
    QTest::newRow("campaign list") << 2 << 1 << "Kampanyalı Fiyat:"
                                   << "Kampanyalı " << 4;
    QTest::newRow("stock list, staff") << 0 << 0 << "Fiyat:"
                                       << "İndirim: %" << 1;
    QTest::newRow("new products, staff") << 1 << 0 << "Fiyat:"
                                         << "İndirim:  % " << 2;
}

void tst_StockList::entryTextsByList()
{
    QFETCH(int, list);
    QFETCH(int, k);
    QFETCH(QString, priceCaption);
    QFETCH(QString, prefix);
    QFETCH(int, customerType);
    const int sessionType = m_shell->session().MusteriTipi();
    m_shell->session().setMusteriTipi(customerType);
    const auto restore = qScopeGuard([&] { m_shell->session().setMusteriTipi(sessionType); });

    DataGrid *grid = nullptr;
    std::function<void()> open;
    if (list == 0) {
        search(QStringLiteral("fren"));
        grid = findNamed<DataGrid>(*m_stock, u"stockGrid"_s);
        open = [this] { m_stock->addFocusedItemToBasket(); };
    } else {
        ProductListPage *page = list == 1 ? m_new : m_campaign;
        QSignalSpy loaded(page, &ProductListPage::loadFinished);
        page->reload();
        QVERIFY(loaded.wait(30000));
        grid = page->grid();
        open = [page] { page->addFocusedItemToBasket(); };
    }
    QVERIFY(loadBasketAndWait(*m_basket));
    const int linesBefore = basket().rowCount();
    DataSet &ds = *grid->dataSet();
    const int row = rowWhere(ds, [&](int r) {
        return int(num(ds, r, "K")) == k
               && findRow(basket(), QStringLiteral("STOKNO"), int(num(ds, r, "STOK_STOKNO"))) < 0;
    });
    QVERIFY(row >= 0);
    QVERIFY(grid->focusRow(row));
    openEntry(open, [](ItemEntryDialog *d) {
        QTest::mouseClick(dialogButton(d, u"cancelButton"_s), Qt::LeftButton);
    });
    QCOMPARE(m_dialogs, 1);
    QCOMPARE(m_seen.priceCaption, priceCaption);
    QCOMPARE(m_seen.discountText, prefix + txt(ds, row, "INDIRIMYAZI"));
    QVERIFY(!m_seen.unitPriceEditable);
    if (list == 1) {
        const double net = num(ds, row, "NETFIYAT");
        QCOMPARE(m_seen.vatIncluded, roundDecimal(net * (num(ds, row, "KDV") / 100 + 1), 2));
    }
    // "Vazgeç" sends nothing.
    QVERIFY(loadBasketAndWait(*m_basket));
    QCOMPARE(basket().rowCount(), linesBefore);
}

// The staff's three stock columns carry captions and show whole pieces.
void tst_StockList::staffColumnsCaptionedInWholePieces()
{
    search(QStringLiteral("fren"));
    DataGrid *grid = findNamed<DataGrid>(*m_stock, u"stockGrid"_s);
    QVERIFY(grid->rowCount() > 0);
    const std::pair<const char *, const char *> columns[] = {{"KALAN", "Eldeki"},
                                                             {"ALINANSIPARIS", "Alınan Sip."},
                                                             {"VERILENSIPARIS", "Verilen Sip."}};
    for (const auto &[field, caption] : columns) {
        const int c = grid->columnIndex(QString::fromLatin1(field));
        QVERIFY(c >= 0);
        QCOMPARE(grid->columns().at(c).caption, QString::fromUtf8(caption));
        for (int viewRow = 0; viewRow < qMin(20, grid->rowCount()); ++viewRow) {
            const QString shown = grid->proxyModel()->index(viewRow, c).data().toString();
            QVERIFY2(!shown.contains(QLatin1Char(',')), qPrintable(shown));
        }
    }
}

namespace {

// A key pressed where the window's keyboard focus is, as a person would press it.
void pressIn(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focus = window->focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

// Tab until \a target has the window's focus; false when it is not reached in a few dozen
// steps.
bool tabTo(QWidget *window, QWidget *target)
{
    for (int i = 0; i < 40 && window->focusWidget() != target; ++i)
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    return window->focusWidget() == target;
}

} // namespace

// The order path with the keyboard alone: search, the item entry, the basket, the tick, the
// confirmation opened from "Gönder" and the order sent from it.
void tst_StockList::orderPathByKeyboard()
{
    QVERIFY(loadBasketAndWait(*m_basket));
    QWidget *window = m_shell.get();
    const auto press = [window](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        pressIn(window, key, modifiers);
    };
    m_shell->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_shell.get()));
    // The window starts with the keyboard in the search edit.
    m_shell->searchEdit()->clear();
    m_shell->searchEdit()->setFocus();
    press(Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(m_shell->pageControl()->currentIndex(), int(TabPage::StockList));

    // Search.
    QSignalSpy searched(m_stock, &StockListPage::searchFinished);
    QTest::keyClicks(window->focusWidget(), QStringLiteral("filtre"));
    press(Qt::Key_Return);
    QVERIFY(searched.wait(30000));
    DataSet &ds = stok();
    QVERIFY(ds.rowCount() > 0);

    // Into the list, down to an item without campaign that is not in the basket yet.
    DataGrid *grid = findNamed<DataGrid>(*m_stock, u"stockGrid"_s);
    QVERIFY(tabTo(window, grid->view()));
    auto wanted = [&](int r) {
        return num(ds, r, "K") == 0
               && findRow(basket(), QStringLiteral("STOKNO"), int(num(ds, r, "STOK_STOKNO"))) < 0;
    };
    for (int i = 0; i < ds.rowCount() && !wanted(grid->focusedRow().row()); ++i)
        press(Qt::Key_Down);
    const int row = grid->focusedRow().row();
    QVERIFY(row >= 0 && wanted(row));
    const int itemNo = int(num(ds, row, "STOK_STOKNO"));

    // Enter opens the item entry; three pieces typed over the proposed quantity, Enter adds.
    bool quantityFocused = false;
    openEntry([&] { press(Qt::Key_Return); },
              [&](ItemEntryDialog *d) {
                  // Keys go to the dialog's focus widget: the quantity, its text selected.
                  quantityFocused = d->focusWidget() == quantityEdit(d);
                  if (!quantityFocused)
                      return d->reject();
                  QTest::keyClicks(d->focusWidget(), QStringLiteral("3"));
                  QTest::keyClick(d->focusWidget(), Qt::Key_Return);
                  if (d->isVisible())
                      d->reject(); // Enter did not add: the checks below tell
              });
    QCOMPARE(m_dialogs, 1);
    QVERIFY(quantityFocused);
    const int line = findRow(basket(), QStringLiteral("STOKNO"), itemNo);
    QVERIFY(line >= 0);
    const int lineNo = int(num(basket(), line, "SIRANO"));
    QCOMPARE(window->focusWidget(), m_shell->searchEdit());

    // To the basket, onto the new line, tick it. (The offscreen platform does not hand the
    // activation back when a modal dialog closes, as a window manager does.)
    m_shell->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    for (int i = 0; i < 10 && m_shell->pageControl()->currentIndex() != int(TabPage::Basket); ++i)
        press(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(m_shell->pageControl()->currentIndex(), int(TabPage::Basket));
    QVERIFY(basketSettled(*m_basket));
    DataGrid *basketGrid = m_basket->findChild<DataGrid *>(QStringLiteral("basketGrid"));
    QVERIFY(tabTo(window, basketGrid->view()));
    press(Qt::Key_Home, Qt::ControlModifier);
    auto onLine = [&] {
        const int r = basketGrid->focusedRow().row();
        return r >= 0 && int(num(basket(), r, "SIRANO")) == lineNo;
    };
    for (int i = 0; i < basket().rowCount() && !onLine(); ++i)
        press(Qt::Key_Down);
    QVERIFY(onLine());
    for (int i = 0; i < 20 && basketGrid->focusedRow().column() != QStringLiteral("SEC"); ++i)
        press(Qt::Key_Left);
    QCOMPARE(basketGrid->focusedRow().column(), QStringLiteral("SEC"));
    if (num(basket(), line, "SEC") == 0)
        press(Qt::Key_Space);
    QTRY_COMPARE(num(basket(), findRow(basket(), QStringLiteral("SIRANO"), lineNo), "SEC"), 1.0);

    // Enter on "Gönder" opens the confirmation, where the keyboard starts on the ways of
    // delivery. Tab to the cargo types, Space picks one, Tab to the companies, Down picks the
    // first, Tab through the message to "Evet", Enter sends.
    int confirmations = 0;
    QStringList steps; // what did not go as a keyboard user expects
    QMetaObject::Connection confirming
        = connect(m_basket, &BasketPage::confirmationAboutToShow, this,
                  [&](OrderConfirmationDialog *d) {
                      ++confirmations;
                      QTimer::singleShot(0, d, [&, d] {
                          const auto key = [d](Qt::Key k) { QTest::keyClick(d->focusWidget(), k); };
                          if (!d->deliveryItems().contains(d->focusWidget()))
                              steps << QStringLiteral("not on delivery");
                          key(Qt::Key_Return); // an Enter meant for a choice sends nothing
                          if (!d->isVisible() || !m_messages.isEmpty())
                              steps << QStringLiteral("Enter on a choice answered the dialog");
                          key(Qt::Key_Tab);
                          if (!d->cargoTypeItems().contains(d->focusWidget()))
                              steps << QStringLiteral("Tab not on cargo type");
                          key(Qt::Key_Space);
                          if (d->focusWidget() != findNamed<QComboBox>(*d, u"cargoCompanyCombo"_s))
                              key(Qt::Key_Tab);
                          if (d->focusWidget() != findNamed<QComboBox>(*d, u"cargoCompanyCombo"_s))
                              steps << QStringLiteral("Tab not on company");
                          if (findNamed<QComboBox>(*d, u"cargoCompanyCombo"_s)->currentIndex() < 1)
                              key(Qt::Key_Down);
                          if (findNamed<QComboBox>(*d, u"cargoCompanyCombo"_s)->currentIndex() < 1)
                              steps << QStringLiteral("no company picked");
                          if (!tabTo(d, findNamed<QPushButton>(*d, u"yesButton"_s)))
                              steps << QStringLiteral("Evet not reached");
                          key(Qt::Key_Return);
                          if (d->isVisible()) {
                              steps << QStringLiteral("Enter on Evet did not send");
                              d->reject();
                          }
                      });
                  });
    QVERIFY(tabTo(window, m_basket->findChild<QPushButton *>(QStringLiteral("sendButton"))));
    m_messages.clear();
    press(Qt::Key_Return);
    disconnect(confirming);
    QVERIFY(basketSettled(*m_basket));
    QCOMPARE(confirmations, 1);
    QVERIFY2(steps.isEmpty(), qPrintable(steps.join(QStringLiteral(", "))));
    // Sent: the line has left the basket and the dealer was told.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().type, MessageInformation);
    QCOMPARE(findRow(basket(), QStringLiteral("SIRANO"), lineNo), -1);
}

void tst_StockList::enterOnRowOpensEntryAndFocusReturns()
{
    QVERIFY(loadBasketAndWait(*m_basket));
    search(QStringLiteral("filtre"));
    DataSet &ds = stok();
    const int row = rowWhere(ds, [&](int r) {
        return num(ds, r, "K") == 0
               && findRow(basket(), QStringLiteral("STOKNO"), int(num(ds, r, "STOK_STOKNO"))) < 0;
    });
    QVERIFY(row >= 0);
    const int itemNo = int(num(ds, row, "STOK_STOKNO"));
    DataGrid *grid = findNamed<DataGrid>(*m_stock, u"stockGrid"_s);
    QVERIFY(grid->focusRow(row));
    grid->view()->setFocus();
    QVERIFY(!grid->view()->accessibleName().isEmpty());

    openEntry([grid] { QTest::keyClick(grid->view(), Qt::Key_Return); },
              [](ItemEntryDialog *d) { QTest::keyClick(quantityEdit(d), Qt::Key_Return); });
    QCOMPARE(m_dialogs, 1);
    QCOMPARE(m_seen.barcode, txt(ds, row, "BARKOD"));
    QVERIFY(findRow(basket(), QStringLiteral("STOKNO"), itemNo) >= 0);
    QLineEdit *edit = m_shell->searchEdit();
    QCOMPARE(m_shell->focusWidget(), edit);
    QCOMPARE(edit->selectedText(), edit->text());
    QVERIFY(m_messages.isEmpty());
}

void tst_StockList::listsLoadWithCount_data()
{
    QTest::addColumn<bool>("campaign");
    QTest::newRow("new products") << false;
    QTest::newRow("campaign") << true;
}

void tst_StockList::listsLoadWithCount()
{
    QFETCH(bool, campaign);
    ProductListPage *page = campaign ? m_campaign : m_new;
    const TabPage tab = campaign ? TabPage::CampaignItems : TabPage::NewItems;
    QSignalSpy loaded(page, &ProductListPage::loadFinished);
    page->reload();
    QVERIFY(!page->grid()->isEnabled());
    QVERIFY(loaded.wait(30000));
    QCOMPARE(loaded.first().first().toBool(), false);
    QVERIFY(page->grid()->isEnabled());
    DataSet &ds = *page->data();
    QVERIFY(ds.rowCount() > 0);
    QCOMPARE(page->grid()->rowCount(), ds.rowCount());
    QCOMPARE(m_shell->tabCaption(tab),
             QStringLiteral("%1=%2")
                 .arg(ds.rowCount())
                 .arg(campaign ? QStringLiteral("Kampanyalı") : QStringLiteral("Yeni Stoklar")));
    QVERIFY(m_messages.isEmpty());
}

void tst_StockList::countsFollowFilters_data()
{
    QTest::addColumn<int>("list"); // 0 stock list, 1 new products, 2 campaign
    QTest::addColumn<QString>("title");
    QTest::newRow("stock list") << 0 << "Stok Listesi";
    QTest::newRow("new products") << 1 << "Yeni Stoklar";
    QTest::newRow("campaign") << 2 << "Kampanyalı";
}

void tst_StockList::countsFollowFilters()
{
    QFETCH(int, list);
    QFETCH(QString, title);
    DataGrid *grid = nullptr;
    TabPage tab = TabPage::StockList;
    if (list == 0) {
        search(QStringLiteral("filtre"));
        grid = m_stock->stockGrid();
    } else {
        ProductListPage *page = list == 1 ? m_new : m_campaign;
        tab = list == 1 ? TabPage::NewItems : TabPage::CampaignItems;
        QSignalSpy loaded(page, &ProductListPage::loadFinished);
        page->reload();
        QVERIFY(loaded.wait(30000));
        grid = page->grid();
    }
    const int all = grid->dataSet()->rowCount();
    QCOMPARE(m_shell->tabCaption(tab), QStringLiteral("%1=%2").arg(all).arg(title));
    const QStringList brands = grid->distinctValues(QStringLiteral("MARKA"));
    QVERIFY2(brands.size() > 1, qPrintable(brands.join(u',')));

    grid->setColumnFilter(QStringLiteral("MARKA"), {brands.first()});
    const int shown = grid->rowCount();
    QVERIFY(shown > 0 && shown < all);
    QCOMPARE(m_shell->tabCaption(tab), QStringLiteral("%1=%2").arg(shown).arg(title));
    grid->clearFilter();
    QCOMPARE(m_shell->tabCaption(tab), QStringLiteral("%1=%2").arg(all).arg(title));
    QVERIFY(m_messages.isEmpty());
}

QTEST_MAIN(tst_StockList)
#include "tst_stocklist.moc"
