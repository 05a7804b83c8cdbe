// SPDX-License-Identifier: LicenseRef-Mervak
#include "import/importreader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringDecoder>

#include <cmath>

namespace Mervak::Server {

namespace {

// Code page 1254 from 0x80: Latin-1 but for the Turkish letters and the punctuation of
// 0x80..0x9F; 0 where the code page has no character. Not every Qt build's converter has it.
constexpr char16_t k1254High[128] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0,      0,      // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178, // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // C8
    0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF, // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, // E8
    0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF, // F8
};

// Returns false at the first byte of 0x80 or above. A cell made only of bytes below that decodes
// the same in every supported code page, so it never has to pick one.
bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

bool decodeUtf8(QByteArrayView bytes, QString *text)
{
    // The Stateless flag keeps each call independent of earlier cells, and hasError is true after
    // any invalid UTF-8 sequence.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    *text = decoder(bytes);
    return !decoder.hasError();
}

QString codePageError()
{
    // One message is shared by the header, the CSV rows and the JSON lines whenever their bytes
    // fit neither UTF-8 nor code page 1254.
    return QStringLiteral("karakter kodlaması okunamadı (ne UTF-8 ne Windows-1254)");
}

// A JSON value as the text a CSV cell would hold.
QString cellText(const QJsonValue &value)
{
    // Scalars become the text a spreadsheet would export, so JSON and CSV rows reach the importer
    // in the same form.
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers below 1e15 print without a fraction, so 12.0 gives "12" while 1.5 gives
        // "1.5". Larger or fractional values use the shortest round-tripping form.
        if (d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString();
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    // Arrays and objects are passed on as compact JSON text rather than dropped.
    return QString::fromUtf8(value.isArray()
                                 ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace

ImportReader::ImportReader(const QString &path)
    : m_file(path)
{
    // The suffix is lowercased, so "DATA.JSONL" also selects JSON lines. Any other suffix leaves
    // m_format unchanged.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jsonl") || suffix == QLatin1String("json")
        || suffix == QLatin1String("ndjson"))
        m_format = Format::JsonLines;
}

bool ImportReader::decode1254(QByteArrayView bytes, QString *text)
{
    // Each byte yields exactly one UTF-16 unit, so the result has as many characters as there are
    // input bytes.
    text->resize(bytes.size());
    QChar *out = text->data();
    for (const char c : bytes) {
        const uchar b = uchar(c);
        if (b < 0x80) {
            *out++ = QLatin1Char(char(b));
        } else {
            const char16_t u = k1254High[b - 0x80];
            // A zero entry marks a byte the code page leaves undefined, which rejects the whole
            // cell.
            if (u == 0)
                return false;
            *out++ = QChar(u);
        }
    }
    return true;
}

bool ImportReader::open(QString *error)
{
    if (!m_file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Dosya okunamadı: %1").arg(m_file.fileName());
        return false;
    }
    // A byte order mark says UTF-8 at once.
    if (m_file.peek(3) == QByteArrayView("\xEF\xBB\xBF")) {
        m_file.read(3);
        m_codePage = CodePage::Utf8;
    }
    // JSON lines carry their own keys, so there is no header line or separator to read.
    if (m_format == Format::JsonLines)
        return true;
    QByteArray record;
    qint64 line = 0;
    if (!readRecord(&record, &line)) {
        *error = QStringLiteral("Dosya boş: başlık satırı yok");
        return false;
    }
    // The separator is the one the header line uses most: ';' from a Turkish spreadsheet,
    // ',' from most others.
    const qsizetype semicolons = record.count(';');
    const qsizetype commas = record.count(',');
    const qsizetype tabs = record.count('\t');
    // Separator choice works like this. A header "a;b;c" has 2 semicolons and no commas or tabs,
    // so it gives ';'. Tabs win only when they strictly outnumber both others. A tie between
    // commas and semicolons, or a header with none of the three, falls back to ';'.
    m_separator = tabs > semicolons && tabs > commas ? '\t' : (commas > semicolons ? ',' : ';');
    for (const QByteArray &cell : splitRecord(record)) {
        QString name;
        if (!decode(cell, &name)) {
            *error = QStringLiteral("Başlık satırı: %1").arg(codePageError());
            return false;
        }
        // Header names are trimmed, but cell values in next are not.
        m_header << name.trimmed();
    }
    return true;
}

bool ImportReader::readLine(QByteArray *line)
{
    if (m_file.atEnd())
        return false;
    *line = m_file.readLine();
    // m_line counts every physical line read, blank ones included, so reported row numbers match
    // the line numbers in the file.
    ++m_line;
    // Both '\r' and '\n' are chopped, so files with CRLF endings give the same bytes as files with
    // LF endings.
    while (line->endsWith('\n') || line->endsWith('\r'))
        line->chop(1);
    return true;
}

bool ImportReader::readRecord(QByteArray *record, qint64 *line)
{
    do {
        // Blank or whitespace-only lines are skipped and never become rows.
        if (!readLine(record))
            return false;
    } while (record->trimmed().isEmpty());
    *line = m_line;
    // An odd number of quotes: a quoted field goes on on the next line.
    while (record->count('"') % 2 != 0) {
        QByteArray more;
        if (!readLine(&more))
            break;
        // The line break is put back inside the quoted value. For example, 'a;"x' followed by
        // 'y";b' becomes 'a;"x\ny";b'. At end of file the record is kept even though its quote is
        // still open.
        record->append('\n').append(more);
    }
    return true;
}

bool ImportReader::decode(QByteArrayView bytes, QString *text)
{
    // Only the first cell containing a non-ASCII byte settles m_codePage. After that, every later
    // cell is decoded with that choice without trying the other.
    if (isAscii(bytes)) {
        *text = QString::fromLatin1(bytes);
        return true;
    }
    switch (m_codePage) {
    case CodePage::Utf8:
        return decodeUtf8(bytes, text);
    case CodePage::Windows1254:
        return decode1254(bytes, text);
    case CodePage::Undecided:
        break;
    }
    // The first letter beyond ASCII decides for the whole file.
    if (decodeUtf8(bytes, text)) {
        m_codePage = CodePage::Utf8;
        return true;
    }
    if (decode1254(bytes, text)) {
        m_codePage = CodePage::Windows1254;
        return true;
    }
    return false;
}

std::vector<QByteArray> ImportReader::splitRecord(const QByteArray &record) const
{
    std::vector<QByteArray> cells;
    QByteArray cell;
    bool quoted = false;
    // Inside quotes the separator is ordinary text, and a doubled quote stands for one quote
    // character. For example, 'a;"b;c";"d""e"' splits into a, b;c and d"e.
    for (qsizetype i = 0; i < record.size(); ++i) {
        const char c = record[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < record.size() && record[i + 1] == '"') {
                    cell.append('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell.append(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == m_separator) {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell.append(c);
        }
    }
    // The last cell is always pushed. An empty record therefore gives one empty cell, and a
    // trailing separator gives a trailing empty cell.
    cells.push_back(cell);
    return cells;
}

bool ImportReader::next(ImportRow *row)
{
    // The row is reset first because callers may reuse one ImportRow for every call.
    row->fields.clear();
    row->error.clear();
    // The return value is false only at end of file. A bad row still returns true with error set,
    // so the caller can report it and go on to the next row.
    if (m_format == Format::JsonLines) {
        QByteArray line;
        do {
            if (!readLine(&line))
                return false;
        } while (line.trimmed().isEmpty());
        row->line = m_line;
        QString text;
        // The decoded text only checks that the line is valid UTF-8, because JSON lines are not
        // read as code page 1254. fromJson then parses the raw bytes.
        if (!decodeUtf8(line, &text)) {
            row->error = codePageError();
            return true;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        if (!document.isObject()) {
            row->error = QStringLiteral("JSON nesnesi okunamadı (%1)").arg(parseError.errorString());
            return true;
        }
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            row->fields.emplace_back(it.key(), cellText(it.value()));
        return true;
    }
    QByteArray record;
    if (!readRecord(&record, &row->line))
        return false;
    const std::vector<QByteArray> cells = splitRecord(record);
    // Extra cells are refused: a header of 3 names with a 4-cell record gives the message with 4
    // and 3. Fewer cells than names is allowed, and only the names that have a cell get a field.
    if (qsizetype(cells.size()) > m_header.size()) {
        row->error = QStringLiteral("başlıktan fazla alan var (%1, başlıkta %2)")
                         .arg(cells.size())
                         .arg(m_header.size());
        return true;
    }
    row->fields.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        QString value;
        if (!decode(cells[i], &value)) {
            // Fields already added are dropped so that a refused row carries no partial data.
            row->fields.clear();
            row->error = codePageError();
            return true;
        }
        row->fields.emplace_back(m_header[qsizetype(i)], value);
    }
    return true;
}

} // namespace Mervak::Server
