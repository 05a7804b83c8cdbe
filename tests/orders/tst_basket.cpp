// SPDX-License-Identifier: LicenseRef-Mervak
// The basket page and the order confirmation against the reference server: loading, tick
// marks kept by the server, totals of the ticked lines, deleting, and sending an order.
#include "appcore/busyindicator.h"
#include "appcore/pagecontrol.h"
#include "appcore/usersettings.h"
#include "catalogue/itementry.h"
#include "catalogue/itementrydialog.h"
#include "common/connectcheck.h"
#include "common/messagedialog.h"
#include "common/money.h"
#include "common/remotecall.h"
#include "orders/basketpage.h"
#include "orders/orderconfirmationdialog.h"
#include "remote/dataset.h"
#include "remote/displayformat.h"
#include "support/messageanswerer.h"
#include "support/testserver.h"
#include "support/testshell.h"
#include "support/widgetfinder.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

#include <optional>

using namespace Mervak;
using Mervak::Test::findNamed;
using namespace Qt::StringLiterals;

using Mervak::Test::TestServer;

namespace {

double num(const DataSet &ds, int row, const char *field)
{
    return ds.doubleAt(row, ds.fieldIndex(QString::fromLatin1(field)));
}

QString money(double value)
{
    return formatFloat(QString::fromLatin1(MoneyFormat), value);
}

void uncheck(QRadioButton *radio)
{
    QButtonGroup *group = radio->group();
    group->setExclusive(false);
    radio->setChecked(false);
    group->setExclusive(true);
}

} // namespace

class tst_Basket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Showing the tab loads the basket, counts it on the tab, adds up the ticked lines and
    // shows the overdue-balance warning.
    void showingTabLoadsBasketAndWarning();
    // A tick adds exactly its line's amounts and the server keeps it; a second tick on the
    // "Seç" cell takes it away again.
    void tickMovesTotalsAndIsKept();
    // "Hepsini Seç" and "Seçimleri Kaldır" go to the server line by line.
    void selectAllAndClear();
    // A tick the server did not take is not left on the screen.
    void failedTickIsNotShown();
    // A tick on an unreachable server runs the connect-check once: one message, no second
    // warning and no reload repeating the attempts.
    void tickOnUnreachableServerChecksOnce();
    // "Hepsini Seç" returns at once and the window keeps answering while the lines are saved;
    // the busy indicator turns meanwhile and the buttons wait.
    void selectAllKeepsWindowResponsive();
    // Editing a line before any product list was loaded moves in the line's own boxes.
    void editingLineUsesItsBoxQuantity();
    // Tab in the confirmation walks delivery, cargo type, company, message, Evet, Hayır.
    void confirmationTabOrder();
    // In a group of choices the arrow keys move the choice (and with it the focus), as on
    // any desktop; Tab stops once in a group, on its choice, from either side.
    void confirmationChoicesByArrows();
    // Answering No to a deletion question changes nothing; No is the preselected answer.
    void deletingWithNoChangesNothing_data();
    void deletingWithNoChangesNothing();
    // The line is gone from the reloaded basket by the time "Satır silindi !" shows.
    void deletedLineReloadedBeforeMessage();
    // Nothing ticked: nothing to send and no confirmation.
    void nothingTickedNothingSent();
    // The confirmation's summary, its checks in order, and a single company preselected.
    void confirmationChecksAndSingleCompany();
    // A confirmed order leaves the basket without the ordered lines, and the server stored
    // the delivery type, cargo type, company and message that were chosen.
    void orderSentAndBasketReloaded();
    // The delivery type, cargo type and company of the user's last order are chosen in the
    // next confirmation; another user gets the usual choice.
    void lastCargoChoiceRemembered();
    // An emptied basket asks nothing when asked to delete all again.
    void deleteAllThenNothingToAsk();

private:
    void load();
    // "Seçimleri Kaldır", waited for.
    void untickAll();
    DataSet &basket() { return *m_basket->data(); }
    int rowOf(int lineNo) const;
    void confirm(const std::function<void(OrderConfirmationDialog *)> &action);

    TestServer m_server;
    std::unique_ptr<TestShell> m_shell;
    ItemEntry *m_entry = nullptr;
    BasketPage *m_basket = nullptr;
    QList<ShownMessage> m_messages;
    std::function<int(const ShownMessage &)> m_answer;
    std::function<void(OrderConfirmationDialog *)> m_confirmAction;
    int m_confirmations = 0;
};

