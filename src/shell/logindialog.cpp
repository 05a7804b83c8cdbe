// SPDX-License-Identifier: LicenseRef-Mervak
#include "shell/logindialog.h"

#include "appcore/backgroundload.h"
#include "appcore/busyindicator.h"
#include "appcore/deploysettings.h"
#include "appcore/endprocess.h"
#include "appcore/inifile.h"
#include "appcore/passwordstore.h"
#include "appcore/pictures.h"
#include "appcore/publicaddress.h"
#include "appcore/requestformdialog.h"
#include "appcore/sharedsettings.h"
#include "appcore/webbrowser.h"
#include "common/machineidentity.h"
#include "common/messagedialog.h"
#include "common/systempaths.h"
#include "common/version.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"
#include "remote/tlstrust.h"
#include "shell/selfupdatedialog.h"
#include "shell/sessionfetch.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace Mervak {

namespace {

// The group of "ayar.ini" that holds the login's keys; section() turns it into a QString.
const char Section[] = "kullanici";
const char KeyName[] = "isim";
// Older versions kept the password here in plain text; it is moved into the keyring.
const char KeyPassword[] = "sifre";
// The key name has a non-ASCII letter, so it is always built with fromUtf8, like the others.
const char KeyRemember[] = "hatırla";
// Set once the user has been told that this desktop cannot keep the password safely.
const char KeyNoKeyringTold[] = "anahtarlik_yok_bildirildi";

// Shown when the look-up of the public address gives no address.
const char NoAddressText[] = "Bağlantı Kurulamıyor Lütfen Tekrar Deneyiniz !";
// Shown when no usable session came back from the server.
const char NoConnectionText[] = "Bağlantı Kurulamadı !";

QString section()
{
    return QString::fromUtf8(Section);
}

// Said once per installation: repeating it at every login would teach users to ignore it.
void tellPasswordNotKept(const PasswordStore::Result &result)
{
    // Only a failed keyring write reaches the user.
    if (result.status == PasswordStore::Status::Ok)
        return;
    IniFile ini(LoginDialog::settingsPath());
    ini.load();
    // The flag is already set, so the warning was given before and stays silent.
    if (ini.boolValue(section(), QString::fromUtf8(KeyNoKeyringTold), false))
        return;
    // The flag is written and saved before the dialog opens, so the warning is not repeated even
    // if the program ends while it is shown.
    ini.setValue(section(), QString::fromUtf8(KeyNoKeyringTold), QStringLiteral("1"));
    ini.save();
    showMessageDialog(LoginDialog::passwordNotKeptText(), MessageWarning, OkButtonOnly, ButtonOk,
                      result.error);
}

// Once the keyring keeps it, a later loss of the keyring is told again.
void passwordKept(const PasswordStore::Result &result)
{
    // A failed write goes through the tell-once path instead.
    if (result.status != PasswordStore::Status::Ok) {
        tellPasswordNotKept(result);
        return;
    }
    IniFile ini(LoginDialog::settingsPath());
    // remove answers true only when the key was there, so the file is written only when the flag
    // actually goes.
    if (ini.load() && ini.remove(section(), QString::fromUtf8(KeyNoKeyringTold)))
        ini.save();
}

// Field captions get a filled dark background and white text, unlike the plain labels of the
// dialog.
QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto label = new QLabel(text, parent);
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("color: white; background: rgb(22,24,99); "
                                        "padding: 0 4px; border-radius: 2px;"));
    return label;
}

} // namespace

