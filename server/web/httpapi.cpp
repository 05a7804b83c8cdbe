// SPDX-License-Identifier: LicenseRef-Mervak
#include "web/httpapi.h"

#include "framework/calllog.h"
#include "store/orderfeed.h"
#include "store/store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace Mervak::Server {

namespace {

// The trailing slash keeps "/api/v1x" from being claimed; handles() accepts the bare "/api/v1"
// separately.
const QString kPrefix = QStringLiteral("/api/v1/");
// The most orders one page of the feed holds.
constexpr int MaxPage = 500;
// The page size used when the request has no limit parameter.
constexpr int DefaultPage = 100;
// Counted in QString characters, before trimming, so 250 characters plus surrounding spaces are
// refused.
constexpr int MaxTracking = 250;

// Every JSON answer, errors included, carries no-store, so browsers and proxies keep no copy of
// order data.
HttpResponse json(int status, const QJsonObject &body)
{
    HttpResponse response(status, QByteArrayLiteral("application/json; charset=utf-8"),
                          QJsonDocument(body).toJson(QJsonDocument::Compact));
    response.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    return response;
}

HttpResponse failure(int status, const QString &text)
{
    return json(status, QJsonObject{{QStringLiteral("error"), text}});
}

HttpResponse unauthorized(const QString &text)
{
    HttpResponse response = failure(401, text);
    response.setHeader(QByteArrayLiteral("WWW-Authenticate"),
                       QByteArrayLiteral("Bearer realm=\"mervak\""));
    return response;
}

// Retry-After is in whole seconds, rounded up and at least 1: a wait of 1500 ms gives
// (1500+999)/1000 = 2, and 1 ms gives 1.
HttpResponse tooMany(qint64 waitMs)
{
    HttpResponse response = failure(429, QStringLiteral("Çok fazla istek; biraz sonra deneyiniz."));
    response.setHeader(QByteArrayLiteral("Retry-After"),
                       QByteArray::number(qMax<qint64>(1, (waitMs + 999) / 1000)));
    return response;
}

HttpResponse wrongMethod(const QByteArray &allowed)
{
    HttpResponse response = failure(405, QStringLiteral("Bu adres bu istek yöntemini almaz."));
    response.setHeader(QByteArrayLiteral("Allow"), allowed);
    return response;
}

// Only the first seven bytes are compared case-insensitively, so "bearer abc" and "BEARER abc"
// both give "abc". A missing header, another scheme or "Bearer" with nothing after it gives an
// empty key, which handle() treats as no key.
QByteArray bearerKey(const HttpRequest &request)
{
    const QByteArray value = request.header("authorization").trimmed();
    if (!value.left(7).toLower().startsWith("bearer "))
        return {};
    return value.mid(7).trimmed();
}

// Gives both the machine name of the state and its readable text, so clients need no table of
// their own.
QJsonObject progressJson(const OrderProgress &p)
{
    return {{QStringLiteral("orderNo"), p.orderNo},
            {QStringLiteral("status"), orderStateName(p.state)},
            {QStringLiteral("statusText"), orderStateText(p.state)},
            {QStringLiteral("tracking"), p.tracking}};
}

} // namespace

// Both limiters are built with the same count per 60000 ms window. One is keyed by key name for
// accepted calls, the other by the connection's address key for failed authentications.
HttpApi::HttpApi(Store &store, int callsPerMinute)
    : m_store(store)
    , m_callsByKey(callsPerMinute, 60 * 1000)
    , m_failuresByAddress(callsPerMinute, 60 * 1000)
{}

bool HttpApi::handles(const QString &path)
{
    return path == QLatin1String("/api/v1") || path.startsWith(kPrefix);
}