void tst_Basket::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY2(m_server.startDemo(), qPrintable(m_server.errors()));
    m_server.connection().connectRetry = {2, 0, {}};
    m_shell = std::make_unique<TestShell>();
    m_shell->setConnection(&m_server.connection());
    m_shell->session().copyFrom(m_server.session());
    QVERIFY(m_shell->session().CARINO() > 0);
    m_entry = new ItemEntry(*m_shell, m_shell.get());
    m_basket = new BasketPage(*m_shell, *m_entry);
    m_entry->setBasketLink(m_basket);
    m_shell->placePage(TabPage::Basket, m_basket);
    m_shell->resize(1350, 760);
    m_shell->pageControl()->setCurrentIndex(int(TabPage::Basket));
    m_shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_shell.get()));

    connect(m_basket, &BasketPage::confirmationAboutToShow, this,
            [this](OrderConfirmationDialog *d) {
                ++m_confirmations;
                QTimer::singleShot(0, d, [this, d] {
                    if (m_confirmAction)
                        m_confirmAction(d);
                    else
                        d->reject();
                });
            });
}

void tst_Basket::cleanupTestCase()
{
    Test::answerMessages({});
    m_shell.reset();
    m_server.stop();
}

void tst_Basket::init()
{
    m_messages.clear();
    m_answer = {};
    m_confirmAction = {};
    m_confirmations = 0;
    Test::answerMessages([this](const ShownMessage &m) {
        m_messages << m;
        if (m_answer)
            return m_answer(m);
        return int(m.defaultButton == ButtonNo ? ResultNo : ResultOk);
    });
}

void tst_Basket::load()
{
    QVERIFY(loadBasketAndWait(*m_basket));
}

void tst_Basket::untickAll()
{
    QSignalSpy saved(m_basket, &BasketPage::selectionsSaved);
    m_basket->clearSelection();
    QVERIFY(saved.wait(30000));
}

int tst_Basket::rowOf(int lineNo) const
{
    return findRow(*m_basket->data(), QStringLiteral("SIRANO"), lineNo);
}

void tst_Basket::confirm(const std::function<void(OrderConfirmationDialog *)> &action)
{
    m_confirmAction = action;
    m_basket->sendOrder();
    m_confirmAction = {};
}

void tst_Basket::showingTabLoadsBasketAndWarning()
{
    QSignalSpy loaded(m_basket, &BasketPage::basketLoaded);
    QSignalSpy warned(m_basket, &BasketPage::warningChecked);
    m_basket->refresh();
    QVERIFY(loaded.wait(30000));
    if (warned.isEmpty())
        QVERIFY(warned.wait(30000));
    QCOMPARE(loaded.first().first().toBool(), false);

    QVERIFY(basket().rowCount() > 0);
    QCOMPARE(m_shell->tabCaption(TabPage::Basket),
             QStringLiteral("%1=Sepet").arg(basket().rowCount()));
    QCOMPARE(m_basket->findChild<DataGrid *>(QStringLiteral("basketGrid"))->rowCount(),
             basket().rowCount());
    QVERIFY(!m_basket->findChild<QLabel *>(QStringLiteral("overdueWarningLabel"))->text().isEmpty());
    const BasketTotals t = sumBasketTotals(basket());
    QVERIFY(t.grand > 0);
    QCOMPARE(m_basket->findChild<QLabel *>(QStringLiteral("grossTotalLabel"))->text(),
             money(t.gross));
    QCOMPARE(m_basket->findChild<QLabel *>(QStringLiteral("discountLabel"))->text(),
             money(t.discount));
    QCOMPARE(m_basket->findChild<QLabel *>(QStringLiteral("subtotalLabel"))->text(),
             money(t.subtotal));
    QCOMPARE(m_basket->findChild<QLabel *>(QStringLiteral("taxLabel"))->text(), money(t.tax));
    QCOMPARE(m_basket->findChild<QLabel *>(QStringLiteral("grandTotalLabel"))->text(),
             money(t.grand));
    QCOMPARE(t.grand, roundToCents(t.subtotal + t.tax));
    // The grid's footer adds up every line, the totals the ticked ones: each says so.
    double allLines = 0;
    for (int row = 0; row < basket().rowCount(); ++row)
        allLines += num(basket(), row, "NETTUTAR");
    QCOMPARE(m_basket->findChild<DataGrid *>(QStringLiteral("basketGrid"))
                 ->footerText(QStringLiteral("NETTUTAR")),
             QStringLiteral("Tüm satırlar: ") + money(allLines));
    QCOMPARE(m_basket->findChild<QLabel *>(QStringLiteral("checkedLinesLabel"))->text(),
             QStringLiteral("İşaretli satırlar"));
    QVERIFY(m_messages.isEmpty());
}

