// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QChar>
#include <QString>

namespace Mervak {

/*!
    The one Turkish folding of the client and the server: the Turkish letters and the
    circumflexed vowels of loanwords become their plain Latin letter of the same case
    ("ğ" -> "g", "Ş" -> "S", "â" -> "a", "Î" -> "I"); the dotless "ı" and the dotted "İ" both
    become "i"/"I" by case. So "hâlâ", "hala" and "HALA" meet in a search.
*/
QChar foldTurkishLetter(QChar ch);
QString foldTurkish(const QString &text);
// The folded text in capitals, independent of the user's locale: the form a search text
// takes in the client's search edit and the key the server searches by.
QString foldTurkishUpper(const QString &text);

// Whether the text holds a control character (C0, DEL, C1, NUL included) or a line or
// paragraph separator: no name, code or identifier has one, and in a log line or a listing
// it could forge a line of its own.
bool hasControlCharacter(QStringView text);

} // namespace Mervak
