// SPDX-License-Identifier: LicenseRef-Mervak
// The login against the reference server: remembered entries, the server's yes or no to the
// sign-in, the checks in their order, the unknown computer, the self-update, an unreachable
// server or address service, and the main window after a demo login.
#include "appcore/backgroundtask.h"
#include "appcore/deploysettings.h"
#include "appcore/endprocess.h"
#include "appcore/inifile.h"
#include "appcore/passwordstore.h"
#include "appcore/requestformdialog.h"
#include "appcore/sharedsettings.h"
#include "appcore/tabload.h"
#include "appcore/webbrowser.h"
#include "common/connectcheck.h"
#include "common/messagedialog.h"
#include "common/remotecall.h"
#include "remote/dataset.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"
#include "remote/tlstrust.h"
#include "shell/logindialog.h"
#include "shell/mainwindow.h"
#include "shell/selfupdatedialog.h"
#include "support/freeport.h"
#include "support/installerruns.h"
#include "support/knownpasswords.h"
#include "support/memorypasswordstore.h"
#include "support/messageanswerer.h"
#include "support/testcertificates.h"
#include "support/testserver.h"
#include "support/widgetfinder.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using Mervak::Test::freePort;
using Mervak::Test::knownPassword;
using Mervak::Test::TestServer;

using namespace Mervak;
using Mervak::Test::findNamed;
using namespace Qt::StringLiterals;

namespace {
const QString WrongLogin = QStringLiteral(
    "Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !");
const QString NoKeyringToldKey = QStringLiteral("anahtarlik_yok_bildirildi");

QString demoPassword()
{
    return knownPassword(QStringLiteral("DEMO"));
}

} // namespace

class tst_Login : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Stands in for the default browser.
    void openUrl(const QUrl &url) { m_opened << url; }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void firstStartWithoutSettings();
    void rememberedOrNot_data();
    void rememberedOrNot();
    void plainPasswordMovesIntoTheKeyring_data();
    void plainPasswordMovesIntoTheKeyring();
    void noKeyringIsToldOnce();
    void noKeyringToldInAnEarlierRun();
    void typedPasswordOutrunsTheKeyring();
    void realKeyringWithoutService();
    void refused_data();
    void refused();
    void tooManyFailedAttempts();
    void enterKeys();
    void cancelEndsProgram();
    // Sales staff choose their customer; anything but a choice ends the program.
    void representativeChoosesCustomer_data();
    void representativeChoosesCustomer();
    void unknownComputer_data();
    void unknownComputer();
    void otherServerVersionDownloadsUpdate();
    void unreachableServer();
    void unreachableAddressService();
    void serverIdentityRefused_data();
    void serverIdentityRefused();
    void mainWindowAfterDemoLogin();
    void tabLoadFromServer();

private:
    struct Outcome
    {
        bool accepted = false;
        bool ended = false;
    };
    void useServer(const TestServer &server);
    void useComputer(const QString &id) { qputenv("MERVAK_COMPUTER_ID", id.toUtf8()); }
    static void type(QLineEdit *edit, const QString &text);
    // Types the name and password, ticks the box as asked and presses "Giriş"; waits until
    // the dialog ended or came back to idle.
    Outcome login(LoginDialog &dialog, const QString &name, const QString &password,
                  bool remember = true);
    QStringList texts() const;

    QTemporaryDir m_dir;
    QString m_db;
    TestServer m_demo;       // demo mode: every demo user, unknown computers registered
    TestServer m_plain;      // not in demo mode: unknown computers stay unknown
    TestServer m_newVersion; // ships version 3
    Test::TestCertificates m_certificates;
    TestServer m_tls; // demo mode, with a certificate of the test CA
    ServerConnection m_connection;
    TSonucBilgisi m_session;
    QList<ShownMessage> m_messages;
    QList<int> m_exitCodes;
    QMetaObject::Connection m_exitWatch;
    QList<QUrl> m_opened;
    std::unique_ptr<Test::InstallerRuns> m_installer;
    Test::MemoryPasswordStore *m_keyring = nullptr; // owned by passwordStore()
};

