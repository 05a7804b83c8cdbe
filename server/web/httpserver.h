// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>

namespace Mervak::Server {

class HttpConnection;

/*!
    What one web port takes from its callers. A connection beyond a cap is closed at once; a
    request beyond a size is answered 414, 431 or 413 and its connection closed; a request
    not started within the idle time is closed without an answer, one whose header block
    (or, after it, whose body) does not arrive within the header time gets 408 and is
    closed.
*/
struct HttpLimits
{
    int maxConnections = 256;
    int maxConnectionsPerAddress = 32;
    int idleTimeoutMs = 15000;
    int headerTimeoutMs = 10000;
    qsizetype maxRequestLine = 8 * 1024; // method, address and version
    qsizetype maxHeaderBlock = 32 * 1024;
    int maxHeaders = 100;
    qsizetype maxBody = 64 * 1024;
};

struct HttpRequest
{
    QByteArray method; // as sent: "GET", "HEAD", "POST" ...
    QUrl url;          // path and query of the request line
    QString path;      // decoded
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;
    QHostAddress remoteAddress; // an IPv4 caller as IPv4, also on a dual-stack socket
    QString addressKey;         // what the caps and rate limits count by (addressKey())

    QByteArray header(const QByteArray &lowerCaseName) const;
    bool isGetOrHead() const { return method == "GET" || method == "HEAD"; }
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    HttpResponse() = default;
    HttpResponse(int code, const QByteArray &type, const QByteArray &content)
        : status(code)
        , contentType(type)
        , body(content)
    {}
    void setHeader(const QByteArray &name, const QByteArray &value)
    {
        headers.append({name, value});
    }
};

// What caps and rate limits count an address by: an IPv4 address as it is, an IPv6 address
// by its /64 network (one subscriber gets a whole /64, so single addresses would count nothing).
QString addressKey(const QHostAddress &address);

/*!
    A small HTTP/1.1 server that owns its connections: it takes requests with a
    Content-Length body only (411 for any Transfer-Encoding), one after another on a
    connection (pipelined ones in turn), answers each through the handler on this thread,
    and closes after a response when the request asked for it ("Connection: close") or came
    as HTTP/1.0. HEAD gets the headers of GET. The headers given to setCommonHeaders() go
    with every response. With a TLS configuration every connection is TLS.
*/
class HttpServer : public QTcpServer
{
public:
    using Handler = std::function<HttpResponse(const HttpRequest &request)>;

    HttpServer(const HttpLimits &limits, Handler handler, QObject *parent = nullptr);
    ~HttpServer() override;

    void setTls(const QSslConfiguration &tls) { m_tls = tls; }
    void setCommonHeaders(const QList<QPair<QByteArray, QByteArray>> &headers)
    {
        m_commonHeaders = headers;
    }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    friend class HttpConnection;

    bool admit(const QString &key, const QHostAddress &peer);
    void release(HttpConnection *connection, const QString &key);
    void logRefusal(const QHostAddress &peer, const QString &why);

    HttpLimits m_limits;
    Handler m_handler;
    std::optional<QSslConfiguration> m_tls;
    QList<QPair<QByteArray, QByteArray>> m_commonHeaders;
    QSet<HttpConnection *> m_connections;
    QHash<QString, int> m_byAddress;
    int m_total = 0;
    bool m_closing = false;
    // A flood of refused connections is logged as one line a second with a count.
    qint64 m_lastRefusalLogMs = -1000000;
    int m_refusalsNotLogged = 0;
};

} // namespace Mervak::Server