// Every child is placed at fixed coordinates inside the fixed 368×550 window; no layout manages
// them.
LoginDialog::LoginDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("loginDialog"));
    setWindowTitle(QStringLiteral("Giriş"));
    // A window of its own with a taskbar button: the main window is not visible yet.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(368, 550);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);

    m_backgroundImage = new QLabel(this);
    m_backgroundImage->setObjectName(QStringLiteral("background"));
    // Created first, the background stacks below every sibling made after it.
    m_backgroundImage->setGeometry(0, 0, 368, 550);
    m_backgroundImage->setPixmap(Pictures::loginBackground(QSize(368, 550)));

    m_addressBox = new QLabel(this);
    m_addressBox->setObjectName(QStringLiteral("addressBox"));
    m_addressBox->setGeometry(8, 128, 352, 120);
    m_addressBox->setAlignment(Qt::AlignCenter);
    m_addressBox->setWordWrap(true);
    QFont address(QStringLiteral("Arial"));
    address.setPixelSize(15);
    address.setBold(true);
    m_addressBox->setFont(address);
    m_addressBox->setStyleSheet(QStringLiteral("color: black; background: rgba(255,255,255,150); "
                                               "border-radius: 6px;"));
    m_addressBox->setText(
        QStringLiteral("Mervak Otomotiv Yedek Parça San. ve Tic. A.Ş.\n"
                       "Sanayi Mah. Yedek Parça Cad. No: 12\nİkitelli OSB / İstanbul\n"
                       "Tel: 0 (212) 555 01 01  Faks: 0 (212) 555 01 02"));
    // A white copy offset by one pixel with no blur sits behind the black address text.
    auto shadow = new QGraphicsDropShadowEffect(m_addressBox);
    shadow->setColor(Qt::white);
    shadow->setOffset(1, 1);
    shadow->setBlurRadius(0);
    m_addressBox->setGraphicsEffect(shadow);
    m_addressBox->setAccessibleName(QStringLiteral("Adres"));

    // Made after the background and before the controls, so it stacks between them.
    auto card = new QLabel(this);
    card->setGeometry(16, 268, 336, 262);
    card->setStyleSheet(QStringLiteral("background: rgba(255,255,255,40); border-radius: 10px;"));

    m_rememberCheck = new QCheckBox(QStringLiteral("Beni hatırla"), this);
    m_rememberCheck->setObjectName(QStringLiteral("rememberCheck"));
    m_rememberCheck->setGeometry(36, 286, 200, 22);
    m_rememberCheck->setStyleSheet(QStringLiteral("color: white;"));
    // Checked by default; loadSettings may uncheck it from the file.
    m_rememberCheck->setChecked(true);

    auto userNameLabel = fieldLabel(QStringLiteral(" &Kullanıcı Adı:"), this);
    userNameLabel->setObjectName(QStringLiteral("userNameLabel"));
    userNameLabel->setGeometry(36, 320, 296, 22);
    m_userNameEdit = new QLineEdit(this);
    m_userNameEdit->setObjectName(QStringLiteral("userNameEdit"));
    m_userNameEdit->setGeometry(36, 344, 296, 30);

    auto passwordLabel = fieldLabel(QStringLiteral(" Ş&ifre:"), this);
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    passwordLabel->setGeometry(36, 384, 296, 22);
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setGeometry(36, 408, 296, 30);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    // The labels name their edits (also for screen readers) and Alt+K / Alt+I reach them.
    userNameLabel->setBuddy(m_userNameEdit);
    passwordLabel->setBuddy(m_passwordEdit);
    m_userNameEdit->setAccessibleName(QStringLiteral("Kullanıcı Adı"));
    m_passwordEdit->setAccessibleName(QStringLiteral("Şifre"));

    m_loginButton = new QPushButton(QStringLiteral("Giriş"), this);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setGeometry(36, 460, 140, 40);
    m_cancelButton = new QPushButton(QStringLiteral("Vazgeç"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setGeometry(192, 460, 140, 40);
    // Enter belongs to the edits; no button of the dialog takes it.
    m_loginButton->setAutoDefault(false);
    // Enter is taken in eventFilter instead: in the name edit it moves on, and in the password
    // edit it logs in.
    m_cancelButton->setAutoDefault(false);

    m_busyIndicator = new BusyIndicator(this, QSize(28, 28));
    m_busyIndicator->setObjectName(QStringLiteral("busyIndicator"));
    m_busyIndicator->setColor(Qt::white);
    m_busyIndicator->move(4, 466);
    m_busyIndicator->hide();

    // The tab order begins at the buttons and ends at the password edit.
    setTabOrder(m_loginButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_rememberCheck);
    setTabOrder(m_rememberCheck, m_userNameEdit);
    setTabOrder(m_userNameEdit, m_passwordEdit);

    // Both edits get the Enter handling of eventFilter and upper-case their text as it is typed.
    for (QLineEdit *edit : {m_userNameEdit, m_passwordEdit}) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this,
                [this, edit](const QString &text) { upperCaseEdit(edit, text); });
    }
    // The login runs through runGuarded, as does Enter in the password edit.
    connect(m_loginButton, &QPushButton::clicked, this, [this] { runGuarded([this] { login(); }); });
    connect(m_cancelButton, &QPushButton::clicked, this, &LoginDialog::cancel);

    // Centred on the primary screen's available area; without a screen it stays where Qt puts it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Runs before the focus is set, so a remembered name is already in the edit.
    loadStartState();
    m_userNameEdit->setFocus();
}

