// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Mervak {

/*!
    "Fiyat Değiştir": a balance line's unit price and its one discount rate; the net and the
    price with the line's VAT follow every key. "Değiştir" closes it only when both boxes
    hold a number the server takes (a price above 0, a rate from 0 up to, not including, 100);
    otherwise it says what is wrong and goes back to the box, which keeps what was typed.
*/
class ChangePriceDialog : public QDialog
{
    Q_OBJECT

public:
    // Rates go up to this, not including it.
    static constexpr double MaxRate = 100.0;

    explicit ChangePriceDialog(QWidget *parent = nullptr);

    // The line's item, named above the boxes.
    void setItem(const QString &barcode, const QString &name);
    void setPrice(double price);
    void setRate(double rate);
    // The line's VAT rate in per cent (KDV), for the VAT-inclusive price.
    void setVatRate(double vatRate);
    // What the boxes hold; 0 for what cannot be read.
    double price() const;
    double rate() const;
    void recalcNetPrice();
    // Accepts when both boxes are valid; else tells which is not.
    void tryAccept();

private:
    QLabel *m_itemLabel = nullptr;
    QLineEdit *m_priceEdit = nullptr;
    QLineEdit *m_rateEdit = nullptr;
    QLabel *m_netLabel = nullptr;
    QLabel *m_vatIncludedLabel = nullptr;
    QPushButton *m_changeButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    double m_vatRate = 0.0;
};

// A typed amount in the locale's signs, with or without " TL"; empty when unreadable.
std::optional<double> readAmount(const QString &text);
// A typed rate, with or without "%" before or after it; empty when unreadable.
std::optional<double> readRate(const QString &text);

} // namespace Mervak
