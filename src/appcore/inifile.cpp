// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Mervak {

namespace {

// Section and key names match regardless of case: "Dagitim" finds "dagitim".
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Reading trims a value and takes off quotes around it: a value that would lose spaces at
// either end or its own quotes that way is written in quotes.
QString writtenValue(const QString &value)
{
    // For example, " a" is written as "\" a\"". A value that is itself quoted gets a second pair,
    // which parse strips back to one.
    const bool quoted = value.size() >= 2 && value.startsWith(QLatin1Char('"'))
                        && value.endsWith(QLatin1Char('"'));
    if (quoted || value != value.trimmed())
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{}

bool IniFile::exists() const
{
    return QFileInfo::exists(m_path);
}

bool IniFile::load()
{
    // Cleared before the open, so a failed load leaves the object with no lines.
    m_lines.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    // The UTF-8 byte order mark is dropped so that a header on the first line is still recognised.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    parse(QString::fromUtf8(bytes));
    return true;
}

void IniFile::parse(const QString &text)
{
    m_lines.clear();
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines.at(i);
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        // Text ending in a line break splits into a final empty string. It is not kept as a blank
        // line, so each load-and-save cycle does not add one.
        if (i == lines.size() - 1 && raw.isEmpty())
            break; // the final line break
        const QString t = raw.trimmed();
        Line line;
        line.raw = raw;
        // A header line; every following line carries this section until the next header.
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            section = t.mid(1, t.size() - 2).trimmed();
            line.section = section;
        } else if (!t.isEmpty() && !t.startsWith(QLatin1Char(';'))
                   && !t.startsWith(QLatin1Char('#')) && t.contains(QLatin1Char('='))) {
            const int eq = t.indexOf(QLatin1Char('='));
            line.section = section;
            line.key = t.left(eq).trimmed();
            line.value = t.mid(eq + 1).trimmed();
            // Only one pair of surrounding quotes is removed.
            if (line.value.size() >= 2 && line.value.startsWith(QLatin1Char('"'))
                && line.value.endsWith(QLatin1Char('"')))
                line.value = line.value.mid(1, line.value.size() - 2);
        } else {
            line.section = section;
        }
        m_lines.push_back(line);
    }
}

QString IniFile::text() const
{
    QString out;
    for (const Line &line : m_lines) {
        // Key lines are rebuilt from key and value, so spaces around "=" are not kept. Every line,
        // including the last, ends with CRLF.
        if (line.key.isEmpty())
            out += line.raw;
        else
            out += line.key + QLatin1Char('=') + writtenValue(line.value);
        out += QStringLiteral("\r\n");
    }
    return out;
}

bool IniFile::save() const
{
    // QSaveFile writes a temporary file that commit() puts in place, so a failed write leaves the
    // old file whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text().toUtf8());
    return file.commit();
}

int IniFile::find(const QString &section, const QString &key) const
{
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Line &line = m_lines[size_t(i)];
        // The first match wins. With duplicate keys, value() reads the first one.
        if (!line.key.isEmpty() && sameName(line.section, section) && sameName(line.key, key))
            return i;
    }
    return -1;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return find(section, key) >= 0;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int i = find(section, key);
    return i < 0 ? defaultValue : m_lines[size_t(i)].value;
}

bool IniFile::boolValue(const QString &section, const QString &key, bool defaultValue) const
{
    const int i = find(section, key);
    if (i < 0)
        return defaultValue;
    const QString v = m_lines[size_t(i)].value.toLower();
    // After lowercasing, an empty value counts as false and "2" as true. Text such as "maybe"
    // yields defaultValue.
    if (v == QLatin1String("true") || v == QLatin1String("yes"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("no") || v.isEmpty())
        return false;
    bool ok = false;
    const long long n = v.toLongLong(&ok);
    return ok ? n != 0 : defaultValue;
}

bool IniFile::remove(const QString &section, const QString &key)
{
    bool removed = false;
    // Loops because a key may appear several times in one section.
    for (int i = find(section, key); i >= 0; i = find(section, key)) {
        m_lines.erase(m_lines.begin() + i);
        removed = true;
    }
    return removed;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const int i = find(section, key);
    if (i >= 0) {
        // Only the first occurrence is changed; later duplicates keep their values.
        m_lines[size_t(i)].value = value;
        return;
    }
    // After the last line of the section, or a new section at the end.
    int header = -1;
    int last = -1;
    for (int j = 0; j < int(m_lines.size()); ++j) {
        const Line &line = m_lines[size_t(j)];
        if (!sameName(line.section, section))
            continue;
        if (header < 0)
            header = j;
        // last ends on the section's last key line, or on its header when it has no keys. Trailing
        // comments and blank lines therefore stay after the new key: after "[a]", "x=1" and a
        // blank line, the key goes right after "x=1".
        if (!line.key.isEmpty() || j == header)
            last = j;
    }
    Line line;
    line.section = section;
    line.key = key;
    line.value = value;
    // An unknown section is appended at the end as a header followed by the key line.
    if (header < 0) {
        Line head;
        head.section = section;
        head.raw = QLatin1Char('[') + section + QLatin1Char(']');
        m_lines.push_back(head);
        m_lines.push_back(line);
    } else {
        m_lines.insert(m_lines.begin() + last + 1, line);
    }
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    for (const Line &line : m_lines) {
        if (!line.key.isEmpty() && sameName(line.section, section))
            out << line.key;
    }
    return out;
}

} // namespace Mervak