void tst_Basket::tickMovesTotalsAndIsKept()
{
    load();
    const int row = findRow(basket(), QStringLiteral("SEC"), 0);
    QVERIFY(row >= 0);
    const int lineNo = int(num(basket(), row, "SIRANO"));
    const BasketTotals before = sumBasketTotals(basket());
    const double tutar = num(basket(), row, "TUTAR");
    const double indirim = num(basket(), row, "INDIRIMTUTAR");
    const double vergi = num(basket(), row, "VERGITUTARI");

    // Space on the focused "Seç" cell ticks the line, as a click does.
    DataGrid *grid = m_basket->findChild<DataGrid *>(QStringLiteral("basketGrid"));
    QVERIFY(grid->focusRow(row));
    QCOMPARE(grid->focusedRow().column(), QStringLiteral("SEC"));
    QTest::keyClick(grid->view(), Qt::Key_Space);
    const BasketTotals after = sumBasketTotals(basket());
    QCOMPARE(after.gross, roundToCents(before.gross + tutar));
    QCOMPARE(after.discount, roundToCents(before.discount + indirim));
    QCOMPARE(after.tax, roundToCents(before.tax + vergi));
    QCOMPARE(m_basket->findChild<QLabel *>(QStringLiteral("grandTotalLabel"))->text(),
             money(after.grand));

    load();
    QCOMPARE(num(basket(), rowOf(lineNo), "SEC"), 1.0);

    // "Satır Değiştir" on the "Seç" cell unticks instead of opening the line.
    QVERIFY(grid->focusRow(rowOf(lineNo)));
    m_basket->editFocusedLine();
    QCOMPARE(num(basket(), rowOf(lineNo), "SEC"), 0.0);
    QCOMPARE(m_basket->findChild<QLabel *>(QStringLiteral("grandTotalLabel"))->text(),
             money(before.grand));
    load();
    QCOMPARE(num(basket(), rowOf(lineNo), "SEC"), 0.0);
    QVERIFY(m_messages.isEmpty());
}

void tst_Basket::selectAllAndClear()
{
    load();
    QSignalSpy saved(m_basket, &BasketPage::selectionsSaved);
    m_basket->selectAll();
    QVERIFY(saved.wait(30000));
    for (int r = 0; r < basket().rowCount(); ++r)
        QCOMPARE(num(basket(), r, "SEC"), 1.0);
    const BasketTotals all = sumBasketTotals(basket());
    QCOMPARE(m_basket->findChild<QLabel *>(QStringLiteral("grandTotalLabel"))->text(),
             money(all.grand));
    load();
    QCOMPARE(sumBasketTotals(basket()).grand, all.grand);

    m_basket->clearSelection();
    QVERIFY(saved.wait(30000));
    QCOMPARE(m_basket->findChild<QLabel *>(QStringLiteral("grandTotalLabel"))->text(),
             QStringLiteral("0,00"));
    QCOMPARE(m_basket->findChild<QLabel *>(QStringLiteral("grossTotalLabel"))->text(),
             QStringLiteral("0,00"));
    load();
    for (int r = 0; r < basket().rowCount(); ++r)
        QCOMPARE(num(basket(), r, "SEC"), 0.0);
    QVERIFY(m_messages.isEmpty());
}

