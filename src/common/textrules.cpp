// SPDX-License-Identifier: LicenseRef-Mervak
#include "common/textrules.h"

#include "remote/turkishtext.h"

namespace Mervak {

TabCaption splitTabCaption(const QString &caption)
{
    TabCaption result;
    const int eq = caption.indexOf(u'=');
    if (eq < 0) {
        result.title = caption.left(100);
        return result;
    }
    result.title = caption.mid(eq + 1, 100);
    bool ok = false;
    const QString count = caption.left(eq).trimmed();
    const int n = count.toInt(&ok, 10);
    // A fractional or non-numeric count ("2.5", "abc") shows no count at all.
    result.count = ok ? n : 0;
    return result;
}

QString foldedSearchText(const QString &text)
{
    return foldTurkishUpper(text);
}

QString turkishUpper(const QString &text)
{
    // Unicode's own upper case is right for every Turkish letter but the dotted i.
    QString out = text;
    out.replace(u'i', u'\u0130');
    return out.toUpper();
}

QString commaText(const QStringList &lines)
{
    QStringList parts;
    parts.reserve(lines.size());
    for (const QString &line : lines) {
        bool quote = false;
        for (const QChar ch : line) {
            if (ch.unicode() <= u' ' || ch == u',' || ch == u'"') {
                quote = true;
                break;
            }
        }
        if (quote) {
            QString inner = line;
            inner.replace(u'"', QStringLiteral("\"\""));
            parts << u'"' + inner + u'"';
        } else {
            parts << line;
        }
    }
    return parts.join(u',');
}

QString urlEncode(const QString &url)
{
    // Everything a URL may carry literally stays; the rest goes out as UTF-8 percent bytes.
    static const QByteArray keep = ":/?#[]@!$&'()*+,;=-._~%";
    const QByteArray utf8 = url.toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')
                           || (b >= '0' && b <= '9') || (b < 0x80 && keep.contains(c));
        if (plain)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

} // namespace Mervak
