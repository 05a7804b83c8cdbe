// SPDX-License-Identifier: LicenseRef-Mervak
#include "framework/serverconfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslCipher>
#include <QSslKey>
#include <QSslSocket>
#include <QUrl>

namespace Mervak::Server {

namespace {

// A recorded session must not be decrypted later with the server's key (ephemeral keys), and
// CBC with its padding oracles is out (AEAD only). TLS 1.3 offers nothing else anyway.
QList<QSslCipher> serverCiphers()
{
    QList<QSslCipher> chosen;
    for (const QSslCipher &cipher : QSslConfiguration::supportedCiphers()) {
        const QString encryption = cipher.encryptionMethod();
        const bool tls12 = cipher.protocol() == QSsl::TlsV1_2
                           && cipher.keyExchangeMethod() == QLatin1String("ECDH")
                           && (encryption.startsWith(QLatin1String("AESGCM"))
                               || encryption.startsWith(QLatin1String("CHACHA20")));
        if (cipher.protocol() == QSsl::TlsV1_3 || tls12)
            chosen.append(cipher);
    }
    return chosen;
}

QString addressText(const QHostAddress &address, quint16 port)
{
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + address.toString() + u']'
                             : address.toString();
    return host + u':' + QString::number(port);
}

// The ports that would listen without TLS on an address other machines reach ("--listen
// 0.0.0.0:9090"); the any-address counts, it includes every interface.
QStringList plainOpenPorts(const ServerConfig &config)
{
    QStringList ports;
    if (config.tls)
        return ports;
    if (!config.listenAddress.isLoopback())
        ports << QStringLiteral("--listen ") + addressText(config.listenAddress, config.listenPort);
    if (!config.httpAddress.isLoopback())
        ports << QStringLiteral("--http ") + addressText(config.httpAddress, config.httpPort);
    return ports;
}

} // namespace

QString plainListeningWarning(const ServerConfig &config)
{
    const QStringList ports = plainOpenPorts(config);
    if (ports.isEmpty())
        return QString();
    return QStringLiteral("UYARI: --allow-plain: %1 TLS olmadan dinleniyor; şifreler ağda açık "
                          "metin olarak gider.")
        .arg(ports.join(QStringLiteral(", ")));
}

bool parseAddressAndPort(const QString &text, QHostAddress *address, quint16 *port)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint value = text.mid(colon + 1).toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    QHostAddress parsed;
    if (host == QLatin1String("localhost"))
        parsed = QHostAddress(QHostAddress::LocalHost);
    else if (!parsed.setAddress(host))
        return false;
    *address = parsed;
    *port = quint16(value);
    return true;
}

bool loadServerTls(const QString &certificateFile, const QString &keyFile,
                   QSslConfiguration *configuration, QString *error)
{
    if (!QSslSocket::supportsSsl()) {
        *error = QStringLiteral("Bu sistemde TLS desteği yok (OpenSSL bulunamadı)");
        return false;
    }
    QFile certificateText(certificateFile);
    if (!certificateText.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Sertifika dosyası okunamadı: %1").arg(certificateFile);
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certificateText.readAll(),
                                                                   QSsl::Pem);
    if (chain.isEmpty() || chain.constFirst().isNull()) {
        *error = QStringLiteral("Sertifika dosyasında PEM sertifikası yok: %1").arg(certificateFile);
        return false;
    }
    QFile keyText(keyFile);
    if (!keyText.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Anahtar dosyası okunamadı: %1").arg(keyFile);
        return false;
    }
    const QByteArray keyData = keyText.readAll();
    QSslKey key;
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
        key = QSslKey(keyData, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            break;
    }
    if (key.isNull()) {
        *error = QStringLiteral("Anahtar dosyasında şifresiz bir RSA ya da EC özel anahtarı "
                                "yok: %1")
                     .arg(keyFile);
        return false;
    }
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificateChain(chain);
    c.setPrivateKey(key);
    c.setProtocol(QSsl::TlsV1_2OrLater);
    c.setCiphers(serverCiphers());
    // Clients are not asked for certificates: they prove themselves by their computer ID.
    c.setPeerVerifyMode(QSslSocket::VerifyNone);
    *configuration = c;
    return true;
}

