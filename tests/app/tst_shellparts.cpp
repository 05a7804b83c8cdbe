// SPDX-License-Identifier: LicenseRef-Mervak
// The small parts of the shell: INI files, deployment settings, the exit routine, the tab
// painter's caption rules and what is remembered per user.
#include "appcore/deploysettings.h"
#include "appcore/endprocess.h"
#include "appcore/inifile.h"
#include "appcore/pagecontrol.h"
#include "appcore/tabpainter.h"
#include "appcore/usersettings.h"
#include "common/systempaths.h"
#include "widgets/datagrid.h"
#include "widgets/gridproxymodel.h"
#include "widgets/gridview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Mervak;

// A Qt Test case: QTEST_MAIN runs each private slot in declaration order, and a slot with a
// matching _data slot runs once per row that slot adds, reading the row through QFETCH or QTEST.
class tst_ShellParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any test. It points both the system-wide deployment file and the XDG
    // configuration location into m_dir, so no test reads what this machine has installed.
    void initTestCase();
    void iniKeepsKeysAsWrittenInUtf8();
    void iniUpdatesInPlace();
    void iniBoolValues_data();
    void iniBoolValues();
    void iniValuesReadBackAsSet_data();
    void iniValuesReadBackAsSet();

    void deploymentLayers();
    void deploymentSystemFile_data();
    void deploymentSystemFile();
    void deploymentArguments_data();
    void deploymentArguments();

    void endProcessRequested();

    void tabCaption_data();
    void tabCaption();
    void tabCountDrawnInRedOnlyWhenAboveZero_data();
    void tabCountDrawnInRedOnlyWhenAboveZero();
    void pageControlHiddenTabAndShowHide();
    void tabCountBesideTitle_data();
    void tabCountBesideTitle();

    // One file per user in the settings folder; nothing written before a sign-in.
    void userSettingsFilePerUser_data();
    void userSettingsFilePerUser();
    // A grid's layout goes through the user's file and comes back in a new grid at sign-in.
    void gridLayoutThroughUserFile();
    // The compact view's flag is stored only when the user toggles it.
    void actionCheckedOnlyWhenToggled();
    // A stored place off the screen comes back inside it.
    void windowGeometryKeptOnScreen();

private:
    // Lives for the whole run. initTestCase and the scope guard in deploymentSystemFile both take
    // the yok.ini path from it, so the "no system file" state can be restored after a test changes
    // it.
    QTemporaryDir m_dir;
};

void tst_ShellParts::initTestCase()
{
    // Whatever this machine has installed for its users stays out of the tests.
    QVERIFY(m_dir.isValid());
    // The tests never create yok.ini in this folder, so this path points at a file that does not
    // exist. Every deployment test then starts from the built-in values unless it sets its own
    // system file.
    DeploySettings::setSystemFile(m_dir.filePath(QStringLiteral("yok.ini")));
    // Set before any settings are read, so per-user files made through the standard config
    // location go into the temporary folder and not the real home.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
}

void tst_ShellParts::userSettingsFilePerUser_data()
{
    // Each user name is paired with the file name it must map to. Case is folded ("DEMO" gives
    // demo.ini), a non-ASCII letter becomes its UTF-8 bytes in percent form (ş gives %C5%9F),
    // slashes become %2F, and "../x/y" also gains a leading underscore, so the name cannot climb
    // out of users/.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "demo"
                           << "demo.ini";
    QTest::newRow("case as the server compares") << "DEMO"
                                                 << "demo.ini";
    QTest::newRow("Turkish letters") << QStringLiteral("ayşe") << "ay%C5%9Fe.ini";
    QTest::newRow("slashes and dots") << "../x/y"
                                      << "_..%2Fx%2Fy.ini";
}

