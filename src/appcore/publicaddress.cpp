// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/publicaddress.h"

#include "appcore/deploysettings.h"
#include "remote/tlstrust.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace Mervak {

namespace {

// One GET to the service's /ip; the trimmed body is answered only without time-out or error, with
// status 200, and when it parses as an IP address. A failed TLS handshake writes the URL and error
// text through refusedIdentity, which must not be null.
QString askOnce(QNetworkAccessManager &manager, const PublicAddressRequest &request,
                QString *refusedIdentity)
{
    QNetworkRequest req(QUrl(request.service + QStringLiteral("/ip")));
    // Redirects are followed unless they lead from https to http.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setSslConfiguration(clientTlsConfiguration(request.caCertificates));
    QNetworkReply *reply = manager.get(req);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // Connecting may take its time; once the request is out, the answer must come quickly.
    QObject::connect(reply, &QNetworkReply::requestSent, &loop,
                     [&] { timer.start(request.readTimeoutMs); });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop,
                     [&] { timer.start(request.readTimeoutMs); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The connect time-out lasts until the request is sent; then each sent request or arriving
    // chunk restarts the timer with the read time-out, so that limit applies to each gap. A
    // time-out aborts the reply, whose finished signal ends the loop.
    timer.start(request.connectTimeoutMs);
    if (!reply->isFinished())
        loop.exec();
    timer.stop();

    QString answer;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!timedOut && reply->error() == QNetworkReply::NoError && status == 200)
        answer = QString::fromUtf8(reply->readAll()).trimmed();
    if (reply->error() == QNetworkReply::SslHandshakeFailedError)
        *refusedIdentity = QStringLiteral("%1: %2").arg(req.url().toDisplayString(),
                                                        reply->errorString());
    reply->deleteLater();
    // A captive portal or an error page is not an address.
    if (!answer.isEmpty() && QHostAddress(answer).isNull())
        answer.clear();
    return answer;
}

} // namespace

// Both time-outs keep the struct's defaults.
PublicAddressRequest PublicAddressRequest::fromDeployment()
{
    PublicAddressRequest r;
    r.service = Deployment().ipService;
    r.attempts = Deployment().ipAttempts;
    r.retryPauseMs = Deployment().ipRetryPauseMs;
    r.caCertificates = Deployment().tlsCaCertificates;
    return r;
}

QString fetchPublicAddress(const PublicAddressRequest &request, QString *refusedIdentity)
{
    QNetworkAccessManager manager;
    // With attempts at zero or below no request is made and the answer is empty. Pauses fall only
    // between attempts: 5 attempts of 1000 ms pause sleep at most 4 seconds.
    for (int attempt = 1; attempt <= request.attempts; ++attempt) {
        QString refused;
        const QString answer = askOnce(manager, request, &refused);
        if (!answer.isEmpty())
            return answer;
        // The same certificate would be refused again.
        if (!refused.isEmpty()) {
            if (refusedIdentity)
                *refusedIdentity = refused;
            return {};
        }
        if (attempt < request.attempts)
            QThread::msleep(unsigned(request.retryPauseMs));
    }
    return {};
}

} // namespace Mervak
