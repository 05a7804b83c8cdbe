// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "framework/ratelimit.h"
#include "remote/wirecodec.h"
#include "web/httpserver.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSslConfiguration;

namespace Mervak::Server {

class Business;
class HttpApi;
class SharedSessions;
struct ServerConfig;

// What a payment taken by the demo card page says in the statement: no card was charged.
inline constexpr char SimulatedPaymentDescription[] = "Sanal pos deneme ödemesi (simülasyon)";

// The most one card payment may be, in kuruş: a typing slip must not book millions.
inline constexpr qint64 MaxCardPaymentKurus = 100'000'000; // 1.000.000,00 TL

/*!
    The distributor's web pages that the client opens, served on a port of their own:
    the caller's address ("/ip"), the installer ("/exe/MervakSetup.exe"), the request form
    ("/formmailgonder.aspx"), the card-payment page ("/morlenkart.html": a simulated payment
    in demo mode, otherwise only the note that no payment provider is set up), item pictures
    ("/resim/<stokno>.jpg") and a home page.

    The port takes only what these pages need (HttpLimits from the server's options). The
    card page answers only a caller that brings the session token of a signed-in user who
    may act for the customer; the request form and the payments are limited by address and
    by computer or customer. Lives on the thread that created it.
*/
class WebServer : public QObject
{
public:
    // sessions: where the method port keeps its sessions, read to admit the card page.
    WebServer(Business &business, SharedSessions *sessions, const ServerConfig &config,
              QObject *parent = nullptr);
    ~WebServer() override;

    // Listens; port 0 picks a free one. Returns false with a reason when it cannot. With
    // tls the pages are served over HTTPS only.
    bool listen(const QHostAddress &address, quint16 port, QString *error = nullptr,
                const QSslConfiguration *tls = nullptr);
    quint16 port() const { return m_port; }

private:
    HttpResponse handle(const HttpRequest &request);
    HttpResponse homePage();
    HttpResponse requestForm(const HttpRequest &request);
    HttpResponse cardPayment(const HttpRequest &request);
    HttpResponse picture(const QString &name);
    // The caller of a live session whose user and computer may still sign in.
    std::optional<Wire::Caller> signedIn(const QString &token, const HttpRequest &request);

    Business &m_business;
    SharedSessions *m_sessions;
    const int m_sessionIdleMs;
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<HttpApi> m_api; // /api/v1/
    quint16 m_port = 0;

    // Request forms: by address an hour, by computer ID a day. Card payments tried: by
    // address and by customer, an hour.
    RateLimiter m_formsByAddress{5, 3600 * 1000};
    RateLimiter m_formsByComputer{3, 24 * 3600 * 1000};
    RateLimiter m_paymentsByAddress{10, 3600 * 1000};
    RateLimiter m_paymentsByCustomer{5, 3600 * 1000};
};

} // namespace Mervak::Server
