// SPDX-License-Identifier: LicenseRef-Mervak
#include "shell/sessionrenewal.h"

#include "appcore/passwordstore.h"
#include "common/messagedialog.h"
#include "common/textrules.h"
#include "common/uithread.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace Mervak {

namespace {

// User-visible texts, passed through uiText. The ampersands mark keyboard mnemonics; they are
// stripped where the same text serves as an accessible name.
const char Caption[] = "Oturum Sona Erdi";
const char Explanation[] = "Oturumunuz sona erdi. Çalışmanıza kaldığınız yerden devam etmek "
                           "için şifrenizi yeniden giriniz.";
const char UserCaption[] = "Kullanıcı: %1";
const char PasswordCaption[] = "Şif&re:";
const char SignInButton[] = "&Giriş";
const char CancelButton[] = "&Vazgeç";
const char EmptyPassword[] = "Lütfen şifrenizi giriniz.";
// How long the keyring may take before the dialog asks instead.
constexpr int KeyringWaitMs = 3000;

} // namespace

// An application-modal dialog that asks the signed-in user for the password again. The SignIn
// callback makes the attempt and answers an empty string on success, or otherwise the refusal text
// to show.
SessionRenewalDialog::SessionRenewalDialog(const QString &userName, SignIn signIn, QWidget *parent)
    : QDialog(parent)
    , m_signIn(std::move(signIn))
{
    setObjectName(QStringLiteral("sessionRenewalDialog"));
    setWindowTitle(uiText(Caption));
    setAccessibleName(uiText(Caption));
    setWindowModality(Qt::ApplicationModal);

    auto layout = new QVBoxLayout(this);
    auto explanation = new QLabel(uiText(Explanation), this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    auto user = new QLabel(uiText(UserCaption).arg(userName), this);
    user->setObjectName(QStringLiteral("userLabel"));
    QFont bold = user->font();
    bold.setBold(true);
    user->setFont(bold);
    layout->addWidget(user);

    auto row = new QHBoxLayout;
    auto caption = new QLabel(uiText(PasswordCaption), this);
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setAccessibleName(uiText(PasswordCaption).remove(u'&'));
    m_passwordEdit->setMaxLength(250);
    caption->setBuddy(m_passwordEdit);
    row->addWidget(caption);
    row->addWidget(m_passwordEdit, 1);
    layout->addLayout(row);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: #a4161a;"));
    layout->addWidget(m_errorLabel);

    auto buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_signInButton = new QPushButton(uiText(SignInButton), this);
    m_signInButton->setObjectName(QStringLiteral("signInButton"));
    m_signInButton->setDefault(true);
    m_cancelButton = new QPushButton(uiText(CancelButton), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton *b : {m_signInButton, m_cancelButton}) {
        b->setAccessibleName(b->text().remove(u'&'));
        b->setMinimumWidth(110);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(m_signInButton, &QPushButton::clicked, this, &SessionRenewalDialog::trySignIn);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(textSize(this, 60, 0).width(), sizeHint().height());
    m_passwordEdit->setFocus();
}

void SessionRenewalDialog::trySignIn()
{
    // An empty password is turned away here, without a call to the callback.
    if (m_passwordEdit->text().isEmpty()) {
        m_errorLabel->setText(uiText(EmptyPassword));
        m_passwordEdit->setFocus();
        return;
    }
    // The callback runs on the user-interface thread and blocks it; the wait cursor shows this
    // until it returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString refusal = m_signIn ? m_signIn(m_passwordEdit->text()) : QString();
    QApplication::restoreOverrideCursor();
    if (refusal.isEmpty()) {
        accept();
        return;
    }
    m_errorLabel->setText(refusal);
    // On a refusal the server's message is shown and the password selected, so that typing again
    // replaces it.
    m_passwordEdit->selectAll();
    m_passwordEdit->setFocus();
}

// Keeps references to the connection and the session, so both must outlive the renewer.
SessionRenewer::SessionRenewer(ServerConnection &connection, const TSonucBilgisi &session,
                               QWidget *window)
    : m_connection(connection)
    , m_session(session)
    , m_window(window)
{}

// Runs on the user-interface thread when a call's token was refused. A different non-empty token
// on the connection means another renewal already succeeded, and it is answered at once. Otherwise
// the answer is queued. A call that arrives while askUser's dialog or keyring wait runs its event
// loop finds m_renewing set, so it only queues.
void SessionRenewer::renew(const QString &refusedToken, Answer answer)
{
    Q_ASSERT(isUiThread());
    const QString current = m_connection.sessionToken();
    if (!current.isEmpty() && current != refusedToken) {
        answer(current); // renewed by another call meanwhile
        return;
    }
    m_waiting.append(std::move(answer));
    if (m_renewing)
        return;
    m_renewing = true;
    // std::nullopt when the user cancels the dialog.
    const std::optional<QString> token = askUser();
    m_renewing = false;
    // Every call that met the lapse meanwhile gets the same answer.
    for (const Answer &waiting : std::exchange(m_waiting, {}))
        waiting(token);
}

// Tries the password kept in the keyring first, without showing anything. The dialog appears only
// when no password is kept or the server refuses it. Either way the new token is read back from
// the connection, which signIn has updated.
std::optional<QString> SessionRenewer::askUser()
{
    if (const std::optional<QString> kept = keptPassword(); kept && signIn(*kept).isEmpty())
        return m_connection.sessionToken();

    SessionRenewalDialog dialog(
        m_session.ADI(), [this](const QString &password) { return signIn(password); }, m_window);
    if (dialog.exec() == QDialog::Accepted)
        return m_connection.sessionToken();
    return std::nullopt;
}

// Waits at most KeyringWaitMs for the keyring's asynchronous answer, with user input excluded; an
// answer that arrives during the read call skips the wait. A failed or empty read counts as no
// password.
std::optional<QString> SessionRenewer::keptPassword()
{
    // The answer may come after the wait gave up: it then finds only this shared state.
    struct Kept
    {
        std::optional<QString> password;
        bool answered = false;
        QPointer<QEventLoop> wait;
    };
    auto kept = std::make_shared<Kept>();
    QEventLoop wait;
    kept->wait = &wait;
    passwordStore().read(QString::fromLatin1(SignInPasswordKey), nullptr,
                         [kept](const PasswordStore::Result &result) {
                             if (result.status == PasswordStore::Status::Ok
                                 && !result.password.isEmpty())
                                 kept->password = result.password;
                             kept->answered = true;
                             if (kept->wait)
                                 kept->wait->quit();
                         });
    if (!kept->answered) {
        QTimer::singleShot(KeyringWaitMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // A late answer then finds no loop to quit, and its password is dropped.
    kept->wait = nullptr;
    return kept->answered ? kept->password : std::nullopt;
}

// Signs in on a clone, opened and closed here, so the shared connection changes only when the
// sign-in succeeds, and then gets only the new token. Only a RemoteError is caught, and its
// message becomes the refusal; other exceptions reach the caller.
QString SessionRenewer::signIn(const QString &password)
{
    std::unique_ptr<ServerConnection> fresh = m_connection.clone();
    try {
        fresh->open();
        fresh->signIn(m_session.BILGISAYARID(), m_session.ADI(), password);
        fresh->close();
    } catch (const RemoteError &e) {
        return e.message();
    }
    m_connection.setSessionToken(fresh->sessionToken());
    return QString();
}

} // namespace Mervak