void tst_Basket::failedTickIsNotShown()
{
    load();
    const int row = findRow(basket(), QStringLiteral("SEC"), 0);
    QVERIFY(row >= 0);
    const int lineNo = int(num(basket(), row, "SIRANO"));

    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 nowhere = closed.serverPort();
    closed.close();
    const QString port = m_server.connection().Port;
    m_server.connection().Port = QString::number(nowhere);
    m_basket->setLineSelection(lineNo, 1);
    m_server.connection().Port = port;
    QVERIFY(basketSettled(*m_basket));

    QCOMPARE(num(basket(), rowOf(lineNo), "SEC"), 0.0);
    QCOMPARE(m_basket->findChild<QLabel *>(QStringLiteral("grandTotalLabel"))->text(),
             money(sumBasketTotals(basket()).grand));
    QVERIFY(!m_messages.isEmpty());
    QCOMPARE(m_messages.last().text, ConnectionFailedMessage);
    load();
    QCOMPARE(num(basket(), rowOf(lineNo), "SEC"), 0.0);
}

void tst_Basket::tickOnUnreachableServerChecksOnce()
{
    load();
    const int row = findRow(basket(), QStringLiteral("SEC"), 0);
    QVERIFY(row >= 0);
    const int lineNo = int(num(basket(), row, "SIRANO"));

    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 nowhere = closed.serverPort();
    closed.close();
    const QString port = m_server.connection().Port;
    m_server.connection().Port = QString::number(nowhere);
    m_basket->setLineSelection(lineNo, 1);
    m_server.connection().Port = port;

    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).text, ConnectionFailedMessage);
    QVERIFY(!m_messages.at(0).details.isEmpty());
    QCOMPARE(num(basket(), rowOf(lineNo), "SEC"), 0.0);
}

void tst_Basket::selectAllKeepsWindowResponsive()
{
    load();
    untickAll();
    QVERIFY(basket().rowCount() > 1);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    int ticksWhenSaved = -1;
    bool busyWhenSaved = false;
    QSignalSpy saved(m_basket, &BasketPage::selectionsSaved);
    connect(m_basket, &BasketPage::selectionsSaved, &timer, [&] { ticksWhenSaved = ticks; });
    timer.start();

    m_basket->selectAll();
    // Back at once: nothing saved yet, the indicator turns and the buttons wait.
    QCOMPARE(saved.count(), 0);
    QVERIFY(m_basket->isSavingSelections());
    QVERIFY(m_shell->busyIndicator(BusyGif::Basket)->isVisible());
    QVERIFY(!m_basket->findChild<QPushButton *>(QStringLiteral("selectAllButton"))->isEnabled());
    QVERIFY(!m_basket->findChild<QPushButton *>(QStringLiteral("sendButton"))->isEnabled());
    // A second press meanwhile starts nothing more.
    m_basket->selectAll();
    QVERIFY(saved.wait(30000));
    busyWhenSaved = m_shell->busyIndicator(BusyGif::Basket)->isVisible();
    timer.stop();

    QVERIFY(ticksWhenSaved > 0);
    QVERIFY(!busyWhenSaved);
    QVERIFY(!m_basket->isSavingSelections());
    QVERIFY(m_basket->findChild<QPushButton *>(QStringLiteral("selectAllButton"))->isEnabled());
    for (int r = 0; r < basket().rowCount(); ++r)
        QCOMPARE(num(basket(), r, "SEC"), 1.0);
    QCOMPARE(m_basket->findChild<QLabel *>(QStringLiteral("grandTotalLabel"))->text(),
             money(sumBasketTotals(basket()).grand));
    QCOMPARE(saved.count(), 1);
    QVERIFY(m_messages.isEmpty());
}

void tst_Basket::editingLineUsesItsBoxQuantity()
{
    load();
    // No product list was ever loaded in this test's shell.
    QVERIFY(!m_shell->findChild<DataSet *>(QStringLiteral("stockList")));
    const int box = basket().fieldIndex(QStringLiteral("OZELKOD1"));
    QVERIFY(box >= 0);
    // A line of an item sold in boxes of more than one.
    int row = -1;
    for (int r = 0; r < basket().rowCount() && row < 0; ++r) {
        if (basket().intAt(r, box) > 1)
            row = r;
    }
    QVERIFY(row >= 0);
    const int expected = int(basket().intAt(row, box));
    const int lineNo = int(num(basket(), row, "SIRANO"));

    int seen = 0;
    connect(m_entry, &ItemEntry::dialogAboutToShow, this, [&](ItemEntryDialog *d) {
        seen = d->boxQuantity();
        QTimer::singleShot(0, d, &QDialog::reject);
    });
    m_entry->editBasketLine(lineNo);
    disconnect(m_entry, &ItemEntry::dialogAboutToShow, this, nullptr);
    QCOMPARE(seen, expected);
}