// The steps run in a fixed order. The OpenAPI document is served before any key is looked at. An
// address with too many failed keys is refused before the store is asked. A store failure gives
// 503 without counting against the address. A missing or unknown key is counted against the
// address. A known key is counted against its name before routing. Whatever the outcome, one log
// line records the key name or "-", never the key.
HttpResponse HttpApi::handle(const HttpRequest &request)
{
    QElapsedTimer timer;
    timer.start();
    QString keyName = QStringLiteral("-");
    HttpResponse response;
    if (request.path == QLatin1String("/api/v1/openapi.json")) {
        if (!request.isGetOrHead()) {
            response = wrongMethod(QByteArrayLiteral("GET, HEAD"));
        } else {
            QFile file(QStringLiteral(":/mervak/api/openapi.json"));
            file.open(QIODevice::ReadOnly);
            response = HttpResponse(200, QByteArrayLiteral("application/json; charset=utf-8"),
                                    file.readAll());
        }
    } else if (const qint64 refusedMs = m_failuresByAddress.waitMs(request.addressKey)) {
        // An address that keeps bringing wrong keys is not answered for a while.
        response = tooMany(refusedMs);
    } else {
        const QByteArray key = bearerKey(request);
        std::optional<ApiKeyInfo> info;
        bool storeDown = false;
        try {
            // An empty key never reaches the store, so a request without the header costs no
            // lookup.
            if (!key.isEmpty())
                info = m_store.apiKey(QString::fromUtf8(key));
        } catch (const StoreError &) {
            storeDown = true;
        }
        // A store outage is not the client's fault, so it is not recorded against the address.
        if (storeDown) {
            response = failure(503, QStringLiteral("Veritabanına şu anda ulaşılamıyor."));
        } else if (!info) {
            // An empty key and an unknown key both count here, so an address probing without a
            // header is throttled just like one guessing keys.
            m_failuresByAddress.acquire(request.addressKey);
            response = unauthorized(key.isEmpty() ? QStringLiteral("API anahtarı gerekli.")
                                                  : QStringLiteral("API anahtarı geçersiz."));
        } else {
            keyName = info->name;
            // Limits are per key name, so all clients sharing one key share its calls per minute.
            if (const qint64 wait = m_callsByKey.acquire(info->name))
                response = tooMany(wait);
            else
                response = route(request, info->scopes);
        }
    }
    // Method and path are cut to 10 and 200 characters, and only error bodies are logged, at most
    // 200 bytes. The duration is turned from nanoseconds into milliseconds.
    logCall(request.remoteAddress.toString(),
            QStringLiteral("API %1 %2 key=%3 -> %4")
                .arg(QString::fromLatin1(request.method.left(10)), request.path.left(200), keyName)
                .arg(response.status),
            double(timer.nsecsElapsed()) / 1e6,
            response.status >= 400 ? QString::fromUtf8(response.body.left(200)) : QString());
    return response;
}

// The checks come in a fixed order: an unknown path gives 404 before the method is checked, a
// wrong method gives 405 before the scope is checked, and a missing "orders" scope gives 403
// before the store is touched. A StoreError from any of the three handlers is answered with 409
// and the store's own text.
HttpResponse HttpApi::route(const HttpRequest &request, const QStringList &scopes)
{
    // At most nine digits keeps toInt() within int: the largest number, 999999999, is below 2^31.
    static const QRegularExpression orderCall(
        QStringLiteral("^/api/v1/orders/([0-9]{1,9})/(ack|status)$"));
    const QString &path = request.path;
    const bool list = path == QLatin1String("/api/v1/orders");
    const QRegularExpressionMatch match = orderCall.match(path);
    if (!list && !match.hasMatch())
        return failure(404, QStringLiteral("Böyle bir API adresi yok."));
    if (list && !request.isGetOrHead())
        return wrongMethod(QByteArrayLiteral("GET, HEAD"));
    if (!list && request.method != "POST")
        return wrongMethod(QByteArrayLiteral("POST"));
    if (!scopes.contains(QLatin1String("orders")))
        return failure(403, QStringLiteral("Bu anahtarın siparişler yetkisi yok."));
    try {
        if (list)
            return orders(request);
        const int orderNo = match.captured(1).toInt();
        // An order the store finds no customer for gives 404 before acknowledge or status can
        // touch it.
        if (!m_store.customerOf(CustomerRecord::Order, orderNo))
            return failure(404, QStringLiteral("Sipariş bulunamadı (Sipariş No: %1).").arg(orderNo));
        if (match.captured(2) == QLatin1String("ack"))
            return acknowledge(orderNo);
        return reportStatus(orderNo, request);
    } catch (const StoreError &error) {
        return failure(409, error.text());
    }
}