void tst_ShellParts::userSettingsFilePerUser()
{
    QFETCH(QString, user);
    QFETCH(QString, file);
    // Only the path is computed here, and it must sit under users/ in settingsFolder(); nothing is
    // written yet.
    const QString path = UserSettings::filePath(user);
    QCOMPARE(path, QDir(settingsFolder()).filePath(QStringLiteral("users/") + file));

    // An empty name means nobody is signed in. The setValue that follows is dropped, so contains()
    // is false and value() returns the caller's default of 7.
    UserSettings::signIn(QString());
    UserSettings::setValue(QStringLiteral("x/y"), 1);
    QVERIFY(!UserSettings::contains(QStringLiteral("x/y")));
    QCOMPARE(UserSettings::value(QStringLiteral("x/y"), 7).toInt(), 7);

    // Removes any file left by an earlier run, so the value checked below can only come from this
    // run's setValue.
    QFile::remove(path);
    UserSettings::signIn(user);
    // A separate QSettings reads the INI file straight from disk, which proves that setValue wrote
    // the value at once and did not wait for exit.
    UserSettings::setValue(QStringLiteral("x/y"), 5);
    // On disk at once: the program may end without unwinding.
    QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("x/y")).toInt(), 5);
    // Sign-in state is global to UserSettings. Switching users switches files, so the first user's
    // key is not visible here.
    UserSettings::signIn(QStringLiteral("someone else"));
    QVERIFY(!UserSettings::contains(QStringLiteral("x/y")));
    // Signing back in reads the first user's file again and finds the 5 stored earlier.
    UserSettings::signIn(user);
    QCOMPARE(UserSettings::value(QStringLiteral("x/y")).toInt(), 5);
    // Ends signed out, so the next test does not write into this user's file.
    UserSettings::signIn(QString());
}

void tst_ShellParts::gridLayoutThroughUserFile()
{
    // Column C is hidden by default (.shown = false). Whether it comes back shown later tells
    // whether the stored layout was applied.
    const QList<GridColumn> columns{
        {.field = QStringLiteral("A"), .caption = QStringLiteral("A")},
        {.field = QStringLiteral("B"), .caption = QStringLiteral("B")},
        {.field = QStringLiteral("C"), .caption = QStringLiteral("C"), .shown = false},
    };
    // Starts from an empty file, so the check after sign-in sees only what this test stores.
    QFile::remove(UserSettings::filePath(QStringLiteral("grid")));
    auto grid = std::make_unique<DataGrid>();
    grid->setColumns(columns);
    // Binds the grid to the name "test/grid". Its layout is then kept under the key
    // "grids/test/grid", as the checks below read it.
    rememberGridLayout(grid.get(), QStringLiteral("test/grid"));
    // Before the sign-in the grid's layout is not stored.
    grid->view()->horizontalHeader()->resizeSection(0, 150);
    UserSettings::saveNow();
    UserSettings::signIn(QStringLiteral("grid"));
    QVERIFY(!UserSettings::contains(QStringLiteral("grids/test/grid")));

    // Each header-menu action carries its column's field name in data(). Checking C's action shows
    // column C, as a user would from the menu.
    std::unique_ptr<QMenu> menu(grid->createHeaderMenu());
    for (QAction *a : menu->actions()) {
        if (a->data().toString() == QLatin1String("C"))
            a->setChecked(true);
    }
    // Three changes to restore later: C shown, B 140 wide, and sorting on B in descending order.
    grid->view()->horizontalHeader()->resizeSection(1, 140);
    grid->sortBy(QStringLiteral("B"), Qt::DescendingOrder);
    UserSettings::saveNow(); // as the main window does when it closes
    QVERIFY(UserSettings::contains(QStringLiteral("grids/test/grid")));

    // Another start: the grid is built before the sign-in and takes its layout up then.
    UserSettings::signIn(QString());
    auto again = std::make_unique<DataGrid>();
    again->setColumns(columns);
    rememberGridLayout(again.get(), QStringLiteral("test/grid"));
    QCOMPARE(again->visibleColumns(), (QStringList{"A", "B"}));
    // The sign-in alone applies the stored layout to the grid that already exists, with no further
    // call on it.
    UserSettings::signIn(QStringLiteral("grid"));
    QCOMPARE(again->visibleColumns(), (QStringList{"A", "B", "C"}));
    QCOMPARE(again->columnWidth(QStringLiteral("B")), 140);
    // Sort column 1 is B, the second of the three columns.
    QCOMPARE(again->proxyModel()->sortColumn(), 1);
    QCOMPARE(again->proxyModel()->sortOrder(), Qt::DescendingOrder);

    // A change is written a moment later without being asked.
    again->view()->horizontalHeader()->resizeSection(0, 99);
    QTRY_VERIFY(UserSettings::value(QStringLiteral("grids/test/grid"))
                    .toString()
                    .contains(QLatin1String("\"A\":99")));
    UserSettings::signIn(QString());
}