void tst_Login::initTestCase()
{
    QVERIFY(m_dir.isValid());
#ifdef Q_OS_UNIX
    // Where Qt WebEngine is installed, its browser process refuses to run as root unless
    // told not to use its sandbox (test machines run the suite as root).
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
    m_installer = std::make_unique<Test::InstallerRuns>(
        m_dir.filePath(QStringLiteral("kurulum.log")));
    m_db = m_dir.filePath(QStringLiteral("sunucu.db"));
    QString out;
    QVERIFY2(TestServer::run({QStringLiteral("--db"), m_db, QStringLiteral("demo-generate")}, &out)
                 == 0,
             qPrintable(out));
    // An inactive user and one whose stored name has lower-case letters.
    for (const QStringList &args : {QStringList{"user-add", "--name", "PASIF", "--password",
                                                "PASIF", "--type", "0", "--carino", "1001"},
                                    QStringList{"computer-add", "TEST-PASIF", "PASIF"},
                                    QStringList{"user-deactivate", "PASIF"},
                                    QStringList{"user-add", "--name", "Kucuk", "--password",
                                                "KUCUK", "--type", "0", "--carino", "1001"},
                                    QStringList{"computer-add", "TEST-KUCUK", "Kucuk"}}) {
        QVERIFY2(TestServer::run(QStringList{QStringLiteral("--db"), m_db} + args, &out) == 0,
                 qPrintable(out));
    }
    for (TestServer *server : {&m_demo, &m_plain, &m_newVersion, &m_tls})
        server->setDatabase(m_db);
    QString certificateError;
    QVERIFY2(m_certificates.make(&certificateError), qPrintable(certificateError));
    QVERIFY2(m_tls.start(QStringList{QStringLiteral("--demo")} + m_certificates.serverOptions()),
             qPrintable(m_tls.errors()));
    // The refused logins of these tests all come from one address: they must not lock it out.
    QVERIFY2(m_demo.start({QStringLiteral("--demo"), QStringLiteral("--signin-attempts"),
                           QStringLiteral("1000")}),
             qPrintable(m_demo.errors()));
    QVERIFY2(m_plain.start(), qPrintable(m_plain.errors()));
    QVERIFY2(m_newVersion.start({QStringLiteral("--client-version"), QStringLiteral("3")}),
             qPrintable(m_newVersion.errors()));
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
    m_connection.connectRetry = {3, 20, {}};
}

void tst_Login::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void tst_Login::init()
{
    QFile::remove(LoginDialog::settingsPath());
    m_messages.clear();
    m_exitCodes.clear();
    m_opened.clear();
    m_installer->clear();
    m_session = TSonucBilgisi();
    m_connection.setSessionToken(QString());
    setServerHost(QString());
    setWebBase(QString());
    Test::answerMessages([this](const ShownMessage &m) {
        m_messages << m;
        return int(ResultOk);
    });
    m_exitWatch = connect(ProcessEnd::instance(), &ProcessEnd::requested, this,
                          [this](int code) { m_exitCodes << code; });
    useServer(m_demo);
    useComputer(QStringLiteral("DEMO-TIP0"));
    auto keyring = std::make_unique<Test::MemoryPasswordStore>();
    m_keyring = keyring.get();
    setPasswordStore(std::move(keyring));
}

void tst_Login::cleanup()
{
    // The start-up load hands its display changes to this thread: serve them while waiting,
    // with the test's answers to any message still in place.
    while (!backgroundPool()->waitForDone(10))
        QCoreApplication::processEvents();
    Test::answerMessages({});
    disconnect(m_exitWatch);
    // The keyring's late answers are not carried into the next test.
    QCoreApplication::processEvents();
    m_keyring = nullptr;
}

void tst_Login::useServer(const TestServer &server)
{
    DeploySettings s = DeploySettings::builtIn();
    s.serverHost = QStringLiteral("127.0.0.1");
    s.serverPort = server.port();
    s.ipService = server.httpBase();
    s.ipAttempts = 2;
    s.ipRetryPauseMs = 50;
    s.downloadHost = server.httpBase();
    s.webBase = server.httpBase() + QLatin1Char('/');
    s.webBaseLan = server.httpBase() + QStringLiteral("/ic/");
    setDeployment(s);
    m_connection.Port = QString::number(server.port());
    m_connection.useTls = false;
    m_connection.tlsCaCertificates.clear();
}

void tst_Login::type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

tst_Login::Outcome tst_Login::login(LoginDialog &dialog, const QString &name,
                                    const QString &password, bool remember)
{
    dialog.setConnection(&m_connection);
    dialog.setSession(&m_session);
    dialog.show();
    type(findNamed<QLineEdit>(dialog, u"userNameEdit"_s), name);
    type(findNamed<QLineEdit>(dialog, u"passwordEdit"_s), password);
    findNamed<QCheckBox>(dialog, u"rememberCheck"_s)->setChecked(remember);
    const int before = m_messages.size();
    QTest::mouseClick(findNamed<QPushButton>(dialog, u"loginButton"_s), Qt::LeftButton);
    // Idle again means: a message came and "Giriş" can be pressed again.
    const bool settled = QTest::qWaitFor(
        [&] {
            return !dialog.isVisible() || !m_exitCodes.isEmpty()
                   || (m_messages.size() > before
                       && findNamed<QPushButton>(dialog, u"loginButton"_s)->isEnabled());
        },
        60000);
    if (!settled)
        qWarning("the login neither ended nor came back to idle");
    Outcome o;
    o.accepted = dialog.result() == QDialog::Accepted && !dialog.isVisible();
    o.ended = !m_exitCodes.isEmpty();
    return o;
}

QStringList tst_Login::texts() const
{
    QStringList out;
    for (const ShownMessage &m : m_messages)
        out << m.text;
    return out;
}

