// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Mervak {

class ServerConnection;
class TSonucBilgisi;

/*!
    "Şifre Değiştirme İsteği": the firm and user facts of this computer and the password the
    user asks for, sent to the distributor as a request. Shows the computer ID; fills the
    firm name and user name from the session and the address, telephone and tax facts from
    the customer the server knows for this computer. The password is typed twice, masked
    (someone may be watching the screen); "Göster" shows both while it is ticked.
*/
class PasswordRequestDialog : public QDialog
{
    Q_OBJECT

public:
    // The fields in the order they are checked and sent.
    enum Field {
        FirmName,
        Address1,
        Address2,
        District,
        City,
        Phone,
        Fax,
        TaxOffice,
        TaxNo,
        Contact,
        UserName,
        Password,
        Mail,
        CargoDepot,
        FieldCount
    };

    // Each call works on a clone of \a connection of its own; the connection must outlive
    // the dialog.
    PasswordRequestDialog(ServerConnection &connection, const TSonucBilgisi &session,
                          QWidget *parent = nullptr);
    ~PasswordRequestDialog() override;

    // Asks the server for the customer of this computer and fills its facts; the fields stay
    // empty when it cannot be reached (its message said so) or knows no customer.
    void fillCustomerFields();

private:
    bool checkFields();
    void send();

    ServerConnection &m_connection;
    std::unique_ptr<TSonucBilgisi> m_session;
    QString m_computerId;
    QLabel *m_computerIdLabel = nullptr;
    QLineEdit *m_fields[FieldCount] = {};
    QLineEdit *m_passwordRepeatEdit = nullptr; // the password once more; checked, never sent
    QCheckBox *m_showPasswordCheck = nullptr;
    QPushButton *m_sendButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};

} // namespace Mervak