void tst_ShellParts::actionCheckedOnlyWhenToggled()
{
    // This key is only read and written through rememberActionChecked and UserSettings.
    const QString key = QStringLiteral("mainWindow/compactView");
    // A fresh file, so the first check finds nothing stored.
    QFile::remove(UserSettings::filePath(QStringLiteral("compact")));
    UserSettings::signIn(QStringLiteral("compact"));
    // Builds a window that owns a checkable action found by object name. The action's parent is
    // the window, so it is deleted with it.
    auto makeWindow = [](bool byDefault) {
        auto window = std::make_unique<QWidget>();
        auto action = new QAction(QStringLiteral("Kompakt Görünüm"), window.get());
        action->setObjectName(QStringLiteral("compactViewAction"));
        action->setCheckable(true);
        action->setChecked(byDefault);
        window->addAction(action);
        return window;
    };
    auto actionOf = [](QWidget &window) {
        return window.findChild<QAction *>(QStringLiteral("compactViewAction"));
    };

    // Without the action nothing happens.
    QWidget bare;
    rememberActionChecked(&bare, QStringLiteral("compactViewAction"), key);

    auto window = makeWindow(true);
    rememberActionChecked(window.get(), QStringLiteral("compactViewAction"), key);
    // Nothing is stored yet, so the action keeps the default the code gave it.
    QVERIFY(actionOf(*window)->isChecked()); // nothing stored: the default
    // setChecked emits toggled but not triggered. The following check expects nothing to be
    // stored, so storing must follow only the user's trigger.
    actionOf(*window)->setChecked(false);    // code, not the user
    QVERIFY(!UserSettings::contains(key));
    // trigger() flips a checkable action and emits triggered. Two triggers end at false, and that
    // false is stored even though the action started checked.
    actionOf(*window)->trigger(); // the user: on
    actionOf(*window)->trigger(); // and off again
    QVERIFY(UserSettings::contains(key));
    QCOMPARE(UserSettings::value(key).toBool(), false);

    // The next start's default (a tall screen, say) gives way to what the user chose.
    auto next = makeWindow(true);
    rememberActionChecked(next.get(), QStringLiteral("compactViewAction"), key);
    QVERIFY(!actionOf(*next)->isChecked());
    // Signs out, so the next test starts with no user.
    UserSettings::signIn(QString());
}

void tst_ShellParts::windowGeometryKeptOnScreen()
{
    // A fresh file, so the first restore finds nothing.
    QFile::remove(UserSettings::filePath(QStringLiteral("place")));
    UserSettings::signIn(QStringLiteral("place"));
    QWidget window;
    // With nothing stored, restore returns false; the remaining checks depend on it returning true
    // only when a place was stored.
    QVERIFY(!restoreWindowGeometry(&window, QStringLiteral("w/geometry")));

    // The primary screen's available area, which leaves out what the system reserves such as task
    // bars.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // A place fully inside the screen must come back exactly as saved.
    window.setGeometry(QRect(available.topLeft() + QPoint(10, 20), QSize(300, 200)));
    saveWindowGeometry(&window, QStringLiteral("w/geometry"));
    QWidget same;
    QVERIFY(restoreWindowGeometry(&same, QStringLiteral("w/geometry")));
    QCOMPARE(same.geometry(), window.geometry());

    // Left on a screen that is gone, far to the right and larger than this one.
    window.setGeometry(
        QRect(available.right() + 500, available.top() + 50, available.width() + 200, 300));
    saveWindowGeometry(&window, QStringLiteral("w/geometry"));
    QWidget moved;
    QVERIFY(restoreWindowGeometry(&moved, QStringLiteral("w/geometry")));
    // On failure, prints the restored position and size.
    QVERIFY2(available.contains(moved.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(moved.x())
                                                                  .arg(moved.y())
                                                                  .arg(moved.width())
                                                                  .arg(moved.height())));
    // Signs out for the next test.
    UserSettings::signIn(QString());
}

// "ayar.ini" must stay readable by any INI reader: the key "hatırla" is written as is, in
// UTF-8, not percent-encoded as QSettings would.
void tst_ShellParts::iniKeepsKeysAsWrittenInUtf8()
{
    // The directory and its file are removed when dir goes out of scope at the end of the test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ayar.ini"));
    IniFile ini(path);
    ini.setValue(QStringLiteral("kullanici"), QStringLiteral("isim"), QStringLiteral("DEMO"));
    ini.setValue(QStringLiteral("kullanici"), QStringLiteral("sifre"), QStringLiteral("ŞİFRE1"));
    ini.setValue(QStringLiteral("kullanici"), QStringLiteral("hatırla"), QStringLiteral("1"));
    // Nothing reaches the disk before save().
    QVERIFY(ini.save());

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The exact bytes: one section header, keys in the order they were set, no spaces around '=',
    // CRLF after every line, and non-ASCII text kept as plain UTF-8.
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QStringLiteral("[kullanici]\r\nisim=DEMO\r\nsifre=ŞİFRE1\r\nhatırla=1\r\n"));

    IniFile again(path);
    QVERIFY(again.load());
    // Looking up "KULLANICI" finds the section written as "kullanici", so section names are
    // matched without regard to case.
    QCOMPARE(again.value(QStringLiteral("KULLANICI"), QStringLiteral("sifre")),
             QStringLiteral("ŞİFRE1"));
    // The stored "1" reads back as true.
    QVERIFY(again.boolValue(QStringLiteral("kullanici"), QStringLiteral("hatırla"), false));
}