// The first start: nothing remembered, the box ticked; the server takes the name and
// password and opens a session; a good login writes the upper-cased name and the flag that
// the next start reads, and the password into the keyring.
void tst_Login::firstStartWithoutSettings()
{
    LoginDialog dialog;
    QVERIFY(!QFile::exists(LoginDialog::settingsPath()));
    QVERIFY(findNamed<QCheckBox>(dialog, u"rememberCheck"_s)->isChecked());
    QVERIFY(findNamed<QLineEdit>(dialog, u"userNameEdit"_s)->text().isEmpty());
    QVERIFY(findNamed<QLineEdit>(dialog, u"passwordEdit"_s)->text().isEmpty());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Giriş"));
    QCOMPARE(dialog.computerId(), QStringLiteral("DEMO-TIP0"));

    const Outcome o = login(dialog, QStringLiteral("demo"), demoPassword().toLower());
    QVERIFY2(o.accepted, qPrintable(texts().join(QLatin1Char('|'))));
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(findNamed<QPushButton>(dialog, u"loginButton"_s)->text(), QStringLiteral("Giriş!"));
    QCOMPARE(m_session.ADI(), QStringLiteral("DEMO"));
    QVERIFY(!m_connection.sessionToken().isEmpty());
    QCOMPARE(m_session.Disip(), QStringLiteral("127.0.0.1"));
    QCOMPARE(m_session.BILGISAYARID(), QStringLiteral("DEMO-TIP0"));
    QVERIFY(!m_session.CariAdi().isEmpty());
    QCOMPARE(serverHost(), QStringLiteral("127.0.0.1"));
    QCOMPARE(m_connection.HostName, QStringLiteral("127.0.0.1"));

    QFile f(LoginDialog::settingsPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QStringLiteral("[kullanici]\r\nisim=DEMO\r\nhatırla=1\r\n"));
    QTRY_COMPARE(m_keyring->entries.value(QStringLiteral("sifre")), demoPassword());
    QVERIFY(m_messages.isEmpty());
}

void tst_Login::rememberedOrNot_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("remembered") << true;
    QTest::newRow("not remembered") << false;
}

// The name and the flag are written whatever the box says, the password only into the
// keyring and only when it is ticked (unticked, a kept one is removed); the box decides
// whether the next start fills them in.
void tst_Login::rememberedOrNot()
{
    QFETCH(bool, remember);
    m_keyring->entries.insert(QStringLiteral("sifre"), QStringLiteral("ESKI"));
    {
        LoginDialog dialog;
        QVERIFY(login(dialog, QStringLiteral("DEMO"), demoPassword(), remember).accepted);
    }
    IniFile ini(LoginDialog::settingsPath());
    QVERIFY(ini.load());
    QCOMPARE(ini.value(QStringLiteral("kullanici"), QStringLiteral("isim")),
             QStringLiteral("DEMO"));
    QVERIFY(!ini.contains(QStringLiteral("kullanici"), QStringLiteral("sifre")));
    QCOMPARE(ini.value(QStringLiteral("kullanici"), QStringLiteral("hatırla")),
             remember ? QStringLiteral("1") : QStringLiteral("0"));
    QTRY_COMPARE(m_keyring->entries.value(QStringLiteral("sifre")),
                 remember ? demoPassword() : QString());
    QCOMPARE(m_keyring->entries.contains(QStringLiteral("sifre")), remember);

    LoginDialog next;
    QCOMPARE(findNamed<QCheckBox>(next, u"rememberCheck"_s)->isChecked(), remember);
    QCOMPARE(findNamed<QLineEdit>(next, u"userNameEdit"_s)->text(),
             remember ? QStringLiteral("DEMO") : QString());
    QTRY_COMPARE(findNamed<QLineEdit>(next, u"passwordEdit"_s)->text(),
                 remember ? demoPassword() : QString());
    QVERIFY(m_messages.isEmpty());
}

void tst_Login::plainPasswordMovesIntoTheKeyring_data()
{
    QTest::addColumn<bool>("keyring");
    QTest::addColumn<bool>("remember");
    QTest::newRow("keyring") << true << true;
    QTest::newRow("no keyring service") << false << true;
    QTest::newRow("not remembered") << true << false;
}

