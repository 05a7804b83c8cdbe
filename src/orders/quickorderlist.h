// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Mervak {

// One line of a list of part numbers with quantities, as the dealer gave it.
struct QuickOrderEntry
{
    int sourceLine = 0;             // 1-based line of the text, or row of the sheet
    QString code;                   // as written, trimmed
    QString quantityText;           // as written; empty when the line had none
    std::optional<double> quantity; // empty when the quantity could not be read
};

/*!
    A quantity as dealers write it: "3", "2,5" (Turkish decimal comma), "1.250" (thousands
    dot), "1.250,5", "2.5" (decimal dot from a spreadsheet). Empty for text, zero, negative
    numbers and anything else that is no quantity.
*/
std::optional<double> parseQuickOrderQuantity(const QString &text);

// The whole pieces a quantity asks for: fractions are rounded up, so "2,5" asks for 3.
int wantedPieces(double quantity);

/*!
    Code and quantity of one text line. The fields are separated by a tab, else a
    semicolon, else blanks (the last word is the quantity, so a code may hold blanks),
    else a comma (only the first one: "KOD,2,5" is 2.5 of KOD). A line with one word only
    is a code without a quantity. Quotes around a field are dropped.
*/
QuickOrderEntry splitQuickOrderLine(const QString &line);

/*!
    The entries of a pasted text or a text file: one per non-empty line. The first line is
    taken for a header and skipped when its quantity field is text ("Kod;Miktar") or it
    names a code column without a quantity ("Stok Kodu"). A line without a quantity asks
    for 1.
*/
QList<QuickOrderEntry> parseQuickOrderText(const QString &text);

// The same for the rows of a sheet: the first non-empty cell is the code, the next
// non-empty cell the quantity.
QList<QuickOrderEntry> parseQuickOrderRows(const QList<QStringList> &rows);

/*!
    The text of a file saved as UTF-8 (with or without the byte order mark) or in the
    Windows Turkish code page 1254: bytes that are not valid UTF-8 are read as 1254.
*/
QString decodeQuickOrderText(const QByteArray &bytes);
// One byte of code page 1254 as Unicode.
QChar windows1254ToUnicode(unsigned char byte);

/*!
    The cells of the first sheet of an .xlsx workbook, row by row (a missing row or cell is
    an empty text), shared and inline strings resolved, numbers as written in the sheet.
    Empty with a Turkish reason in \a error when the file is no workbook that can be read.
*/
std::optional<QList<QStringList>> readXlsxFirstSheet(const QString &path, QString *error);

/*!
    The entries of a list file: .xlsx through readXlsxFirstSheet, anything else as text
    (.csv, .txt) through decodeQuickOrderText. Empty with a Turkish reason in \a error
    when the file cannot be read.
*/
std::optional<QList<QuickOrderEntry>> readQuickOrderFile(const QString &path, QString *error);

// The largest list file read (bytes on disk, and each part of a workbook unpacked).
inline constexpr qint64 MaxQuickOrderFileSize = 32 * 1024 * 1024;

} // namespace Mervak
