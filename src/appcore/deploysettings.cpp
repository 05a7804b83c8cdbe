// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/deploysettings.h"

#include "appcore/inifile.h"
#include "remote/serverconnection.h"
#include "remote/tlstrust.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Mervak {

namespace {

const char Section[] = "dagitim";

// Used for web bases that get page paths appended: "x" becomes "x/". An empty value stays empty
// rather than becoming "/".
QString withSlash(QString url)
{
    url = url.trimmed();
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

// Used for services whose paths are appended with their own slash ("<url>/ip"): "x//" becomes "x".
QString withoutSlash(QString url)
{
    url = url.trimmed();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

// Accepts only 1..65535. On any failure *port is left as it was, so the earlier port still counts.
bool parsePort(const QString &text, int *port)
{
    bool ok = false;
    const int p = text.trimmed().toInt(&ok);
    if (!ok || p < 1 || p > 65535)
        return false;
    *port = p;
    return true;
}

// "host", "host:port", "[v6]:port"; an address without a port keeps the current one.
bool parseHostPort(const QString &text, QString *host, int *port)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // A bracketed IPv6 address: "[::1]:8080" gives host "::1" and port 8080; "[::1]" alone keeps
    // the current port; a missing "]" fails.
    if (t.startsWith(QLatin1Char('['))) {
        const int close = t.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        *host = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        if (rest.isEmpty())
            return true;
        return rest.startsWith(QLatin1Char(':')) && parsePort(rest.mid(1), port);
    }
    const int colon = t.lastIndexOf(QLatin1Char(':'));
    // An address with several colons and no brackets is taken whole as an IPv6 host without a
    // port, e.g. "fe80::1".
    if (colon < 0 || t.count(QLatin1Char(':')) > 1) {
        *host = t;
        return true;
    }
    *host = t.left(colon);
    // "host:9091" gives host "host" and port 9091. ":9091" fails because its host part is empty.
    return !host->isEmpty() && parsePort(t.mid(colon + 1), port);
}

struct Entry
{
    const char *key; // in the deployment file and, with "--", on the command line
    const char *valueName;
    const char *description;
};

// Each key serves both as a deployment-file key and as the command-line option "--key".
// applyArguments applies them in this table order.
const Entry Entries[] = {
    {"server", "host[:port]", "Uygulama sunucusunun adresi (ve portu)"},
    {"port", "port", "Uygulama sunucusunun portu (varsayılan 9090)"},
    {"server-lan", "host", "Dağıtıcının iç ağında uygulama sunucusunun adresi"},
    {"own-ip", "ipv4", "Dağıtıcının kendi dış IPv4 adresi"},
    {"ip-service", "url", "Dış IP adresini veren servis (GET <url>/ip)"},
    {"ip-attempts", "n", "Dış IP adresi isteğinin deneme sayısı"},
    {"download-host", "url", "Yeni sürümün indirileceği adres (<url>/exe/MervakSetup.exe)"},
    {"web-base", "url", "Dağıtıcının web sayfalarının temel adresi"},
    {"web-base-lan", "url", "İç ağdan web sayfalarının temel adresi"},
    {"card-payment", "url", "Sanal pos ödeme sayfası"},
    {"web-site", "address", "Dağıtıcının web sitesi (menüde görünür)"},
    {"call-timeout", "seconds", "Yanıt vermeyen sunucunun beklendiği süre (varsayılan 20 sn)"},
    {"tls", "0|1", "Uygulama sunucusuna TLS ile bağlanır (tls-ca verildiğinde kendiliğinden)"},
    {"tls-ca", "file",
     "Sunucu sertifikasını veren kuruluşun sertifikası (PEM); verilmezse sistemin kuruluşları"},
};

// Dispatches on the key exactly as given; applyFile lowercases file keys first. It returns false
// with *error set, when error is given, for a bad value or an unknown key.
bool applyEntry(DeploySettings *s, const QString &key, const QString &value, QString *error)
{
    auto bad = [&] {
        if (error)
            *error = QStringLiteral("Geçersiz değer: %1=%2").arg(key, value);
        return false;
    };
    if (key == QLatin1String("server")) {
        if (!parseHostPort(value, &s->serverHost, &s->serverPort))
            return bad();
    } else if (key == QLatin1String("port")) {
        if (!parsePort(value, &s->serverPort))
            return bad();
    } else if (key == QLatin1String("server-lan")) {
        s->serverLanHost = value.trimmed();
    } else if (key == QLatin1String("own-ip")) {
        s->ownPublicIp = value.trimmed();
    } else if (key == QLatin1String("ip-service")) {
        s->ipService = withoutSlash(value);
    } else if (key == QLatin1String("ip-attempts")) {
        bool ok = false;
        const int n = value.trimmed().toInt(&ok);
        // Attempts must be 1..100, so "0" or "abc" is rejected and the earlier count stays.
        if (!ok || n < 1 || n > 100)
            return bad();
        s->ipAttempts = n;
    } else if (key == QLatin1String("download-host")) {
        s->downloadHost = withoutSlash(value);
    } else if (key == QLatin1String("web-base")) {
        s->webBase = withSlash(value);
    } else if (key == QLatin1String("web-base-lan")) {
        s->webBaseLan = withSlash(value);
    } else if (key == QLatin1String("card-payment")) {
        s->cardPaymentPage = value.trimmed();
    } else if (key == QLatin1String("web-site")) {
        s->webSite = value.trimmed();
    } else if (key == QLatin1String("call-timeout")) {
        bool ok = false;
        const int n = value.trimmed().toInt(&ok);
        // The time-out must be 1..600 seconds; the value is stored in seconds and converted by
        // applyDeployment.
        if (!ok || n < 1 || n > 600)
            return bad();
        s->callTimeoutSeconds = n;
    } else if (key == QLatin1String("tls")) {
        // After lowercasing, "TRUE" counts as true. The English and Turkish yes/no words are
        // accepted, and anything else is a bad value.
        const QString v = value.trimmed().toLower();
        if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("evet"))
            s->tls = true;
        else if (v == QLatin1String("0") || v == QLatin1String("false")
                 || v == QStringView(u"hayır"))
            s->tls = false;
        else
            return bad();
    } else if (key == QLatin1String("tls-ca")) {
        s->tlsCaFile = value.trimmed();
    } else {
        if (error)
            *error = QStringLiteral("Bilinmeyen ayar: %1").arg(key);
        return false;
    }
    return true;
}

// A function-local static built on first use from the built-in values, so Deployment() called
// before setDeployment() still answers usable settings.
DeploySettings &current()
{
    static DeploySettings settings = DeploySettings::builtIn();
    return settings;
}

// Empty means no override, and systemFile() then picks the platform path.
QString &systemFileOverride()
{
    static QString path;
    return path;
}

} // namespace

