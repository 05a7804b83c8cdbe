// SPDX-License-Identifier: LicenseRef-Mervak
#include "mail/smtpsender.h"

#include <QFile>

#include <curl/curl.h>

#include <cstring>

namespace Mervak::Server {

// The whole file is read and split on LF, and a trailing CR is dropped from each line, so Windows
// line ends work. The user is trimmed but the password is kept exactly, blanks included; a missing
// second line gives an empty password.
bool readSmtpCredentials(const QString &file, SmtpSettings *settings, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("SMTP kimlik dosyası okunamadı: %1").arg(file);
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    auto line = [&lines](int i) {
        QString text = i < lines.size() ? lines.at(i) : QString();
        if (text.endsWith(u'\r'))
            text.chop(1);
        return text;
    };
    settings->user = line(0).trimmed();
    settings->password = line(1);
    if (settings->user.isEmpty()) {
        *error = QStringLiteral("SMTP kimlik dosyasının ilk satırında kullanıcı adı yok: %1")
                     .arg(file);
        return false;
    }
    return true;
}

void initSmtp()
{
    // Must run before any handle is made; MailDelivery::start calls it before it starts its
    // thread.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

namespace {

// The message being uploaded and how many of its bytes libcurl has already taken; the message is
// borrowed and must outlive the transfer.
struct Upload
{
    const QByteArray *data;
    qsizetype offset = 0;
};

// libcurl's read callback: copies as much as fits from where the last call stopped. Example: a
// 100-byte message with a 64-byte buffer gives 64, then 36, then 0, and 0 ends the upload.
size_t readMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto upload = static_cast<Upload *>(user);
    const size_t room = size * count;
    const size_t left = size_t(upload->data->size() - upload->offset);
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, upload->data->constData() + upload->offset, n);
    upload->offset += qsizetype(n);
    return n;
}

// The envelope address: what stands between < and >, or the whole text.
QByteArray envelope(const QString &address)
{
    QString a = address.trimmed();
    const qsizetype open = a.indexOf(u'<');
    const qsizetype close = a.lastIndexOf(u'>');
    if (open >= 0 && close > open)
        a = a.mid(open + 1, close - open - 1).trimmed();
    return QByteArray(1, '<') + a.toUtf8() + '>';
}

} // namespace

QString sendBySmtp(const SmtpSettings &settings, const QString &from, const QString &to,
                   const QByteArray &message)
{
    CURL *curl = curl_easy_init();
    if (!curl)
        return QStringLiteral("SMTP başlatılamadı");
    // libcurl writes its detailed error text here; zeroed so that an empty first byte means it
    // wrote none.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = settings.url.toUtf8();
    const QByteArray sender = envelope(from);
    const QByteArray recipient = envelope(to);
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    // The list is freed only after the transfer, since libcurl reads it during curl_easy_perform.
    curl_slist *recipients = curl_slist_append(nullptr, recipient.constData());
    Upload upload{&message};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its time-outs, which matters on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // STARTTLS whenever the relay offers it; plain only with a relay that does not.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    // Credentials are set only when a user is given; otherwise the relay is used without a login.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    // Connecting waits at most 15 s, or the whole time-out when that is shorter; the whole
    // transfer is bounded by timeoutMs.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(qMin(settings.timeoutMs, 15000)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(settings.timeoutMs));

    const CURLcode code = curl_easy_perform(curl);
    QString error;
    if (code != CURLE_OK) {
        // The detailed buffer text is preferred; without it, libcurl's general message for the
        // code.
        const char *detail = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
        error = QStringLiteral("SMTP gönderimi başarısız: %1").arg(QString::fromUtf8(detail));
    }
    // Freed on success and on failure alike, after the transfer has ended.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return error;
}

} // namespace Mervak::Server
