// SPDX-License-Identifier: LicenseRef-Mervak
// The Debian packages of this build tree: made with cpack, unpacked into a throw-away root
// and checked there; the installed server is started with the installed configuration and
// answers a call.
#include "remote/servermethodsclient.h"
#include "support/testserver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Mervak;

namespace {

// Outcome of one program run: its exit code plus all of stdout and stderr, decoded as UTF-8.
struct Result
{
    int code = -1; // -1: did not start or did not end
    QString out;
    QString err;
};

// Runs a program, allowing 10 seconds to start and then timeoutMs to end. On timeout the program
// is killed and 'did not end in time' heads err. A crash also leaves code at -1, so callers
// comparing with 0 reject all three cases.
Result run(const QString &program, const QStringList &arguments, int timeoutMs = 120000,
           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Result r;
    if (!process.waitForStarted(10000)) {
        r.err = process.errorString();
        return r;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        r.err = QStringLiteral("did not end in time\n");
    } else if (process.exitStatus() == QProcess::NormalExit) {
        r.code = process.exitCode();
    }
    // The output is read only after the process has ended, so all of it is present.
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err += QString::fromUtf8(process.readAllStandardError());
    return r;
}

// Value of a control field in dpkg-deb --info output, where lines may be indented by one blank.
// The first matching line wins, and an absent field gives an empty string.
QString field(const QString &control, const QString &name)
{
    const QRegularExpression line(QStringLiteral("^ ?%1: (.*)$").arg(name),
                                  QRegularExpression::MultilineOption);
    return line.match(control).captured(1).trimmed();
}

} // namespace

class tst_Packages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void control_data();
    void control();
    void files_data();
    void files();
    void versions_data();
    void versions();
    void desktopIntegration();
    void unitVerifies();
    void installedServerAnswers();
    void lintian();

private:
    // The .deb path of a package by name, or an empty string for an unknown name.
    QString deb(const QString &package) const { return m_debs.value(package); }
    // Maps an installed absolute path into the unpacked root by dropping the leading '/':
    // /usr/bin/mervak-b2b becomes <root>/usr/bin/mervak-b2b.
    QString root(const QString &path) const { return m_root.filePath(path.mid(1)); }

    // Holds cpack's output and the unpacked root; it is removed with the test object.
    QTemporaryDir m_dir;
    QDir m_root;
    QHash<QString, QString> m_debs; // package name: .deb file
};

void tst_Packages::initTestCase()
{
    // Without these tools no package can be built, so the whole test case is skipped rather than
    // failed.
    for (const char *tool : {"dpkg-deb", "dpkg-shlibdeps"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (Debian package dpkg-dev): "
                                            "no packages to check")
                                 .arg(QString::fromLatin1(tool))));
    }
    QVERIFY(m_dir.isValid());
    const QString out = m_dir.filePath(QStringLiteral("out"));
    // Packages the build tree with the DEB generator into out, allowing up to ten minutes.
    const Result cpack = run(QStringLiteral(MERVAK_CPACK),
                             {QStringLiteral("-G"), QStringLiteral("DEB"),
                              QStringLiteral("--config"), QStringLiteral(MERVAK_CPACK_CONFIG),
                              QStringLiteral("-B"), out},
                             600000);
    QVERIFY2(cpack.code == 0, qPrintable(cpack.out + cpack.err));

    const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // Exactly two packages, each keyed by its file name up to the first '_', which is the package
    // name.
    QCOMPARE(debs.size(), 2);
    for (const QString &name : debs)
        m_debs.insert(name.section(u'_', 0, 0), QDir(out).filePath(name));
    QVERIFY2(m_debs.contains(QStringLiteral("mervak-b2b")), qPrintable(debs.join(u' ')));
    QVERIFY2(m_debs.contains(QStringLiteral("mervak-server")), qPrintable(debs.join(u' ')));

    m_root.setPath(m_dir.filePath(QStringLiteral("root")));
    QVERIFY(QDir().mkpath(m_root.path()));
    // dpkg -x only unpacks the files: no maintainer script runs and nothing is registered with
    // dpkg.
    for (const QString &file : std::as_const(m_debs)) {
        const Result x = run(QStringLiteral("dpkg"), {QStringLiteral("-x"), file, m_root.path()});
        QVERIFY2(x.code == 0, qPrintable(x.err));
    }
}