void tst_ShellParts::iniUpdatesInPlace()
{
    IniFile ini;
    // The input has a comment line, a blank line, spaces around '=' and LF line ends, so the
    // checks below show which of these survive.
    ini.parse(QStringLiteral("; kendi notum\n[diger]\na = 1\n\n[kullanici]\nisim=ESKI\n"
                             "[son]\nb=2\n"));
    ini.setValue(QStringLiteral("kullanici"), QStringLiteral("isim"), QStringLiteral("YENI"));
    ini.setValue(QStringLiteral("kullanici"), QStringLiteral("hatırla"), QStringLiteral("0"));
    // The comment and blank line stay. "a = 1" becomes "a=1", every line ends in CRLF, isim is
    // changed where it stood, and the new key goes at the end of its own section, before [son].
    QCOMPARE(ini.text(),
             QStringLiteral("; kendi notum\r\n[diger]\r\na=1\r\n\r\n[kullanici]\r\nisim=YENI\r\n"
                            "hatırla=0\r\n[son]\r\nb=2\r\n"));
    // Key names also match regardless of case: "B" finds b.
    QCOMPARE(ini.value(QStringLiteral("son"), QStringLiteral("B")), QStringLiteral("2"));
    // contains() is scoped to one section, so isim in [kullanici] is not found under [son].
    QVERIFY(!ini.contains(QStringLiteral("son"), QStringLiteral("isim")));
}

void tst_ShellParts::iniBoolValues_data()
{
    // The default passed in the test is true, so rows that must give false prove they were read.
    // "1" and "True" count as true, "0" and an empty value as false, and a missing key or
    // unreadable text returns the default.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("one") << QStringLiteral("k=1") << true;
    QTest::newRow("zero") << QStringLiteral("k=0") << false;
    QTest::newRow("true") << QStringLiteral("k=True") << true;
    QTest::newRow("empty") << QStringLiteral("k=") << false;
    QTest::newRow("missing: default") << QStringLiteral("x=0") << true;
    QTest::newRow("garbage: default") << QStringLiteral("k=evet mi") << true;
}

void tst_ShellParts::iniBoolValues()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    IniFile ini;
    // Each row's single line is placed under section [s], the section the lookup uses.
    ini.parse(QStringLiteral("[s]\n") + text);
    QCOMPARE(ini.boolValue(QStringLiteral("s"), QStringLiteral("k"), true), expected);
}

// What is saved is what is read next time: a password with a space at its end, or in
// quotes of its own, is not cut.
void tst_ShellParts::iniValuesReadBackAsSet_data()
{
    // The bytes are written as the file before loading. Two rows pass QString() as the section.
    QTest::addColumn<QByteArray>("before"); // the file as it was
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("value");
    QTest::newRow("spaces around")
        << QByteArray() << QStringLiteral("kullanici") << QStringLiteral("  ŞİFRE 1 ");
    QTest::newRow("quotes around")
        << QByteArray() << QStringLiteral("kullanici") << QStringLiteral("\"alıntı\"");
    QTest::newRow("quotes and spaces") << QByteArray("[kullanici]\nsifre=eski\n")
                                       << QStringLiteral("kullanici") << QStringLiteral("\" \"");
    QTest::newRow("tab at the end") << QByteArray() << QString() << QStringLiteral("a\t");
    // Found by fuzzing: a value ending in a space, set among odd lines without a section.
    const QByteArray fuzzed = QByteArray::fromHex("3d6200000000000000f5f5f5f5006f207361ff"
                                                  "01205d0a5b615d622f0a6b3d3d760a6e616b23"
                                                  "683d7461720a5b205d0a0a");
    QTest::newRow("fuzz: trailing space")
        << fuzzed << QString() << QString::fromUtf8(fuzzed).left(16);
}