DeploySettings DeploySettings::builtIn()
{
    DeploySettings s;
    s.serverHost = QStringLiteral("b2b.mervak.com.tr");
    s.serverLanHost = QStringLiteral("192.168.1.10");
    s.serverPort = 9090;
    s.ownPublicIp = QStringLiteral("203.0.113.10");
    s.ipService = QStringLiteral("https://ip.mervak.com.tr");
    s.downloadHost = QStringLiteral("https://indir.mervak.com.tr");
    s.webBase = QStringLiteral("https://b2b.mervak.com.tr/");
    s.webBaseLan = QStringLiteral("http://192.168.1.10/");
    s.cardPaymentPage = QStringLiteral("https://odeme.mervak.com.tr/morlenkart.html");
    s.webSite = QStringLiteral("www.mervak.com.tr");
    return s;
}

QString DeploySettings::systemFile()
{
    if (!systemFileOverride().isEmpty())
        return systemFileOverride();
#ifdef Q_OS_WIN
    const QString programData = qEnvironmentVariable("ProgramData");
    // Without ProgramData there is no system-wide path. The empty answer makes loadDeployment skip
    // that step.
    if (programData.isEmpty())
        return QString();
    return QDir::fromNativeSeparators(programData) + QStringLiteral("/Mervak/")
           + deploymentFileName();
#else
    return QStringLiteral("/etc/mervak/") + deploymentFileName();
#endif
}

void DeploySettings::setSystemFile(const QString &path)
{
    systemFileOverride() = path;
}

