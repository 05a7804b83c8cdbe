// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

namespace Mervak {

/*!
    Where this installation finds the distributor. Built-in values first; then the system-wide
    deployment file (systemFile()); then the deployment file "mervak-b2b.ini" beside the
    executable (section [dagitim] in both); then the command line. Each overrides what came
    before. Read once at start, before the main window is created.
*/
struct DeploySettings
{
    QString serverHost;    // the application server's public host name
    QString serverLanHost; // the same server inside the distributor's own network
    int serverPort = 9090;
    QString ownPublicIp; // the distributor's public IPv4: callers from it are inside
    QString ipService;   // what-is-my-IP service; GET <ipService>/ip answers the address
    int ipAttempts = 5;  // tries of the address request before it counts as empty
    int ipRetryPauseMs = 1000;
    QString downloadHost;        // installer: GET <downloadHost>/exe/MervakSetup.exe
    QString webBase;             // the distributor's web pages, ending with "/"
    QString webBaseLan;          // the same pages inside the distributor's network
    QString cardPaymentPage;     // the card-payment page
    QString webSite;             // the distributor's home page, also the menu caption
    int callTimeoutSeconds = 20; // a call whose server stays silent this long gives up
    bool tls = false;            // the method port speaks TLS (also when tlsCaFile is set)
    QString tlsCaFile;           // PEM issuers the server's certificate must come from
    // Read from tlsCaFile by loadDeployment; empty: the system's issuers. HTTPS requests
    // of the client trust the same.
    QList<QSslCertificate> tlsCaCertificates;

    // TLS on the method port: asked for, or implied by a CA file.
    bool useTls() const { return tls || !tlsCaFile.isEmpty(); }

    static DeploySettings builtIn();

    // Applies "key=value" entries of section [dagitim] of \a path; missing keys stay.
    bool applyFile(const QString &path);
    /*!
        Applies the command line. Returns false with \a error set for an unknown option or a
        bad value; \a helpText gets the usage text when --help was given.
    */
    bool applyArguments(const QStringList &arguments, QString *error, QString *helpText);

    static QString deploymentFileName() { return QStringLiteral("mervak-b2b.ini"); }
    /*!
        The file the distributor's IT staff installs for every user of a machine:
        /etc/mervak/mervak-b2b.ini, on Windows %ProgramData%\Mervak\mervak-b2b.ini.
    */
    static QString systemFile();
    // Tests read a file of their own instead (one that does not exist: none at all).
    static void setSystemFile(const QString &path);
};

// The settings the program runs with; set once at start.
const DeploySettings &Deployment();
void setDeployment(const DeploySettings &settings);

class ServerConnection;
// Host, port, call time-out and TLS of the deployment onto a connection.
void applyDeployment(const DeploySettings &settings, ServerConnection *connection);

/*!
    Builds the settings the way the program starts: built-in values, the system-wide file,
    the deployment file beside the executable (or the one named by --config), then
    \a arguments; then reads the CA file, and fails when it names one that cannot be read.
*/
bool loadDeployment(const QStringList &arguments, DeploySettings *out, QString *error,
                    QString *helpText);

} // namespace Mervak
