// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

namespace Mervak {

/*!
    The one trust rule of the client's TLS, for the method port and for its HTTPS requests
    alike: the server's certificate must be issued by one of caCertificates (the
    distributor's own issuers from the deployment's CA file) or, when that list is empty, by
    one the system trusts, and must name the host that was asked for.
*/
QSslConfiguration clientTlsConfiguration(const QList<QSslCertificate> &caCertificates);

// Reads the PEM certificates of a CA file; false with a Turkish *error when there are none.
bool loadCaCertificates(const QString &file, QList<QSslCertificate> *certificates, QString *error);

// What the dealer reads when the server's certificate was refused; the technical reason
// goes behind "Ayrıntılar".
inline const QString ServerIdentityMessage = QStringLiteral(
    "Sunucunun kimliği doğrulanamadı. Bağlantı güvenli olmadığı için kesildi; lütfen "
    "dağıtıcınıza bildirin.");

} // namespace Mervak
