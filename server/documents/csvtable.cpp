// SPDX-License-Identifier: LicenseRef-Mervak
#include "documents/csvtable.h"

#include "remote/dataset.h"

#include <QLocale>
#include <QStringList>

namespace Mervak::Server {

// Text without a separator, quote or line break is returned unchanged. The text 2"x3 becomes
// "2""x3" with the outer quotes added.
QString csvCell(const QString &text)
{
    const bool quote = text.contains(u';') || text.contains(u'"') || text.contains(u'\n')
                       || text.contains(u'\r');
    if (!quote)
        return text;
    QString inner = text;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QByteArray csvTable(const DataSet &table)
{
    // The byte order mark must come before the header row, so that spreadsheet programs read the
    // whole file as UTF-8.
    QByteArray out("\xEF\xBB\xBF");
    QStringList header;
    for (int c = 0; c < table.fieldCount(); ++c)
        header << csvCell(table.field(c).name);
    out += header.join(u';').toUtf8() + "\r\n";
    // Float cells get two decimals in the Turkish locale, so 1234.5 becomes "1.234,50". The
    // decimal comma needs no quoting because the separator is ";". Every other type is written as
    // its string form.
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.fieldCount(); ++c) {
            cells << csvCell(table.field(c).type == FieldType::Float
                                 ? tr.toString(table.doubleAt(r, c), 'f', 2)
                                 : table.stringAt(r, c));
        }
        out += cells.join(u';').toUtf8() + "\r\n";
    }
    return out;
}

} // namespace Mervak::Server
