// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>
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

    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QLabel *errorLabel() const { return m_errorLabel; }
    QPushButton *signInButton() const { return m_signInButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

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
    renewal at a time whichever thread asked: the password kept by "Beni hatırla" is tried
    first without a word, then the dialog is shown. A call that comes while the dialog is
    open waits for its answer; one whose session was renewed meanwhile gets the new token at
    once. Lives on the user-interface thread; renew() may be called from any thread.
*/
class SessionRenewer
{
public:
    SessionRenewer(ServerConnection &connection, const TSonucBilgisi &session, QWidget *window);

    // The token to use instead of \a refusedToken; empty when the user did not sign in.
    std::optional<QString> renew(const QString &refusedToken);

private:
    struct Answer
    {
        bool busy = false; // another renewal's dialog is open
        std::optional<QString> token;
    };
    Answer renewOnUiThread(const QString &refusedToken);
    std::optional<QString> keptPassword();
    QString signIn(const QString &password);

    ServerConnection &m_connection;
    const TSonucBilgisi &m_session;
    QPointer<QWidget> m_window;
    bool m_renewing = false;
};

// Tests: runs with every renewal dialog right before it is shown.
void setSessionRenewalDialogHook(std::function<void(SessionRenewalDialog *)> hook);

} // namespace Mervak
