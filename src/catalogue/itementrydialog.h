// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>
#include <QImage>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Mervak {

class CurrencyEdit;
class QuantityBox;

/*!
    The item entry dialog ("Sepete Ekle"): the item's codes, name, brand, model and picture,
    its prices and the quantity, which moves in whole boxes of koliadet. The opener fills it
    from a list row, shows it modally and sends the line on OK; the dialog itself talks to no
    server.
*/
class ItemEntryDialog : public QDialog
{
    Q_OBJECT

public:
    // A new line ("Sepete Ekle", "Sipariş ekle") or a change of a basket line ("Sepet
    // Satırını Değiştir", "Değiştir"): the title and the confirming button say which.
    enum class Mode { Add, Change };

    explicit ItemEntryDialog(QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

    // The box quantity. Setting it makes the arrows step by whole boxes, starts the entry at
    // one box and offers nothing below it; 0 or less counts as a box of 1.
    int boxQuantity() const { return m_boxQuantity; }
    void setBoxQuantity(int value);

    // The item's stock status (DURUM) and what is on hand: a quantity above it of an item
    // that is out of stock or in supply gets a hint, which does not keep it from being sent.
    void setStock(std::optional<int> status, double onHand);

    // The typed quantity; empty when the box was left empty.
    std::optional<int> quantity() const;
    void setQuantity(int value);
    void setPicture(const QImage &picture); // a null image keeps the placeholder
    bool hasPicture() const { return m_hasPicture; }

    double vatIncludedPrice = 0.0; // VAT-inclusive unit price for the total shown at opening
    double vatRate = 0.0;          // VAT rate in percent
    // The discount rates of a campaign row of the stock list (IND1 ... IND4).
    double discountRate1 = 0.0;
    double discountRate2 = 0.0;
    double discountRate3 = 0.0;
    double discountRate4 = 0.0;

    // --- the controls the opener fills
    QLabel *barcodeLabel() const { return m_barcodeLabel; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *finishCodeLabel() const { return m_finishCodeLabel; }
    QLabel *brandLabel() const { return m_brandLabel; }
    QLabel *modelLabel() const { return m_modelLabel; }
    QLabel *priceLabel() const { return m_priceLabel; }
    CurrencyEdit *unitPriceEdit() const { return m_unitPriceEdit; }
    QLabel *discountLabel() const { return m_discountLabel; }
    CurrencyEdit *netPriceEdit() const { return m_netPriceEdit; }
    CurrencyEdit *vatIncludedEdit() const { return m_vatIncludedEdit; }

    // "Sipariş ekle": settles the quantity to whole boxes, refuses an empty box or 0, closes
    // with OK.
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The regions of the dialog, top to bottom.
    void buildIdentity(QVBoxLayout *main);
    void buildPicture(QVBoxLayout *main);
    void buildAmounts(QVBoxLayout *main);
    void buildButtons(QVBoxLayout *main);
    void arrangeTabOrder();
    void connectSignals();

    void updateTotal();
    void updateQuantityNote();
    void showPicture();

    Mode m_mode = Mode::Add;
    int m_boxQuantity = 1;
    std::optional<int> m_stockStatus;
    double m_onHand = 0.0;
    QImage m_picture;
    bool m_hasPicture = false;

    QLabel *m_barcodeLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_finishCodeLabel = nullptr;
    QLabel *m_brandLabel = nullptr;
    QLabel *m_modelLabel = nullptr;
    QLabel *m_pictureLabel = nullptr;
    QuantityBox *m_quantityEdit = nullptr;
    QLabel *m_boxInfoLabel = nullptr;
    // What goes into the basket when it differs from what was typed, and why.
    QLabel *m_quantityNote = nullptr;
    QLabel *m_priceLabel = nullptr;
    CurrencyEdit *m_unitPriceEdit = nullptr;
    QLabel *m_discountLabel = nullptr;
    CurrencyEdit *m_netPriceEdit = nullptr;
    CurrencyEdit *m_vatIncludedEdit = nullptr;
    CurrencyEdit *m_totalEdit = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

// The picture shown while an item has none (or it could not be read).
QImage itemPlaceholderPicture(const QSize &size = QSize(360, 240));

} // namespace Mervak
