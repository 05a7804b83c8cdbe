// SPDX-License-Identifier: LicenseRef-Mervak
// The self-update download against the reference server's web side.
#include "appcore/deploysettings.h"
#include "appcore/endprocess.h"
#include "common/messagedialog.h"
#include "remote/tlstrust.h"
#include "shell/selfupdatedialog.h"
#include "support/freeport.h"
#include "support/installerruns.h"
#include "support/messageanswerer.h"
#include "support/testcertificates.h"
#include "support/testserver.h"
#include "support/widgetfinder.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Mervak;
using Mervak::Test::findNamed;
using namespace Qt::StringLiterals;
using Mervak::Test::freePort;
using Mervak::Test::TestServer;

// Runs each self-update case against two servers that share one database: a plain HTTP one started
// with "--demo", and an HTTPS one using certificates from the test CA. init and cleanup reset what
// is captured between tests, so each QTRY check sees only the current test's messages, exit codes
// and installer runs.
class tst_SelfUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void texts();
    void progressText_data();
    void progressText();
    void downloadsAndStartsInstaller();
    void refusedDownload_data();
    void refusedDownload();
    void downloadOverTls_data();
    void downloadOverTls();

private:
    void setDownloadHost(const QString &host);
    // The installer the self-update started, as it lies where it was started from.
    static QByteArray startedContent();

    // Holds the data home, the installer log and the shared server database for the whole test
    // case.
    QTemporaryDir m_dir;
    TestServer m_server;
    Mervak::Test::TestCertificates m_certificates;
    TestServer m_tls; // the web side over HTTPS with a certificate of the test CA
    // Filled in order by the message hook set in init, and by ProcessEnd::requested.
    QList<ShownMessage> m_messages;
    QList<int> m_exitCodes;
    // Kept so cleanup can disconnect the lambda; without it every init would add another
    // connection, and each exit code would be recorded once per earlier test.
    QMetaObject::Connection m_exitWatch;
    // Created only in initTestCase, because its log path needs m_dir to exist first.
    std::unique_ptr<Test::InstallerRuns> m_installer;
};

void tst_SelfUpdate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before any data location is looked up, so lookups that honour XDG_DATA_HOME land inside
    // m_dir instead of the user's own data directory.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
    m_installer = std::make_unique<Test::InstallerRuns>(
        m_dir.filePath(QStringLiteral("kurulum.log")));
    const QString db = m_dir.filePath(QStringLiteral("sunucu.db"));
    m_server.setDatabase(db);
    // The server's collected error output becomes the failure text.
    QVERIFY2(m_server.start({QStringLiteral("--demo")}), qPrintable(m_server.errors()));
    QString error;
    QVERIFY2(m_certificates.make(&error), qPrintable(error));
    // Both servers use the same database file, so the HTTPS side serves the same demo data as the
    // plain one.
    m_tls.setDatabase(db);
    QVERIFY2(m_tls.start(m_certificates.serverOptions()), qPrintable(m_tls.errors()));
}

void tst_SelfUpdate::init()
{
    m_messages.clear();
    m_exitCodes.clear();
    m_installer->clear();
    // Every message box is answered at once with ResultOk and recorded, so no dialog waits for a
    // user.
    Test::answerMessages([this](const ShownMessage &m) {
        m_messages << m;
        return int(ResultOk);
    });
    m_exitWatch = connect(ProcessEnd::instance(), &ProcessEnd::requested, this,
                          [this](int code) { m_exitCodes << code; });
    // Each test starts from the plain HTTP host; tests that need another host override it
    // afterwards.
    setDownloadHost(m_server.httpBase());
}

void tst_SelfUpdate::cleanup()
{
    // An empty handler removes the hook installed by init.
    Test::answerMessages({});
    disconnect(m_exitWatch);
}

QByteArray tst_SelfUpdate::startedContent()
{
    QFile f(SelfUpdateDialog::localFilePath());
    // Returns an empty array when the file cannot be opened, so the later startsWith checks fail
    // cleanly instead of reading nothing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void tst_SelfUpdate::setDownloadHost(const QString &host)
{
    // Starts from the built-in settings so that only the download host differs.
    DeploySettings s = DeploySettings::builtIn();
    s.downloadHost = host;
    setDeployment(s);
}

void tst_SelfUpdate::texts()
{
    // Constructing with 3 already fixes the label's version line ("3-2") and the URL, which is the
    // download host plus "/exe/MervakSetup.exe"; basladi stays false until the dialog is shown.
    SelfUpdateDialog dialog(3);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dosya İndir"));
    QCOMPARE(findNamed<QLabel>(dialog, u"messageLabel"_s)->text(),
             QStringLiteral("Mervak B2B Programının\r\nYeni versiyonu indirilecektir\r\n"
                            "Lütfen Bekleyiniz...!\r\nVersion: 3-2"));
    QCOMPARE(dialog.url().toString(), m_server.httpBase() + QStringLiteral("/exe/MervakSetup.exe"));
    QVERIFY(!dialog.basladi);
}

void tst_SelfUpdate::progressText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    // 512 KiB of 2 MiB gives 25% and 0.50/2.00 Mb; tr_TR formats them with decimal commas.
    QTest::newRow("turkish") << QStringLiteral("tr_TR") << qint64(512 * 1024)
                             << qint64(2 * 1024 * 1024)
                             << QStringLiteral("Bilgi: %25,00  İndirilen: 0,50/2,00 Mb");
    // 1536 MiB of 3 GiB gives 50% and 1536.00/3072.00 Mb with dots. qint64 keeps 3 GiB
    // (3221225472) from overflowing int.
    QTest::newRow("english, large")
        << QStringLiteral("en_US") << qint64(1536) * 1024 * 1024 << qint64(3) * 1024 * 1024 * 1024
        << QStringLiteral("Bilgi: %50.00  İndirilen: 1536.00/3072.00 Mb");
    // A total of 0 means no length was announced, and the expected text is then empty.
    QTest::newRow("no length announced")
        << QStringLiteral("tr_TR") << qint64(100) << qint64(0) << QString();
}

