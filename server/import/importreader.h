// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace Mervak::Server {

// One row of an import file: its values by the column names the file gives them.
struct ImportRow
{
    qint64 line = 0; // where the row starts in the file, from 1
    std::vector<std::pair<QString, QString>> fields;
    QString error; // the row cannot be read (its code page, its JSON); fields are then empty
};

/*!
    Reads an import file row by row, never the whole file at once: CSV (UTF-8 or the Turkish
    Windows code page 1254, ';' or ',' or tab as the separator, as the header line shows;
    quoted fields may hold separators, quotes and line breaks) or JSON lines (one object a
    line). The format is the file's extension: .jsonl / .json / .ndjson, else CSV.
*/
class ImportReader
{
public:
    enum class Format { Csv, JsonLines };
    enum class CodePage { Undecided, Utf8, Windows1254 };

    explicit ImportReader(const QString &path);

    // Opens the file and reads the CSV header; false with the reason.
    bool open(QString *error);
    Format format() const { return m_format; }
    // The CSV header's column names (JSON lines name theirs on every row).
    const QStringList &header() const { return m_header; }
    // False at the end of the file.
    bool next(ImportRow *row);

    qint64 position() const { return m_file.pos(); }
    qint64 size() const { return m_file.size(); }
    CodePage codePage() const { return m_codePage; }

    // Text of code page 1254; false when a byte has no character there.
    static bool decode1254(QByteArrayView bytes, QString *text);

private:
    // The next physical line without its line break; false at the end.
    bool readLine(QByteArray *line);
    // One CSV record: the lines of a quoted field that spans lines joined.
    bool readRecord(QByteArray *record, qint64 *line);
    bool decode(QByteArrayView bytes, QString *text);
    std::vector<QByteArray> splitRecord(const QByteArray &record) const;

    QFile m_file;
    Format m_format = Format::Csv;
    CodePage m_codePage = CodePage::Undecided;
    char m_separator = ';';
    QStringList m_header;
    qint64 m_line = 0;
};

} // namespace Mervak::Server
