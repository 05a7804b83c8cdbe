// SPDX-License-Identifier: LicenseRef-Mervak
// The item entry dialog by itself: whole boxes, limits, refused input, the total shown.
#include "catalogue/currencyedit.h"
#include "catalogue/itementrydialog.h"
#include "catalogue/quantitybox.h"
#include "common/messagedialog.h"
#include "support/messageanswerer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Mervak;

using namespace Qt::StringLiterals;

namespace {

// The dialog's controls by their object names, as a person finds them by their place.
QuantityBox *quantityEdit(const QWidget *dialog)
{
    return dialog->findChild<QuantityBox *>(u"quantityEdit"_s);
}

QLabel *quantityNote(const QWidget *dialog)
{
    return dialog->findChild<QLabel *>(u"quantityNote"_s);
}

CurrencyEdit *totalEdit(const QWidget *dialog)
{
    return dialog->findChild<CurrencyEdit *>(u"totalEdit"_s);
}

QPushButton *okButton(const QWidget *dialog)
{
    return dialog->findChild<QPushButton *>(u"okButton"_s);
}

QPushButton *cancelButton(const QWidget *dialog)
{
    return dialog->findChild<QPushButton *>(u"cancelButton"_s);
}

} // namespace

class tst_ItemEntryDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // A quantity always becomes the next whole number of boxes; a box of 0 or less is a
    // box of 1 (the server may send an empty or zero box quantity).
    void roundUpToBox_data();
    void roundUpToBox();
    // Leaving the quantity box and pressing Enter in it settle the quantity the same way,
    // and Enter then confirms at once.
    void settledWhenLeavingOrConfirming_data();
    void settledWhenLeavingOrConfirming();
    // A box quantity starts the entry at one box and the arrows step by whole boxes.
    void boxQuantityStartsAndSteps();
    // The quantity box holds at most 10000: above it a typed quantity and a huge box are held
    // there.
    void upperLimit_data();
    void upperLimit();
    // An empty quantity box is refused with a warning; the dialog stays open and sends nothing.
    void emptyQuantityRefused_data();
    void emptyQuantityRefused();
    void quantityNoteAndTotal_data();
    void quantityNoteAndTotal();
    // The total follows the quantity: VAT-inclusive unit price times quantity, to the cent.
    void totalFollowsQuantity();
    // Enter in an amount box neither confirms nor changes anything.
    void enterInPriceBoxDoesNothing();
    // Every field has a Turkish name and its caption as buddy; Tab reaches every field,
    // starting at the quantity.
    void fieldsNamedAndReachable();
    // Adding and changing a basket line say which they do in the title and on the button;
    // a dialog switched back says "add" again.
    void modeTexts_data();
    void modeTexts();

private:
    QList<ShownMessage> m_messages;
};

void tst_ItemEntryDialog::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
}

void tst_ItemEntryDialog::init()
{
    m_messages.clear();
    Test::answerMessages([this](const ShownMessage &m) {
        m_messages << m;
        return int(ResultOk);
    });
}

void tst_ItemEntryDialog::cleanup()
{
    Test::answerMessages({});
}

void tst_ItemEntryDialog::roundUpToBox_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("expected");
    QTest::newRow("box 6: 7 -> 12") << 6 << 7 << 12;
    QTest::newRow("box 6: 12 stays") << 6 << 12 << 12;
    QTest::newRow("box 6: 1 -> 6") << 6 << 1 << 6;
    QTest::newRow("box 10: 15 -> 20") << 10 << 15 << 20;
    QTest::newRow("box 1: 7 stays") << 1 << 7 << 7;
    QTest::newRow("box 0 counts as 1") << 0 << 7 << 7;
    QTest::newRow("negative box counts as 1") << -4 << 3 << 3;
}

void tst_ItemEntryDialog::roundUpToBox()
{
    QFETCH(int, box);
    QFETCH(int, typed);
    QFETCH(int, expected);
    QCOMPARE(Mervak::roundUpToBox(typed, box), expected);
}

void tst_ItemEntryDialog::settledWhenLeavingOrConfirming_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<int>("expected");
    QTest::newRow("box 6, 7, leaving") << 6 << "7" << false << 12;
    QTest::newRow("box 6, 7, Enter") << 6 << "7" << true << 12;
    QTest::newRow("box 10, 15, leaving") << 10 << "15" << false << 20;
    QTest::newRow("box 10, 15, Enter") << 10 << "15" << true << 20;
    QTest::newRow("box 6, 1 lifted to a box") << 6 << "1" << true << 6;
    QTest::newRow("box 0, 5 stays") << 0 << "5" << true << 5;
}

