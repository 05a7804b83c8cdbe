// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/quickorderlist.h"

#include "catalogue/itementry.h"
#include "remote/turkishtext.h"

#include <unzip.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>

namespace Mervak {

namespace {

// Trims, then strips one pair of surrounding double quotes and turns each doubled quote inside
// into a single one, then trims again. For example, ` "AB""1" ` becomes `AB"1`. A lone `"` is kept
// as it is, because stripping needs at least two characters.
QString unquoted(QString field)
{
    field = field.trimmed();
    if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
        field = field.mid(1, field.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return field.trimmed();
}

// The first field and the first non-empty field after it.
QuickOrderEntry fromFields(const QStringList &fields)
{
    QuickOrderEntry e;
    int i = 0;
    for (; i < fields.size(); ++i) {
        e.code = unquoted(fields[i]);
        if (!e.code.isEmpty())
            break;
    }
    // The quantity search starts one field past the code, skipping empty fields. For example, ["",
    // "X1", "", "4"] gives code "X1" and quantity text "4". When no field has a code, i already
    // equals the size, so this loop does not run and the code stays empty.
    for (++i; i < fields.size(); ++i) {
        e.quantityText = unquoted(fields[i]);
        if (!e.quantityText.isEmpty())
            break;
    }
    return e;
}

// Words a header line names its columns with (folded, in capitals).
bool isHeaderWord(const QString &text)
{
    // The pattern is anchored at both ends, so only a field that is nothing but a column name
    // counts. With the optional spaces, "STOK KODU" and "STOKKOD" both match, but "STOK KODU 5"
    // does not.
    static const QRegularExpression words(QStringLiteral(
        "^(KOD|KODU|STOK ?KODU?|PARCA ?(NO|KODU?)|URUN ?KODU?|MALZEME ?KODU?|BARKOD|OEM( ?NO)?|"
        "URETICI ?KODU?|CODE|PART ?(NO|NUMBER)|ITEM|SKU|MIKTAR|MIKTARI|ADET|ADEDI|QTY|"
        "QUANTITY|SAYI)$"));
    // simplified() collapses runs of inner whitespace to one space, so "STOK   KODU" still meets
    // the single optional space in the pattern.
    return words.match(foldTurkishUpper(text.trimmed()).simplified()).hasMatch();
}

QList<QuickOrderEntry> finish(QList<QuickOrderEntry> entries)
{
    // A header names its columns: text where the quantity stands, or a code column's name.
    if (!entries.isEmpty()) {
        const QuickOrderEntry &first = entries.first();
        // The first line counts as a header when its quantity text did not parse and holds a
        // character other than digits, whitespace, '.', ',', '+' or '-'. "Adet" qualifies. "1,2,3"
        // does not, so that line stays as an entry with no quantity.
        const bool textQuantity = !first.quantityText.isEmpty() && !first.quantity
                                  && first.quantityText.contains(
                                      QRegularExpression(QStringLiteral("[^\\d\\s.,+-]")));
        // The second case is a one-column header such as "KOD" with no quantity beside it. Only
        // the first entry is ever checked or removed.
        if (textQuantity || (first.quantityText.isEmpty() && isHeaderWord(first.code)))
            entries.removeFirst();
    }
    // Only lines with no quantity text default to one piece. A line whose text failed to parse
    // keeps an empty quantity, so "ABC" gets 1 but "ABC x" gets none.
    for (QuickOrderEntry &e : entries) {
        if (e.quantityText.isEmpty())
            e.quantity = 1.0;
    }
    return entries;
}

} // namespace

std::optional<double> parseQuickOrderQuantity(const QString &text)
{
    // Plain and no-break spaces are removed first, so "1 250" is read as 1250.
    QString t = text.trimmed();
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    if (t.isEmpty())
        return std::nullopt;
    const qsizetype comma = t.lastIndexOf(u',');
    const qsizetype dot = t.lastIndexOf(u'.');
    // When both marks appear, "1.250,5" has the comma last, so the dots go and the comma becomes
    // the point, giving 1250.5. "1,250.5" has the dot last, so the commas go, also giving 1250.5.
    if (comma >= 0 && dot >= 0) {
        // The later sign is the decimal one: "1.250,5" or "1,250.5".
        if (comma > dot) {
            t.remove(u'.');
            t.replace(u',', u'.');
        } else {
            t.remove(u',');
        }
    } else if (comma >= 0) {
        // A single comma is always the decimal mark, so "2,5" is 2.5 and "1,250" is 1.25. Two or
        // more commas with no dot are rejected.
        if (t.count(u',') > 1)
            return std::nullopt;
        t.replace(u',', u'.');
    } else if (dot >= 0) {
        // Dots alone are thousands marks only in full groups of three: "1.250" becomes 1250 and
        // "12.500.000" becomes 12500000. "2.5" stays 2.5, and "1.2.3" is rejected.
        static const QRegularExpression thousands(QStringLiteral("^\\d{1,3}(\\.\\d{3})+$"));
        if (thousands.match(t).hasMatch())
            t.remove(u'.');
        else if (t.count(u'.') > 1)
            return std::nullopt;
    }
    static const QRegularExpression number(QStringLiteral("^\\+?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Zero, negative and non-finite results are rejected, so any value returned is positive.
    if (!ok || !std::isfinite(value) || value <= 0.0)
        return std::nullopt;
    return value;
}

int wantedPieces(double quantity)
{
    // Written as !(q > 0) so that NaN also yields 0. Values above the cap are clamped, so the int
    // conversion below only sees values up to it. Otherwise fractions round up, for example 2.5
    // gives 3.
    if (!(quantity > 0.0))
        return 0;
    // Far beyond any basket line: held where the limit check still sees it.
    if (quantity > double(MaxBasketQuantity) * 1000.0)
        return MaxBasketQuantity * 1000;
    // A tiny excess from the decimal text ("3,0000001") does not ask for one more piece.
    return int(std::ceil(quantity - 1e-9));
}

QuickOrderEntry splitQuickOrderLine(const QString &line)
{
    // Separators are tried in order: tab, then semicolon, then whitespace or a comma. So a
    // tab-separated line that also contains ';' is split only at the tabs.
    const QString t = line.trimmed();
    QuickOrderEntry e;
    if (t.contains(u'\t')) {
        e = fromFields(t.split(u'\t'));
    } else if (t.contains(u';')) {
        e = fromFields(t.split(u';'));
    } else {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        QStringList words = t.split(blanks, Qt::SkipEmptyParts);
        // The last word is always taken as the quantity. So "AB 12" alone gives code "AB" with
        // quantity text "12", and "KOD, 5" gives code "KOD" once the trailing comma is chopped.
        if (words.size() >= 2) {
            // "KOD, 5" or "KOD 5": the last word is the quantity.
            e.quantityText = words.takeLast();
            QString code = words.join(u' ');
            if (code.endsWith(u','))
                code.chop(1);
            e.code = unquoted(code);
        } else if (t.contains(u',')) {
            const qsizetype at = t.indexOf(u',');
            e.code = unquoted(t.left(at));
            e.quantityText = unquoted(t.mid(at + 1));
        } else {
            e.code = unquoted(t);
        }
    }
    // The quantity is empty both for missing text and for unreadable text. finish() later sets 1
    // only where the text was missing.
    e.quantity = parseQuickOrderQuantity(e.quantityText);
    return e;
}

QList<QuickOrderEntry> parseQuickOrderText(const QString &text)
{
    QList<QuickOrderEntry> entries;
    // CRLF is replaced before bare CR, so that a Windows line ending does not turn into two
    // breaks. The string is copied because replace() changes it in place.
    const QStringList lines = QString(text)
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                  .replace(u'\r', u'\n')
                                  .split(u'\n');
    // sourceLine is the 1-based position in the whole text, blank lines included, so it names the
    // line the user sees. Blank lines and lines without a code are skipped.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        QuickOrderEntry e = splitQuickOrderLine(lines[i]);
        if (e.code.isEmpty())
            continue;
        e.sourceLine = i + 1;
        entries << e;
    }
    return finish(entries);
}

// Here rows are already split into cells. Rows padded in by the sheet reader have no code and are
// skipped, yet i + 1 still equals the sheet's own row number.
QList<QuickOrderEntry> parseQuickOrderRows(const QList<QStringList> &rows)
{
    QList<QuickOrderEntry> entries;
    for (int i = 0; i < rows.size(); ++i) {
        QuickOrderEntry e = fromFields(rows[i]);
        if (e.code.isEmpty())
            continue;
        e.quantity = parseQuickOrderQuantity(e.quantityText);
        e.sourceLine = i + 1;
        entries << e;
    }
    return finish(entries);
}

// Apart from the table range and the six listed cases, each byte maps to the code point of the
// same value.
QChar windows1254ToUnicode(unsigned char byte)
{
    // 0x80-0x9F as in the Western code page; six letters of Latin-1 give way to Turkish ones.
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
                                      0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD,
                                      0xFFFD, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D,
                                      0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
                                      0x0153, 0xFFFD, 0xFFFD, 0x0178};
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(high[byte - 0x80]);
    switch (byte) {
    case 0xD0:
        return QChar(0x011E); // Ğ
    case 0xDD:
        return QChar(0x0130); // İ
    case 0xDE:
        return QChar(0x015E); // Ş
    case 0xF0:
        return QChar(0x011F); // ğ
    case 0xFD:
        return QChar(0x0131); // ı
    case 0xFE:
        return QChar(0x015F); // ş
    default:
        return QChar(char16_t(byte));
    }
}

// A UTF-8 byte-order mark decides the encoding outright. Otherwise the bytes are decoded as strict
// UTF-8, and any decoding error sends the whole input through the single-byte table instead.
QString decodeQuickOrderText(const QByteArray &bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    // Stateless keeps no partial sequence pending, so bytes cut off at the end count as an error
    // rather than being held for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    QString turkish;
    turkish.reserve(data.size());
    // Each byte becomes exactly one character, so the reserve above is exact.
    for (const char c : std::as_const(data))
        turkish += windows1254ToUnicode(static_cast<unsigned char>(c));
    return turkish;
}

namespace {

// The archive is read through a QFile, so that a path with Turkish letters opens on every
// platform.
voidpf openArchive(voidpf, const void *path, int mode)
{
    // Any open mode other than plain reading is refused, so the archive can never be written
    // through these callbacks.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    // path is the address of Archive::m_path, handed over by unzOpen2_64. The QFile created here
    // lives until closeArchive deletes it.
    auto file = new QFile(*static_cast<const QString *>(path));
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return nullptr;
    }
    return file;
}

uLong readArchive(voidpf, voidpf stream, void *buffer, uLong size)
{
    // A read error is reported to the unzip library as zero bytes read.
    const qint64 n = static_cast<QFile *>(stream)->read(static_cast<char *>(buffer), qint64(size));
    return n < 0 ? 0 : uLong(n);
}

// Nothing is ever written: files are opened for reading only.
uLong writeArchive(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T tellArchive(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<QFile *>(stream)->pos());
}

// For SEEK_SET the offset is used as it stands. The unzip library expects 0 on success and -1 on
// failure.
long seekArchive(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto file = static_cast<QFile *>(stream);
    qint64 to = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += file->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        to += file->size();
    return file->seek(to) ? 0 : -1;
}

int closeArchive(voidpf, voidpf stream)
{
    delete static_cast<QFile *>(stream);
    return 0;
}

int archiveError(voidpf, voidpf stream)
{
    return static_cast<QFile *>(stream)->error() == QFileDevice::NoError ? 0 : 1;
}

// An open .xlsx archive (a zip file); closed when it goes.
class Archive
{
public:
    // openArchive receives the address of m_path, which lives as long as the Archive does.
    explicit Archive(const QString &path)
        : m_path(path)
    {
        // Value-initialised so the opaque pointer and any other field left unset are null.
        zlib_filefunc64_def io{};
        io.zopen64_file = openArchive;
        io.zread_file = readArchive;
        io.zwrite_file = writeArchive;
        io.ztell64_file = tellArchive;
        io.zseek64_file = seekArchive;
        io.zclose_file = closeArchive;
        io.zerror_file = archiveError;
        m_zip = unzOpen2_64(&m_path, &io);
    }
    // unzClose calls closeArchive, which deletes the QFile.
    ~Archive()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    // Copying is barred because two copies would close the same handle twice.
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    // One part, unpacked; empty when it is missing, damaged or too large.
    std::optional<QByteArray> part(const QString &name)
    {
        // 2: the names are compared without regard to case.
        if (!m_zip || unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK)
            return std::nullopt;
        // The size announced in the header is checked before unpacking begins. The loop below
        // checks the bytes actually produced as well.
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
            || info.uncompressed_size > ZPOS64_T(MaxQuickOrderFileSize))
            return std::nullopt;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return std::nullopt;
        QByteArray data;
        char buffer[16384];
        // The announced size is not trusted: reading stops at the limit.
        for (;;) {
            const int n = unzReadCurrentFile(m_zip, buffer, sizeof buffer);
            if (n < 0) {
                unzCloseCurrentFile(m_zip);
                return std::nullopt;
            }
            if (n == 0)
                break;
            data.append(buffer, n);
            if (data.size() > MaxQuickOrderFileSize) {
                unzCloseCurrentFile(m_zip);
                return std::nullopt;
            }
        }
        // A damaged part fails its checksum here.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK)
            return std::nullopt;
        return data;
    }

private:
    QString m_path;
    unzFile m_zip = nullptr;
};

// "B12" -> 1 (the column), -1 when there is no column.
int columnOf(QStringView reference)
{
    // Capital letters fold base-26 with A as 1. "B12" gives 2, so it returns 1, and "AA1" gives
    // 27, so it returns 26. Reading stops at the first non-capital, and more than three letters
    // gives -1. "ZZZ1" passes here but is dropped later by the 16383 column limit.
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c.unicode() - u'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

// The text of an <si> or <is> element: its <t> parts (rich text runs included), not the
// phonetic hints.
QString readStringItem(QXmlStreamReader &xml)
{
    // The element's own name is kept so the loop stops at its matching end tag. The counter tracks
    // nested rPh hints, so any <t> inside them is skipped.
    const QString end = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

// The list order matters: a cell of type "s" holds its position in this list.
QStringList sharedStrings(const QByteArray &data)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            strings << readStringItem(xml);
    }
    return strings;
}

// The workbook's first sheet: its part name through the workbook's relations.
QString firstSheetPart(Archive &zip)
{
    // The conventional first-sheet name is used when the workbook or its relations are missing or
    // no match is found.
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    const auto workbook = zip.part(QStringLiteral("xl/workbook.xml"));
    const auto relations = zip.part(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook || !relations)
        return fallback;
    QString id;
    QXmlStreamReader wb(*workbook);
    // QXmlStreamAttribute::name() is the local name, so the prefixed r:id is found as "id". Only
    // the first <sheet> element is used.
    while (!wb.atEnd() && id.isEmpty()) {
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == u"sheet") {
            for (const QXmlStreamAttribute &a : wb.attributes()) {
                if (a.name() == u"id")
                    id = a.value().toString();
            }
        }
    }
    QXmlStreamReader rels(*relations);
    // A Target starting with '/' is relative to the archive root; any other is relative to xl/.
    // For example, "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
    while (!rels.atEnd() && !id.isEmpty()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship"
            && rels.attributes().value(QLatin1String("Id")) == id) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(u'/'))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    return fallback;
}

