// SPDX-License-Identifier: LicenseRef-Mervak
#include "remote/turkishtext.h"

namespace Mervak {

QChar foldTurkishLetter(QChar ch)
{
    switch (ch.unicode()) {
    case 0x011F: // ğ
        return u'g';
    case 0x011E: // Ğ
        return u'G';
    case 0x00FC: // ü
    case 0x00FB: // û
        return u'u';
    case 0x00DC: // Ü
    case 0x00DB: // Û
        return u'U';
    case 0x015F: // ş
        return u's';
    case 0x015E: // Ş
        return u'S';
    case 0x00F6: // ö
        return u'o';
    case 0x00D6: // Ö
        return u'O';
    case 0x00E7: // ç
        return u'c';
    case 0x00C7: // Ç
        return u'C';
    case 0x0131: // ı
    case 0x00EE: // î
        return u'i';
    case 0x0130: // İ
    case 0x00CE: // Î
        return u'I';
    case 0x00E2: // â
        return u'a';
    case 0x00C2: // Â
        return u'A';
    default:
        return ch;
    }
}

QString foldTurkish(const QString &text)
{
    QString out = text;
    for (QChar &ch : out)
        ch = foldTurkishLetter(ch);
    return out;
}

QString foldTurkishUpper(const QString &text)
{
    // Folded first, so "i" never becomes the dotted capital of a Turkish locale.
    return foldTurkish(text).toUpper();
}

bool hasControlCharacter(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

} // namespace Mervak