LoginDialog::~LoginDialog() = default;

QString LoginDialog::settingsPath()
{
    // The same path is used by loading, saving and the keyring warning flag.
    return QDir(settingsFolder()).filePath(QStringLiteral("ayar.ini"));
}

QString LoginDialog::upperCased(const QString &text)
{
    // As the upper-case edit control of the system does it, whatever the language: the
    // plain Unicode mapping (i -> I, ı -> I, ş -> Ş), not the Turkish one (i -> İ).
    return text.toUpper();
}

// textEdited is sent only for the user's edits, not for setText, so the upper-casing does not call
// itself again.
void LoginDialog::upperCaseEdit(QLineEdit *edit, const QString &text)
{
    const QString upper = upperCased(text);
    // Text that is already upper case is left alone, and the cursor stays where it is.
    if (upper == text)
        return;
    const int cursor = edit->cursorPosition();
    edit->setText(upper);
    // The upper-cased text may differ in length, so the old cursor position is clamped to it.
    edit->setCursorPosition(qMin(cursor, int(upper.size())));
}

void LoginDialog::loadStartState()
{
    // The deployment's default server and web addresses; continueWithAddress may replace them with
    // the LAN ones.
    const DeploySettings &d = Deployment();
    setServerHost(d.serverHost);
    setWebBase(d.webBase);
    m_computerId = thisComputerId();
    loadSettings();
}

QString LoginDialog::passwordNotKeptText()
{
    return QStringLiteral("Şifreniz bu bilgisayarda güvenle saklanamıyor: şifre saklama hizmeti "
                          "(anahtarlık) çalışmıyor. \"Beni hatırla\" yalnızca kullanıcı adınızı "
                          "hatırlayacak; şifrenizi her girişte yazınız.");
}

void LoginDialog::loadSettings()
{
    IniFile ini(settingsPath());
    // A missing or unreadable file leaves the defaults: "Beni hatırla" checked and both edits
    // empty.
    if (!ini.exists() || !ini.load())
        return;
    // When the key is absent the box stays checked.
    m_rememberCheck->setChecked(ini.boolValue(section(), QString::fromUtf8(KeyRemember), true));
    // A password an older version left in the file leaves it now, whatever happens next.
    const QString plain = ini.value(section(), QString::fromUtf8(KeyPassword));
    if (ini.remove(section(), QString::fromUtf8(KeyPassword)))
        ini.save();
    // The old key is removed whether or not the user asked to be remembered.
    if (!m_rememberCheck->isChecked())
        return;
    m_userNameEdit->setText(ini.value(section(), QString::fromUtf8(KeyName)));
    // A plain password from the file goes into the edit and is written to the keyring, and the
    // keyring is not read.
    if (!plain.isEmpty()) {
        m_passwordEdit->setText(plain);
        // Not tied to the dialog: the keyring finishes the move also after a quick login.
        passwordStore().write(QString::fromLatin1(SignInPasswordKey), plain, nullptr, passwordKept);
        return;
    }
    // The keyring answers later; the QPointer lets the callback see whether the edit still exists.
    QPointer<QLineEdit> edit = m_passwordEdit;
    passwordStore().read(QString::fromLatin1(SignInPasswordKey), this,
                         [edit](const PasswordStore::Result &result) {
                             // What the user typed meanwhile stays.
                             if (edit && result.status == PasswordStore::Status::Ok
                                 && edit->text().isEmpty())
                                 edit->setText(result.password);
                         });
}

