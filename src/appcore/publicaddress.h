// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

namespace Mervak {

struct PublicAddressRequest
{
    QString service; // base address; the request is GET <service>/ip
    int connectTimeoutMs = 15000;
    int readTimeoutMs = 1500;
    int attempts = 5; // then the address counts as empty
    int retryPauseMs = 1000;
    QList<QSslCertificate> caCertificates; // for an https service; empty: the system's

    static PublicAddressRequest fromDeployment();
};

/*!
    Asks the what-is-my-IP service for this machine's public address and answers it trimmed.
    A failed attempt (no connection, a time-out, an answer other than 200, an answer that is
    not an IP address) is repeated after the pause; after the last attempt the answer is
    empty. A service whose certificate is refused is not asked again: the answer is empty
    and \a refusedIdentity gets the reason. Blocking: call it on a worker.
*/
QString fetchPublicAddress(const PublicAddressRequest &request, QString *refusedIdentity = nullptr);

} // namespace Mervak