void tst_ItemEntryDialog::settledWhenLeavingOrConfirming()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(int, expected);

    ItemEntryDialog dialog;
    dialog.setBoxQuantity(box);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QuantityBox *adet = quantityEdit(&dialog);
    adet->setFocus();
    adet->selectAll();
    QTest::keyClicks(adet, typed);
    QCOMPARE(adet->text(), typed);

    if (byEnter) {
        QTest::keyClick(adet, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    } else {
        cancelButton(&dialog)->setFocus(); // the focus leaves the box
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QCOMPARE(dialog.quantity(), std::optional<int>(expected));
    QVERIFY(m_messages.isEmpty());
}

void tst_ItemEntryDialog::boxQuantityStartsAndSteps()
{
    ItemEntryDialog dialog;
    dialog.setBoxQuantity(10);
    QCOMPARE(dialog.boxQuantity(), 10);
    QCOMPARE(dialog.quantity(), std::optional<int>(10));
    QCOMPARE(quantityEdit(&dialog)->minimum(), 10);
    quantityEdit(&dialog)->stepBy(1);
    QCOMPARE(dialog.quantity(), std::optional<int>(20));
    quantityEdit(&dialog)->stepBy(1);
    QCOMPARE(dialog.quantity(), std::optional<int>(30));
    quantityEdit(&dialog)->stepBy(-5); // never below one box
    QCOMPARE(dialog.quantity(), std::optional<int>(10));
}

void tst_ItemEntryDialog::upperLimit_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    QTest::newRow("typed above the limit") << 1 << "15000" << 10000;
    QTest::newRow("box 10, typed above") << 10 << "99999" << 10000;
    QTest::newRow("box above the limit starts at it") << 12000 << "" << 10000;
}

void tst_ItemEntryDialog::upperLimit()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(int, expected);

    ItemEntryDialog dialog;
    dialog.setBoxQuantity(box);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QuantityBox *adet = quantityEdit(&dialog);
    adet->setFocus();
    if (!typed.isEmpty()) {
        adet->selectAll();
        QTest::keyClicks(adet, typed);
    }
    QTest::keyClick(adet, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.quantity(), std::optional<int>(expected));
    QCOMPARE(adet->maximum(), 10000);
}

void tst_ItemEntryDialog::quantityNoteAndTotal_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("status"); // DURUM: 1 in stock, 0 out of stock, 5 in supply
    QTest::addColumn<double>("onHand");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("total"); // at 10,00 TL a piece
    const QString outOfStock = QStringLiteral("Bu ürün şu an stokta yok: siparişiniz bakiyeye "
                                              "alınır, ürün gelince gönderilir.");
    QTest::newRow("whole boxes") << 6 << 1 << 100.0 << "12"
                                 << ""
                                 << "120,00";
    QTest::newRow("rounded to a box") << 6 << 1 << 100.0 << "7"
                                      << "Koli adedine yuvarlandı: 12"
                                      << "120,00";
    QTest::newRow("above the limit") << 1 << 1 << 100.0 << "99999"
                                     << "En fazla 10.000 adet girilebilir"
                                     << "100.000,00";
    QTest::newRow("zero") << 2 << 1 << 100.0 << "0"
                          << "Sıfır adet sepete eklenemez"
                          << "0,00";
    QTest::newRow("out of stock") << 1 << 0 << 0.0 << "3" << outOfStock << "30,00";
    QTest::newRow("in supply, more than on hand")
        << 1 << 5 << 2.0 << "3"
        << "Bu ürün tedarik sürecinde: stoktakinden fazlası ürün gelince gönderilir."
        << "30,00";
    QTest::newRow("in supply, within what is on hand") << 1 << 5 << 2.0 << "2"
                                                       << ""
                                                       << "20,00";
    QTest::newRow("rounding told first") << 6 << 0 << 0.0 << "7"
                                         << "Koli adedine yuvarlandı: 12"
                                         << "120,00";
}

// Before Enter, the dialog shows what will go into the basket and why, and the total of that.
void tst_ItemEntryDialog::quantityNoteAndTotal()
{
    QFETCH(int, box);
    QFETCH(int, status);
    QFETCH(double, onHand);
    QFETCH(QString, typed);
    QFETCH(QString, note);
    QFETCH(QString, total);
    ItemEntryDialog dialog;
    dialog.setBoxQuantity(box);
    dialog.setStock(status, onHand);
    dialog.vatIncludedEdit()->setValue(10.0);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QuantityBox *adet = quantityEdit(&dialog);
    adet->setFocus();
    adet->selectAll();
    QTest::keyClicks(adet, typed);
    QCOMPARE(adet->text(), typed); // nothing changes while typing
    QCOMPARE(quantityNote(&dialog)->text(), note);
    QVERIFY(totalEdit(&dialog)->text().startsWith(total));
}

void tst_ItemEntryDialog::emptyQuantityRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("0") << QStringLiteral("0"); // refused, never turned into a box
}