void LoginDialog::saveSettings()
{
    IniFile ini(settingsPath());
    // The result of load is ignored: a missing file starts empty and is created by save.
    ini.load();
    ini.setValue(section(), QString::fromUtf8(KeyName), m_userNameEdit->text());
    // The old plain password key is removed at every save.
    ini.remove(section(), QString::fromUtf8(KeyPassword));
    ini.setValue(section(), QString::fromUtf8(KeyRemember),
                 m_rememberCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // The file is written before the keyring is touched; the keyring's answer for the password
    // arrives later.
    ini.save();
    // The answers may come after the dialog has closed: they are not tied to it.
    if (m_rememberCheck->isChecked())
        passwordStore().write(QString::fromLatin1(SignInPasswordKey), m_passwordEdit->text(),
                              nullptr, passwordKept);
    else
        passwordStore().remove(QString::fromLatin1(SignInPasswordKey), nullptr, {});
}

// Enter and Return in the two edits are taken here and not passed on; all other events go to
// QDialog.
bool LoginDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the name edit only moves on to the password.
            if (watched == m_userNameEdit) {
                userNameEntered();
                return true;
            }
            // Enter in the password edit logs in, under runGuarded like the button.
            if (watched == m_passwordEdit) {
                runGuarded([this] { passwordEntered(); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A name of spaces only counts as empty.
void LoginDialog::userNameEntered()
{
    // On an empty name the beep and the warning come first, and the name edit gets the focus back.
    if (m_userNameEdit->text().trimmed().isEmpty()) {
        QApplication::beep();
        showMessageDialog(QStringLiteral("Lütfen kullanıcı adını giriniz !"), MessageWarning,
                          OkButtonOnly, ButtonOk);
        m_userNameEdit->selectAll();
        m_userNameEdit->setFocus();
        return;
    }
    m_passwordEdit->selectAll();
    m_passwordEdit->setFocus();
}

void LoginDialog::passwordEntered()
{
    // A password of spaces only counts as empty and keeps the focus in the password edit.
    if (m_passwordEdit->text().trimmed().isEmpty()) {
        QApplication::beep();
        showMessageDialog(QStringLiteral("Lütfen kullanıcı şifresini giriniz !"), MessageWarning,
                          OkButtonOnly, ButtonOk);
        m_passwordEdit->selectAll();
        m_passwordEdit->setFocus();
        return;
    }
    // The button is disabled while a login runs, so Enter during a login does not start a second
    // one.
    if (m_loginButton->isEnabled())
        login();
}

// First step of the login: the public address is fetched on a worker, and the answer continues in
// continueWithAddress.
void LoginDialog::login()
{
    m_loginButton->setText(QStringLiteral("Bağlanıyor..."));
    // The button stays disabled until one of the ways back enables it.
    m_loginButton->setEnabled(false);

    m_busyIndicator->show();
    struct Found
    {
        QString address;
        QString refusedIdentity;
    };
    // The request is built here on the UI thread and copied into the worker lambda.
    const PublicAddressRequest request = PublicAddressRequest::fromDeployment();
    loadInBackground(
        this,
        [request] {
            // Runs on the worker; fetchPublicAddress fills refusedIdentity when the server's
            // identity was refused.
            Found found;
            found.address = fetchPublicAddress(request, &found.refusedIdentity);
            return found;
        },
        [this](std::optional<Found> result) {
            // An error of the look-up (shown next) reads as no address.
            const Found found = std::move(result).value_or(Found());
            m_loginButton->setText(QStringLiteral("Giriş!"));
            m_busyIndicator->hide();
            // A refused identity is told with its own message; an empty address without one goes
            // on to continueWithAddress, which shows NoAddressText.
            if (found.address.trimmed().isEmpty() && !found.refusedIdentity.isEmpty()) {
                showMessageDialog(ServerIdentityMessage, MessageError, OkButtonOnly, ButtonOk,
                                  found.refusedIdentity);
                m_loginButton->setEnabled(true);
                return;
            }
            continueWithAddress(found.address);
        },
        LoadBusy::Quiet);
}

void LoginDialog::cancel()
{
    // The process end is asked for before the dialog is rejected.
    endProcess(0);
    reject();
}

void LoginDialog::continueWithAddress(const QString &address)
{
    // The address is trimmed before it is compared, stored and sent.
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) {
        showMessageDialog(QString::fromUtf8(NoAddressText), MessageError, OkButtonOnly, ButtonOk);
        m_loginButton->setEnabled(true);
        return;
    }
    const DeploySettings &d = Deployment();
    // Inside the distributor's own network the server is reached by its LAN address.
    if (trimmed == d.ownPublicIp) {
        setServerHost(d.serverLanHost);
        setWebBase(d.webBaseLan);
    }
    // The session and the connection are optional; the steps that need them are skipped when they
    // are null.
    if (m_session)
        m_session->setDisip(trimmed);
    // Set after the possible LAN switch, so the connection uses the host that was actually chosen.
    if (m_connection)
        m_connection->HostName = serverHost();

    // Everything the worker needs is copied here, on the UI thread.
    SessionFetchInput input;
    input.computerId = m_computerId;
    input.publicAddress = trimmed;
    input.addressRequest = PublicAddressRequest::fromDeployment();
    input.userName = m_userNameEdit->text();
    input.password = m_passwordEdit->text();
    // The worker gets a clone made here, where m_connection lives.
    const bool withConnection = m_connection != nullptr;
    loadInBackground(
        CallSource(m_connection), this,
        [input, withConnection](const BackgroundCall &call) {
            // Without a connection fetchSession gets nullptr.
            return fetchSession(withConnection ? &call.connection : nullptr, input);
        },
        [this](std::optional<SessionFetchResult> fetched) {
            // An error of the fetch (shown next) reads as no session.
            const SessionFetchResult result = std::move(fetched).value_or(SessionFetchResult());
            // The session record is copied only on success, and before the identity check below.
            if (result.ok && m_session)
                m_session->copyFrom(result.session);
            // A refused identity brings the dialog back to idle with no message from here.
            if (result.identityRefused) {
                m_busyIndicator->hide();
                backToIdle(true);
                return;
            }
            // The token is set even when it is empty, so checkSession's token test sees a failed
            // sign-in.
            if (m_connection)
                m_connection->setSessionToken(result.sessionToken);
            // The remaining decisions are made in checkSession.
            checkSession(result.ok, result.refusal);
        },
        LoadBusy::Quiet);
}

void LoginDialog::backToIdle(bool focusName)
{
    // The login button comes back for another try; with focusName set, the name is selected for
    // retyping.
    m_loginButton->setEnabled(true);
    if (focusName) {
        m_userNameEdit->selectAll();
        m_userNameEdit->setFocus();
    }
}

void LoginDialog::checkSession(bool fetched, const QString &refusal)
{
    // The busy indicator goes on every way out of this method.
    m_busyIndicator->hide();
    // The server's no: a wrong name or password (one text for both, so that nobody learns
    // which names exist), an inactive user, or too many failed attempts.
    if (!refusal.isEmpty()) {
        showMessageDialog(refusal, MessageWarning, OkButtonOnly, ButtonOk);
        backToIdle(true);
        return;
    }
    // A failed fetch and a missing session record get the same message.
    if (!fetched || !m_session) {
        showMessageDialog(QString::fromUtf8(NoConnectionText), MessageError, OkButtonOnly, ButtonOk);
        backToIdle(true);
        return;
    }
    // Any difference from ClientVersion, older or newer, starts the download.
    if (m_session->Version() != ClientVersion) {
        SelfUpdateDialog download(m_session->Version(), this);
        download.connection = m_connection;
        download.exec();
        // The download ends the program; where nothing ends it (see endProcess) it comes back.
        reject();
        return;
    }
    // No record for this computer: the request form is shown and the program ends.
    if (!m_session->Varmi()) {
        RequestFormDialog form(this);
        form.setWindowTitle(QStringLiteral("Mervak B2B İstek Formu"));
        form.browser()->navigate(
            QUrl(RequestFormDialog::requestAddress(webBase(), m_computerId), QUrl::TolerantMode));
        form.exec();
        endProcess(0);
        reject();
        return;
    }
    // Only the server's session lets the calls after the login be answered.
    if (!m_connection || m_connection->sessionToken().isEmpty()) {
        // A session record without a token from the server also counts as no connection.
        showMessageDialog(QString::fromUtf8(NoConnectionText), MessageError, OkButtonOnly, ButtonOk);
        backToIdle(true);
        return;
    }
    // Settings are saved only once every check has passed, so a failed login stores neither the
    // name nor the password.
    saveSettings();
    // Types 1 and 2 must choose a customer before the login is accepted.
    const int type = m_session->MusteriTipi();
    // Sales staff work for a customer they choose; anything but a choice ends here.
    if ((type == 1 || type == 2) && (!m_selectCustomer || !m_selectCustomer(this))) {
        endProcess(0);
        reject();
        return;
    }
    // The only way out of the dialog with Accepted.
    accept();
}

} // namespace Mervak
