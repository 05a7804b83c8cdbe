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
    VAT-inclusive price follow every key.
*/
class ChangePriceDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr double MaxRate = 100.0;

    explicit ChangePriceDialog(QWidget *parent = nullptr);

    void setPrice(double price);
    void setRate(double rate);
    // What the boxes hold; 0 for what cannot be read.
    double price() const;
    double rate() const;
    void recalcNetPrice();

    QLineEdit *priceEdit() const { return m_priceEdit; }
    QLineEdit *rateEdit() const { return m_rateEdit; }
    QLabel *netLabel() const { return m_netLabel; }
    QLabel *vatIncludedLabel() const { return m_vatIncludedLabel; }
    QPushButton *changeButton() const { return m_changeButton; }

private:
    QLineEdit *m_priceEdit = nullptr;
    QLineEdit *m_rateEdit = nullptr;
    QLabel *m_netLabel = nullptr;
    QLabel *m_vatIncludedLabel = nullptr;
    QPushButton *m_changeButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

// A typed amount in the locale's signs, with or without " TL"; empty when unreadable.
std::optional<double> ReadAmount(const QString &text);

} // namespace Mervak