void tst_ItemEntryDialog::emptyQuantityRefused()
{
    QFETCH(QString, typed);
    ItemEntryDialog dialog;
    dialog.setBoxQuantity(6);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QuantityBox *adet = quantityEdit(&dialog);
    adet->setFocus();
    adet->selectAll();
    QTest::keyClick(adet, Qt::Key_Delete);
    QTest::keyClicks(adet, typed);
    QCOMPARE(adet->text(), typed);

    QTest::keyClick(adet, Qt::Key_Return);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().type, MessageWarning);
    QCOMPARE(m_messages.first().text, QStringLiteral("Lütfen sipariş adedini giriniz !"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(adet->text(), typed);

    // "Sipariş ekle" refuses it the same way.
    QTest::mouseClick(okButton(&dialog), Qt::LeftButton);
    QCOMPARE(m_messages.size(), 2);
    QVERIFY(dialog.isVisible());
}

void tst_ItemEntryDialog::totalFollowsQuantity()
{
    ItemEntryDialog dialog;
    dialog.vatIncludedPrice = 12.345;
    dialog.vatIncludedEdit()->setValue(12.345);
    dialog.setBoxQuantity(2);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(totalEdit(&dialog)->value(), 24.69);
    QCOMPARE(totalEdit(&dialog)->text(), QStringLiteral("24,69"));

    quantityEdit(&dialog)->stepBy(1); // 4 pieces
    QCOMPARE(totalEdit(&dialog)->value(), 49.38);
    quantityEdit(&dialog)->setFocus();
    quantityEdit(&dialog)->selectAll();
    QTest::keyClicks(quantityEdit(&dialog), QStringLiteral("1000"));
    QCOMPARE(totalEdit(&dialog)->value(), 12345.0);
    QCOMPARE(totalEdit(&dialog)->text(), QStringLiteral("12.345,00"));
}

void tst_ItemEntryDialog::enterInPriceBoxDoesNothing()
{
    ItemEntryDialog dialog;
    dialog.unitPriceEdit()->setReadOnly(false);
    dialog.unitPriceEdit()->setValue(10.0);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.unitPriceEdit()->setFocus();
    QTest::keyClick(dialog.unitPriceEdit(), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void tst_ItemEntryDialog::fieldsNamedAndReachable()
{
    ItemEntryDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const QList<QWidget *> fields = {quantityEdit(&dialog),    dialog.barcodeLabel(),
                                     dialog.nameLabel(),       dialog.finishCodeLabel(),
                                     dialog.brandLabel(),      dialog.modelLabel(),
                                     dialog.unitPriceEdit(),   dialog.netPriceEdit(),
                                     dialog.vatIncludedEdit(), totalEdit(&dialog)};
    QHash<QWidget *, QLabel *> buddies;
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->buddy())
            buddies.insert(label->buddy(), label);
    }
    for (QWidget *field : fields) {
        QVERIFY2(!field->accessibleName().isEmpty(), qPrintable(field->objectName()));
        QVERIFY2(buddies.contains(field), qPrintable(field->objectName()));
    }
    QCOMPARE(quantityEdit(&dialog)->accessibleName(), QStringLiteral("Adet"));
    QCOMPARE(dialog.barcodeLabel()->accessibleName(), QStringLiteral("Barkod"));

    // Tab from the quantity visits every field and both buttons before it comes back.
    QCOMPARE(dialog.focusWidget(), quantityEdit(&dialog));
    QSet<QWidget *> visited;
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        visited.insert(dialog.focusWidget());
        if (dialog.focusWidget() == quantityEdit(&dialog))
            break;
    }
    for (QWidget *field : fields)
        QVERIFY2(visited.contains(field), qPrintable(field->objectName()));
    QVERIFY(visited.contains(okButton(&dialog)));
    QVERIFY(visited.contains(cancelButton(&dialog)));
}

void tst_ItemEntryDialog::modeTexts_data()
{
    QTest::addColumn<QList<int>>("modes"); // set one after the other
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    const int add = int(ItemEntryDialog::Mode::Add);
    const int change = int(ItemEntryDialog::Mode::Change);
    QTest::newRow("as built") << QList<int>{} << "Sepete Ekle"
                              << "Sipariş ekle";
    QTest::newRow("change") << QList<int>{change} << "Sepet Satırını Değiştir"
                            << "Değiştir";
    QTest::newRow("change, then add") << QList<int>{change, add} << "Sepete Ekle"
                                      << "Sipariş ekle";
}

void tst_ItemEntryDialog::modeTexts()
{
    QFETCH(QList<int>, modes);
    QFETCH(QString, title);
    QFETCH(QString, button);
    ItemEntryDialog dialog;
    for (int mode : modes)
        dialog.setMode(ItemEntryDialog::Mode(mode));
    QCOMPARE(dialog.windowTitle(), title);
    auto ok = dialog.findChild<QPushButton *>(QStringLiteral("okButton"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), button);
    QCOMPARE(ok->accessibleName(), button);
}

QTEST_MAIN(tst_ItemEntryDialog)
#include "tst_itementrydialog.moc"
