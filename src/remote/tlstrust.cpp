// SPDX-License-Identifier: LicenseRef-Mervak
#include "remote/tlstrust.h"

#include <QFile>
#include <QSslSocket>

namespace Mervak {

QSslConfiguration clientTlsConfiguration(const QList<QSslCertificate> &caCertificates)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // A private issuer replaces the system's list: a certificate some public issuer made
    // for the same name must not pass for the distributor's server.
    if (!caCertificates.isEmpty())
        configuration.setCaCertificates(caCertificates);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

bool loadCaCertificates(const QString &file, QList<QSslCertificate> *certificates, QString *error)
{
    QFile text(file);
    if (!text.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Sertifika dosyası okunamadı: %1").arg(file);
        return false;
    }
    QList<QSslCertificate> read = QSslCertificate::fromData(text.readAll(), QSsl::Pem);
    read.removeIf([](const QSslCertificate &c) { return c.isNull(); });
    if (read.isEmpty()) {
        *error = QStringLiteral("Sertifika dosyasında PEM sertifikası yok: %1").arg(file);
        return false;
    }
    *certificates = read;
    return true;
}

} // namespace Mervak