void tst_Basket::confirmationTabOrder()
{
    load();
    QVERIFY(m_basket->findChild<DataGrid *>(QStringLiteral("basketGrid"))->focusRow(0));
    m_basket->setLineSelection(int(num(basket(), 0, "SIRANO")), 1);
    QStringList walked;
    confirm([&](OrderConfirmationDialog *d) {
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(d->focusWidget(), d->deliveryItems().at(1));
        const QList<QWidget *> expected = {d->cargoTypeItems().first(),
                                           findNamed<QComboBox>(*d, u"cargoCompanyCombo"_s),
                                           findNamed<QPlainTextEdit>(*d, u"notesEdit"_s),
                                           findNamed<QPushButton>(*d, u"yesButton"_s),
                                           findNamed<QPushButton>(*d, u"noButton"_s)};
        for (QWidget *next : expected) {
            QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
            QCOMPARE(d->focusWidget(), next);
        }
        for (QWidget *w : std::as_const(expected))
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        d->reject();
    });
    QCOMPARE(m_confirmations, 1);
}

void tst_Basket::confirmationChoicesByArrows()
{
    load();
    QVERIFY(m_basket->findChild<DataGrid *>(QStringLiteral("basketGrid"))->focusRow(0));
    m_basket->setLineSelection(int(num(basket(), 0, "SIRANO")), 1);
    confirm([&](OrderConfirmationDialog *d) {
        // Closed however the checks end.
        const auto close = qScopeGuard([d] { d->reject(); });
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        const QList<QRadioButton *> delivery = d->deliveryItems();
        const QList<QRadioButton *> cargo = d->cargoTypeItems();
        QVERIFY(delivery.size() >= 3 && cargo.size() >= 2);
        const auto key = [d](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(d->focusWidget(), k, modifiers);
        };
        // The choice moves with the arrows, and the focus with it.
        QCOMPARE(d->focusWidget(), delivery.at(1));
        // The arrow keys move from the application's focus: the dialog must have it.
        d->windowHandle()->requestActivate();
        QTRY_COMPARE(QApplication::focusWidget(), delivery.at(1));
        key(Qt::Key_Down);
        QVERIFY(delivery.at(2)->isChecked() && !delivery.at(1)->isChecked());
        QCOMPARE(d->focusWidget(), delivery.at(2));
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        QVERIFY(delivery.at(0)->isChecked());
        QCOMPARE(d->focusWidget(), delivery.at(0));
        // Tab leaves the group for the next one; there nothing is chosen yet: the arrows move
        // the focus and Space chooses, which brings that type's companies.
        key(Qt::Key_Tab);
        QCOMPARE(d->focusWidget(), cargo.at(0));
        key(Qt::Key_Down);
        QCOMPARE(d->focusWidget(), cargo.at(1));
        key(Qt::Key_Space);
        QVERIFY(cargo.at(1)->isChecked());
        QVERIFY(findNamed<QComboBox>(*d, u"cargoCompanyCombo"_s)->count() > 1);
        // Back into the delivery group and forward again: each time on the group's choice.
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(d->focusWidget(), delivery.at(0));
        key(Qt::Key_Tab);
        QCOMPARE(d->focusWidget(), cargo.at(1));
        key(Qt::Key_Tab);
        QCOMPARE(d->focusWidget(), findNamed<QComboBox>(*d, u"cargoCompanyCombo"_s));
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(d->focusWidget(), cargo.at(1));
    });
    QCOMPARE(m_confirmations, 1);
}

void tst_Basket::deletingWithNoChangesNothing_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("question");
    QTest::newRow("Satır Sil") << false << "Satırı silmek istiyor musunuz ";
    QTest::newRow("Hepsini Sil") << true << "Tüm Sepeti Silmek İstiyor musunuz ";
}