void tst_Packages::control_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QStringList>("depends"); // among the computed and the named ones
    QTest::addColumn<QStringList>("conffiles");
    QTest::addColumn<QStringList>("scripts");

    // The client has no conffiles and no maintainer scripts.
    QTest::newRow("client") << QStringLiteral("mervak-b2b")
                            << QStringList{QStringLiteral("libqt6widgets6"),
                                           QStringLiteral("libqt6network6"),
                                           QStringLiteral("libc6")}
                            << QStringList{} << QStringList{};
    // The server's configuration is its one conffile, and it has three maintainer scripts.
    QTest::newRow("server") << QStringLiteral("mervak-server")
                            << QStringList{QStringLiteral("libqt6core6"),
                                           QStringLiteral("libqt6sql6-sqlite"),
                                           QStringLiteral("adduser")}
                            << QStringList{QStringLiteral("/etc/mervak/mervak-server.conf")}
                            << QStringList{QStringLiteral("postinst"), QStringLiteral("prerm"),
                                           QStringLiteral("postrm")};
}

void tst_Packages::control()
{
    QFETCH(QString, package);
    QFETCH(QStringList, depends);
    QFETCH(QStringList, conffiles);
    QFETCH(QStringList, scripts);

    const Result info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), deb(package)});
    QVERIFY2(info.code == 0, qPrintable(info.err));
    QCOMPARE(field(info.out, QStringLiteral("Package")), package);
    // The version must be the build's own, and the architecture that of the host's dpkg.
    QCOMPARE(field(info.out, QStringLiteral("Version")), QStringLiteral(MERVAK_VERSION));
    const Result arch = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    QCOMPARE(field(info.out, QStringLiteral("Architecture")), arch.out.trimmed());
    QVERIFY(!field(info.out, QStringLiteral("Maintainer")).isEmpty());
    QVERIFY(!field(info.out, QStringLiteral("Description")).isEmpty());

    // Keeps only the first word of each comma-separated dependency, so version limits in
    // parentheses do not get in the way; the expected names need only appear among them.
    QStringList names;
    for (const QString &d : field(info.out, QStringLiteral("Depends")).split(u','))
        names << d.trimmed().section(u' ', 0, 0);
    for (const QString &d : depends)
        QVERIFY2(names.contains(d),
                 qPrintable(d + QStringLiteral(" missing in ") + names.join(u' ')));

    const Result listed = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), deb(package),
                                                           QStringLiteral("conffiles")});
    // The conffiles member lists one path per line, and it must equal the expected list exactly,
    // in order.
    QStringList marked = listed.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(marked, conffiles);
    for (const QString &script : scripts) {
        const Result text = run(QStringLiteral("dpkg-deb"),
                                {QStringLiteral("--info"), deb(package), script});
        // Each script must exist, begin with the sh shebang, and pass sh -n, which parses without
        // running anything.
        QVERIFY2(text.code == 0 && text.out.startsWith(QStringLiteral("#!/bin/sh")),
                 qPrintable(script));
        // Installing as root in a throw-away root must not run them; their syntax is checked.
        const QString copy = m_dir.filePath(package + u'.' + script);
        QFile f(copy);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.out.toUtf8());
        f.close();
        const Result syntax = run(QStringLiteral("sh"), {QStringLiteral("-n"), copy});
        QVERIFY2(syntax.code == 0, qPrintable(script + u' ' + syntax.err));
    }
}

