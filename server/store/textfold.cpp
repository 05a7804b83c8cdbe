// SPDX-License-Identifier: LicenseRef-Mervak
#include "store/textfold.h"

namespace Mervak::Server {

// Folding comes before filtering, so a text made only of separators or punctuation gives an empty
// key, and that empty key matches every other such text.
QString compactCode(const QString &text)
{
    const QString folded = foldTurkishUpper(text);
    QString out;
    out.reserve(folded.size());
    for (const QChar c : folded) {
        if (c.isLetterOrNumber())
            out += c;
    }
    return out;
}

// Escapes with a backslash, so the query using the pattern must treat '\' as its escape character.
// "50%_a" becomes "%50\%\_a%", and an empty text gives "%%", which matches any value.
QString likeContains(const QString &text)
{
    QString out = QStringLiteral("%");
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            out += u'\\';
        out += c;
    }
    out += u'%';
    return out;
}

} // namespace Mervak::Server