// Feed paging works with a cursor. "since" is a position in the feed, and "next" is the position
// of the last order returned, or "since" again when the page is empty, so a client simply repeats
// with the value it got back.
HttpResponse HttpApi::orders(const HttpRequest &request)
{
    bool ok = true;
    const QString sinceText = request.query.queryItemValue(QStringLiteral("since"));
    // ok stays true when the parameter is absent. "-5" parses but is refused by since < 0, and
    // "abc" sets ok to false.
    const qint64 since = sinceText.isEmpty() ? 0 : sinceText.toLongLong(&ok);
    if (!ok || since < 0)
        return failure(400, QStringLiteral("since: 0 ya da daha büyük bir konum bekleniyordu."));
    const QString limitText = request.query.queryItemValue(QStringLiteral("limit"));
    // ok is reused from the since check, so it must be reset by toInt() here; an empty limit skips
    // the parse, and ok is still true from above.
    const int limit = limitText.isEmpty() ? DefaultPage : limitText.toInt(&ok);
    if (!ok || limit < 1 || limit > MaxPage)
        return failure(400, QStringLiteral("limit: 1 ile %1 arası bekleniyordu.").arg(MaxPage));
    const QList<FeedOrder> feed = m_store.orderFeed(since, limit);
    QJsonArray list;
    for (const FeedOrder &o : feed)
        list.append(feedOrderJson(o));
    // "more" is true whenever the page came back full, so with exactly 100 orders left and limit
    // 100 it is true and the next call returns an empty page.
    return json(200, {{QStringLiteral("orders"), list},
                      {QStringLiteral("next"), feed.isEmpty() ? since : feed.constLast().position},
                      {QStringLiteral("more"), feed.size() == limit}});
}

// The store's result after the acknowledgement is returned as it is, so the client sees the
// order's state at once.
HttpResponse HttpApi::acknowledge(int orderNo)
{
    return json(200, progressJson(m_store.acknowledgeOrder(orderNo)));
}

// The body must be a JSON object whose "status" is a state reportableOrderState accepts.
// "tracking" is optional and is stored trimmed.
HttpResponse HttpApi::reportStatus(int orderNo, const HttpRequest &request)
{
    QJsonParseError error{};
    const QJsonDocument body = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !body.isObject())
        return failure(400, QStringLiteral("Gövde bir JSON nesnesi olmalı."));
    const QJsonObject object = body.object();
    const int state = reportableOrderState(object.value(QStringLiteral("status")).toString());
    // Zero means the text named no state a client may report: a missing status and unknown words
    // alike.
    if (!state)
        return failure(400, QStringLiteral("status: preparing, shipped, delivered ya da "
                                           "cancelled bekleniyordu."));
    const QJsonValue tracking = object.value(QStringLiteral("tracking"));
    // An absent or null tracking becomes an empty string through toString(). A number or an object
    // is refused, and so is a string longer than MaxTracking.
    if ((!tracking.isUndefined() && !tracking.isNull() && !tracking.isString())
        || tracking.toString().size() > MaxTracking)
        return failure(400, QStringLiteral("tracking en fazla %1 karakterlik bir metin olmalı.")
                                .arg(MaxTracking));
    return json(200, progressJson(m_store.reportOrderProgress(orderNo, state,
                                                              tracking.toString().trimmed())));
}

} // namespace Mervak::Server
