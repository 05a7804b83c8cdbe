// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "framework/ratelimit.h"
#include "web/httpserver.h"

namespace Mervak::Server {

class Store;

/*!
    The HTTP API for the distributor's own systems under /api/v1/, on the web port: JSON in
    and out, every call but the OpenAPI document with "Authorization: Bearer <key>" of a key
    made by apikey-add. 401 for a missing, unknown or revoked key, 403 for a key without the
    call's scope, 429 beyond the calls a key (or an address whose keys fail) may make in a
    minute. Every call is logged with the key's name, never the key.
*/
class HttpApi
{
public:
    HttpApi(Store &store, int callsPerMinute);

    static bool handles(const QString &path);
    HttpResponse handle(const HttpRequest &request);

private:
    HttpResponse route(const HttpRequest &request, const QStringList &scopes);
    HttpResponse orders(const HttpRequest &request);
    HttpResponse acknowledge(int orderNo);
    HttpResponse reportStatus(int orderNo, const HttpRequest &request);

    Store &m_store;
    RateLimiter m_callsByKey;
    RateLimiter m_failuresByAddress;
};

} // namespace Mervak::Server