// A number as a sheet stores it; whole numbers without an exponent ("8.69E+12" is a barcode).
QString numberText(const QString &value)
{
    // Only exponent forms are rewritten. "8.69E+12" becomes "8690000000000", while "1.5E-1" is not
    // whole and stays as it is. The 1e18 bound keeps the qint64 conversion in range.
    if (!value.contains(u'E') && !value.contains(u'e'))
        return value;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok && std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e18)
        return QString::number(qint64(number));
    return value;
}

} // namespace

std::optional<QList<QStringList>> readXlsxFirstSheet(const QString &path, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<QList<QStringList>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The size of the archive file itself is checked before opening; each part is then limited
    // again on its own.
    if (QFileInfo(path).size() > MaxQuickOrderFileSize)
        return fail(QStringLiteral("Dosya çok büyük."));
    std::optional<QByteArray> sheet;
    QStringList strings;
    {
        Archive zip(path);
        if (!zip.isOpen())
            return fail(QStringLiteral("Dosya bir Excel çalışma kitabı değil."));
        const QString sheetPart = firstSheetPart(zip);
        // Shared strings are optional. Without them, every "s" cell comes out empty.
        if (const auto shared = zip.part(QStringLiteral("xl/sharedStrings.xml")))
            strings = sharedStrings(*shared);
        sheet = zip.part(sheetPart);
    }
    if (!sheet)
        return fail(QStringLiteral("Çalışma kitabında sayfa bulunamadı."));

    QList<QStringList> rows;
    QXmlStreamReader xml(*sheet);
    int rowIndex = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            // The row's r attribute is 1-based. When it is missing or bad, the row follows the
            // previous one. Skipped rows are filled with empty lists so that list indices match
            // sheet rows, and the million-row cap bounds that padding.
            rowIndex = ok && r > 0 ? r - 1 : rowIndex + 1;
            // Rows far beyond any list are no list of ours.
            if (rowIndex > 1000000)
                return fail(QStringLiteral("Sayfa çok büyük."));
            while (rows.size() <= rowIndex)
                rows << QStringList();
        } else if (xml.name() == u"c" && rowIndex >= 0) {
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            // A cell without a usable reference goes to the next free column of its row.
            int column = columnOf(xml.attributes().value(QLatin1String("r")));
            if (column < 0)
                column = int(rows[rowIndex].size());
            QString value;
            // <v> holds a value or a shared-string index, and <is> holds an inline string. Reading
            // stops at the cell's end tag.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"c")
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                } else if (xml.name() == u"is") {
                    value = readStringItem(xml);
                }
            }
            // An index outside the shared strings gives an empty cell. Types other than "s", "n"
            // or none keep the text as read.
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                value = ok && index >= 0 && index < strings.size() ? strings[index] : QString();
            } else if (type.isEmpty() || type == u"n") {
                value = numberText(value);
            }
            QStringList &row = rows[rowIndex];
            // Columns past 16383 are dropped, which also bounds the padding below.
            if (column > 16383)
                continue;
            while (row.size() <= column)
                row << QString();
            row[column] = value;
        }
    }
    // On an XML error, the rows gathered so far are discarded.
    if (xml.hasError())
        return fail(QStringLiteral("Sayfa okunamadı (%1).").arg(xml.errorString()));
    return rows;
}

std::optional<QList<QuickOrderEntry>> readQuickOrderFile(const QString &path, QString *error)
{
    // The extension alone, in any case, selects the workbook reader. Every other file is read as
    // text, with tab, ';' and ',' separators handled line by line.
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        const auto rows = readXlsxFirstSheet(path, error);
        if (!rows)
            return std::nullopt;
        return parseQuickOrderRows(*rows);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // The size is checked before readAll, so an oversized text file is never loaded.
    if (file.size() > MaxQuickOrderFileSize) {
        if (error)
            *error = QStringLiteral("Dosya çok büyük.");
        return std::nullopt;
    }
    return parseQuickOrderText(decodeQuickOrderText(file.readAll()));
}

} // namespace Mervak