void tst_Packages::files_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");

    QTest::newRow("client program") << QStringLiteral("/usr/bin/mervak-b2b") << true;
    QTest::newRow("desktop entry")
        << QStringLiteral("/usr/share/applications/tr.com.mervak.b2b.desktop") << false;
    QTest::newRow("AppStream data")
        << QStringLiteral("/usr/share/metainfo/tr.com.mervak.b2b.metainfo.xml") << false;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QTest::addRow("icon %d", size)
            << QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/mervak-b2b.png").arg(size)
            << false;
    }
    QTest::newRow("scalable icon")
        << QStringLiteral("/usr/share/icons/hicolor/scalable/apps/mervak-b2b.svg") << false;
    QTest::newRow("client manual")
        << QStringLiteral("/usr/share/man/man1/mervak-b2b.1.gz") << false;
    QTest::newRow("client copyright")
        << QStringLiteral("/usr/share/doc/mervak-b2b/copyright") << false;
    QTest::newRow("server program") << QStringLiteral("/usr/bin/mervak-server") << true;
    QTest::newRow("unit") << QStringLiteral("/usr/lib/systemd/system/mervak-server.service")
                          << false;
    QTest::newRow("configuration") << QStringLiteral("/etc/mervak/mervak-server.conf") << false;
    QTest::newRow("server manual")
        << QStringLiteral("/usr/share/man/man8/mervak-server.8.gz") << false;
    QTest::newRow("server changelog")
        << QStringLiteral("/usr/share/doc/mervak-server/changelog.gz") << false;
}

void tst_Packages::files()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    // A non-empty regular file in the unpacked root, whose execute bit matches the row exactly.
    const QFileInfo info(root(path));
    QVERIFY2(info.isFile() && info.size() > 0, qPrintable(path));
    QCOMPARE(info.isExecutable(), executable);
    if (path.endsWith(QLatin1String(".png"))) {
        // The size comes from the directory name: section 5 of
        // /usr/share/icons/hicolor/16x16/apps/… is 16x16, and its part before 'x' is 16.
        const QString size = path.section(u'/', 5, 5).section(u'x', 0, 0);
        QFile f(info.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(24);
        // The PNG signature, then the IHDR chunk with the width and height.
        QVERIFY(head.startsWith("\x89PNG\r\n\x1a\n"));
        // The width is the big-endian word at byte 16, after 8 bytes of signature, 4 of chunk
        // length and 4 of chunk type; only the width is compared.
        const quint32 width = qFromBigEndian<quint32>(head.constData() + 16);
        QCOMPARE(QString::number(width), size);
    }
}

void tst_Packages::versions_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("client") << QStringLiteral("mervak-b2b");
    QTest::newRow("server") << QStringLiteral("mervak-server");
}

