// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace Mervak {

class DataSet;
class ServerConnection;
class TSonucBilgisi;

/*!
    The order confirmation ("Sipariş Onay"): who orders for which customer and the grand total,
    the overdue-balance warning, and the choice of delivery type, cargo type and cargo company
    with the company's notice, and a message. OK only through "Evet" after the checks.
*/
class OrderConfirmationDialog : public QDialog
{
    Q_OBJECT

public:
    // Fills the summary and the warning and loads the delivery and cargo types.
    OrderConfirmationDialog(QWidget *owner, ServerConnection &connection, const QString &warning,
                            TSonucBilgisi &session, const QString &total);
    ~OrderConfirmationDialog() override;

    void setWarning(const QString &text);
    QString notes() const;

    // Set on confirmation.
    int deliveryTypeId = 0;
    int cargoTypeId = 0;
    int cargoCompanyId = 0; // SIRANO of the cargo company

    // --- controls
    QList<QRadioButton *> deliveryItems() const { return m_deliveryItems; }
    QList<QRadioButton *> cargoTypeItems() const { return m_cargoTypeItems; }
    DataSet &cargoCompanies() const { return *m_cargoCompanies; }

    // The summary: user, customer and amount lined up for a fixed-pitch font.
    static QString summaryText(const QString &user, const QString &customer, const QString &amount);

    void loadDeliveryAndCargoTypes();
    void loadCargoCompanies(int cargoType);
    // A cargo type was chosen: its companies fill the box.
    void loadCompaniesOfCargoType();
    // The chosen company's notice under the box.
    void showCompanyNotice();
    void confirm(); // "Evet"

private:
    // The regions of the dialog, top to bottom.
    void buildChoices(QVBoxLayout *main);
    void buildMessageAndSummary(QVBoxLayout *main);
    void buildQuestion(QVBoxLayout *main);
    void buildButtons(QVBoxLayout *main);
    void connectSignals();
    void fillGroup(QGroupBox *group, QButtonGroup *buttons, QList<QRadioButton *> &items,
                   QList<int> &ids, const DataSet &rows);
    int selectedIndex(const QList<QRadioButton *> &items) const;
    void arrangeTabOrder();
    void keepOneTabStop(const QList<QRadioButton *> &items);

    std::unique_ptr<DataSet> m_cargoCompanies;
    ServerConnection &m_connection;
    TSonucBilgisi &m_session;
    QString m_total;

    QGroupBox *m_deliveryGroup = nullptr;
    QButtonGroup *m_deliveryButtons = nullptr;
    QList<QRadioButton *> m_deliveryItems;
    QList<int> m_deliveryIds;
    QGroupBox *m_cargoTypeGroup = nullptr;
    QButtonGroup *m_cargoTypeButtons = nullptr;
    QList<QRadioButton *> m_cargoTypeItems;
    QList<int> m_cargoTypeIds;
    QComboBox *m_cargoCompanyCombo = nullptr;
    QLabel *m_cargoNoticeLabel = nullptr;
    QPlainTextEdit *m_notesEdit = nullptr;
    QLabel *m_questionLabel = nullptr;
    QLabel *m_summaryLabel = nullptr;
    QLabel *m_warningLabel = nullptr;
    QPushButton *m_yesButton = nullptr;
    QPushButton *m_noButton = nullptr;
};

} // namespace Mervak
