// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace Mervak::Test {

/*!
    Certificates made with the openssl tool in a temporary folder of their own: a test CA,
    a server certificate it issued for the loopback address 127.0.0.1 only (no host names),
    and a second CA that issued nothing the server holds.
*/
class TestCertificates
{
public:
    // Makes them; false with *error (what openssl said) when that fails.
    bool make(QString *error);

    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString otherCaFile() const { return m_dir.filePath(QStringLiteral("other-ca.pem")); }
    QString serverCertificateFile() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString serverKeyFile() const { return m_dir.filePath(QStringLiteral("server.key")); }

    QList<QSslCertificate> ca() const;
    QList<QSslCertificate> otherCa() const;
    // "--tls-cert FILE --tls-key FILE" for the server.
    QStringList serverOptions() const;

private:
    QTemporaryDir m_dir;
};

} // namespace Mervak::Test