namespace {

// The settings of a configuration file as command-line arguments ("--listen=..."), checked
// against the options of the command line.
bool readServerConfigFile(const QString &path, const QList<QCommandLineOption> &options,
                          QStringList *arguments, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("Ayar dosyası okunamadı: %1").arg(path);
        return false;
    }
    // Only what a service may be told: no nesting, no help, and never the fixed test answers
    // (they switch the sign-in off).
    const QStringList notInFile{QStringLiteral("config"), QStringLiteral("help"),
                                QStringLiteral("h"),      QStringLiteral("version"),
                                QStringLiteral("v"),      QStringLiteral("test-methods")};
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        const auto fail = [&](const QString &what) {
            *error = QStringLiteral("%1, satır %2: %3").arg(path).arg(lineNumber).arg(what);
            return false;
        };
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            return fail(QStringLiteral("\"anahtar = değer\" bekleniyordu"));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        const QCommandLineOption *option = nullptr;
        for (const QCommandLineOption &o : options) {
            if (o.names().contains(key))
                option = &o;
        }
        if (!option || notInFile.contains(key))
            return fail(QStringLiteral("bilinmeyen ayar: %1").arg(key));
        if (option->valueName().isEmpty()) {
            const QString v = value.toLower();
            if (v == QLatin1String("evet") || v == QLatin1String("1") || v == QLatin1String("true"))
                arguments->append(QLatin1String("--") + key);
            else if (v != QStringView(u"hayır") && v != QLatin1String("0")
                     && v != QLatin1String("false"))
                return fail(QStringLiteral("%1 için evet ya da hayır bekleniyordu").arg(key));
        } else {
            if (value.isEmpty())
                return fail(QStringLiteral("%1 için değer verilmemiş").arg(key));
            arguments->append(QLatin1String("--") + key + u'=' + value);
        }
    }
    return true;
}

} // namespace