// The installed programs answer --version without a display.
void tst_Packages::versions()
{
    QFETCH(QString, program);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both display variables are removed, so a program that needs a display to answer fails here.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(root(QStringLiteral("/usr/bin/") + program), {QStringLiteral("--version")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    // The output must be exactly the program name, a blank, and the build's version.
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
             program + u' ' + QStringLiteral(MERVAK_VERSION));
}

void tst_Packages::desktopIntegration()
{
    QFile desktop(root(QStringLiteral("/usr/share/applications/tr.com.mervak.b2b.desktop")));
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    // The surrounding line breaks make each key start a line and force its value to match in full.
    QVERIFY(entry.contains(QStringLiteral("\nExec=mervak-b2b\n")));
    QVERIFY(entry.contains(QStringLiteral("\nIcon=mervak-b2b\n")));
    QVERIFY(entry.contains(QStringLiteral("GenericName=Bayi Sipariş Programı\n")));

    // Validators run only when installed; either one counts as a check, and when neither runs a
    // note is printed.
    bool checked = false;
    const QString validate = QStandardPaths::findExecutable(
        QStringLiteral("desktop-file-validate"));
    if (!validate.isEmpty()) {
        const Result r = run(validate, {desktop.fileName()});
        // desktop-file-validate must print nothing on stdout as well as exit with 0.
        QVERIFY2(r.code == 0 && r.out.trimmed().isEmpty(), qPrintable(r.out + r.err));
        checked = true;
    }
    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (!appstream.isEmpty()) {
        const Result r = run(appstream,
                             {QStringLiteral("validate"), QStringLiteral("--no-net"),
                              root(QStringLiteral(
                                  "/usr/share/metainfo/tr.com.mervak.b2b.metainfo.xml"))});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        checked = true;
    }
    if (!checked)
        qInfo(
            "desktop-file-validate and appstreamcli are not installed: only the contents checked");
}

void tst_Packages::unitVerifies()
{
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        QSKIP(
            "systemd-analyze is not installed (Debian package systemd): the unit is not verified");
    // The unit names the program where the package puts it; here it is in the throw-away
    // root. Also systemd-analyze itself must work in this container: a unit that cannot be
    // wrong tells.
    QTemporaryDir units;
    // Writes a unit into the temporary directory; it returns false if the file cannot be opened or
    // fully written.
    const auto write = [&units](const QString &name, const QByteArray &text) {
        QFile f(units.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    QVERIFY(write(QStringLiteral("mervak-probe.service"),
                  "[Service]\nType=oneshot\nExecStart=/bin/true\n"));
    const Result probe = run(analyze, {QStringLiteral("verify"),
                                       units.filePath(QStringLiteral("mervak-probe.service"))});
    // The probe unit gives verify nothing to object to, so a failure here lies with the tool or
    // its surroundings, and the test is skipped.
    if (probe.code != 0) {
        QSKIP(qPrintable(QStringLiteral("systemd-analyze verify does not run here: ")
                         + probe.err.trimmed()));
    }

    QFile unit(root(QStringLiteral("/usr/lib/systemd/system/mervak-server.service")));
    QVERIFY(unit.open(QIODevice::ReadOnly));
    QByteArray text = unit.readAll();
    // The installed unit must start the installed program with the installed configuration, as
    // user mervak with the state directory mervak.
    QVERIFY(text.contains("\nExecStart=/usr/bin/mervak-server --config "
                          "/etc/mervak/mervak-server.conf\n"));
    QVERIFY(text.contains("\nUser=mervak\n"));
    QVERIFY(text.contains("\nStateDirectory=mervak\n"));
    // The program path is pointed into the unpacked root, and the unit is verified from the
    // temporary directory.
    text.replace("ExecStart=/usr/bin/", "ExecStart=" + root(QStringLiteral("/usr/bin/")).toUtf8());
    QVERIFY(write(QStringLiteral("mervak-server.service"), text));
    // Documentation= is looked up with man: the package's own manual page.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MANPATH"), root(QStringLiteral("/usr/share/man")));
    const Result r = run(analyze,
                         {QStringLiteral("verify"),
                          units.filePath(QStringLiteral("mervak-server.service"))},
                         120000, environment);
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    // Unknown or misspelt settings are only warned about, with the unit's name.
    QVERIFY2(!r.err.contains(QStringLiteral("mervak-server.service:")), qPrintable(r.err));
}

// The server as the service starts it: the installed configuration, with only the ports and
// the database moved to this test's.
void tst_Packages::installedServerAnswers()
{
    Test::TestServer server;
    // Starts the unpacked server binary instead of the build tree's.
    server.setProgram(root(QStringLiteral("/usr/bin/mervak-server")));
    QVERIFY2(server.start({QStringLiteral("--config"),
                           root(QStringLiteral("/etc/mervak/mervak-server.conf"))}),
             qPrintable(server.errors()));
    ServerConnection &connection = server.connection();
    // The connection is opened before the call, and the echo must return its argument unchanged.
    connection.open();
    QCOMPARE(ServerMethodsClient(&connection).EchoString(QStringLiteral("paket kuruldu")),
             QStringLiteral("paket kuruldu"));
    // The database file named by the test server must exist, and stopping must end the server with
    // exit code 0.
    QVERIFY(QFileInfo::exists(server.database()));
    QCOMPARE(server.stop(), 0);
}

void tst_Packages::lintian()
{
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    if (lintian.isEmpty())
        QSKIP("lintian is not installed: the packages are not linted");
    // Both packages are linted in one run. Only errors fail it, and any output is printed even
    // when the run passes.
    const Result r = run(lintian,
                         {QStringLiteral("--fail-on"), QStringLiteral("error"),
                          deb(QStringLiteral("mervak-b2b")), deb(QStringLiteral("mervak-server"))},
                         600000);
    if (!r.out.trimmed().isEmpty())
        qInfo("%s", qPrintable(r.out));
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
}

QTEST_GUILESS_MAIN(tst_Packages)
#include "tst_packages.moc"