void tst_Basket::deletingWithNoChangesNothing()
{
    QFETCH(bool, all);
    QFETCH(QString, question);
    load();
    const int lines = basket().rowCount();
    QVERIFY(lines > 0);
    QVERIFY(m_basket->findChild<DataGrid *>(QStringLiteral("basketGrid"))->focusRow(0));
    if (all)
        m_basket->deleteAllLines();
    else
        m_basket->deleteFocusedLine();
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, question);
    QCOMPARE(m_messages.first().type, MessageConfirmation);
    QCOMPARE(m_messages.first().buttons, YesNoButtons);
    QCOMPARE(m_messages.first().defaultButton, ButtonNo);
    load();
    QCOMPARE(basket().rowCount(), lines);
}

void tst_Basket::deletedLineReloadedBeforeMessage()
{
    load();
    const int lines = basket().rowCount();
    const int lineNo = int(num(basket(), 0, "SIRANO"));
    int linesWhenTold = -1;
    m_answer = [&](const ShownMessage &m) {
        if (m.text == QStringLiteral("Satır silindi !"))
            linesWhenTold = basket().rowCount();
        return int(m.type == MessageConfirmation ? ResultYes : ResultOk);
    };
    QVERIFY(m_basket->findChild<DataGrid *>(QStringLiteral("basketGrid"))->focusRow(0));
    m_basket->deleteFocusedLine();
    QVERIFY(basketSettled(*m_basket));
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.last().type, MessageInformation);
    QCOMPARE(linesWhenTold, lines - 1);
    QCOMPARE(rowOf(lineNo), -1);
}

void tst_Basket::nothingTickedNothingSent()
{
    load();
    untickAll();
    m_messages.clear();
    m_basket->sendOrder();
    QCOMPARE(m_confirmations, 0);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, QStringLiteral("Gönderilecek Parça Yok "));
    QCOMPARE(m_messages.first().type, MessageWarning);
}

void tst_Basket::confirmationChecksAndSingleCompany()
{
    load();
    QVERIFY(m_basket->findChild<DataGrid *>(QStringLiteral("basketGrid"))->focusRow(0));
    m_basket->setLineSelection(int(num(basket(), 0, "SIRANO")), 1);
    const int lines = basket().rowCount();
    const QString total = m_basket->findChild<QLabel *>(QStringLiteral("grandTotalLabel"))->text();
    const QString warning = m_basket->findChild<QLabel *>(QStringLiteral("overdueWarningLabel"))
                                ->text();

    QStringList shown;
    confirm([&](OrderConfirmationDialog *d) {
        const TSonucBilgisi &s = m_shell->session();
        QCOMPARE(findNamed<QLabel>(*d, u"summaryLabel"_s)->text(),
                 OrderConfirmationDialog::summaryText(s.ADI(), s.CariAdi(), total));
        QCOMPARE(findNamed<QLabel>(*d, u"warningLabel"_s)->text(), warning);
        // The second delivery type is preselected, no cargo type.
        QVERIFY(d->deliveryItems().size() >= 2);
        QVERIFY(d->deliveryItems().at(1)->isChecked());
        for (QRadioButton *r : d->cargoTypeItems())
            QVERIFY(!r->isChecked());

        QTest::mouseClick(findNamed<QPushButton>(*d, u"yesButton"_s),
                          Qt::LeftButton); // no cargo type
        // A cargo type with several companies: none chosen yet.
        QRadioButton *kargo = nullptr;
        QRadioButton *otobus = nullptr;
        for (QRadioButton *r : d->cargoTypeItems()) {
            if (r->text() == QStringLiteral("Kargo"))
                kargo = r;
            if (r->text() == QStringLiteral("Otobüs"))
                otobus = r;
        }
        QVERIFY(kargo && otobus);
        kargo->click();
        QVERIFY(findNamed<QComboBox>(*d, u"cargoCompanyCombo"_s)->count() > 2);
        QCOMPARE(findNamed<QComboBox>(*d, u"cargoCompanyCombo"_s)->currentIndex(), 0);
        QVERIFY(findNamed<QLabel>(*d, u"cargoNoticeLabel"_s)->text().isEmpty());
        QTest::mouseClick(findNamed<QPushButton>(*d, u"yesButton"_s),
                          Qt::LeftButton); // no company
        // A cargo type with one company: chosen at once, with its notice.
        otobus->click();
        QCOMPARE(findNamed<QComboBox>(*d, u"cargoCompanyCombo"_s)->count(), 2);
        QCOMPARE(findNamed<QComboBox>(*d, u"cargoCompanyCombo"_s)->currentIndex(), 1);
        QVERIFY(!findNamed<QLabel>(*d, u"cargoNoticeLabel"_s)->text().isEmpty());
        // Without a delivery type.
        uncheck(d->deliveryItems().at(1));
        QTest::mouseClick(findNamed<QPushButton>(*d, u"yesButton"_s), Qt::LeftButton);
        QVERIFY(d->isVisible());
        for (const ShownMessage &m : std::as_const(m_messages))
            shown << m.text;
        QTest::mouseClick(findNamed<QPushButton>(*d, u"noButton"_s),
                          Qt::LeftButton); // "Hayır"
    });
    QCOMPARE(m_confirmations, 1);
    QCOMPARE(shown, (QStringList{"Lütfen Kargo Türünü Seçiniz !", "Lütfen Kargo  Seçiniz !",
                                 "Lütfen Teslim Durumu Seçiniz !"}));
    QCOMPARE(m_messages.size(), 3);
    load();
    QCOMPARE(basket().rowCount(), lines);
}