void tst_ShellParts::iniValuesReadBackAsSet()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ayar.ini"));
    // An empty "before" still creates an empty file, so load() below has a file to open.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(before);
    file.close();

    IniFile ini(path);
    QVERIFY(ini.load());
    ini.setValue(section, QStringLiteral("sifre"), value);
    QVERIFY(ini.save());
    IniFile again(path);
    QVERIFY(again.load());
    // The value must read back exactly, so leading and trailing whitespace, tabs and the value's
    // own quotes have to survive the save.
    QCOMPARE(again.value(section, QStringLiteral("sifre")), value);
    // Saving again changes nothing.
    QCOMPARE(again.text(), ini.text());
}

void tst_ShellParts::deploymentLayers()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dagitim.ini"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file sets a host with a port, a web base with no trailing slash, and an ip-attempts
    // value that is not a number.
    f.write("[dagitim]\nserver=10.1.2.3:9191\nweb-base=http://10.1.2.3:8080\n"
            "ip-attempts=zero\n");
    f.close();

    DeploySettings s;
    QString error;
    QString help;
    // The first argument is the program's name. --port is given after --config, and the port check
    // shows the command line wins over the file's 9191.
    QVERIFY(loadDeployment({QStringLiteral("mervak-b2b"), QStringLiteral("--config"), file,
                            QStringLiteral("--port"), QStringLiteral("9292")},
                           &s, &error, &help));
    QCOMPARE(s.serverHost, QStringLiteral("10.1.2.3"));
    QCOMPARE(s.serverPort, 9292); // the command line wins over the file
    // The web base gains a trailing slash.
    QCOMPARE(s.webBase, QStringLiteral("http://10.1.2.3:8080/"));
    // A bad entry of the file keeps the built-in value; the others still count.
    QCOMPARE(s.ipAttempts, DeploySettings::builtIn().ipAttempts);
    // downloadHost is not in the file, so it keeps its built-in value.
    QCOMPARE(s.downloadHost, DeploySettings::builtIn().downloadHost);

    // A --config naming a missing file makes the load fail and fills in error; s is reused here
    // without being reset.
    QVERIFY(!loadDeployment({QStringLiteral("mervak-b2b"), QStringLiteral("--config"),
                             dir.filePath(QStringLiteral("yok.ini"))},
                            &s, &error, &help));
    QVERIFY(!error.isEmpty());
}

// The system-wide file, the installation's own file and the command line, each over the one
// before; a key a later layer leaves out keeps the earlier value.
void tst_ShellParts::deploymentSystemFile_data()
{
    // Rows give the system file's bytes, the installation's own file (passed through --config when
    // not empty) and extra arguments. An empty system value means the file is not written.
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QByteArray>("own"); // empty: no --config
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("webSite");
    QTest::addColumn<int>("ipAttempts");

    // The built-in values serve as the expected results for keys that no layer sets or that fail
    // to parse.
    const DeploySettings b = DeploySettings::builtIn();
    const QByteArray system = "[dagitim]\nserver=sistem.example:9100\nweb-site=www.sistem.example\n"
                              "ip-attempts=7\n";
    // The port 9100 comes from the system file's host:port, and the own file's host without a port
    // keeps it. ip-attempts from the system file lasts until a later layer sets it again.
    QTest::newRow("system file alone")
        << system << QByteArray() << QStringList{} << QStringLiteral("sistem.example") << 9100
        << QStringLiteral("www.sistem.example") << 7;
    QTest::newRow("own file over the system file")
        << system << QByteArray("[dagitim]\nserver=kendi.example\nip-attempts=3\n") << QStringList{}
        << QStringLiteral("kendi.example") << 9100 << QStringLiteral("www.sistem.example") << 3;
    QTest::newRow("command line over both")
        << system << QByteArray("[dagitim]\nserver=kendi.example\n")
        << QStringList{QStringLiteral("--server"), QStringLiteral("komut.example:9300"),
                       QStringLiteral("--web-site"), QStringLiteral("www.komut.example")}
        << QStringLiteral("komut.example") << 9300 << QStringLiteral("www.komut.example") << 7;
    // The unreadable ip-attempts value falls back to the built-in value, while port=9111 in the
    // same file still applies.
    QTest::newRow("broken entry of the system file keeps the built-in value")
        << QByteArray("[dagitim]\nip-attempts=yedi\nport=9111\n") << QByteArray() << QStringList{}
        << b.serverHost << 9111 << b.webSite << b.ipAttempts;
    // Only the [dagitim] section is read, so a server key in another section changes nothing.
    QTest::newRow("other sections are not read")
        << QByteArray("[kullanici]\nserver=yanlis.example\n") << QByteArray() << QStringList{}
        << b.serverHost << b.serverPort << b.webSite << b.ipAttempts;
    QTest::newRow("no system file") << QByteArray() << QByteArray() << QStringList{} << b.serverHost
                                    << b.serverPort << b.webSite << b.ipAttempts;
}