// A password an older version left in "ayar.ini" leaves the file at the next start; with a
// keyring it moves there, without one it is not written anywhere and the user is told once.
// Either way this start still logs in with it.
void tst_Login::plainPasswordMovesIntoTheKeyring()
{
    QFETCH(bool, keyring);
    QFETCH(bool, remember);
    m_keyring->available = keyring;
    {
        QFile f(LoginDialog::settingsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[kullanici]\r\nisim=DEMO\r\nsifre=%1\r\nhatırla=%2\r\n"
                               "; kendi notum\r\n")
                    .arg(demoPassword())
                    .arg(remember ? 1 : 0)
                    .toUtf8());
    }
    LoginDialog dialog;
    QCOMPARE(findNamed<QLineEdit>(dialog, u"passwordEdit"_s)->text(),
             remember ? demoPassword() : QString());
    IniFile ini(LoginDialog::settingsPath());
    QVERIFY(ini.load());
    QVERIFY(!ini.contains(QStringLiteral("kullanici"), QStringLiteral("sifre")));
    QVERIFY(ini.text().contains(QStringLiteral("; kendi notum")));
    QCOMPARE(ini.value(QStringLiteral("kullanici"), QStringLiteral("isim")),
             QStringLiteral("DEMO"));

    if (keyring && remember)
        QTRY_COMPARE(m_keyring->entries.value(QStringLiteral("sifre")), demoPassword());
    if (!keyring) {
        QTRY_COMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.first().text, LoginDialog::passwordNotKeptText());
        QCOMPARE(m_messages.first().type, MessageWarning);
        QVERIFY(!m_messages.first().details.isEmpty());
    }
    QCoreApplication::processEvents();
    QCOMPARE(m_messages.size(), keyring ? 0 : 1);
    QCOMPARE(m_keyring->entries.contains(QStringLiteral("sifre")), keyring && remember);
    if (remember) {
        // The moved password logs in, and is told about no second time.
        QVERIFY(login(dialog, QStringLiteral("DEMO"), demoPassword()).accepted);
        QTest::qWait(10);
        QCOMPARE(m_messages.size(), keyring ? 0 : 1);
        QVERIFY(ini.load());
        QVERIFY(!ini.contains(QStringLiteral("kullanici"), QStringLiteral("sifre")));
    }
}

// Without a keyring the warning comes at the first login that asks to be remembered and
// never again; the password is written nowhere. A keyring that appears later keeps it, and
// losing it again is told again.
void tst_Login::noKeyringIsToldOnce()
{
    m_keyring->available = false;
    for (int i = 0; i < 2; ++i) {
        LoginDialog dialog;
        QVERIFY(login(dialog, QStringLiteral("DEMO"), demoPassword()).accepted);
        QTRY_COMPARE(m_messages.size(), 1);
        QTest::qWait(10);
    }
    QCOMPARE(m_messages.first().text, LoginDialog::passwordNotKeptText());
    IniFile ini(LoginDialog::settingsPath());
    QVERIFY(ini.load());
    QVERIFY(!ini.contains(QStringLiteral("kullanici"), QStringLiteral("sifre")));
    // What the next start of the program reads.
    QCOMPARE(ini.value(QStringLiteral("kullanici"), NoKeyringToldKey), QStringLiteral("1"));
    QVERIFY(m_keyring->entries.isEmpty());
    {
        LoginDialog next;
        QTest::qWait(10);
        QVERIFY(findNamed<QLineEdit>(next, u"passwordEdit"_s)->text().isEmpty());
        QCOMPARE(findNamed<QLineEdit>(next, u"userNameEdit"_s)->text(), QStringLiteral("DEMO"));
    }

    m_keyring->available = true;
    {
        LoginDialog dialog;
        QVERIFY(login(dialog, QStringLiteral("DEMO"), demoPassword()).accepted);
        QTRY_COMPARE(m_keyring->entries.value(QStringLiteral("sifre")), demoPassword());
    }
    QTRY_VERIFY(ini.load() && !ini.contains(QStringLiteral("kullanici"), NoKeyringToldKey));
    m_keyring->available = false;
    {
        LoginDialog dialog;
        QVERIFY(login(dialog, QStringLiteral("DEMO"), demoPassword()).accepted);
        QTRY_COMPARE(m_messages.size(), 2);
    }
}

// A run of the program that ended long ago told the user already ("ayar.ini" says so): a
// new start, with the keyring still missing, says nothing, and the note stays.
void tst_Login::noKeyringToldInAnEarlierRun()
{
    m_keyring->available = false;
    {
        QFile f(LoginDialog::settingsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[kullanici]\r\nisim=DEMO\r\nhatırla=1\r\n%1=1\r\n")
                    .arg(NoKeyringToldKey)
                    .toUtf8());
    }
    LoginDialog dialog;
    QCOMPARE(findNamed<QLineEdit>(dialog, u"userNameEdit"_s)->text(), QStringLiteral("DEMO"));
    QVERIFY(login(dialog, QStringLiteral("DEMO"), demoPassword()).accepted);
    QTest::qWait(20);
    QVERIFY2(m_messages.isEmpty(), qPrintable(texts().join(QLatin1Char('|'))));
    IniFile ini(LoginDialog::settingsPath());
    QVERIFY(ini.load());
    QCOMPARE(ini.value(QStringLiteral("kullanici"), NoKeyringToldKey), QStringLiteral("1"));
}