void tst_Basket::orderSentAndBasketReloaded()
{
    load();
    untickAll();
    QVERIFY(basket().rowCount() >= 3);
    const int first = int(num(basket(), 0, "SIRANO"));
    const int second = int(num(basket(), 1, "SIRANO"));
    m_basket->setLineSelection(first, 1);
    m_basket->setLineSelection(second, 1);
    const int lines = basket().rowCount();

    QString company;
    QString delivery;
    confirm([&](OrderConfirmationDialog *d) {
        d->deliveryItems().first()->click();
        delivery = d->deliveryItems().first()->text();
        for (QRadioButton *r : d->cargoTypeItems()) {
            if (r->text() == QStringLiteral("Kargo"))
                r->click();
        }
        findNamed<QComboBox>(*d, u"cargoCompanyCombo"_s)->setCurrentIndex(2);
        company = findNamed<QComboBox>(*d, u"cargoCompanyCombo"_s)->currentText();
        findNamed<QPlainTextEdit>(*d, u"notesEdit"_s)
            ->setPlainText(QStringLiteral("Öğleden önce teslim lütfen."));
        QTest::mouseClick(findNamed<QPushButton>(*d, u"yesButton"_s), Qt::LeftButton);
    });
    QVERIFY(basketSettled(*m_basket));
    QCOMPARE(m_confirmations, 1);
    QCOMPARE(m_messages.size(), 1);
    const QStringList told = m_messages.first().text.split(u'\n');
    QCOMPARE(told.size(), 2);
    QCOMPARE(told.first(), QStringLiteral("Siparişiniz Gönderildi !"));
    QVERIFY2(told.last().startsWith(QStringLiteral("Sipariş No: ")), qPrintable(told.last()));
    const int toldNumber = told.last().mid(12).toInt();
    QCOMPARE(m_messages.first().type, MessageInformation);

    // The basket was reloaded: the two ordered lines are gone, the others stayed.
    QCOMPARE(basket().rowCount(), lines - 2);
    QCOMPARE(rowOf(first), -1);
    QCOMPARE(rowOf(second), -1);
    QCOMPARE(m_shell->tabCaption(TabPage::Basket), QStringLiteral("%1=Sepet").arg(lines - 2));

    // The newest order carries what was chosen in the dialog.
    DataSet orders;
    RemoteCall::run(
        m_server.connection(), nullptr, 0,
        [&](ServerMethodsClient &c, SessionCopy &) {
            c.OncekiSiparisler(m_shell->session().CARINO(), &orders);
        },
        RemoteCall::Use::Clone);
    const int order = [&] {
        const int note = orders.fieldIndex(QStringLiteral("VERENINNOTU"));
        for (int r = 0; r < orders.rowCount(); ++r) {
            if (orders.displayText(r, note) == QStringLiteral("Öğleden önce teslim lütfen."))
                return r;
        }
        return -1;
    }();
    QVERIFY(order >= 0);
    // The number told is this order's, and the list has it first: newest on top.
    QCOMPARE(order, 0);
    QCOMPARE(num(orders, order, "IDNO"), double(toldNumber));
    QCOMPARE(orders.displayText(order, orders.fieldIndex(QStringLiteral("KARGO"))),
             QStringLiteral("Kargo"));
    QCOMPARE(orders.displayText(order, orders.fieldIndex(QStringLiteral("KARGOADI"))), company);
    QCOMPARE(orders.displayText(order, orders.fieldIndex(QStringLiteral("TESLIM"))), delivery);
}

