// SPDX-License-Identifier: LicenseRef-Mervak
#include "mail/mailmessage.h"

#include <QLocale>
#include <QUuid>

namespace Mervak::Server {

// Walks the text once with two flags: inQuotes while inside a quoted line, and quoted once the
// current line has opened a quote, so a later quote in that line is kept as text. Example:
// a,"b,c","d""e" gives the lines a, b,c and d"e.
QStringList fromCommaText(const QString &text)
{
    QStringList lines;
    QString line;
    bool quoted = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == u'"') {
                // A doubled quote inside quotes stands for one quote, and both characters are
                // consumed.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    line += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                line += c;
            }
        } else if (c == u',') {
            lines << line;
            line.clear();
            quoted = false;
        } else if (c == u'"' && line.isEmpty() && !quoted) {
            inQuotes = true;
            quoted = true;
        } else {
            line += c;
        }
    }
    // The last line is pushed after the loop, so an empty text yields one empty line and a
    // trailing comma yields a trailing empty line.
    lines << line;
    return lines;
}

bool isMailToUser(const OutgoingMail &mail)
{
    // Only these two kinds go to the user; every other kind, unknown ones included, goes to the
    // distributor.
    return mail.kind == QLatin1String(OneTimePasswordMailKind)
           || mail.kind == QLatin1String(PasswordDecisionMailKind);
}

QString mailRecipient(const QueuedMail &mail, const QString &distributorAddress)
{
    // Trimmed; an empty result makes deliverDue fail the attempt with a reason rather than send.
    if (isMailToUser(mail.mail))
        return mail.mail.mail.trimmed();
    return distributorAddress.trimmed();
}

QString mailText(const QueuedMail &mail)
{
    const OutgoingMail &m = mail.mail;
    // Mails to the user carry only their body, without the sender's facts.
    if (isMailToUser(m))
        return m.body + u'\n';
    QString text;
    auto add = [&text](const char *caption, const QString &value) {
        text += QString::fromUtf8(caption) + QStringLiteral(": ") + value + u'\n';
    };
    add("Bilgisayar ID", m.computerId);
    // A zero cari number is left out; every other field line is written even when its value is
    // empty.
    if (m.carino != 0)
        add("Cari No", QString::number(m.carino));
    add("Firma Adı", m.firm);
    add("Adres", m.address1);
    add("Adres2", m.address2);
    add("İlçe", m.district);
    add("Şehir", m.city);
    add("Telefon", m.phone);
    add("Fax", m.fax);
    add("Vergi Dairesi", m.taxOffice);
    add("Vergi No", m.taxNo);
    add("Yetkili", m.contact);
    // No password in any mail: a change request's password waits on the server.
    add("Kullanıcı Adı", m.userName);
    add("Mail", m.mail);
    add("Kargo Ambar", m.cargoDepot);
    // A "MailGonserCariNormal" body arrives in comma-text form and is split back into lines; any
    // other non-empty body is appended as it is, after a blank line.
    if (m.kind == QLatin1String("MailGonserCariNormal"))
        text += u'\n' + fromCommaText(m.body).join(u'\n') + u'\n';
    else if (!m.body.isEmpty())
        text += u'\n' + m.body + u'\n';
    return text;
}

namespace {

// A header value in UTF-8 as RFC 2047 encoded words, short enough for folded lines.
QByteArray encodedWords(const QString &text)
{
    // Text of printable ASCII only and under 70 characters goes out unchanged; anything else, a
    // tab or a long plain subject included, is encoded.
    bool plain = true;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            plain = false;
    }
    if (plain && text.size() < 70)
        return text.toLatin1();
    QByteArray out;
    QString chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        // Each word is the base64 of one chunk's UTF-8; every word after the first starts a folded
        // continuation line.
        out += "=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=";
        chunk.clear();
    };
    for (const QChar c : text) {
        // Whole characters per word; 40 UTF-16 units stay below 75 encoded bytes of
        // Turkish text.
        if (chunk.size() >= 40 && !c.isLowSurrogate())
            flush();
        // Line breaks have no place in a header.
        chunk += (c == u'\r' || c == u'\n') ? QChar(u' ') : c;
    }
    // The last, possibly short, chunk becomes the final word.
    flush();
    return out;
}

QByteArray addressOnly(const QString &address)
{
    // Nothing that could end the header line or start another.
    QString a = address.trimmed();
    a.remove(u'\r');
    a.remove(u'\n');
    return a.toUtf8();
}

} // namespace

QByteArray composeMail(const QueuedMail &mail, const QString &from, const QString &to,
                       const QDateTime &date)
{
    const QLocale c = QLocale::c();
    QByteArray m;
    // The offset in minutes, e.g. UTC+3 gives 180, written as +0300; an offset of -90 minutes is
    // written as -0130.
    const int offset = date.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(QChar(offset < 0 ? u'-' : u'+'))
                             .arg(qAbs(offset) / 60, 2, 10, QChar(u'0'))
                             .arg(qAbs(offset) % 60, 2, 10, QChar(u'0'));
    // The C locale keeps day and month names in English, whatever the system language.
    m += "Date: " + c.toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1()
         + zone.toLatin1() + "\r\n";
    m += "From: " + addressOnly(from) + "\r\n";
    m += "To: " + addressOnly(to) + "\r\n";
    m += "Subject: " + encodedWords(mail.mail.subject) + "\r\n";
    // A fresh UUID with the outbox id keeps the id unique even when the same queued mail is
    // composed again for a retry.
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + ".outbox"
         + QByteArray::number(mail.id) + "@mervak-b2b>\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "\r\n";
    QString text = mailText(mail);
    // Line breaks are first made LF, then every LF becomes CRLF, so a CRLF already in the text is
    // not doubled.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    const QByteArray body = text.toUtf8().toBase64();
    // The base64 body is cut into lines of 76 characters.
    for (qsizetype i = 0; i < body.size(); i += 76)
        m += body.mid(i, 76) + "\r\n";
    return m;
}

} // namespace Mervak::Server