// The keyring answers after the dialog is up: what the user typed meanwhile is kept.
void tst_Login::typedPasswordOutrunsTheKeyring()
{
    {
        IniFile ini(LoginDialog::settingsPath());
        ini.setValue(QStringLiteral("kullanici"), QStringLiteral("isim"), QStringLiteral("DEMO"));
        ini.setValue(QStringLiteral("kullanici"), QStringLiteral("hatırla"), QStringLiteral("1"));
        QVERIFY(ini.save());
    }
    m_keyring->entries.insert(QStringLiteral("sifre"), QStringLiteral("KAYITLI"));
    LoginDialog dialog;
    findNamed<QLineEdit>(dialog, u"passwordEdit"_s)->setText(QStringLiteral("YAZILAN"));
    QCoreApplication::processEvents();
    QTest::qWait(10);
    QCOMPARE(findNamed<QLineEdit>(dialog, u"passwordEdit"_s)->text(), QStringLiteral("YAZILAN"));
}

// The keyring store the program uses, on a machine without a session bus (test machines):
// it answers, without hanging, that it could not keep the password.
void tst_Login::realKeyringWithoutService()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("a desktop session runs here; its keyring is left alone");
    const std::unique_ptr<PasswordStore> keyring = createKeyringPasswordStore();
    std::optional<PasswordStore::Result> written;
    QObject context;
    keyring->write(QStringLiteral("tst_login"), QStringLiteral("x"), &context,
                   [&written](const PasswordStore::Result &r) { written = r; });
    QVERIFY(!written); // never inside the call
    QTRY_VERIFY_WITH_TIMEOUT(written.has_value(), 30000);
    QVERIFY(written->status != PasswordStore::Status::Ok);
}

void tst_Login::serverIdentityRefused_data()
{
    QTest::addColumn<bool>("addressService");
    QTest::addColumn<bool>("rightCa");
    QTest::newRow("method port, other CA") << false << false;
    QTest::newRow("address service, other CA") << true << false;
    QTest::newRow("both with the right CA") << true << true;
}

// A server whose certificate the deployment's CA did not issue: one clear message with the
// reason behind "Ayrıntılar", "Giriş" usable again, nothing saved. With the right CA the
// same server logs in.
void tst_Login::serverIdentityRefused()
{
    QFETCH(bool, addressService);
    QFETCH(bool, rightCa);
    DeploySettings s = Deployment();
    s.serverPort = m_tls.port();
    s.tls = true;
    s.tlsCaCertificates = rightCa ? m_certificates.ca() : m_certificates.otherCa();
    if (addressService)
        s.ipService = m_tls.httpBase();
    QVERIFY(!addressService || s.ipService.startsWith(QStringLiteral("https:")));
    setDeployment(s);
    applyDeployment(s, &m_connection);

    LoginDialog dialog;
    const Outcome o = login(dialog, QStringLiteral("DEMO"), demoPassword());
    if (rightCa) {
        QVERIFY2(o.accepted, qPrintable(texts().join(QLatin1Char('|'))));
        QVERIFY(m_messages.isEmpty());
        return;
    }
    QVERIFY(!o.accepted);
    QVERIFY(!o.ended);
    QCOMPARE(texts(), QStringList{ServerIdentityMessage});
    QCOMPARE(m_messages.first().type, MessageError);
    QVERIFY2(m_messages.first().details.contains(
                 addressService ? m_tls.httpBase() : QStringLiteral("Sunucunun kimliği")),
             qPrintable(m_messages.first().details));
    QVERIFY(findNamed<QPushButton>(dialog, u"loginButton"_s)->isEnabled());
    QVERIFY(!QFile::exists(LoginDialog::settingsPath()));
}

void tst_Login::refused_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    // Only the server knows the password; a wrong one and a name that is not the computer's
    // user get the same answer, so that nobody learns which of the two was wrong.
    QTest::newRow("wrong password") << "DEMO-TIP0"
                                    << "DEMO"
                                    << "YANLIS";
    QTest::newRow("wrong user name") << "DEMO-TIP0"
                                     << "YOKBOYLE" << knownPassword(QStringLiteral("DEMO"));
    QTest::newRow("another user's name and password")
        << "DEMO-TIP0"
        << "TEMSILCI" << knownPassword(QStringLiteral("TEMSILCI"));
    QTest::newRow("empty fields go to the server") << "DEMO-TIP0"
                                                   << ""
                                                   << "";
    // Name and password are right; the user may not work all the same.
    QTest::newRow("inactive user") << "TEST-PASIF"
                                   << "PASIF"
                                   << "PASIF";
    // Both edits upper-case what is typed: a stored name with lower-case letters never matches.
    QTest::newRow("lower-case name on the server") << "TEST-KUCUK"
                                                   << "Kucuk"
                                                   << "KUCUK";
}