namespace {

QList<QRadioButton *> radios(OrderConfirmationDialog *d, const char *group)
{
    return d->findChild<QGroupBox *>(QLatin1String(group))->findChildren<QRadioButton *>();
}

QRadioButton *checkedRadio(OrderConfirmationDialog *d, const char *group)
{
    for (QRadioButton *r : radios(d, group)) {
        if (r->isChecked())
            return r;
    }
    return nullptr;
}

} // namespace

void tst_Basket::lastCargoChoiceRemembered()
{
    // The user's file in a folder of the test's own.
    QTemporaryDir home;
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const auto signOut = qScopeGuard([configHome] {
        UserSettings::signIn(QString());
        qputenv("XDG_CONFIG_HOME", configHome);
    });
    UserSettings::signIn(QStringLiteral("sepet"));
    load();
    untickAll();
    QVERIFY(basket().rowCount() >= 1);
    m_basket->setLineSelection(int(num(basket(), 0, "SIRANO")), 1);

    QString delivery;
    QString company;
    confirm([&](OrderConfirmationDialog *d) {
        // Nothing remembered yet: the usual delivery type, no cargo type.
        QCOMPARE(checkedRadio(d, "deliveryGroup"), radios(d, "deliveryGroup").value(1));
        QVERIFY(!checkedRadio(d, "cargoTypeGroup"));
        QRadioButton *first = radios(d, "deliveryGroup").first();
        first->click();
        delivery = first->text();
        for (QRadioButton *r : radios(d, "cargoTypeGroup")) {
            if (r->text() == QStringLiteral("Kargo"))
                r->click();
        }
        auto combo = d->findChild<QComboBox *>(QStringLiteral("cargoCompanyCombo"));
        combo->setCurrentIndex(2);
        company = combo->currentText();
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("yesButton")), Qt::LeftButton);
    });
    QVERIFY(basketSettled(*m_basket));
    QVERIFY(!company.trimmed().isEmpty());

    load();
    QVERIFY(basket().rowCount() >= 1);
    m_basket->setLineSelection(int(num(basket(), 0, "SIRANO")), 1);
    const auto shownChoice = [&] {
        QStringList choice;
        confirm([&](OrderConfirmationDialog *d) {
            QRadioButton *deliveryType = checkedRadio(d, "deliveryGroup");
            QRadioButton *cargoType = checkedRadio(d, "cargoTypeGroup");
            choice << (deliveryType ? deliveryType->text() : QString())
                   << (cargoType ? cargoType->text() : QString())
                   << d->findChild<QComboBox *>(QStringLiteral("cargoCompanyCombo"))->currentText();
            d->reject();
        });
        return choice;
    };
    QCOMPARE(shownChoice(), (QStringList{delivery, QStringLiteral("Kargo"), company}));

    UserSettings::signIn(QStringLiteral("başka kullanıcı"));
    const QStringList usual = shownChoice();
    QVERIFY(usual.at(0) != delivery);
    QCOMPARE(usual.at(1), QString());
}

void tst_Basket::deleteAllThenNothingToAsk()
{
    load();
    QVERIFY(basket().rowCount() > 0);
    m_answer = [](const ShownMessage &m) {
        return int(m.type == MessageConfirmation ? ResultYes : ResultOk);
    };
    m_basket->deleteAllLines();
    QVERIFY(basketSettled(*m_basket));
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.last().text, QStringLiteral("Sepet Silindi !"));
    QCOMPARE(basket().rowCount(), 0);
    QCOMPARE(m_basket->findChild<QLabel *>(QStringLiteral("grandTotalLabel"))->text(),
             QStringLiteral("0,00"));

    m_messages.clear();
    m_basket->deleteAllLines();
    m_basket->selectAll();
    QVERIFY(m_messages.isEmpty());
}

QTEST_MAIN(tst_Basket)
#include "tst_basket.moc"
