// SPDX-License-Identifier: LicenseRef-Mervak
#include "support/testcertificates.h"

#include <QFile>
#include <QProcess>

namespace Mervak::Test {

namespace {

// Runs the openssl tool in the given folder, so relative file names in the arguments resolve
// there. Merged channels make the error message carry whatever openssl printed on either output.
// Failing to start, taking longer than a minute, crashing or exiting nonzero all return false with
// *error set.
bool openssl(const QString &folder, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2 %3")
                     .arg(arguments.join(u' '), process.errorString(),
                          QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

// A self-signed CA with an EC key (quick to make).
bool makeCa(const QString &folder, const QString &name, const QString &commonName, QString *error)
{
    // req -x509 makes the key and a self-signed certificate in one step. -nodes leaves the key
    // unencrypted so it can be read without a passphrase, and the two extensions mark the
    // certificate as a CA that may sign certificates and revocation lists.
    return openssl(folder,
                   {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                    QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                    QStringLiteral("-out"), name + QStringLiteral(".pem"), QStringLiteral("-days"),
                    QStringLiteral("30"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=") + commonName, QStringLiteral("-addext"),
                    QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                    QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                   error);
}

} // namespace

bool TestCertificates::make(QString *error)
{
    // Nothing can be written without the temporary folder, so its error is reported as is.
    if (!m_dir.isValid()) {
        *error = m_dir.errorString();
        return false;
    }
    const QString folder = m_dir.path();
    QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly)
        || extensions.write("subjectAltName=IP:127.0.0.1\n"
                            "basicConstraints=CA:FALSE\n"
                            "keyUsage=critical,digitalSignature\n"
                            "extendedKeyUsage=serverAuth\n")
               < 0) {
        *error = extensions.errorString();
        return false;
    }
    extensions.close();
    // The steps run in order and stop at the first failure, leaving that step's message in *error.
    // The server key and signing request must exist before the test CA signs them into server.pem,
    // and -CAcreateserial writes the serial file that signing needs.
    return makeCa(folder, QStringLiteral("ca"), QStringLiteral("Mervak Test CA"), error)
           && makeCa(folder, QStringLiteral("other-ca"), QStringLiteral("Baska Test CA"), error)
           && openssl(folder,
                      {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                       QStringLiteral("server.key"), QStringLiteral("-out"),
                       QStringLiteral("server.csr"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1")},
                      error)
           && openssl(folder,
                      {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                       QStringLiteral("server.csr"), QStringLiteral("-CA"),
                       QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                       QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                       QStringLiteral("server.pem"), QStringLiteral("-days"), QStringLiteral("30"),
                       QStringLiteral("-extfile"), QStringLiteral("server.ext")},
                      error);
}

QList<QSslCertificate> TestCertificates::ca() const
{
    // fromPath reads the PEM file, and an empty list comes back when the file is not there, as
    // before make() has succeeded.
    return QSslCertificate::fromPath(caFile());
}

QList<QSslCertificate> TestCertificates::otherCa() const
{
    return QSslCertificate::fromPath(otherCaFile());
}

QStringList TestCertificates::serverOptions() const
{
    return {QStringLiteral("--tls-cert"), serverCertificateFile(), QStringLiteral("--tls-key"),
            serverKeyFile()};
}

} // namespace Mervak::Test