void tst_Login::refused()
{
    QFETCH(QString, computer);
    QFETCH(QString, name);
    QFETCH(QString, password);
    useComputer(computer);
    LoginDialog dialog;
    const Outcome o = login(dialog, name, password);
    QVERIFY(!o.accepted);
    QVERIFY(!o.ended);
    QVERIFY(dialog.isVisible());
    QCOMPARE(texts(), QStringList{WrongLogin});
    QCOMPARE(m_messages.first().type, MessageWarning);
    QVERIFY(findNamed<QPushButton>(dialog, u"loginButton"_s)->isEnabled());
    QCOMPARE(findNamed<QPushButton>(dialog, u"loginButton"_s)->text(), QStringLiteral("Giriş!"));
    QCOMPARE(QApplication::focusWidget(), findNamed<QLineEdit>(dialog, u"userNameEdit"_s));
    QCOMPARE(findNamed<QLineEdit>(dialog, u"userNameEdit"_s)->selectedText(),
             findNamed<QLineEdit>(dialog, u"userNameEdit"_s)->text());
    QVERIFY(m_connection.sessionToken().isEmpty());
    // Nothing is remembered of a refused login, the password least of all.
    QVERIFY(!QFile::exists(LoginDialog::settingsPath()));
    QTest::qWait(10);
    QVERIFY(m_keyring->entries.isEmpty());
}

// After too many failed attempts the server turns the address away, the right password
// too: its own text is shown, and "Giriş" waits.
void tst_Login::tooManyFailedAttempts()
{
    TestServer strict;
    strict.setDatabase(m_db);
    QVERIFY2(strict.start({QStringLiteral("--demo"), QStringLiteral("--signin-attempts"),
                           QStringLiteral("2")}),
             qPrintable(strict.errors()));
    useServer(strict);
    LoginDialog dialog;
    for (int i = 0; i < 2; ++i)
        QVERIFY(!login(dialog, QStringLiteral("DEMO"), QStringLiteral("YANLIS")).accepted);
    QCOMPARE(texts(), (QStringList{WrongLogin, WrongLogin}));

    const Outcome o = login(dialog, QStringLiteral("DEMO"), demoPassword());
    QVERIFY(!o.accepted);
    QVERIFY(!o.ended);
    QCOMPARE(m_messages.size(), 3);
    QVERIFY2(m_messages.last().text.startsWith(
                 QStringLiteral("Çok fazla hatalı giriş denemesi yapıldı. Lütfen ")),
             qPrintable(m_messages.last().text));
    QCOMPARE(m_messages.last().type, MessageWarning);
    QVERIFY(findNamed<QPushButton>(dialog, u"loginButton"_s)->isEnabled());
    QCOMPARE(QApplication::focusWidget(), findNamed<QLineEdit>(dialog, u"userNameEdit"_s));
    QVERIFY(m_connection.sessionToken().isEmpty());
    QVERIFY(!QFile::exists(LoginDialog::settingsPath()));
}

void tst_Login::enterKeys()
{
    LoginDialog dialog;
    dialog.setConnection(&m_connection);
    dialog.setSession(&m_session);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), findNamed<QLineEdit>(dialog, u"userNameEdit"_s));

    QTest::keyClick(findNamed<QLineEdit>(dialog, u"userNameEdit"_s), Qt::Key_Return);
    QCOMPARE(texts(), QStringList{QStringLiteral("Lütfen kullanıcı adını giriniz !")});
    QCOMPARE(m_messages.last().type, MessageWarning);
    QCOMPARE(QApplication::focusWidget(), findNamed<QLineEdit>(dialog, u"userNameEdit"_s));

    type(findNamed<QLineEdit>(dialog, u"userNameEdit"_s), QStringLiteral("demo"));
    QCOMPARE(findNamed<QLineEdit>(dialog, u"userNameEdit"_s)->text(), QStringLiteral("DEMO"));
    QTest::keyClick(findNamed<QLineEdit>(dialog, u"userNameEdit"_s), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), findNamed<QLineEdit>(dialog, u"passwordEdit"_s));

    QTest::keyClick(findNamed<QLineEdit>(dialog, u"passwordEdit"_s), Qt::Key_Return);
    QCOMPARE(m_messages.last().text, QStringLiteral("Lütfen kullanıcı şifresini giriniz !"));
    QCOMPARE(QApplication::focusWidget(), findNamed<QLineEdit>(dialog, u"passwordEdit"_s));
    QVERIFY(findNamed<QPushButton>(dialog, u"loginButton"_s)->isEnabled());

    // Enter in a filled password acts as "Giriş".
    type(findNamed<QLineEdit>(dialog, u"passwordEdit"_s), demoPassword().toLower());
    QTest::keyClick(findNamed<QLineEdit>(dialog, u"passwordEdit"_s), Qt::Key_Return);
    QCOMPARE(findNamed<QPushButton>(dialog, u"loginButton"_s)->text(),
             QStringLiteral("Bağlanıyor..."));
    QVERIFY(!findNamed<QPushButton>(dialog, u"loginButton"_s)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 30000);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(m_messages.size(), 2);
}

void tst_Login::cancelEndsProgram()
{
    LoginDialog dialog;
    dialog.show();
    QTest::mouseClick(findNamed<QPushButton>(dialog, u"cancelButton"_s), Qt::LeftButton);
    QCOMPARE(m_exitCodes, QList<int>{0});
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void tst_Login::representativeChoosesCustomer_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("choice"); // 1 chosen, 0 not chosen, -1 no selection offered
    for (const auto &[computer, user] :
         {std::pair{"DEMO-TIP1", "TEMSILCI"}, std::pair{"DEMO-TIP2", "YONETICI"}}) {
        QTest::addRow("%s chooses", user) << computer << user << 1;
        QTest::addRow("%s cancels", user) << computer << user << 0;
        QTest::addRow("%s without selection", user) << computer << user << -1;
    }
}

