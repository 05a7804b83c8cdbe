// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Mervak {

class BusyIndicator;
class ServerConnection;
class TSonucBilgisi;

/*!
    The login. Finds the machine's public address, picks the server address from it, fetches
    the session record for this computer ID and signs in with the typed name and password:
    the server alone decides whether they are right (it hands out no password), and its
    session is what every later call carries. Ends with Accepted only when the user may
    work; the other ways out end the program.
    "Beni hatırla" keeps the user name and the flag in "ayar.ini" and the password in the
    desktop's keyring (passwordStore()); a password an older version left in the file is
    moved into the keyring at the next start. Where no keyring is available the password is
    not kept, and the user is told so once.
*/
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LoginDialog(QWidget *parent = nullptr);
    ~LoginDialog() override;

    void setConnection(ServerConnection *connection) { m_connection = connection; }
    void setSession(TSonucBilgisi *session) { m_session = session; }
    /*!
        How sales staff choose the customer they work for: true when a customer was chosen.
        Without it a representative cannot work, and the login ends the program for him.
    */
    using CustomerSelection = std::function<bool(QWidget *parent)>;
    void setCustomerSelection(CustomerSelection select) { m_selectCustomer = std::move(select); }

    // "ayar.ini" in the settings folder.
    static QString settingsPath();
    static QString upperCased(const QString &text);
    // Told once when "Beni hatırla" cannot keep the password in the desktop's keyring.
    static QString passwordNotKeptText();

    // This computer's ID, as the server knows it.
    QString computerId() const { return m_computerId; }

    // "Giriş": the public address, then the session record and the sign-in, then the checks.
    void login();
    // "Vazgeç": ends the program.
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadStartState();
    void loadSettings();
    void saveSettings();
    void userNameEntered();
    void passwordEntered();
    void continueWithAddress(const QString &address);
    void checkSession(bool fetched, const QString &refusal);
    void backToIdle(bool focusName);
    void upperCaseEdit(QLineEdit *edit, const QString &text);

    QString m_computerId;
    ServerConnection *m_connection = nullptr;
    TSonucBilgisi *m_session = nullptr;
    CustomerSelection m_selectCustomer;

    QLabel *m_backgroundImage = nullptr;
    QLabel *m_addressBox = nullptr;
    QCheckBox *m_rememberCheck = nullptr;
    QLineEdit *m_userNameEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QPushButton *m_loginButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    BusyIndicator *m_busyIndicator = nullptr;
};

} // namespace Mervak
