// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>
#include <QStringList>

namespace Mervak {

// A user-visible text written as a UTF-8 literal in the source (the Turkish captions and
// messages), as a QString.
inline QString uiText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A tab caption of the form count "=" title, split for the tab painter.
struct TabCaption
{
    QString title; // at most 100 characters
    int count = 0; // 0 when the caption has none or it is not a whole number
};
TabCaption splitTabCaption(const QString &caption);

// The search text as it is sent: Turkish letters folded, then upper-cased
// (remote/turkishtext.h, the folding the server searches by).
QString foldedSearchText(const QString &text);

// What the search edit shows after typing `text`: upper case as Turkish writes it
// ("yağ filtresi" → "YAĞ FİLTRESİ"), whatever the locale; only the text sent is folded.
QString turkishUpper(const QString &text);

// Lines joined by "," with a line quoted (inner quotes doubled) when it holds a blank or a
// control character, a comma or a double quote.
QString commaText(const QStringList &lines);

// A complete URL with spaces and non-ASCII characters percent-encoded as UTF-8; the scheme,
// host, "/", "?", "&" and "=" stay as they are.
QString urlEncode(const QString &url);

} // namespace Mervak