void tst_Login::representativeChoosesCustomer()
{
    QFETCH(QString, computer);
    QFETCH(QString, user);
    QFETCH(int, choice);
    useComputer(computer);
    LoginDialog dialog;
    QList<QWidget *> asked;
    if (choice >= 0) {
        dialog.setCustomerSelection([&](QWidget *parent) {
            asked << parent;
            if (choice == 1)
                m_session.setCARINO(4321);
            return choice == 1;
        });
    }
    const Outcome o = login(dialog, user, knownPassword(user));
    QCOMPARE(asked.size(), choice >= 0 ? 1 : 0);
    if (choice >= 0)
        QCOMPARE(asked.first(), &dialog);
    QCOMPARE(o.accepted, choice == 1);
    QCOMPARE(m_exitCodes, choice == 1 ? QList<int>() : QList<int>{0});
    if (choice == 1)
        QCOMPARE(m_session.CARINO(), 4321);
}

void tst_Login::unknownComputer_data()
{
    QTest::addColumn<bool>("insideNetwork");
    QTest::newRow("public address") << false;
    // The machine's public address is the distributor's own: the server and the request page
    // are reached by their addresses inside the network.
    QTest::newRow("inside the distributor's network") << true;
}

// A computer the server does not know gets the request page for its ID; closing it ends the
// program.
void tst_Login::unknownComputer()
{
    QFETCH(bool, insideNetwork);
    useServer(m_plain);
    if (insideNetwork) {
        DeploySettings s = Deployment();
        s.ownPublicIp = QStringLiteral("127.0.0.1");
        s.serverLanHost = QStringLiteral("127.0.0.1");
        s.serverHost = QStringLiteral("disaridaki-sunucu.invalid");
        setDeployment(s);
    }
    useComputer(QStringLiteral("YENI-PC-77"));

    QString title;
    QUrl shown;
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto form = qobject_cast<RequestFormDialog *>(QApplication::activeModalWidget())) {
            title = form->windowTitle();
            shown = form->browser()->url();
            QTest::mouseClick(findNamed<QPushButton>(*form, u"closeButton"_s), Qt::LeftButton);
        }
    });
    closer.start();
    LoginDialog dialog;
    const Outcome o = login(dialog, QStringLiteral("DEMO"), demoPassword());
    closer.stop();

    QVERIFY(!o.accepted);
    QCOMPARE(m_exitCodes, QList<int>{0});
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(title, QStringLiteral("Mervak B2B İstek Formu"));
    const QString base = insideNetwork ? Deployment().webBaseLan : Deployment().webBase;
    const QUrl expected(base
                            + QStringLiteral(
                                "formmailgonder.aspx?carino=0&kullanici= &id=YENI-PC-77"),
                        QUrl::TolerantMode);
    QCOMPARE(shown, expected);
    QCOMPARE(shown.query(QUrl::FullyDecoded), QStringLiteral("carino=0&kullanici= &id=YENI-PC-77"));
    if (!WebBrowser::isEmbedded())
        QCOMPARE(m_opened, QList<QUrl>{expected});
    QCOMPARE(serverHost(), QStringLiteral("127.0.0.1"));
}

// The server ships another version: the download dialog fetches the demo installer, starts
// it with "/silent" and the program ends.
void tst_Login::otherServerVersionDownloadsUpdate()
{
    useServer(m_newVersion);
    QString label;
    QTimer watcher;
    watcher.setInterval(5);
    connect(&watcher, &QTimer::timeout, this, [&] {
        if (auto d = qobject_cast<SelfUpdateDialog *>(QApplication::activeModalWidget()))
            label = findNamed<QLabel>(*d, u"messageLabel"_s)->text();
    });
    watcher.start();
    LoginDialog dialog;
    const Outcome o = login(dialog, QStringLiteral("DEMO"), demoPassword());
    watcher.stop();
    QVERIFY(!o.accepted);
    QCOMPARE(m_exitCodes, QList<int>{0});
    QVERIFY(label.endsWith(QStringLiteral("Version: 3-2")));
    QTRY_COMPARE(m_installer->runs(), (QList<QStringList>{{SelfUpdateDialog::localFilePath(),
                                                           QStringLiteral("/silent")}}));
    QFile installer(SelfUpdateDialog::localFilePath());
    QVERIFY(installer.open(QIODevice::ReadOnly));
    QVERIFY(installer.readAll().startsWith("#!/bin/sh"));
    QVERIFY(m_messages.isEmpty());
}