bool parseServerArguments(const QStringList &arguments, ServerConfig *config, QString *message,
                          int *exitCode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Mervak B2B uygulama sunucusu: TServerMethods1 yöntemlerini TCP üzerinden sunar."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Bu yardımı gösterir."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Sürümü gösterir."));
    const QCommandLineOption configFile(QStringLiteral("config"),
                                        QStringLiteral("Ayar dosyası: her satırda \"seçenek = "
                                                       "değer\" (ör. listen = 0.0.0.0:9090); "
                                                       "komut satırı dosyadakini geçersiz kılar."),
                                        QStringLiteral("DOSYA"));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Yöntem çağrılarının adresi ve portu "
                                                   "(varsayılan 127.0.0.1:9090; port 0: boş "
                                                   "bir port, ilk satırda yazılır)."),
                                    QStringLiteral("ADRES:PORT"));
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("Verilerin SQLite dosyası (yoksa oluşturulur) ya da "
                                               "PostgreSQL veritabanı "
                                               "(postgresql://kullanıcı:şifre@sunucu:port/ad)."),
                                QStringLiteral("DOSYA|URL"));
    const QCommandLineOption http(QStringLiteral("http"),
                                  QStringLiteral("Web sayfalarının adresi ve portu "
                                                 "(varsayılan 127.0.0.1:8080)."),
                                  QStringLiteral("ADRES:PORT"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Tanıtım kipi: bilinmeyen bilgisayarlar "
                                                 "tanıtım bayisi olarak kaydedilir."));
    const QCommandLineOption clientVersion(QStringLiteral("client-version"),
                                           QStringLiteral("İstemcinin beklenen sürümü."),
                                           QStringLiteral("N"));
    const QCommandLineOption testMethods(QStringLiteral("test-methods"),
                                         QStringLiteral("Testler için sabit yanıtlar veren "
                                                        "yöntemler (yalnızca testlerde)."));
    const QCommandLineOption idle(QStringLiteral("idle-timeout"),
                                  QStringLiteral("Yeni istek için bekleme süresi, ms "
                                                 "(varsayılan 30000)."),
                                  QStringLiteral("MS"));
    const QCommandLineOption read(QStringLiteral("read-timeout"),
                                  QStringLiteral("Bir isteğin içinde en uzun sessizlik, ms "
                                                 "(varsayılan 30000)."),
                                  QStringLiteral("MS"));
    const QCommandLineOption threads(QStringLiteral("threads"),
                                     QStringLiteral("Aynı anda çalışan çağrı sayısı."),
                                     QStringLiteral("N"));
    const QCommandLineOption tlsCert(QStringLiteral("tls-cert"),
                                     QStringLiteral("TLS sertifikası (PEM; sunucunun sertifikası, "
                                                    "ardından ara sertifikalar). --tls-key ile "
                                                    "birlikte: yöntem ve web portları TLS ile "
                                                    "çalışır."),
                                     QStringLiteral("DOSYA"));
    const QCommandLineOption tlsKey(QStringLiteral("tls-key"),
                                    QStringLiteral("TLS sertifikasının özel anahtarı (PEM, "
                                                   "şifresiz)."),
                                    QStringLiteral("DOSYA"));

    const QCommandLineOption perAddress(QStringLiteral("max-connections-per-address"),
                                        QStringLiteral("Bir adresten aynı anda açık bağlantı "
                                                       "sayısı (varsayılan 64); fazlası "
                                                       "hemen kapatılır."),
                                        QStringLiteral("N"));
    const QCommandLineOption connections(QStringLiteral("max-connections"),
                                         QStringLiteral("Toplam açık bağlantı sayısı "
                                                        "(varsayılan 1024)."),
                                         QStringLiteral("N"));
    const QCommandLineOption requestDeadline(QStringLiteral("request-deadline"),
                                             QStringLiteral("Başlamış bir isteğin tamamlanma "
                                                            "süresi, ms (varsayılan 10000); "
                                                            "uzunluğu --min-request-rate ile "
                                                            "süreye eklenir."),
                                             QStringLiteral("MS"));
    const QCommandLineOption minRequestRate(QStringLiteral("min-request-rate"),
                                            QStringLiteral("Bir isteğin en düşük aktarım hızı, "
                                                           "bayt/saniye (varsayılan 65536)."),
                                            QStringLiteral("N"));
    const QCommandLineOption requestMemory(QStringLiteral("max-request-memory"),
                                           QStringLiteral("Okunan istekler ve gönderilen "
                                                          "yanıtlar için toplam bellek, MiB "
                                                          "(varsayılan 256)."),
                                           QStringLiteral("MIB"));
    const QCommandLineOption requestMemoryPerAddress(
        QStringLiteral("max-request-memory-per-address"),
        QStringLiteral("Bir adresin istekleri ve yanıtları için bellek, MiB (varsayılan 32)."),
        QStringLiteral("MIB"));
    const QCommandLineOption sessionIdle(QStringLiteral("session-idle"),
                                         QStringLiteral("Çağrı gelmeyen oturumun kapanma süresi, "
                                                        "ms (varsayılan 1800000)."),
                                         QStringLiteral("MS"));
    const QCommandLineOption attempts(QStringLiteral("signin-attempts"),
                                      QStringLiteral("Bir adresin bekletilmeden önceki hatalı "
                                                     "giriş sayısı (varsayılan 5)."),
                                      QStringLiteral("N"));
    const QCommandLineOption lockout(QStringLiteral("signin-lockout"),
                                     QStringLiteral("Hatalı girişlerin sayıldığı ve adresin "
                                                    "bekletildiği süre, ms (varsayılan 900000)."),
                                     QStringLiteral("MS"));
    const QCommandLineOption smtp(QStringLiteral("smtp"),
                                  QStringLiteral("Giden maillerin aktarılacağı SMTP sunucusu "
                                                 "(smtp://sunucu:port, sunucu sunarsa STARTTLS; "
                                                 "ya da smtps://sunucu:port). Verilmezse mailler "
                                                 "yalnızca giden kutusunda kalır."),
                                  QStringLiteral("URL"));
    const QCommandLineOption smtpCredentials(QStringLiteral("smtp-credentials"),
                                             QStringLiteral("SMTP kullanıcı adı (ilk satır) ve "
                                                            "şifresi (ikinci satır) dosyası."),
                                             QStringLiteral("DOSYA"));
    const QCommandLineOption mailFrom(QStringLiteral("mail-from"),
                                      QStringLiteral("Giden maillerin gönderen adresi "
                                                     "(varsayılan mervak-b2b@localhost)."),
                                      QStringLiteral("ADRES"));
    const QCommandLineOption mailTo(QStringLiteral("mail-to"),
                                    QStringLiteral("Dağıtıcının mail adresi (varsayılan: "
                                                   "dagitici_mail ayarı)."),
                                    QStringLiteral("ADRES"));
    const QCommandLineOption smtpRetry(QStringLiteral("smtp-retry"),
                                       QStringLiteral("Gönderilemeyen mail için ilk bekleme, ms "
                                                      "(varsayılan 60000; her denemede iki "
                                                      "katı)."),
                                       QStringLiteral("MS"));
    const QCommandLineOption httpPerAddress(QStringLiteral("http-max-connections-per-address"),
                                            QStringLiteral("Web portunda bir adresten aynı anda "
                                                           "açık bağlantı sayısı (varsayılan 32); "
                                                           "fazlası hemen kapatılır."),
                                            QStringLiteral("N"));
    const QCommandLineOption httpConnections(QStringLiteral("http-max-connections"),
                                             QStringLiteral("Web portunda toplam açık bağlantı "
                                                            "sayısı (varsayılan 256)."),
                                             QStringLiteral("N"));
    const QCommandLineOption httpIdle(QStringLiteral("http-idle-timeout"),
                                      QStringLiteral("Web portunda istek gelmeyen bağlantının "
                                                     "kapanma süresi, ms (varsayılan 15000)."),
                                      QStringLiteral("MS"));
    const QCommandLineOption httpHeader(QStringLiteral("http-header-timeout"),
                                        QStringLiteral("Web portunda bir isteğin başlıklarının "
                                                       "(ve ayrıca gövdesinin) tamamlanma "
                                                       "süresi, ms (varsayılan 10000)."),
                                        QStringLiteral("MS"));
    const QCommandLineOption apiRate(QStringLiteral("api-rate"),
                                     QStringLiteral("Bir HTTP API anahtarının dakikada "
                                                    "yapabileceği istek sayısı (varsayılan 120)."),
                                     QStringLiteral("N"));
    const QCommandLineOption allowPlain(QStringLiteral("allow-plain"),
                                        QStringLiteral("TLS olmadan loopback dışındaki bir "
                                                       "adreste dinlemeye izin verir: şifreler "
                                                       "ağda açık metin olarak gider. Yalnızca "
                                                       "bilerek kullanın."));
    const QList<QCommandLineOption> options{help,
                                            version,
                                            configFile,
                                            listen,
                                            db,
                                            http,
                                            demo,
                                            clientVersion,
                                            testMethods,
                                            idle,
                                            read,
                                            threads,
                                            tlsCert,
                                            tlsKey,
                                            perAddress,
                                            connections,
                                            sessionIdle,
                                            attempts,
                                            lockout,
                                            smtp,
                                            smtpCredentials,
                                            mailFrom,
                                            mailTo,
                                            smtpRetry,
                                            allowPlain,
                                            requestDeadline,
                                            requestMemory,
                                            requestMemoryPerAddress,
                                            minRequestRate,
                                            httpPerAddress,
                                            httpConnections,
                                            httpIdle,
                                            httpHeader,
                                            apiRate};
    parser.addOptions(options);

    *exitCode = 2;
    if (!parser.parse(arguments)) {
        *message = parser.errorText();
        return false;
    }
    if (parser.isSet(help)) {
        *message = parser.helpText();
        *exitCode = 0;
        return false;
    }
    if (parser.isSet(version)) {
        *message = QCoreApplication::applicationName() + u' '
                   + QCoreApplication::applicationVersion();
        *exitCode = 0;
        return false;
    }
    if (parser.isSet(configFile)) {
        // The file's settings come first, so that the same option on the command line wins.
        QStringList fromFile;
        if (!readServerConfigFile(parser.value(configFile), options, &fromFile, message)) {
            *exitCode = 1;
            return false;
        }
        QStringList combined = arguments.mid(0, 1) + fromFile + arguments.mid(1);
        if (!parser.parse(combined)) {
            *message = parser.errorText();
            return false;
        }
    }
    if (!parser.positionalArguments().isEmpty()) {
        *message = QStringLiteral("Beklenmeyen argüman: %1")
                       .arg(parser.positionalArguments().constFirst());
        return false;
    }
    if (parser.isSet(listen)
        && !parseAddressAndPort(parser.value(listen), &config->listenAddress, &config->listenPort)) {
        *message = QStringLiteral("Geçersiz --listen değeri: %1").arg(parser.value(listen));
        return false;
    }
    if (parser.isSet(http)
        && !parseAddressAndPort(parser.value(http), &config->httpAddress, &config->httpPort)) {
        *message = QStringLiteral("Geçersiz --http değeri: %1").arg(parser.value(http));
        return false;
    }
    auto number = [&](const QCommandLineOption &option, int min, int *out) {
        if (!parser.isSet(option))
            return true;
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        if (!ok || value < min) {
            *message = QStringLiteral("Geçersiz --%1 değeri: %2")
                           .arg(option.names().constFirst(), parser.value(option));
            return false;
        }
        *out = value;
        return true;
    };
    if (!number(clientVersion, 1, &config->clientVersion)
        || !number(idle, 1, &config->idleTimeoutMs) || !number(read, 1, &config->readTimeoutMs)
        || !number(threads, 1, &config->threads)
        || !number(perAddress, 1, &config->maxConnectionsPerAddress)
        || !number(connections, 1, &config->maxConnections)
        || !number(requestDeadline, 1, &config->requestDeadlineMs)
        || !number(minRequestRate, 1, &config->minRequestRate)
        || !number(requestMemory, 1, &config->maxRequestMemoryMiB)
        || !number(requestMemoryPerAddress, 1, &config->maxRequestMemoryPerAddressMiB)
        || !number(sessionIdle, 1, &config->sessionIdleMs)
        || !number(attempts, 1, &config->signInAttempts)
        || !number(lockout, 1, &config->signInLockoutMs)
        || !number(smtpRetry, 1, &config->smtpRetryMs)
        || !number(httpPerAddress, 1, &config->httpMaxConnectionsPerAddress)
        || !number(httpConnections, 1, &config->httpMaxConnections)
        || !number(httpIdle, 1, &config->httpIdleTimeoutMs)
        || !number(httpHeader, 1, &config->httpHeaderTimeoutMs)
        || !number(apiRate, 1, &config->apiCallsPerMinute))
        return false;
    if (parser.isSet(smtp)) {
        const QUrl url(parser.value(smtp), QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()
            || (url.scheme() != QLatin1String("smtp") && url.scheme() != QLatin1String("smtps"))) {
            *message = QStringLiteral("Geçersiz --smtp değeri: %1 (smtp://sunucu:port)")
                           .arg(parser.value(smtp));
            return false;
        }
        config->smtpUrl = parser.value(smtp);
    }
    if (parser.isSet(smtpCredentials) && !parser.isSet(smtp)) {
        *message = QStringLiteral("--smtp-credentials yalnızca --smtp ile verilebilir");
        return false;
    }
    config->smtpCredentialsFile = parser.value(smtpCredentials);
    if (parser.isSet(mailFrom))
        config->mailFrom = parser.value(mailFrom);
    config->mailTo = parser.value(mailTo);
    if (parser.isSet(tlsCert) != parser.isSet(tlsKey)) {
        *message = QStringLiteral("--tls-cert ve --tls-key birlikte verilmelidir");
        return false;
    }
    if (parser.isSet(tlsCert)) {
        QSslConfiguration tls;
        if (!loadServerTls(parser.value(tlsCert), parser.value(tlsKey), &tls, message)) {
            *exitCode = 1;
            return false;
        }
        config->tls = tls;
    }
    config->allowPlain = parser.isSet(allowPlain);
    if (const QStringList ports = plainOpenPorts(*config); !ports.isEmpty() && !config->allowPlain) {
        *message = QStringLiteral("Şifreler ağda açık metin olarak gider: loopback dışındaki bir "
                                  "adreste TLS sertifikası olmadan dinlenmez (%1). --tls-cert ve "
                                  "--tls-key verin ya da bilerek istiyorsanız --allow-plain "
                                  "kullanın.")
                       .arg(ports.join(QStringLiteral(", ")));
        return false;
    }
    config->dbFile = parser.value(db);
    config->demo = parser.isSet(demo);
    config->testMethods = parser.isSet(testMethods);
    return true;
}

} // namespace Mervak::Server