void tst_ShellParts::deploymentSystemFile()
{
    QFETCH(QByteArray, system);
    QFETCH(QByteArray, own);
    QFETCH(QStringList, arguments);

    QTemporaryDir dir;
    // Returns the written file's path, or an empty string if the file cannot be opened or the
    // write falls short, so QVERIFY catches both.
    const auto write = [&dir](const QString &name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return QString();
        return f.fileName();
    };
    // This path is set even when the file is not written, so the "no system file" row points at a
    // file that is missing.
    const QString systemFile = dir.filePath(QStringLiteral("etc-mervak-b2b.ini"));
    if (!system.isEmpty())
        QVERIFY(!write(QStringLiteral("etc-mervak-b2b.ini"), system).isEmpty());
    DeploySettings::setSystemFile(systemFile);
    // A failed QVERIFY or QTEST returns from the test at once. The guard still puts the global
    // system-file path back to initTestCase's missing file, so later tests are not affected.
    const auto restore = qScopeGuard(
        [this] { DeploySettings::setSystemFile(m_dir.filePath(QStringLiteral("yok.ini"))); });
    QCOMPARE(DeploySettings::systemFile(), systemFile);

    QStringList all{QStringLiteral("mervak-b2b")};
    if (!own.isEmpty()) {
        const QString ownFile = write(QStringLiteral("mervak-b2b.ini"), own);
        QVERIFY(!ownFile.isEmpty());
        all << QStringLiteral("--config") << ownFile;
    }
    all += arguments;

    DeploySettings s;
    QString error;
    QString help;
    // On failure, prints the error text the load reported.
    QVERIFY2(loadDeployment(all, &s, &error, &help), qPrintable(error));
    QTEST(s.serverHost, "host");
    QTEST(s.serverPort, "port");
    QTEST(s.webSite, "webSite");
    QTEST(s.ipAttempts, "ipAttempts");
}

void tst_ShellParts::deploymentArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("webBase");
    QTest::addColumn<QString>("ipService");
    const DeploySettings b = DeploySettings::builtIn();
    // The expected port is the literal 9090, so this row also checks the built-in port.
    QTest::newRow("none") << QStringList{} << true << b.serverHost << 9090 << b.webBase
                          << b.ipService;
    QTest::newRow("host and port")
        << QStringList{QStringLiteral("--server"), QStringLiteral("127.0.0.1:45001")} << true
        << QStringLiteral("127.0.0.1") << 45001 << b.webBase << b.ipService;
    // The "--option=value" form also works, and a host without a port leaves the port unchanged.
    QTest::newRow("host only keeps the port")
        << QStringList{QStringLiteral("--server=sunucu.local")} << true
        << QStringLiteral("sunucu.local") << 9090 << b.webBase << b.ipService;
    // --web-base gains a trailing slash and --ip-service loses one.
    QTest::newRow("web base gets its slash, services lose theirs")
        << QStringList{QStringLiteral("--web-base"), QStringLiteral("http://127.0.0.1:8080"),
                       QStringLiteral("--ip-service"), QStringLiteral("http://127.0.0.1:8080/")}
        << true << b.serverHost << 9090 << QStringLiteral("http://127.0.0.1:8080/")
        << QStringLiteral("http://127.0.0.1:8080");
    // 70000 is above 65535, the largest TCP port, so it must be rejected.
    QTest::newRow("bad port") << QStringList{QStringLiteral("--port"), QStringLiteral("70000")}
                              << false << QString() << 0 << QString() << QString();
    // The other columns of the failing rows are never read, because the test returns once the
    // error is checked.
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--sunucu"), QStringLiteral("x")}
                                    << false << QString() << 0 << QString() << QString();
}