// Nothing listens on the server's port: after the quiet attempts the login says "Bağlantı
// Kurulamadı !" once and waits.
void tst_Login::unreachableServer()
{
    DeploySettings s = Deployment();
    s.serverPort = freePort();
    setDeployment(s);
    m_connection.Port = QString::number(s.serverPort);
    LoginDialog dialog;
    const Outcome o = login(dialog, QStringLiteral("DEMO"), demoPassword());
    QVERIFY(!o.accepted);
    QVERIFY(!o.ended);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.last().text, QStringLiteral("Bağlantı Kurulamadı !"));
    QCOMPARE(m_messages.last().type, MessageError);
    QVERIFY(findNamed<QPushButton>(dialog, u"loginButton"_s)->isEnabled());
    QCOMPARE(QApplication::focusWidget(), findNamed<QLineEdit>(dialog, u"userNameEdit"_s));
    QVERIFY(!QFile::exists(LoginDialog::settingsPath()));
}

// The address service does not answer: after the bounded attempts the address counts as
// empty and the server is not asked.
void tst_Login::unreachableAddressService()
{
    DeploySettings s = Deployment();
    s.ipService = QStringLiteral("http://127.0.0.1:%1").arg(freePort());
    setDeployment(s);
    LoginDialog dialog;
    const Outcome o = login(dialog, QStringLiteral("DEMO"), demoPassword());
    QVERIFY(!o.accepted);
    QCOMPARE(texts(),
             QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyiniz !")});
    QCOMPARE(m_messages.first().type, MessageError);
    QVERIFY(findNamed<QPushButton>(dialog, u"loginButton"_s)->isEnabled());
    QVERIFY(m_session.Disip().isEmpty());
    QVERIFY(m_session.ADI().isEmpty());
}

// The whole start: the main window's creation runs the login, then fills the header from
// the session in the start-up load.
void tst_Login::mainWindowAfterDemoLogin()
{
    QTimer driver;
    driver.setInterval(20);
    bool typed = false;
    connect(&driver, &QTimer::timeout, this, [&] {
        auto dialog = qobject_cast<LoginDialog *>(QApplication::activeModalWidget());
        if (!dialog || typed)
            return;
        typed = true;
        type(findNamed<QLineEdit>(*dialog, u"userNameEdit"_s), QStringLiteral("DEMO"));
        type(findNamed<QLineEdit>(*dialog, u"passwordEdit"_s), demoPassword());
        QTest::mouseClick(findNamed<QPushButton>(*dialog, u"loginButton"_s), Qt::LeftButton);
    });
    driver.start();
    MainWindow form;
    form.connection().connectRetry = m_connection.connectRetry;
    QVERIFY(form.start());
    driver.stop();
    QVERIFY(m_exitCodes.isEmpty());
    QCOMPARE(form.windowTitle(), QStringLiteral("Mervak B2B Programı"));
    QCOMPARE(applicationTitle(), QStringLiteral("Mervak B2B"));
    QVERIFY(QApplication::applicationDisplayName() == QApplication::applicationName());
    QTRY_COMPARE(form.findChild<QLabel *>(QStringLiteral("userNameLabel"))->text(),
                 QStringLiteral("DEMO"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("customerNameLabel"))->text(),
             form.session().CariAdi());
    QVERIFY(form.findChild<QLabel *>(QStringLiteral("representativeLabel"))
                ->text()
                .contains(QStringLiteral(" Telefonu: ")));
    QCOMPARE(form.connection().HostName, QStringLiteral("127.0.0.1"));
}

// A page load after login, the way the pages do it: the worker calls the server on its own
// clone and session copy and fills the data set; the grid shows the rows afterwards.
void tst_Login::tabLoadFromServer()
{
    LoginDialog dialog;
    QVERIFY(login(dialog, QStringLiteral("DEMO"), demoPassword()).accepted);

    DataSet yeniler;
    DataGrid grid;
    grid.setColumns({{.field = QStringLiteral("STOK_KODU"), .caption = QStringLiteral("Kod")}});
    grid.setDataSet(&yeniler);
    TabLoad load;
    load.setGrid(&grid);
    load.setDataSet(&yeniler);
    QThread *worker = nullptr;
    load.setLoad(&m_connection, &m_session, [&](const TabLoad::Context &context) {
        ServerConnection &connection = context.connection;
        const TSonucBilgisi &session = context.session;
        worker = QThread::currentThread();
        const bool opened = RemoteCall::run(connection, &session, 0,
                                            [&](ServerMethodsClient &client, SessionCopy &) {
                                                client.YenilerVer2(session.CARINO(), &yeniler);
                                            });
        return !opened;
    });
    QSignalSpy finished(&load, &TabLoad::finished);
    load.trigger();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(worker && worker != QThread::currentThread());
    QVERIFY(m_messages.isEmpty());
    QVERIFY(yeniler.rowCount() > 0);
    QCOMPARE(grid.rowCount(), yeniler.rowCount());
    QVERIFY(grid.isEnabled());
    QVERIFY(!m_connection.isOpen());
}

QTEST_MAIN(tst_Login)
#include "tst_login.moc"
