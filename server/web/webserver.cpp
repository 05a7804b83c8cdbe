// SPDX-License-Identifier: LicenseRef-Mervak
#include "web/webserver.h"

#include "framework/serverconfig.h"
#include "framework/sessiontable.h"
#include "handlers/access.h"
#include "handlers/business.h"
#include "handlers/methodargs.h"
#include "remote/displayformat.h"
#include "remote/remoteerror.h"
#include "store/store.h"
#include "web/httpapi.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QSslConfiguration>

namespace Mervak::Server {

namespace {

// Content type of every page built by html() and privateHtml(); plain() and the picture and
// installer answers set their own.
const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");

// The one style sheet of every page, inline; the pages' policy allows exactly this text.
const QString kStyle = QStringLiteral(
    "body{font-family:Tahoma,Arial,sans-serif;background:#f3f4f8;margin:0;color:#222}"
    "header{background:#161863;color:#fff;padding:14px "
    "24px;font-size:20px;font-weight:bold}"
    "main{max-width:760px;margin:24px auto;background:#fff;padding:20px 28px;"
    "border-radius:6px;box-shadow:0 1px 4px #bbb}"
    "label{display:block;margin-top:10px;font-weight:bold}"
    "input,textarea,select{width:100%;padding:6px;box-sizing:border-box}"
    "button{margin-top:16px;padding:8px 24px;background:#161863;color:#fff;border:0;"
    "border-radius:4px;font-weight:bold}"
    ".hata{color:#b00;font-weight:bold}.tamam{color:#070;font-weight:bold}"
    "td{padding:4px 10px}");

// Sent with every answer. The pages run no script, load nothing, post only to this site
// and are never shown inside another page's frame (the client shows them in a view or a
// browser of their own).
QList<QPair<QByteArray, QByteArray>> securityHeaders()
{
    // The policy names the style sheet by its SHA-256 in base64, computed from kStyle at run time.
    // An edit to kStyle therefore needs no change here, but any other style text on a page is
    // blocked by the browser.
    const QByteArray styleHash
        = QCryptographicHash::hash(kStyle.toUtf8(), QCryptographicHash::Sha256).toBase64();
    // Each response gets these four headers through setCommonHeaders() in the constructor,
    // including errors, the API and pictures.
    return {{QByteArrayLiteral("Content-Security-Policy"),
             QByteArrayLiteral("default-src 'none'; style-src 'sha256-") + styleHash
                 + QByteArrayLiteral("'; form-action 'self'; frame-ancestors 'none'; "
                                     "base-uri 'none'")},
            {QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")},
            {QByteArrayLiteral("X-Frame-Options"), QByteArrayLiteral("DENY")},
            {QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer")}};
}

// Qt's toHtmlEscaped turns <, >, & and " into entities. It is applied to every value that came
// from a caller or the store before it enters markup, including values inside attribute quotes.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// The title goes through esc() once and fills both %1 places, in <title> and in <header>. The body
// is inserted as it is, so callers must pass markup whose own values are already escaped. The
// multi-argument arg() substitutes in one pass, so a "%2" typed into a title is not replaced
// again.
QString page(const QString &title, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\">"
                          "<title>%1</title><style>%2</style></head><body><header>%1</header>"
                          "<main>%3</main></body></html>\n")
        .arg(esc(title), kStyle, body);
}

// Cacheable by default; used only for pages with no caller input, such as the home page.
HttpResponse html(const QString &title, const QString &body, int status = 200)
{
    return HttpResponse(status, kHtml, page(title, body).toUtf8());
}

// A page with what a caller typed or a session token in it: kept by no cache.
HttpResponse privateHtml(const QString &title, const QString &body, int status = 200)
{
    // Adds "Cache-Control: no-store" so forms carrying typed values, card details or the session
    // token are not kept by the browser or a proxy.
    HttpResponse response = html(title, body, status);
    response.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    return response;
}

// Used for 404 and 405 answers; the text is sent as UTF-8 with no HTML wrapping.
HttpResponse plain(int status, const QString &text)
{
    return HttpResponse(status, QByteArrayLiteral("text/plain; charset=utf-8"), text.toUtf8());
}

// A posted form (application/x-www-form-urlencoded).
QUrlQuery formOf(const HttpRequest &request)
{
    // The body is read as UTF-8 text before parsing; QUrlQuery then does the percent-decoding.
    QString body = QString::fromUtf8(request.body);
    // Form encoding sends a space as '+', which QUrlQuery does not decode. It is turned into a
    // space first; a literal plus arrives as %2B and so survives this step.
    body.replace(u'+', u' ');
    return QUrlQuery(body);
}

QString field(const QUrlQuery &query, const QString &key)
{
    // A missing key gives an empty string, so callers test required fields with isEmpty().
    // Surrounding spaces are dropped, so "  " also counts as empty.
    return query.queryItemValue(key, QUrl::FullyDecoded).trimmed();
}

QString money(double value)
{
    // Formatted with the Turkish locale, so the text uses that locale's separators.
    return formatFloat(QString::fromLatin1(MoneyFormat), value,
                       QLocale(QLocale::Turkish, QLocale::Turkey));
}

QString kurusText(qint64 kurus)
{
    // Kuruş are hundredths, so 123456 kuruş is passed on as 1234.56.
    return money(double(kurus) / 100.0);
}

// "45 dakika", "20 saat": how long a refused caller waits.
QString waitText(qint64 ms)
{
    // Rounds up to whole minutes with a minimum of one. For example, 1 ms gives "1 dakika" and 90
    // minutes gives "90 dakika". 91 minutes switches to hours rounded up: (91+59)/60 = 2, giving
    // "2 saat".
    const qint64 minutes = qMax<qint64>(1, (ms + 59999) / 60000);
    if (minutes <= 90)
        return QStringLiteral("%1 dakika").arg(minutes);
    return QStringLiteral("%1 saat").arg((minutes + 59) / 60);
}

HttpResponse tooMany(const QString &title, const QString &body, qint64 waitMs)
{
    // Always 429. The page also goes through privateHtml, so the refusal is not cached.
    HttpResponse response = privateHtml(title, body, 429);
    // Retry-After is given in whole seconds, rounded up with a minimum of one. For example, a wait
    // of 1500 ms gives (1500+999)/1000 = 2.
    response.setHeader(QByteArrayLiteral("Retry-After"),
                       QByteArray::number(qMax<qint64>(1, (waitMs + 999) / 1000)));
    return response;
}

// Luhn check over a string the caller has already confirmed is all digits. Starting from the last
// digit, every second digit is doubled, and 9 is subtracted when the doubled value exceeds 9. For
// example, "18": 8 stays 8, 1 doubles to 2, the sum is 10, so the string is valid.
bool luhnValid(const QString &digits)
{
    int sum = 0;
    bool twice = false;
    for (int i = digits.size() - 1; i >= 0; --i) {
        int d = digits[i].unicode() - u'0';
        if (twice) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

// Caption and value are escaped. Name and type are inserted raw, so they must be literals from
// this file. The same name serves as id and as the label's for.
QString input(const QString &name, const QString &caption, const QString &value = {},
              const QString &type = QStringLiteral("text"))
{
    return QStringLiteral("<label for=\"%1\">%2</label><input id=\"%1\" name=\"%1\" type=\"%3\" "
                          "value=\"%4\">")
        .arg(name, esc(caption), type, esc(value));
}

// Only ASCII 0–9 are accepted (QChar::isDigit would also admit other scripts' digits). An empty
// text is false, so "12," with nothing after the comma is refused.
bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

/*
    An amount as the page writes it, in kuruş: dots group thousands, a comma starts the
    kuruş ("1.234,56", "1234,5", "1.000.000"). A dot before one or two digits cannot group
    thousands, so "100.5" is read as 100,50. One dot before exactly three digits without a
    comma ("100.005") could be either reading: it is refused, never guessed. Empty optional
    with the reason in *error otherwise.
*/
std::optional<qint64> parseAmount(const QString &typed, QString *error)
{
    // A trailing "TL" in any case is dropped with the spaces around it. For example, "1.234,56 tl"
    // is read as "1.234,56".
    QString text = typed.trimmed();
    if (text.endsWith(QLatin1String("TL"), Qt::CaseInsensitive))
        text = text.chopped(2).trimmed();
    // The first 40 characters of what was typed are escaped here once. This is why the caller can
    // put amountError into the page without escaping it again.
    const QString shown = esc(typed.trimmed().left(40));
    const QString malformed = QStringLiteral("Tutar okunamadı: \"%1\". Tutarı sayfadaki gibi "
                                             "yazınız: binlikler noktayla, kuruş virgülle "
                                             "ayrılır (ör. 1.234,56).")
                                  .arg(shown);
    // Checked after the "TL" is removed, so "TL" on its own asks for an amount rather than calling
    // it unreadable.
    if (text.isEmpty()) {
        *error = QStringLiteral("Ödenecek tutarı giriniz.");
        return std::nullopt;
    }
    // Only one comma may separate lira from kuruş; "1,2,3" is malformed.
    if (text.count(u',') > 1) {
        *error = malformed;
        return std::nullopt;
    }
    // Without a comma the whole text is lira and the kuruş stay empty for now. A dot may still
    // turn out to be the decimal point below.
    const qsizetype comma = text.indexOf(u',');
    QString whole = comma < 0 ? text : text.left(comma);
    QString kurus = comma < 0 ? QString() : text.mid(comma + 1);
    // Examples: "12,5a" and "12," are malformed here. The kuruş length is checked later, so
    // "1,234" fails with the two-digit message instead.
    if (comma >= 0 && !allDigits(kurus)) {
        *error = malformed;
        return std::nullopt;
    }
    // A dot with no comma has three outcomes. It is the decimal point when one or two digits
    // follow. It is ambiguous when exactly three follow a single dot. It groups thousands
    // otherwise.
    if (whole.contains(u'.')) {
        const QStringList groups = whole.split(u'.');
        // Grouping holds when the first group has one to three digits and every later group has
        // exactly three digits. For example, "1.000.000" passes, while "1.00.000" and "1234.567"
        // do not.
        bool grouped = groups.constFirst().size() <= 3 && allDigits(groups.constFirst());
        for (qsizetype i = 1; i < groups.size(); ++i)
            grouped = grouped && groups[i].size() == 3 && allDigits(groups[i]);
        // Examples: "100.5" becomes lira 100 and kuruş "5", giving 10050. "0.75" gives 75.
        if (comma < 0 && groups.size() == 2 && allDigits(groups[0]) && allDigits(groups[1])
            && groups[1].size() <= 2) {
            whole = groups[0]; // "100.5": the dot can only be the decimal point
            kurus = groups[1];
        } else if (comma < 0 && grouped && groups.size() == 2) {
            *error = QStringLiteral("Tutar belirsiz: \"%1\" içindeki nokta binlik ayırıcı mı, "
                                    "kuruş ayırıcı mı anlaşılmıyor. Kuruşu virgülle ayırarak "
                                    "yazınız (ör. %2,00 ya da 100,50).")
                         .arg(shown, esc(text));
            return std::nullopt;
        } else if (grouped) {
            whole = groups.join(QString());
        } else {
            *error = malformed;
            return std::nullopt;
        }
    }
    // Catches signs, letters, spaces inside the number, and an empty lira part such as ",50".
    if (!allDigits(whole)) {
        *error = malformed;
        return std::nullopt;
    }
    // Three or more kuruş digits cannot be rounded here without changing the amount, so "1,234" is
    // refused.
    if (kurus.size() > 2) {
        *error = QStringLiteral("Kuruş en çok iki haneli olabilir (ör. 1.234,56).");
        return std::nullopt;
    }
    // Leading zeros are removed but one digit is always kept, so "007" becomes "7" and "0" stays
    // "0". The length check below then counts only significant digits.
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    // More than 12 lira digits returns one kuruş over the cap. The caller then answers with the
    // cap message instead of the number overflowing.
    if (whole.size() > 12) // far above any cap; kept off the 64-bit edge
        return MaxCardPaymentKurus + 1;
    // The kuruş are padded on the right, so "5" means 50. For example, "1234,5" gives 1234*100 +
    // 50 = 123450. An empty kuruş part pads to "00".
    return whole.toLongLong() * 100 + QString(kurus).leftJustified(2, u'0').toLongLong();
}

// What the card page says to a caller without a session it may use.
QString noSessionText()
{
    // Fixed text with no caller values. It tells the caller nothing about whether the token
    // existed or why it was refused.
    return QStringLiteral("<p class=\"hata\">Kartla ödeme yalnızca Mervak B2B programında oturum "
                          "açmış bir kullanıcı için yapılabilir.</p><p>Lütfen programa giriş "
                          "yapıp ödemeyi \"Sanal Pos ile Ödeme\" menüsünden başlatınız. "
                          "Hesabınızda hiçbir değişiklik yapılmadı.</p>");
}

} // namespace

// The web server and the rate limiters live in this object and are used only through handle(),
// which the HTTP server calls on this thread.
WebServer::WebServer(Business &business, SharedSessions *sessions, const ServerConfig &config,
                     QObject *parent)
    : QObject(parent)
    , m_business(business)
    , m_sessions(sessions)
    , m_sessionIdleMs(config.sessionIdleMs)
{
    // Only the connection caps and timeouts come from the configuration. The request line, header
    // block, header count and body size keep the HttpLimits defaults, so posted forms are limited
    // to 64 KiB.
    HttpLimits limits;
    limits.maxConnections = config.httpMaxConnections;
    limits.maxConnectionsPerAddress = config.httpMaxConnectionsPerAddress;
    limits.idleTimeoutMs = config.httpIdleTimeoutMs;
    limits.headerTimeoutMs = config.httpHeaderTimeoutMs;
    // The handler captures this object. m_server is owned here, so the server and its connections
    // end with this object and no request outlives it.
    m_server = std::make_unique<HttpServer>(limits, [this](const HttpRequest &request) {
        return handle(request);
    });
    // These headers are added to every response, including those from the API and the plain-text
    // errors.
    m_server->setCommonHeaders(securityHeaders());
    // HttpApi gets the store and the per-minute call limit from the configuration.
    m_api = std::make_unique<HttpApi>(business.store(), config.apiCallsPerMinute);
}

WebServer::~WebServer() = default;

// Returns false without changing m_port when binding fails, and fills *error only when a pointer
// is given.
bool WebServer::listen(const QHostAddress &address, quint16 port, QString *error,
                       const QSslConfiguration *tls)
{
    // The TLS configuration must be set before listen, because the server decides TLS for each
    // connection as it accepts it.
    if (tls)
        m_server->setTls(*tls);
    if (!m_server->listen(address, port)) {
        if (error)
            *error = QStringLiteral("Web sunucusu %1:%2 adresini dinleyemiyor")
                         .arg(address.toString())
                         .arg(port);
        return false;
    }
    // Taken from the bound socket, so a requested port of 0 records the port the system chose.
    m_port = m_server->serverPort();
    return true;
}

// The order of checks matters. The API is tried first. Unknown paths get 404 before any method
// check, so a 405 with its Allow list is given only for pages that exist. Only then is each page
// dispatched.
HttpResponse WebServer::handle(const HttpRequest &request)
{
    const QString &path = request.path;
    // API paths go to HttpApi with their own methods and answers; none of the checks below apply
    // to them.
    if (HttpApi::handles(path))
        return m_api->handle(request);
    const bool form = path == QLatin1String("/formmailgonder.aspx")
                      || path == QLatin1String("/morlenkart.html");
    // "/resim/" must be followed by a non-empty name with no further slash. For example,
    // "/resim/12.jpg" is known, while "/resim/" and "/resim/a/b.jpg" are 404.
    const bool known = form || path == QLatin1String("/") || path == QLatin1String("/ip")
                       || path == QLatin1String("/exe/MervakSetup.exe")
                       || (path.startsWith(QLatin1String("/resim/")) && path.indexOf(u'/', 7) < 0
                           && path.size() > 7);
    // Only the exact paths matched above are served; a trailing slash or different case is a 404.
    if (!known)
        return plain(404, QStringLiteral("Sayfa bulunamadı."));
    // GET and HEAD reach every known page, and POST reaches only the two form pages. HEAD runs the
    // same code as GET, and the server sends only the headers.
    if (!request.isGetOrHead() && !(form && request.method == "POST")) {
        HttpResponse refused = plain(405, QStringLiteral("Bu sayfa bu istek yöntemini almaz."));
        refused.setHeader(QByteArrayLiteral("Allow"), form ? QByteArrayLiteral("GET, HEAD, POST")
                                                           : QByteArrayLiteral("GET, HEAD"));
        return refused;
    }
    // Each branch below matches exactly one name from the known list, so the last line is reached
    // only for picture paths.
    if (path == QLatin1String("/"))
        return homePage();
    // The address is shown as HttpRequest gives it, so an IPv4 caller on a dual-stack socket sees
    // plain IPv4.
    if (path == QLatin1String("/ip"))
        return HttpResponse(200, QByteArrayLiteral("text/plain; charset=utf-8"),
                            request.remoteAddress.toString().toUtf8());
    // Content-Disposition makes browsers save the file under this name instead of showing it.
    if (path == QLatin1String("/exe/MervakSetup.exe")) {
        HttpResponse response(200, QByteArrayLiteral("application/octet-stream"), demoInstaller());
        response.setHeader(QByteArrayLiteral("Content-Disposition"),
                           QByteArrayLiteral("attachment; filename=\"MervakSetup.exe\""));
        return response;
    }
    if (path == QLatin1String("/formmailgonder.aspx"))
        return requestForm(request);
    if (path == QLatin1String("/morlenkart.html"))
        return cardPayment(request);
    // Drops the seven characters of "/resim/" so picture() sees only the file name.
    return picture(path.mid(7));
}

// Works without a session. The company name goes into the heading and, through html(), into the
// title, escaped in both places.
HttpResponse WebServer::homePage()
{
    const QString company = m_business.company();
    QString body
        = QStringLiteral(
              "<h2>%1</h2><p>Bayilerimize özel B2B sipariş sistemine hoş geldiniz.</p>"
              "<ul><li><a href=\"/exe/MervakSetup.exe\">Mervak B2B programını indirin</a></li>"
              "<li><a href=\"/formmailgonder.aspx?carino=0&amp;kullanici=&amp;id=\">Bayilik ve "
              "kullanıcı istek formu</a></li></ul>")
              .arg(esc(company));
    // The product counts come from the store; store failures are caught so the page still loads.
    try {
        const int campaign = m_business.store().campaignItems(0).rows;
        const int fresh = m_business.store().newItems(0).rows;
        body += QStringLiteral("<p>Şu anda <b>%1</b> üründe kampanya, <b>%2</b> yeni ürün "
                               "bulunmaktadır.</p>")
                    .arg(campaign)
                    .arg(fresh);
    } catch (const StoreError &) {
        // The home page shows without the figures.
    }
    // Uses the cacheable html() since the page holds no caller input.
    return html(company, body);
}

// GET shows an empty form. POST checks the required fields, applies the rate limits, queues one
// mail and shows a confirmation. On any refusal except the rate limit, the form is shown again
// with the typed values and an error on top.
HttpResponse WebServer::requestForm(const HttpRequest &request)
{
    const QString title = QStringLiteral("Mervak B2B İstek Formu");
    const QUrlQuery query = request.query;
    // The ID shown on the page comes from the address. The ID in the mail comes from the hidden
    // field that the page posts back.
    const QString computerId = field(query, QStringLiteral("id"));
    QString message;
    QUrlQuery posted;
    // On GET, posted stays empty, so every field below renders blank.
    if (request.method == "POST") {
        posted = formOf(request);
        // These fields are checked in this order. Tax office, tax number and the description are
        // optional.
        const std::pair<const char *, const char *> required[] = {{"firmaadi", "Firma Adı"},
                                                                  {"adres", "Adres"},
                                                                  {"ilce", "İlçe"},
                                                                  {"sehir", "Şehir"},
                                                                  {"telefon", "Telefon"},
                                                                  {"yetkili", "Yetkili"},
                                                                  {"kullaniciadi", "Kullanıcı Adı"},
                                                                  {"mail", "Mail"}};
        // Stops at the first empty field, so only one missing field is reported at a time.
        for (const auto &[key, caption] : required) {
            if (field(posted, QString::fromLatin1(key)).isEmpty()) {
                message = QStringLiteral("<p class=\"hata\">%1 boş olamaz !</p>")
                              .arg(esc(QString::fromUtf8(caption)));
                break;
            }
        }
        // Only a complete form reaches the rate limits, so forms rejected for empty fields do not
        // use up a caller's allowance.
        if (message.isEmpty()) {
            OutgoingMail m;
            m.kind = QStringLiteral("formmailgonder");
            m.registeredOnly = false;
            // Taken from the posted hidden field, not from the address, since the form may post
            // back to an address without it.
            m.computerId = field(posted, QStringLiteral("id"));
            // "-" marks a form with no computer ID. That also selects the address-only rate limit
            // below.
            if (m.computerId.isEmpty())
                m.computerId = QStringLiteral("-");
            m.subject = QStringLiteral("Yeni Kullanıcı İsteği");
            m.firm = field(posted, QStringLiteral("firmaadi"));
            m.address1 = field(posted, QStringLiteral("adres"));
            m.district = field(posted, QStringLiteral("ilce"));
            m.city = field(posted, QStringLiteral("sehir"));
            m.phone = field(posted, QStringLiteral("telefon"));
            m.taxOffice = field(posted, QStringLiteral("vd"));
            m.taxNo = field(posted, QStringLiteral("vn"));
            m.contact = field(posted, QStringLiteral("yetkili"));
            m.userName = field(posted, QStringLiteral("kullaniciadi"));
            m.mail = field(posted, QStringLiteral("mail"));
            m.body = field(posted, QStringLiteral("aciklama"));
            // Every sent form becomes a mail to the distributor: a few an hour from one
            // address, a few a day for one computer, whoever sends them.
            const qint64 wait = m.computerId == QLatin1String("-")
                                    ? m_formsByAddress.acquire(request.addressKey)
                                    : RateLimiter::acquireAll(
                                        {{&m_formsByAddress, request.addressKey},
                                         {&m_formsByComputer, m.computerId.toCaseFolded()}});
            // A positive wait means a limit was hit. The caller gets a 429 with the wait in
            // minutes or hours, and no mail is queued.
            if (wait > 0) {
                return tooMany(title,
                               QStringLiteral(
                                   "<p class=\"hata\">Bu bağlantıdan ya da bu bilgisayar için "
                                   "çok fazla istek gönderildi; isteğiniz kaydedilmedi.</p>"
                                   "<p>Lütfen %1 sonra tekrar deneyiniz ya da bayi "
                                   "temsilcinizle görüşünüz.</p>")
                                   .arg(waitText(wait)),
                               wait);
            }
            // A store failure shows its text above the form again so the caller can resend without
            // retyping.
            try {
                m_business.store().queueMail(m);
                return privateHtml(
                    title,
                    QStringLiteral(
                        "<p class=\"tamam\">İsteğiniz alınmıştır. En kısa sürede sizinle iletişime "
                        "geçilecektir.</p><p>Bilgisayar ID: %1</p>")
                        .arg(esc(m.computerId)));
            } catch (const StoreError &error) {
                message = QStringLiteral("<p class=\"hata\">%1</p>").arg(esc(error.text()));
            }
        }
    }
    // Reads posted values for refilling the form; on GET these are all empty.
    auto value = [&](const char *key) { return field(posted, QString::fromLatin1(key)); };
    // The form posts back to the same address with the original query, re-encoded and escaped. A
    // re-shown form therefore keeps carino, kullanici and id.
    const QString body
        = message
          + QStringLiteral("<p>Bu bilgisayar henüz kayıtlı değil. Bayilik ya da kullanıcı "
                           "isteğinizi aşağıdaki "
                           "formla iletebilirsiniz.</p><p><b>Bilgisayar ID:</b> %1</p>"
                           "<form method=\"post\" action=\"/formmailgonder.aspx?%2\">"
                           "<input type=\"hidden\" name=\"id\" value=\"%1\">")
                .arg(esc(computerId), esc(query.toString(QUrl::FullyEncoded)))
          + input(QStringLiteral("firmaadi"), QStringLiteral("Firma Adı:"), value("firmaadi"))
          + input(QStringLiteral("adres"), QStringLiteral("Adres:"), value("adres"))
          + input(QStringLiteral("ilce"), QStringLiteral("İlçe:"), value("ilce"))
          + input(QStringLiteral("sehir"), QStringLiteral("Şehir:"), value("sehir"))
          + input(QStringLiteral("telefon"), QStringLiteral("Telefon:"), value("telefon"))
          + input(QStringLiteral("vd"), QStringLiteral("Vergi Dairesi:"), value("vd"))
          + input(QStringLiteral("vn"), QStringLiteral("Vergi No:"), value("vn"))
          + input(QStringLiteral("yetkili"), QStringLiteral("Yetkili:"), value("yetkili"))
          + input(QStringLiteral("kullaniciadi"), QStringLiteral("Kullanıcı Adı:"),
                  value("kullaniciadi").isEmpty() ? field(query, QStringLiteral("kullanici"))
                                                  : value("kullaniciadi"))
          + input(QStringLiteral("mail"), QStringLiteral("Mail:"), value("mail"),
                  QStringLiteral("email"))
          + QStringLiteral("<label for=\"aciklama\">Açıklama:</label>"
                           "<textarea id=\"aciklama\" name=\"aciklama\" rows=\"4\">%1</textarea>"
                           "<button type=\"submit\">Gönder</button></form>")
                .arg(esc(value("aciklama")));
    // The confirmation, the refusals and the form all go out without caching, since they show what
    // the caller typed.
    return privateHtml(title, body);
}

// Finds a caller for a session token only when the token is well formed, the session exists, has
// been used within the idle time, and the store still lets that user sign in from that computer.
// Any failure gives an empty optional.
std::optional<Wire::Caller> WebServer::signedIn(const QString &token, const HttpRequest &request)
{
    // Tokens are 64 hexadecimal digits; nothing else is looked up.
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{64}$"));
    // Lower-case hex only, so a token typed in capitals is refused. A missing session table
    // refuses everyone.
    if (!m_sessions || !form.match(token).hasMatch())
        return std::nullopt;
    try {
        const std::optional<SharedSessions::Session> session = m_sessions->find(token);
        // The idle time is measured from the session's lastUsedMs. For example, with a 30-minute
        // limit, a session last used 31 minutes ago is refused here.
        if (!session || QDateTime::currentMSecsSinceEpoch() - session->lastUsedMs > m_sessionIdleMs
            || !m_business.store().signedInStillAllowed(session->userId, session->computerId))
            return std::nullopt;
        // The caller is built the way a program call would carry it, so the access rules below
        // treat the web page like any other method.
        Wire::Caller caller;
        caller.address = request.remoteAddress.toString();
        caller.userId = session->userId;
        caller.computerId = session->computerId;
        return caller;
    } catch (const StoreError &) {
        return std::nullopt; // a session that cannot be read admits nobody
    }
}

// The checks run in order: customer number, session, access to that customer, customer record and
// demo mode. On POST, the card fields follow, then the rate limits, and only then a simulated
// collection. Every refusal states that the account was not changed.
HttpResponse WebServer::cardPayment(const HttpRequest &request)
{
    const QString title = QStringLiteral("Sanal Pos ile Ödeme");
    const QUrlQuery query = request.query;
    const QUrlQuery posted = request.method == "POST" ? formOf(request) : QUrlQuery();
    bool ok = false;
    // An unparsable, zero or negative number is refused with 400; "abc", "0" and "-5" all fail.
    const int carino = field(query, QStringLiteral("carino")).toInt(&ok);
    const QString branch = field(query, QStringLiteral("sube"));
    const QString firm = field(query, QStringLiteral("firmasi"));
    // This check comes before the session check, so a bad number is reported even to a caller with
    // no valid token.
    if (!ok || carino <= 0)
        return privateHtml(title, QStringLiteral("<p class=\"hata\">Cari numarası geçersiz.</p>"),
                           400);

    // The client opens the page with its session token in the address; the form sends it
    // back in its body, so the address the form posts to carries none.
    const QString token = posted.hasQueryItem(QStringLiteral("oturum"))
                              ? field(posted, QStringLiteral("oturum"))
                              : field(query, QStringLiteral("oturum"));
    // The posted token wins over the one in the address. The form carries the token in its body,
    // and its post address has the token removed.
    const std::optional<Wire::Caller> caller = signedIn(token, request);
    if (!caller)
        return privateHtml(title, noSessionText(), 403);
    // MethodArgs and Scope are built only to apply the shared access rule. A refusal arrives as a
    // RemoteError whose message is shown with 403.
    try {
        Wire::Request asCall;
        asCall.caller = *caller;
        const MethodArgs args(asCall);
        // The same rule as every method's: a dealer his own customer, a representative his
        // customers, a manager all.
        Scope(m_business, args).requireCustomer(carino);
    } catch (const RemoteError &error) {
        return privateHtml(title,
                           QStringLiteral("<p class=\"hata\">%1</p><p>Hesabınızda hiçbir "
                                          "değişiklik yapılmadı.</p>")
                               .arg(esc(error.message())),
                           403);
    }
    // Checked after access, so a caller never learns whether a customer they may not see exists.
    const std::optional<TMobilCariBilgisi> customer = m_business.store().customerInfo(carino);
    if (!customer)
        return privateHtml(title, QStringLiteral("<p class=\"hata\">Cari hesap bulunamadı.</p>"),
                           404);
    const qint64 balance = qRound64(m_business.store().balanceText(carino).toDouble() * 100);

    // The firm name from the address is shown when given, otherwise the stored name. It is escaped
    // like the branch, and the balance is formatted from kuruş.
    const QString facts = QStringLiteral("<table><tr><td><b>Firma:</b></td><td>%1</td></tr>"
                                         "<tr><td><b>Cari No:</b></td><td>%2</td></tr>"
                                         "<tr><td><b>Şube:</b></td><td>%3</td></tr>"
                                         "<tr><td><b>Bakiye:</b></td><td>%4 TL</td></tr></table>")
                              .arg(esc(firm.isEmpty() ? customer->FCARIADI : firm))
                              .arg(carino)
                              .arg(esc(branch), kurusText(balance));
    // Without a payment provider no card can be charged, so nothing may change an account.
    if (!m_business.demo()) {
        return privateHtml(title,
                           QStringLiteral("<p class=\"hata\">Bu sunucuda bir ödeme sağlayıcısı "
                                          "tanımlı değil; kartla ödeme alınamıyor.</p>"
                                          "<p>Hesabınızda hiçbir değişiklik yapılmadı. Ödeme için "
                                          "lütfen temsilcinizle görüşünüz.</p>")
                               + facts);
    }
    // A zero or credit balance leaves nothing to pay, so the form is not shown.
    if (balance <= 0) {
        return privateHtml(title, QStringLiteral("<p class=\"tamam\">Ödenecek açık bakiyeniz "
                                                 "bulunmuyor.</p><p>Hesabınızda hiçbir "
                                                 "değişiklik yapılmadı.</p>")
                                      + facts);
    }

    QString message;
    // The amount must be greater than zero and no more than MaxCardPaymentKurus and the open
    // balance, in that order.
    if (request.method == "POST") {
        const QString holder = field(posted, QStringLiteral("kartsahibi"));
        // Spaces and hyphens are removed, so "4242-4242 4242 4242" counts as 16 digits for both
        // checks below.
        const QString number = field(posted, QStringLiteral("kartno"))
                                   .remove(QRegularExpression(QStringLiteral("[\\s-]")));
        const QString expiry = field(posted, QStringLiteral("skt"));
        const QString cvv = field(posted, QStringLiteral("cvv"));
        // A missing or unreadable value gives 0 and so becomes 1. The result is held to 1–12
        // whatever was posted.
        const int installments = qBound(1, field(posted, QStringLiteral("taksit")).toInt(), 12);
        static const QRegularExpression digits16(QStringLiteral("^\\d{16}$"));
        static const QRegularExpression expiryForm(QStringLiteral("^(\\d{2})/(\\d{2})$"));
        static const QRegularExpression cvvForm(QStringLiteral("^\\d{3}$"));
        const QRegularExpressionMatch e = expiryForm.match(expiry);
        const QDate today = QDate::currentDate();
        // Month must be 01–12. The card counts as valid through the last day of its month: for
        // "05/YY", the first day of month 06 must still be after today. The year is read as
        // 2000+YY.
        const bool expiryOk
            = e.hasMatch() && e.captured(1).toInt() >= 1 && e.captured(1).toInt() <= 12
              && QDate(2000 + e.captured(2).toInt(), e.captured(1).toInt(), 1).addMonths(1) > today;
        QString amountError;
        const std::optional<qint64> amount = parseAmount(field(posted, QStringLiteral("tutar")),
                                                         &amountError);
        // Only the first failing check is reported, in the order holder, number, expiry, security
        // code, amount.
        if (holder.isEmpty())
            message = esc(QStringLiteral("Kart sahibinin adını giriniz."));
        else if (!digits16.match(number).hasMatch() || !luhnValid(number))
            message = esc(QStringLiteral("Kart numarası geçersiz."));
        else if (!expiryOk)
            message = esc(QStringLiteral("Son kullanma tarihi geçersiz (AA/YY)."));
        else if (!cvvForm.match(cvv).hasMatch())
            message = esc(QStringLiteral("Güvenlik kodu geçersiz."));
        else if (!amount)
            message = amountError; // already escaped
        else if (*amount <= 0)
            message = esc(QStringLiteral("Tutar sıfırdan büyük olmalıdır."));
        else if (*amount > MaxCardPaymentKurus)
            message = esc(QStringLiteral("Tek seferde en çok %1 TL ödenebilir.")
                              .arg(kurusText(MaxCardPaymentKurus)));
        else if (*amount > balance)
            message = esc(QStringLiteral("Tutar açık bakiyenizden (%1 TL) büyük olamaz.")
                              .arg(kurusText(balance)));
        // The rate limits are taken only after every field passes, so typing mistakes do not use
        // up the caller's attempts.
        if (!message.isEmpty()) {
            message = QStringLiteral("<p class=\"hata\">%1</p>").arg(message);
        } else if (const qint64 wait = RateLimiter::acquireAll(
                       {{&m_paymentsByAddress, request.addressKey},
                        {&m_paymentsByCustomer, QString::number(carino)}})) {
            // Each payment that would reach the bank counts: trying card after card on one
            // account, or account after account from one place, soon waits.
            return tooMany(title,
                           QStringLiteral("<p class=\"hata\">Çok fazla ödeme denemesi yapıldı; "
                                          "bu ödeme alınmadı.</p><p>Lütfen %1 sonra tekrar "
                                          "deneyiniz. Hesabınızda hiçbir değişiklik "
                                          "yapılmadı.</p>")
                               .arg(waitText(wait)),
                           wait);
        } else {
            // Demo mode: no card is charged; the collection is booked as a simulation and
            // says so in the statement. Only the last four digits of the card are kept.
            CollectionEntry entry;
            // Each value below describes the card payment; the collection is booked through the
            // store as an entry of this kind.
            entry.kind = QStringLiteral("Kredi Kartı");
            // The amount is back in lira for the entry. For example, 10050 kuruş becomes 100.5.
            entry.amount = double(*amount) / 100.0;
            entry.cardHolder = holder;
            // Only the last four digits are kept from the number. The security code and expiry are
            // never stored.
            entry.cardMasked = QStringLiteral("**** **** **** ") + number.right(4);
            entry.bank = QStringLiteral("DEMO SANAL POS");
            entry.installments = installments;
            entry.description = QString::fromUtf8(SimulatedPaymentDescription);
            // On success the receipt page is returned at once. On a store failure the error is
            // shown above a fresh form.
            try {
                const int movement = m_business.store().addCollection(carino, QDateTime(), {entry},
                                                                      false);
                // The receipt number shown to the caller is looked up from the movement that
                // addCollection returned.
                const int receipt = m_business.store().cardPaymentNumber(movement);
                return privateHtml(title,
                                   QStringLiteral(
                                       "<p class=\"tamam\">Deneme ödemesi kaydedildi "
                                       "(simülasyon: karttan para çekilmedi).</p>"
                                       "<table><tr><td>Firma:</td><td>%1</td></tr>"
                                       "<tr><td>Tutar:</td><td>%2 TL</td></tr>"
                                       "<tr><td>Dekont No:</td><td>%3</td></tr></table>"
                                       "<p>Dekontunuza B2B programındaki Cari Ekstre sekmesinden "
                                       "ulaşabilirsiniz.</p>")
                                       .arg(esc(customer->FCARIADI), kurusText(*amount))
                                       .arg(receipt));
            } catch (const StoreError &error) {
                message = QStringLiteral("<p class=\"hata\">%1</p>").arg(esc(error.text()));
            }
        }
    }
    // The form's post address keeps carino, sube and firmasi but never the token, so the token
    // stays out of the URL.
    QUrlQuery action = query;
    action.removeAllQueryItems(QStringLiteral("oturum"));
    // The amount refills as typed; on GET, or when nothing was typed, it defaults to the whole
    // balance.
    const QString typedAmount = field(posted, QStringLiteral("tutar"));
    // The card number, expiry and security code are never written back into the form. Only the
    // holder's name and the amount are refilled.
    const QString body = message
                         + QStringLiteral(
                             "<p><b>Deneme sunucusu:</b> bu sayfa ödemeyi yalnızca taklit eder; "
                             "karttan para çekilmez, hesaba \"simülasyon\" olarak işlenir. Kart "
                             "numarasının yalnızca son dört hanesi saklanır.</p>")
                         + facts
                         + QStringLiteral("<form method=\"post\" action=\"/morlenkart.html?%1\">"
                                          "<input type=\"hidden\" name=\"oturum\" value=\"%2\">")
                               .arg(esc(action.toString(QUrl::FullyEncoded)), esc(token))
                         + input(QStringLiteral("kartsahibi"), QStringLiteral("Kart Sahibi:"),
                                 field(posted, QStringLiteral("kartsahibi")))
                         + input(QStringLiteral("kartno"), QStringLiteral("Kart Numarası:"))
                         + input(QStringLiteral("skt"), QStringLiteral("Son Kullanma (AA/YY):"))
                         + input(QStringLiteral("cvv"), QStringLiteral("Güvenlik Kodu:"), QString(),
                                 QStringLiteral("password"))
                         + input(QStringLiteral("tutar"), QStringLiteral("Tutar (TL):"),
                                 typedAmount.isEmpty() ? kurusText(balance) : typedAmount)
                         + QStringLiteral(
                             "<label for=\"taksit\">Taksit:</label><select id=\"taksit\" "
                             "name=\"taksit\"><option value=\"1\">Tek Çekim</option>"
                             "<option value=\"2\">2 Taksit</option><option value=\"3\">3 Taksit"
                             "</option><option value=\"6\">6 Taksit</option></select>"
                             "<button type=\"submit\">Öde</button></form>");
    // Shown for GET and for every POST refusal that did not return earlier.
    return privateHtml(title, body);
}

// Serves an item picture by number. Anything other than one to nine digits followed by ".jpg" is
// 404.
HttpResponse WebServer::picture(const QString &name)
{
    // Nine digits at most, so the number always fits in an int. "0012.jpg" and "12.jpg" name the
    // same item.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,9})\\.jpg$"));
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch())
        return plain(404, QStringLiteral("Resim bulunamadı."));
    // An empty result is treated as no picture and answered like a bad name.
    const QByteArray jpeg = m_business.store().itemPicture(match.captured(1).toInt());
    if (jpeg.isEmpty())
        return plain(404, QStringLiteral("Resim bulunamadı."));
    // The bytes are sent as they are with image/jpeg, and without no-store, so browsers may cache
    // them.
    return HttpResponse(200, QByteArrayLiteral("image/jpeg"), jpeg);
}

} // namespace Mervak::Server
