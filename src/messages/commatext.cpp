// SPDX-License-Identifier: LicenseRef-Mervak
#include "messages/commatext.h"

namespace Mervak {

namespace {

// Any character at or below U+0020 counts, so tabs, CR and LF force quotes just as a blank does.
bool needsQuotes(const QString &line)
{
    // An empty line written bare would vanish between two commas.
    if (line.isEmpty())
        return true;
    for (const QChar c : line) {
        if (c.unicode() <= u' ' || c == u',' || c == u'"')
            return true;
    }
    return false;
}

} // namespace

// Example: the lines `a b`, an empty line and `x` give `"a b","",x`; the line `say "hi"` becomes
// `"say ""hi"""`. An empty list gives an empty text.
QString toCommaText(const QStringList &lines)
{
    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A comma goes before every line but the first, so no comma trails the text.
        if (i > 0)
            text += u',';
        const QString &line = lines.at(i);
        if (needsQuotes(line)) {
            QString quoted = line;
            quoted.replace(u'"', QStringLiteral("\"\""));
            text += u'"' + quoted + u'"';
        } else {
            text += line;
        }
    }
    return text;
}

} // namespace Mervak