// Returns false only when the file cannot be read. A readable file without a [dagitim] section, or
// with only bad entries, returns true and changes nothing.
bool DeploySettings::applyFile(const QString &path)
{
    IniFile ini(path);
    if (!ini.load())
        return false;
    const QString section = QString::fromLatin1(Section);
    for (const QString &key : ini.keys(section)) {
        const QString value = ini.value(section, key);
        // A broken entry of the file is skipped; the other entries still count.
        applyEntry(this, key.toLower(), value, nullptr);
    }
    return true;
}

// Help, version, config and every table entry are declared, so the parser rejects any other
// option. The values of config and version are not applied here.
bool DeploySettings::applyArguments(const QStringList &arguments, QString *error, QString *helpText)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Mervak B2B"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Bu yardımı gösterir"));
    parser.addOption(help);
    // Answered by the program before it starts; listed here so that the help names it.
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Sürümü gösterir")));
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Dağıtım dosyası (varsayılan: programın "
                                                   "yanındaki mervak-b2b.ini)"),
                                    QStringLiteral("file"));
    parser.addOption(config);
    for (const Entry &e : Entries) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(e.key),
                                            QString::fromUtf8(e.description),
                                            QString::fromLatin1(e.valueName)));
    }
    if (!parser.parse(arguments)) {
        if (error)
            *error = parser.errorText();
        return false;
    }
    // With --help only the help text is produced and no entry is applied. It returns true so the
    // caller can show that text.
    if (parser.isSet(help)) {
        if (helpText)
            *helpText = parser.helpText();
        return true;
    }
    // The order of the table, so that --server host:port and a later --port combine.
    for (const Entry &e : Entries) {
        const QString key = QString::fromLatin1(e.key);
        // Stops at the first bad value. Entries applied before it have changed *this, but
        // loadDeployment then returns without copying anything to *out.
        if (parser.isSet(key) && !applyEntry(this, key, parser.value(key), error))
            return false;
    }
    return true;
}

bool loadDeployment(const QStringList &arguments, DeploySettings *out, QString *error,
                    QString *helpText)
{
    DeploySettings s = DeploySettings::builtIn();
    // The machine's settings first: the installation's own file refines them.
    const QString systemFile = DeploySettings::systemFile();
    if (!systemFile.isEmpty() && QFileInfo::exists(systemFile))
        s.applyFile(systemFile);
    QString file;
    // --config is found by hand before the parser runs because its file must be applied before the
    // command-line entries. The spaced form wins; among several "--config=" forms the last counts;
    // a trailing "--config" without a value falls through to the loop.
    const int at = arguments.indexOf(QStringLiteral("--config"));
    if (at >= 0 && at + 1 < arguments.size()) {
        file = arguments.at(at + 1);
    } else {
        for (const QString &a : arguments) {
            if (a.startsWith(QLatin1String("--config=")))
                file = a.mid(9);
        }
    }
    if (!file.isEmpty()) {
        // A file named explicitly must be readable, or the start fails. The system file and the
        // file beside the executable are simply skipped when they are absent.
        if (!s.applyFile(file)) {
            if (error)
                *error = QStringLiteral("Dağıtım dosyası okunamadı: %1").arg(file);
            return false;
        }
    } else if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath())
                                   .filePath(DeploySettings::deploymentFileName());
        if (QFileInfo::exists(beside))
            s.applyFile(beside);
    }
    // The command line comes last, so it overrides both files.
    if (!s.applyArguments(arguments, error, helpText))
        return false;
    // The CA file is read only after every layer, so a tls-ca value from any layer counts. On
    // failure *out is left untouched.
    if (!s.tlsCaFile.isEmpty() && !loadCaCertificates(s.tlsCaFile, &s.tlsCaCertificates, error))
        return false;
    *out = s;
    return true;
}

const DeploySettings &Deployment()
{
    return current();
}

void setDeployment(const DeploySettings &settings)
{
    current() = settings;
}

void applyDeployment(const DeploySettings &settings, ServerConnection *connection)
{
    connection->Port = QString::number(settings.serverPort);
    // The time-out is converted from seconds to milliseconds: the default 20 becomes 20000.
    connection->callTimeoutMs = settings.callTimeoutSeconds * 1000;
    // useTls() rather than tls, so naming a CA file alone turns TLS on.
    connection->useTls = settings.useTls();
    connection->tlsCaCertificates = settings.tlsCaCertificates;
}

} // namespace Mervak
