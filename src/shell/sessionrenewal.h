// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Mervak {

class ServerConnection;
class TSonucBilgisi;

/*!
    "Oturum Sona Erdi": asks the signed-in user for his password again after the server let
    his session lapse (idle time-out, server restart). The sign-in is tried on "Giriş"; a
    refusal is shown in the dialog, which stays open. "Vazgeç" leaves the program as it was:
    what is on screen can still be read, and the next call asks again.
*/
class SessionRenewalDialog : public QDialog
{
    Q_OBJECT

public:
    // Tries a sign-in with the password: empty when it worked, else the text to show.
    using SignIn = std::function<QString(const QString &password)>;

    SessionRenewalDialog(const QString &userName, SignIn signIn, QWidget *parent = nullptr);

    void trySignIn();

private:
    SignIn m_signIn;
    QLineEdit *m_passwordEdit = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_signInButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

/*!
    Renews the session of the main connection for every call that met a lapsed one, one
    renewal at a time: the password kept by "Beni hatırla" is tried first without a word, then
    the dialog is shown. A call that comes while the dialog is open gets the same answer when
    the dialog closes; one whose session was renewed meanwhile gets the new token at once.
    Lives on the user-interface thread and is called there only.
*/
class SessionRenewer
{
public:
    SessionRenewer(ServerConnection &connection, const TSonucBilgisi &session, QWidget *window);

    using Answer = std::function<void(std::optional<QString> token)>;
    // Hands \a answer the token to use instead of \a refusedToken, empty when the user did not
    // sign in: at once, or when the renewal already under way ends.
    void renew(const QString &refusedToken, Answer answer);

private:
    std::optional<QString> askUser();
    std::optional<QString> keptPassword();
    QString signIn(const QString &password);

    ServerConnection &m_connection;
    const TSonucBilgisi &m_session;
    QPointer<QWidget> m_window;
    bool m_renewing = false;
    QList<Answer> m_waiting; // calls that met the lapse while the dialog was open
};

} // namespace Mervak