void tst_SelfUpdate::progressText()
{
    QFETCH(QString, locale);
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QLocale::setDefault(QLocale(locale));
    const QString text = SelfUpdateDialog::progressText(received, total);
    // The C locale is restored before QTEST, which returns on failure, so a failing row never
    // leaves its locale set for the next one.
    QLocale::setDefault(QLocale::c());
    QTEST(text, "text");
}

// A left-over installer is replaced by the downloaded one, which is started with "/silent";
// then the program ends with code 0. A second activation starts no second download.
void tst_SelfUpdate::downloadsAndStartsInstaller()
{
    const QString path = SelfUpdateDialog::localFilePath();
    {
        // A stale file lets the test show that it is overwritten: the started content must begin
        // with "#!/bin/sh".
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("eski kurulum");
    }
    SelfUpdateDialog dialog(3);
    dialog.show();
    // QTRY spins the event loop because the download and the exit request happen asynchronously
    // after show.
    QTRY_COMPARE(m_exitCodes, QList<int>{0});
    QTRY_COMPARE(m_installer->runs().size(), 1);
    QCOMPARE(m_installer->runs().first(), (QStringList{path, QStringLiteral("/silent")}));
    QVERIFY(startedContent().startsWith("#!/bin/sh"));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(
        findNamed<QLabel>(dialog, u"statusLine"_s)->text().startsWith(QStringLiteral("Bilgi: %100")));
    QVERIFY(findNamed<QProgressBar>(dialog, u"progressBar"_s)->maximum() > 0);
    QCOMPARE(findNamed<QProgressBar>(dialog, u"progressBar"_s)->value(),
             findNamed<QProgressBar>(dialog, u"progressBar"_s)->maximum());
    QVERIFY(!dialog.isVisible());

    // The second activation must add neither an installer run nor an exit code.
    dialog.download();
    QCOMPARE(m_installer->runs().size(), 1);
    QCOMPARE(m_exitCodes.size(), 1);
}

void tst_SelfUpdate::refusedDownload_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("errorStart");
    QTest::newRow("not found") << QStringLiteral("<web>/yok") << QStringLiteral("HTTP 404");
    QTest::newRow("no server") << QStringLiteral("http://127.0.0.1:<free>") << QString();
}

// An answer that is not a success is an error page, not an installer: nothing is saved or
// started, the error is shown and the program ends as after any failed download.
void tst_SelfUpdate::refusedDownload()
{
    QFETCH(QString, host);
    QFETCH(QString, errorStart);
    // The placeholders are filled in at run time because the server base and a free port are known
    // only then. A free port has nothing listening, so the connection fails.
    host.replace(QStringLiteral("<web>"), m_server.httpBase());
    host.replace(QStringLiteral("<free>"), QString::number(freePort()));
    setDownloadHost(host);
    const QString path = SelfUpdateDialog::localFilePath();
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("eski kurulum");
    }
    SelfUpdateDialog dialog(5);
    dialog.show();
    QTRY_COMPARE(m_exitCodes, QList<int>{0});
    QVERIFY(m_installer->runs().isEmpty());
    // A refused download also removes the stale installer.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().type, MessageError);
    const QString text = m_messages.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("Hata Oluştu !\r\nHata: ") + errorStart),
             qPrintable(text));
    // Makes sure a reason follows the prefix; this matters for the "no server" row, whose expected
    // start is empty.
    QVERIFY(text.size() > QStringLiteral("Hata Oluştu !\r\nHata: ").size());
}

void tst_SelfUpdate::downloadOverTls_data()
{
    QTest::addColumn<bool>("rightCa");
    QTest::newRow("the deployment's CA") << true;
    QTest::newRow("another CA") << false;
}

// The installer comes over HTTPS checked against the deployment's CA; from a server that
// cannot prove who it is nothing is saved or started, and the dealer reads why.
void tst_SelfUpdate::downloadOverTls()
{
    QFETCH(bool, rightCa);
    DeploySettings s = DeploySettings::builtIn();
    s.downloadHost = m_tls.httpBase();
    // The server's certificate is signed by the test CA, so with otherCa its identity cannot be
    // verified.
    s.tlsCaCertificates = rightCa ? m_certificates.ca() : m_certificates.otherCa();
    setDeployment(s);
    // Without https the wrong-CA row would test no certificate check at all.
    QVERIFY(s.downloadHost.startsWith(QStringLiteral("https://")));
    // Removes any file left by earlier tests, so the existence check at the end reflects only this
    // run.
    QFile::remove(SelfUpdateDialog::localFilePath());
    SelfUpdateDialog dialog(3);
    dialog.show();
    // Both rows end the program with code 0, success and refusal alike.
    QTRY_COMPARE(m_exitCodes, QList<int>{0});
    if (rightCa) {
        QTRY_COMPARE(m_installer->runs().size(), 1);
        QVERIFY(startedContent().startsWith("#!/bin/sh"));
        QVERIFY(m_messages.isEmpty());
        return;
    }
    QVERIFY(m_installer->runs().isEmpty());
    QVERIFY(!QFile::exists(SelfUpdateDialog::localFilePath()));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, ServerIdentityMessage);
    // The details must start with the server's base URL, naming which host failed to prove its
    // identity.
    QVERIFY2(m_messages.first().details.startsWith(m_tls.httpBase()),
             qPrintable(m_messages.first().details));
}

QTEST_MAIN(tst_SelfUpdate)
#include "tst_selfupdate.moc"