void tst_ShellParts::deploymentArguments()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    // Starting from builtIn() rather than a default-constructed object, so the "none" row must
    // give back the built-in values.
    DeploySettings s = DeploySettings::builtIn();
    QString error;
    QString help;
    // The first argument is taken as the program's name, as in the calls to loadDeployment.
    args.prepend(QStringLiteral("mervak-b2b"));
    QCOMPARE(s.applyArguments(args, &error, &help), ok);
    if (!ok) {
        // A failure must always come with an error message.
        QVERIFY(!error.isEmpty());
        return;
    }
    QTEST(s.serverHost, "host");
    QTEST(s.serverPort, "port");
    QTEST(s.webBase, "webBase");
    QTEST(s.ipService, "ipService");
}

void tst_ShellParts::endProcessRequested()
{
    // The spy records every emission of requested from the shared instance. The test goes on after
    // both endProcess calls, so here they show up only as signals carrying their codes, in call
    // order.
    QSignalSpy requests(ProcessEnd::instance(), &ProcessEnd::requested);
    endProcess(0);
    endProcess(3);
    QList<int> codes;
    for (const QList<QVariant> &request : requests)
        codes << request.first().toInt();
    QCOMPARE(codes, (QList<int>{0, 3}));
}

void tst_ShellParts::tabCaption_data()
{
    // Captions of the form "N=Title" are split at the first '='. Only a whole number above zero
    // becomes "(N)", yet the part before the '=' is dropped from the title even when it is zero, a
    // fraction or not a number.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("countText");
    QTest::newRow("plain title") << QStringLiteral("Cari Ekstre") << QStringLiteral("Cari Ekstre")
                                 << QString();
    QTest::newRow("count") << QStringLiteral("12=Sepet") << QStringLiteral("Sepet")
                           << QStringLiteral("(12)");
    QTest::newRow("count zero") << QStringLiteral("0=Stok Listesi")
                                << QStringLiteral("Stok Listesi") << QString();
    QTest::newRow("fraction") << QStringLiteral("2.5=Bakiyeler") << QStringLiteral("Bakiyeler")
                              << QString();
    QTest::newRow("not a number") << QStringLiteral("on=Duyurular") << QStringLiteral("Duyurular")
                                  << QString();
    QTest::newRow("title keeps a second equals sign")
        << QStringLiteral("3=A=B") << QStringLiteral("A=B") << QStringLiteral("(3)");
}

void tst_ShellParts::tabCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, title);
    QFETCH(QString, countText);
    // A tab 120 by 45 with a 32 by 32 picture. For example, the picture's top is (45 - 32) / 2 =
    // 6.5, rounded to 6, and the title starts at 3 + 32 = 35, leaving a width of 120 - 35 = 85.
    const QRect tab(0, 0, 120, 45);
    const auto l = TabPainter::layout(tab, caption, QSize(32, 32));
    QCOMPARE(l.title, title);
    QCOMPARE(l.countText, countText);
    // The picture 3 pixels in, centred; the title right of it, 5 pixels off top and bottom.
    QCOMPARE(l.pictureRect, QRect(3, 6, 32, 32));
    QCOMPARE(l.titleRect, QRect(35, 5, 85, 35));
    // countRect is checked only in rows where a count is shown.
    if (!countText.isEmpty())
        QCOMPARE(l.countRect, QRect(37, 2, 81, 41));
}

// Counts strongly red pixels (red above 180, green and blue below 90) in the area. The loops
// include area.bottom() and area.right(), which QRect places at top + height - 1 and left + width
// - 1.
static int redPixels(const QImage &img, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                ++n;
        }
    }
    return n;
}

void tst_ShellParts::tabCountDrawnInRedOnlyWhenAboveZero_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("red");
    QTest::newRow("count") << QStringLiteral("7=Sepet") << true;
    QTest::newRow("zero") << QStringLiteral("0=Sepet") << false;
    QTest::newRow("none") << QStringLiteral("Sepet") << false;
    QTest::newRow("fraction") << QStringLiteral("7.25=Sepet") << false;
}

