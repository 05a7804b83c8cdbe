// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

namespace Mervak {

// What the change-balance dialog shows of the balance line.
struct BalanceLineFacts
{
    QString barkod;
    QString name;
    QString finishCode;
    QString brand;
    QString model;
    double ordered = 0.0;
    double delivered = 0.0;
    QString onHand;
    double oldBalance = 0.0;
};

/*!
    "Bakiye Değiştir": the item and its quantities, and the new remaining quantity (1 to 1000).
    Enter in the quantity box confirms only while the box holds a number above 0.
*/
class ChangeBalanceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ChangeBalanceDialog(QWidget *parent = nullptr);

    void setFacts(const BalanceLineFacts &facts);
    // Hidden for session type 0.
    void setOnHandVisible(bool visible);
    int newBalance() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool typedBalanceIsAboveZero() const;

    QLabel *m_barcodeLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_finishCodeLabel = nullptr;
    QLabel *m_brandLabel = nullptr;
    QLabel *m_modelLabel = nullptr;
    QLabel *m_orderedLabel = nullptr;
    QLabel *m_deliveredLabel = nullptr;
    QLabel *m_onHandCaption = nullptr;
    QLabel *m_onHandLabel = nullptr;
    QLabel *m_oldBalanceLabel = nullptr;
    QSpinBox *m_newBalanceBox = nullptr;
    QPushButton *m_changeButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace Mervak