void tst_ShellParts::tabCountDrawnInRedOnlyWhenAboveZero()
{
    QFETCH(QString, caption);
    QFETCH(bool, red);
    // A white image the size of one tab, painted with an empty pixmap, so any red must come from
    // the count.
    QImage img(120, 45, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    TabPainter::paint(p, img.rect(), caption, QPixmap(), TabPainter::Normal, font);
    // Painting is ended before the pixels are read.
    p.end();
    // The count sits at the top right; the left part never carries red.
    const int topRight = redPixels(img, QRect(60, 0, 60, 22));
    QCOMPARE(topRight > 0, red);
    QCOMPARE(redPixels(img, QRect(0, 0, 40, 45)), 0);
}

void tst_ShellParts::pageControlHiddenTabAndShowHide()
{
    PageControl pc;
    pc.resize(300, 400);
    QWidget a, b, c;
    pc.addPage(&a, QStringLiteral("A"));
    pc.addPage(&b, QStringLiteral("B"));
    pc.addPage(&c, QStringLiteral("C"));
    // Tab B is hidden. Both spies are made before show(), and exactly one pageShown is expected
    // after the click, so showing the control must emit none.
    pc.setTabVisible(1, false);
    QSignalSpy shown(&pc, &PageControl::pageShown);
    QSignalSpy hidden(&pc, &PageControl::pageHidden);
    pc.show();
    // Waits until the window is on screen, so the tab rectangles have been laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&pc));

    // Two tabs of 120 fit a row of 300: the hidden one takes no place, so C is second.
    QVERIFY(pc.tabBar()->tabRect(1).isEmpty());
    QCOMPARE(pc.tabBar()->tabRect(2).top(), pc.tabBar()->tabRect(0).top());
    QTest::mouseClick(pc.tabBar(), Qt::LeftButton, {}, pc.tabBar()->tabRect(2).center());
    QCOMPARE(pc.currentIndex(), 2);
    QCOMPARE(shown.size(), 1);
    // pageShown carries the index of the page now shown, and pageHidden the index of the page that
    // was current before.
    QCOMPARE(shown.first().first().toInt(), 2);
    QCOMPARE(hidden.first().first().toInt(), 0);

    // Narrower than two tabs: one tab per row.
    pc.resize(200, 400);
    QTRY_VERIFY(pc.tabBar()->tabRect(2).top() > pc.tabBar()->tabRect(0).top());
}

// The counts of the start page's tabs stand beside their titles: the tab control makes the
// tab wide enough, the count's plate lies right of the title, and no red is drawn over it.
void tst_ShellParts::tabCountBesideTitle_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("stock list") << QStringLiteral("131=Stok Listesi");
    QTest::newRow("new products") << QStringLiteral("158=Yeni Ürünler");
    QTest::newRow("long count") << QStringLiteral("123456=Kampanyalı Ürünler");
    QTest::newRow("short title") << QStringLiteral("7=Sepet");
}

void tst_ShellParts::tabCountBesideTitle()
{
    QFETCH(QString, caption);
    // A bold font and a plain black 32 by 32 picture, so the count's red cannot come from the
    // picture.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    QPixmap picture(32, 32);
    picture.fill(Qt::black);

    PageControl pc;
    // The control is wide enough that both tabs fit in one row; the overlap check relies on that.
    pc.resize(1600, 200);
    pc.setTabFont(font);
    QWidget page, other;
    pc.addPage(&other, QStringLiteral("Sepet"), picture);
    pc.addPage(&page, caption, picture);
    const QRect tab = pc.tabBar()->tabRect(1);
    // The tab control must give the tab at least the width TabPainter asks for. The last argument
    // is passed as 120.
    QVERIFY(tab.width() >= TabPainter::preferredWidth(caption, QSize(32, 32), font, 120));
    QVERIFY(!tab.intersects(pc.tabBar()->tabRect(0))); // the tabs do not overlap

    // The same size placed at the origin, matching the image's own coordinates used for painting.
    const QRect local(QPoint(0, 0), tab.size());
    const auto place = TabPainter::placement(local, caption, QSize(32, 32), font);
    QVERIFY(!place.count.isEmpty());
    // The count starts to the right of the title's last column, so it cannot cover the title.
    QVERIFY2(place.count.left() > place.title.right(), qPrintable(caption));
    QVERIFY(local.contains(place.count));
    // The title needs no more room than it got.
    const QRect needed = QFontMetrics(font)
                             .boundingRect(place.title, Qt::AlignCenter | Qt::TextWordWrap,
                                           TabPainter::layout(local, caption, {}).title);
    QVERIFY2(needed.width() <= place.title.width(), qPrintable(caption));
    QVERIFY(needed.height() <= place.title.height());

    QImage img(tab.size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    TabPainter::paint(p, local, caption, picture, TabPainter::Normal, font);
    p.end();
    // No red from column 0 up to and including the title's last column, and some red inside the
    // count's plate.
    QCOMPARE(redPixels(img, QRect(0, 0, place.title.right() + 1, img.height())), 0);
    QVERIFY(redPixels(img, place.count) > 0);
}

QTEST_MAIN(tst_ShellParts)
#include "tst_shellparts.moc"
