// SPDX-License-Identifier: LicenseRef-Mervak
#include "remote/dataset.h"

#include "remote/displayformat.h"

#include <QTimeZone>

#include <cmath>

namespace Mervak {

namespace {

// Day counts are days since this date, with the time of day as the fraction (the OLE Automation
// date convention): 1900-01-01 12:00 is 2.5.
const QDate kDayZero(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

// The table drives both directions of conversion, so a type without an entry has no name and
// cannot be parsed.
struct TypeName
{
    FieldType type;
    const char *name;
};
constexpr TypeName kTypeNames[] = {
    {FieldType::String, "string"},     {FieldType::Integer, "integer"},
    {FieldType::LargeInt, "largeint"}, {FieldType::Float, "double"},
    {FieldType::Currency, "currency"}, {FieldType::Bcd, "bcd"},
    {FieldType::Boolean, "boolean"},   {FieldType::Date, "date"},
    {FieldType::Time, "time"},         {FieldType::DateTime, "datetime"},
    {FieldType::Blob, "blob"},
};

} // namespace

// Linear search of the table; a type with no entry yields an empty string.
QString fieldTypeName(FieldType type)
{
    for (const auto &t : kTypeNames) {
        if (t.type == type)
            return QString::fromLatin1(t.name);
    }
    return {};
}

// Exact, case-sensitive match against the table names; on no match it returns false and leaves
// *type untouched.
bool fieldTypeFromName(const QString &name, FieldType *type)
{
    for (const auto &t : kTypeNames) {
        if (name == QLatin1String(t.name)) {
            *type = t.type;
            return true;
        }
    }
    return false;
}

double toDayCount(const QDate &d)
{
    return double(kDayZero.daysTo(d));
}

// Whole days come from the date and the fraction from milliseconds since midnight: 1900-01-01
// 06:00 gives 2 + 21600000 / 86400000 = 2.25.
double toDayCount(const QDateTime &dt)
{
    const double days = double(kDayZero.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the day zero the fraction counts away from zero as well.
    return days < 0 ? days - frac : days + frac;
}

QDateTime fromDayCount(double days)
{
    const double whole = std::trunc(days);
    const double frac = std::fabs(days - whole);
    qint64 ms = qint64(std::llround(frac * kMsPerDay));
    qint64 day = qint64(whole);
    // Rounding can reach a full day: 0.99999999999 rounds to 86400000 ms, which becomes 00:00 of
    // 1899-12-31 instead of an invalid time; for negative counts the carry moves one day further
    // back.
    if (ms >= qint64(kMsPerDay)) {
        ms -= qint64(kMsPerDay);
        day += days < 0 ? -1 : 1;
    }
    return QDateTime(kDayZero.addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

DataSet::DataSet(QObject *parent)
    : QObject(parent)
{}

DataSet::~DataSet() = default;

// Booleans are kept as 0 or 1 among the integers, and dates and times as day counts among the
// doubles, so each column fills just one of its four value vectors.
DataSet::Storage DataSet::storageOf(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return Storage::String;
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Boolean:
        return Storage::Int;
    case FieldType::Blob:
        return Storage::Blob;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return Storage::Double;
    }
    return Storage::String;
}

// Drops the columns as well as the rows and marks the set inactive; a pending edit is cancelled
// because the slots it refers to go away.
void DataSet::clear()
{
    m_columns.clear();
    m_rowCount = 0;
    m_cursor = -1;
    cancel();
    m_active = false;
    notifyReset();
}

// Keeps the field definitions and the active flag, emptying every value and null vector so the set
// has its shape with zero rows.
void DataSet::clearRows()
{
    for (Column &c : m_columns) {
        c.doubles.clear();
        c.ints.clear();
        c.strings.clear();
        c.blobs.clear();
        c.nulls.clear();
    }
    m_rowCount = 0;
    m_cursor = -1;
    cancel();
    notifyReset();
}

// Keeps every column at m_rowCount cells: a field added to a filled set gets one null cell per
// existing row. Returns the new column's index.
int DataSet::addField(const QString &name, FieldType type, int size)
{
    Column c;
    c.def.name = name;
    c.def.type = type;
    c.def.size = size;
    const auto n = std::size_t(m_rowCount);
    switch (storageOf(type)) {
    case Storage::Double:
        c.doubles.assign(n, 0.0);
        break;
    case Storage::Int:
        c.ints.assign(n, 0);
        break;
    case Storage::String:
        c.strings.assign(n, QString());
        break;
    case Storage::Blob:
        c.blobs.assign(n, QByteArray());
        break;
    }
    // 1 in nulls means null; a setter or a bulk load sets it to 0.
    c.nulls.assign(n, 1);
    m_columns.push_back(std::move(c));
    notifyReset();
    return int(m_columns.size()) - 1;
}

// Case-insensitive linear search; with duplicate names the first column wins, and a missing name
// gives -1.
int DataSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < int(m_columns.size()); ++i) {
        if (m_columns[std::size_t(i)].def.name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

FieldDef *DataSet::findField(const QString &name)
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &m_columns[std::size_t(i)].def;
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const Column &c : m_columns)
        names << c.def.name;
    return names;
}

// The column index is not checked and must name an existing column; the reset lets views show the
// new format.
void DataSet::setDisplayFormat(int column, const QString &format)
{
    m_columns[std::size_t(column)].def.displayFormat = format;
    notifyReset();
}

// Grows capacity only, for the vector matching each column's storage and its null flags; row count
// and cells stay as they are.
void DataSet::reserve(int rows)
{
    for (Column &c : m_columns) {
        const auto n = std::size_t(rows);
        switch (storageOf(c.def.type)) {
        case Storage::Double:
            c.doubles.reserve(n);
            break;
        case Storage::Int:
            c.ints.reserve(n);
            break;
        case Storage::String:
            c.strings.reserve(n);
            break;
        case Storage::Blob:
            c.blobs.reserve(n);
            break;
        }
        c.nulls.reserve(n);
    }
}

// Adds one all-null row and marks the set active. Each call announces a reset unless controls are
// disabled, in which case one reset follows at enableControls.
int DataSet::appendRow()
{
    for (Column &c : m_columns) {
        switch (storageOf(c.def.type)) {
        case Storage::Double:
            c.doubles.push_back(0.0);
            break;
        case Storage::Int:
            c.ints.push_back(0);
            break;
        case Storage::String:
            c.strings.emplace_back();
            break;
        case Storage::Blob:
            c.blobs.emplace_back();
            break;
        }
        c.nulls.push_back(1);
    }
    ++m_rowCount;
    m_active = true;
    notifyReset();
    return m_rowCount - 1;
}

// Returns the index of the first new row: with 3 rows, appendRows(2) adds null rows 3 and 4 and
// returns 3. A count of zero or less changes and notifies nothing.
int DataSet::appendRows(int count)
{
    const int first = m_rowCount;
    if (count <= 0)
        return first;
    const auto n = std::size_t(m_rowCount) + std::size_t(count);
    for (Column &c : m_columns) {
        switch (storageOf(c.def.type)) {
        case Storage::Double:
            c.doubles.resize(n, 0.0);
            break;
        case Storage::Int:
            c.ints.resize(n, 0);
            break;
        case Storage::String:
            c.strings.resize(n);
            break;
        case Storage::Blob:
            c.blobs.resize(n);
            break;
        }
        c.nulls.resize(n, 1);
    }
    m_rowCount += count;
    m_active = true;
    notifyReset();
    return first;
}

// Moves columns, row count and active flag out of source, leaving it empty and inactive; both sets
// lose their cursor and pending edit and both announce a reset.
void DataSet::takeContent(DataSet &source)
{
    if (&source == this)
        return;
    cancel();
    m_columns = std::move(source.m_columns);
    // A moved-from container is valid but unspecified, so it is emptied explicitly.
    source.m_columns.clear();
    m_rowCount = std::exchange(source.m_rowCount, 0);
    m_active = std::exchange(source.m_active, false);
    m_cursor = -1;
    source.m_cursor = -1;
    source.cancel();
    source.notifyReset();
    notifyReset();
}

// Out-of-range rows are ignored. A cursor left past the end moves back to the new last row, or -1
// once empty: with 3 rows and the cursor on 2, removing any row leaves it on 1.
void DataSet::removeRow(int row)
{
    if (row < 0 || row >= m_rowCount)
        return;
    for (Column &c : m_columns) {
        const auto at = std::ptrdiff_t(row);
        switch (storageOf(c.def.type)) {
        case Storage::Double:
            c.doubles.erase(c.doubles.begin() + at);
            break;
        case Storage::Int:
            c.ints.erase(c.ints.begin() + at);
            break;
        case Storage::String:
            c.strings.erase(c.strings.begin() + at);
            break;
        case Storage::Blob:
            c.blobs.erase(c.blobs.begin() + at);
            break;
        }
        c.nulls.erase(c.nulls.begin() + at);
    }
    --m_rowCount;
    if (m_cursor >= m_rowCount)
        m_cursor = m_rowCount - 1;
    notifyReset();
}

// Row and column are not range-checked here or in the other cell accessors; callers must pass
// existing ones.
bool DataSet::isNull(int row, int column) const
{
    return m_columns[std::size_t(column)].nulls[std::size_t(row)] != 0;
}

// Also resets the stored value, so a null cell holds the same zero or empty value as a freshly
// appended one.
void DataSet::setNull(int row, int column)
{
    Column &c = m_columns[std::size_t(column)];
    const auto r = std::size_t(row);
    c.nulls[r] = 1;
    switch (storageOf(c.def.type)) {
    case Storage::Double:
        c.doubles[r] = 0.0;
        break;
    case Storage::Int:
        c.ints[r] = 0;
        break;
    case Storage::String:
        c.strings[r].clear();
        break;
    case Storage::Blob:
        c.blobs[r].clear();
        break;
    }
    notifyRow(row);
}

void DataSet::setString(int row, int column, const QString &value)
{
    setString(row, column, QString(value)); // QString copies share their data
}

// A non-string column goes through setValue, which converts by field type: "42" in an Integer
// column stores 42, and text that is no number stores 0.
void DataSet::setString(int row, int column, QString &&value)
{
    Column &c = m_columns[std::size_t(column)];
    if (storageOf(c.def.type) != Storage::String) {
        setValue(row, column, value);
        return;
    }
    c.strings[std::size_t(row)] = std::move(value);
    c.nulls[std::size_t(row)] = 0;
    notifyRow(row);
}

namespace {

// Bulk load of one column's slice: values marked null keep the row's null.
template<typename T, typename Source>
void moveLoaded(std::vector<T> &column, std::vector<quint8> &columnNulls, int first, int count,
                Source *values, const bool *nulls)
{
    // Values are moved out of the caller's array, so QString and QByteArray sources are left
    // moved-from. Rows first to first + count - 1 must exist, and no signal is emitted.
    T *out = column.data() + first;
    quint8 *outNulls = columnNulls.data() + first;
    for (int i = 0; i < count; ++i) {
        if (nulls[i])
            continue;
        out[i] = std::move(values[i]);
        outNulls[i] = 0;
    }
}

} // namespace

// With matching storage the slice is moved in at once, silently; otherwise each non-null value
// goes through setDouble, which converts it and notifies its row unless controls are disabled.
void DataSet::loadColumn(int column, int first, int count, const double *values, const bool *nulls)
{
    Column &c = m_columns[std::size_t(column)];
    if (storageOf(c.def.type) != Storage::Double) {
        for (int i = 0; i < count; ++i) {
            if (!nulls[i])
                setDouble(first + i, column, values[i]);
        }
        return;
    }
    moveLoaded(c.doubles, c.nulls, first, count, values, nulls);
}

void DataSet::loadColumn(int column, int first, int count, const qint64 *values, const bool *nulls)
{
    Column &c = m_columns[std::size_t(column)];
    // Boolean columns take the per-cell path so setInt folds any nonzero value to 1: a loaded 5 is
    // stored as 1.
    if (storageOf(c.def.type) != Storage::Int || c.def.type == FieldType::Boolean) {
        for (int i = 0; i < count; ++i) {
            if (!nulls[i])
                setInt(first + i, column, values[i]);
        }
        return;
    }
    moveLoaded(c.ints, c.nulls, first, count, values, nulls);
}

void DataSet::loadColumn(int column, int first, int count, QString *values, const bool *nulls)
{
    Column &c = m_columns[std::size_t(column)];
    // values[i] is an lvalue here, so the copying setString overload is chosen and the caller's
    // string is not moved.
    if (storageOf(c.def.type) != Storage::String) {
        for (int i = 0; i < count; ++i) {
            if (!nulls[i])
                setString(first + i, column, values[i]);
        }
        return;
    }
    moveLoaded(c.strings, c.nulls, first, count, values, nulls);
}

void DataSet::loadColumn(int column, int first, int count, QByteArray *values, const bool *nulls)
{
    Column &c = m_columns[std::size_t(column)];
    // A non-blob column receives the bytes as UTF-8 text through setBlob, which may convert
    // further by field type.
    if (storageOf(c.def.type) != Storage::Blob) {
        for (int i = 0; i < count; ++i) {
            if (!nulls[i])
                setBlob(first + i, column, values[i]);
        }
        return;
    }
    moveLoaded(c.blobs, c.nulls, first, count, values, nulls);
}

// Converts to the column's storage: a Boolean keeps 0 or 1, a double column the number, a string
// or blob column its decimal text.
void DataSet::setInt(int row, int column, qint64 value)
{
    Column &c = m_columns[std::size_t(column)];
    switch (storageOf(c.def.type)) {
    case Storage::Int:
        c.ints[std::size_t(row)] = c.def.type == FieldType::Boolean ? (value != 0) : value;
        break;
    case Storage::Double:
        c.doubles[std::size_t(row)] = double(value);
        break;
    case Storage::String:
        c.strings[std::size_t(row)] = QString::number(value);
        break;
    case Storage::Blob:
        c.blobs[std::size_t(row)] = QByteArray::number(value);
        break;
    }
    c.nulls[std::size_t(row)] = 0;
    notifyRow(row);
}

void DataSet::setDouble(int row, int column, double value)
{
    Column &c = m_columns[std::size_t(column)];
    switch (storageOf(c.def.type)) {
    case Storage::Double:
        c.doubles[std::size_t(row)] = value;
        break;
    case Storage::Int:
        // A Boolean takes any nonzero value as true (0.4 gives 1); other integer columns round
        // half away from zero, so 2.5 gives 3 and -2.5 gives -3.
        c.ints[std::size_t(row)] = c.def.type == FieldType::Boolean ? (value != 0)
                                                                    : qint64(std::llround(value));
        break;
    case Storage::String:
        // 15 significant digits: 0.1 is written "0.1" rather than its full binary expansion.
        c.strings[std::size_t(row)] = QString::number(value, 'g', 15);
        break;
    case Storage::Blob:
        c.blobs[std::size_t(row)] = QByteArray::number(value, 'g', 15);
        break;
    }
    c.nulls[std::size_t(row)] = 0;
    notifyRow(row);
}

void DataSet::setBool(int row, int column, bool value)
{
    setInt(row, column, value ? 1 : 0);
}

void DataSet::setBlob(int row, int column, const QByteArray &value)
{
    Column &c = m_columns[std::size_t(column)];
    if (storageOf(c.def.type) != Storage::Blob) {
        setString(row, column, QString::fromUtf8(value));
        return;
    }
    c.blobs[std::size_t(row)] = value;
    c.nulls[std::size_t(row)] = 0;
    notifyRow(row);
}

// Converts by field type rather than storage; an invalid or null variant makes the cell null.
void DataSet::setValue(int row, int column, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        setNull(row, column);
        return;
    }
    const FieldType type = m_columns[std::size_t(column)].def.type;
    switch (type) {
    case FieldType::String:
        setString(row, column, value.toString());
        return;
    case FieldType::Integer:
    case FieldType::LargeInt:
        setInt(row, column, value.toLongLong());
        return;
    case FieldType::Boolean:
        setInt(row, column, value.toBool() ? 1 : 0);
        return;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        setDouble(row, column, value.toDouble());
        return;
    case FieldType::Date:
        // A QDateTime keeps only its whole days; truncating toward zero keeps the day before day
        // zero too, since -1.25 (1899-12-29 06:00) becomes -1. Other variants are read as a day
        // count, text that is no number giving day zero.
        if (value.metaType().id() == QMetaType::QDate) {
            setDouble(row, column, toDayCount(value.toDate()));
            return;
        }
        if (value.metaType().id() == QMetaType::QDateTime) {
            setDouble(row, column, std::trunc(toDayCount(value.toDateTime())));
            return;
        }
        setDouble(row, column, value.toDouble());
        return;
    case FieldType::Time:
        if (value.metaType().id() == QMetaType::QTime) {
            // A time is a fraction of one day: 06:00 becomes 0.25.
            setDouble(row, column, value.toTime().msecsSinceStartOfDay() / kMsPerDay);
            return;
        }
        setDouble(row, column, value.toDouble());
        return;
    case FieldType::DateTime:
        if (value.metaType().id() == QMetaType::QDateTime) {
            setDouble(row, column, toDayCount(value.toDateTime()));
            return;
        }
        if (value.metaType().id() == QMetaType::QDate) {
            setDouble(row, column, toDayCount(value.toDate()));
            return;
        }
        setDouble(row, column, value.toDouble());
        return;
    case FieldType::Blob:
        setBlob(row, column, value.toByteArray());
        return;
    }
}

// Null gives an empty string. Booleans read "True" or "False", floats use 15 significant digits in
// the C locale, dates and times ISO 8601: a DateTime of 2.5 reads "1900-01-01T12:00:00".
QString DataSet::stringAt(int row, int column) const
{
    const Column &c = m_columns[std::size_t(column)];
    const auto r = std::size_t(row);
    if (c.nulls[r])
        return {};
    switch (c.def.type) {
    case FieldType::String:
        return c.strings[r];
    case FieldType::Integer:
    case FieldType::LargeInt:
        return QString::number(c.ints[r]);
    case FieldType::Boolean:
        return c.ints[r] ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        return QString::number(c.doubles[r], 'g', 15);
    case FieldType::Date:
        return fromDayCount(c.doubles[r]).date().toString(Qt::ISODate);
    case FieldType::Time:
        return fromDayCount(c.doubles[r]).time().toString(Qt::ISODate);
    case FieldType::DateTime:
        return fromDayCount(c.doubles[r]).toString(Qt::ISODate);
    case FieldType::Blob:
        return QString::fromUtf8(c.blobs[r]);
    }
    return {};
}

// Null gives 0; doubles round half away from zero, text is trimmed and parsed with 0 when it is
// not an integer, and blobs give 0.
qint64 DataSet::intAt(int row, int column) const
{
    const Column &c = m_columns[std::size_t(column)];
    const auto r = std::size_t(row);
    if (c.nulls[r])
        return 0;
    switch (storageOf(c.def.type)) {
    case Storage::Int:
        return c.ints[r];
    case Storage::Double:
        return qint64(std::llround(c.doubles[r]));
    case Storage::String:
        return c.strings[r].trimmed().toLongLong();
    case Storage::Blob:
        return 0;
    }
    return 0;
}

// Null gives 0.0; text is parsed in the C locale, so "1,5" gives 0.0. Blobs give 0.0.
double DataSet::doubleAt(int row, int column) const
{
    const Column &c = m_columns[std::size_t(column)];
    const auto r = std::size_t(row);
    if (c.nulls[r])
        return 0.0;
    switch (storageOf(c.def.type)) {
    case Storage::Double:
        return c.doubles[r];
    case Storage::Int:
        return double(c.ints[r]);
    case Storage::String:
        return c.strings[r].trimmed().toDouble();
    case Storage::Blob:
        return 0.0;
    }
    return 0.0;
}

// Goes through intAt, so a double of 0.4 rounds to 0 and reads false.
bool DataSet::boolAt(int row, int column) const
{
    return intAt(row, column) != 0;
}

// A blob column returns its bytes directly, which are empty in a null cell; other columns give
// their stringAt text as UTF-8.
QByteArray DataSet::blobAt(int row, int column) const
{
    const Column &c = m_columns[std::size_t(column)];
    if (storageOf(c.def.type) == Storage::Blob)
        return c.blobs[std::size_t(row)];
    return stringAt(row, column).toUtf8();
}

// An Integer cell comes back as int and a LargeInt as qint64; null gives an invalid QVariant.
QVariant DataSet::value(int row, int column) const
{
    const Column &c = m_columns[std::size_t(column)];
    const auto r = std::size_t(row);
    if (c.nulls[r])
        return {};
    switch (c.def.type) {
    case FieldType::String:
        return c.strings[r];
    case FieldType::Integer:
        return int(c.ints[r]);
    case FieldType::LargeInt:
        return c.ints[r];
    case FieldType::Boolean:
        return c.ints[r] != 0;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        return c.doubles[r];
    case FieldType::Date:
        return fromDayCount(c.doubles[r]).date();
    case FieldType::Time:
        return fromDayCount(c.doubles[r]).time();
    case FieldType::DateTime:
        return fromDayCount(c.doubles[r]);
    case FieldType::Blob:
        return c.blobs[r];
    }
    return {};
}

// Floats use the field's display format when set, else the current locale with 15 significant
// digits; blobs show nothing; strings, integers and booleans fall back to stringAt.
QString DataSet::displayText(int row, int column) const
{
    const Column &c = m_columns[std::size_t(column)];
    const auto r = std::size_t(row);
    if (c.nulls[r])
        return {};
    switch (c.def.type) {
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        if (!c.def.displayFormat.isEmpty())
            return formatFloat(c.def.displayFormat, c.doubles[r]);
        return QLocale().toString(c.doubles[r], 'g', 15);
    // The locale's short formats differ ("1.01.2026" in Turkish, "1/1/26" in English).
    case FieldType::Date:
        return fromDayCount(c.doubles[r]).date().toString(QLatin1String(DateFormat));
    case FieldType::Time:
        return fromDayCount(c.doubles[r]).time().toString(QLatin1String(TimeFormat));
    case FieldType::DateTime:
        return fromDayCount(c.doubles[r]).toString(QLatin1String(DateTimeFormat));
    case FieldType::Blob:
        return {};
    default:
        return stringAt(row, column);
    }
}

// Nulls sort first: a null against a value gives 0 - 1 = -1, and two nulls are equal. Strings
// compare by locale, returning any sign rather than just -1 or 1; blobs compare by size only.
int DataSet::compare(int rowA, int rowB, int column) const
{
    const Column &c = m_columns[std::size_t(column)];
    const auto a = std::size_t(rowA);
    const auto b = std::size_t(rowB);
    if (c.nulls[a] || c.nulls[b])
        return int(c.nulls[b]) - int(c.nulls[a]);
    switch (storageOf(c.def.type)) {
    case Storage::Double:
        return c.doubles[a] < c.doubles[b] ? -1 : (c.doubles[a] > c.doubles[b] ? 1 : 0);
    case Storage::Int:
        return c.ints[a] < c.ints[b] ? -1 : (c.ints[a] > c.ints[b] ? 1 : 0);
    case Storage::String:
        return QString::localeAwareCompare(c.strings[a], c.strings[b]);
    case Storage::Blob:
        return c.blobs[a].size() < c.blobs[b].size()
                   ? -1
                   : (c.blobs[a].size() > c.blobs[b].size() ? 1 : 0);
    }
    return 0;
}

// Clamps: with 5 rows, setRecNo(9) puts the cursor on 5, past the last row, and setRecNo(-3) on
// -1. cursorMoved is dropped, not deferred, while controls are disabled.
void DataSet::setRecNo(int row)
{
    m_cursor = (row >= 0 && row < m_rowCount) ? row : (row < 0 ? -1 : m_rowCount);
    if (m_disableCount == 0)
        Q_EMIT cursorMoved(m_cursor);
}

// An empty set leaves the cursor at -1 and returns false.
bool DataSet::first()
{
    setRecNo(m_rowCount > 0 ? 0 : -1);
    return m_rowCount > 0;
}

bool DataSet::next()
{
    // Stops advancing once the cursor is at m_rowCount, so calls past the end stay there.
    if (m_cursor < m_rowCount)
        setRecNo(m_cursor + 1);
    return !eof();
}

// Moves the cursor to the first exact match from row 0; the field name matches case-insensitively,
// the value does not. Null cells never match, doubles compare with ==, and without a match the
// cursor stays.
bool DataSet::locate(const QString &fieldName, const QVariant &value)
{
    const int column = fieldIndex(fieldName);
    if (column < 0)
        return false;
    const Column &c = m_columns[std::size_t(column)];
    const Storage storage = storageOf(c.def.type);
    for (int row = 0; row < m_rowCount; ++row) {
        const auto r = std::size_t(row);
        if (c.nulls[r])
            continue;
        bool match = false;
        switch (storage) {
        case Storage::Int:
            match = c.ints[r] == value.toLongLong();
            break;
        case Storage::Double:
            match = c.doubles[r] == value.toDouble();
            break;
        case Storage::String:
            match = c.strings[r] == value.toString();
            break;
        case Storage::Blob:
            match = c.blobs[r] == value.toByteArray();
            break;
        }
        if (match) {
            setRecNo(row);
            return true;
        }
    }
    return false;
}

QVariant DataSet::fieldValue(const QString &fieldName) const
{
    const int column = fieldIndex(fieldName);
    if (column < 0 || eof())
        return {};
    // During an edit of the cursor row, values set but not yet posted are read from the buffer.
    if (m_editRow == m_cursor && m_editTouched[std::size_t(column)])
        return m_editBuffer[std::size_t(column)];
    return value(m_cursor, column);
}

// Opens a buffer with one empty, untouched slot per column on the cursor row; a second edit()
// discards unposted values. Nothing happens at eof.
void DataSet::edit()
{
    if (eof())
        return;
    m_editRow = m_cursor;
    m_editBuffer.assign(m_columns.size(), QVariant());
    m_editTouched.assign(m_columns.size(), false);
}

// Only buffers the value; the row changes at post(). Without an open edit, or for an unknown
// field, the call is ignored.
void DataSet::setFieldValue(const QString &fieldName, const QVariant &value)
{
    const int column = fieldIndex(fieldName);
    if (column < 0 || m_editRow < 0)
        return;
    m_editBuffer[std::size_t(column)] = value;
    m_editTouched[std::size_t(column)] = true;
}

void DataSet::post()
{
    if (m_editRow < 0)
        return;
    const int row = m_editRow;
    m_editRow = -1;
    // The extra disable level silences each setter's notifyRow; if the caller had already disabled
    // controls, no rowChanged is sent and the reset from enableControls covers the row.
    const bool wasDisabled = m_disableCount > 0;
    ++m_disableCount; // one notification for the whole row
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_editTouched[i])
            setValue(row, int(i), m_editBuffer[i]);
    }
    --m_disableCount;
    m_editBuffer.clear();
    m_editTouched.clear();
    if (!wasDisabled)
        Q_EMIT rowChanged(row);
}

void DataSet::cancel()
{
    m_editRow = -1;
    m_editBuffer.clear();
    m_editTouched.clear();
}

// Calls nest: each disableControls needs one matching enableControls.
void DataSet::disableControls()
{
    ++m_disableCount;
}

void DataSet::enableControls()
{
    // An unmatched call is ignored. Reaching zero always emits reset, whether or not a change was
    // held back meanwhile.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        m_pendingReset = false;
        Q_EMIT reset();
    }
}

void DataSet::notifyReset()
{
    if (m_disableCount > 0) {
        m_pendingReset = true;
        return;
    }
    Q_EMIT reset();
}

// Row changes made while disabled are not recorded; the reset from enableControls stands for them.
void DataSet::notifyRow(int row)
{
    if (m_disableCount == 0)
        Q_EMIT rowChanged(row);
}

// An estimate from capacities: each non-empty string adds two bytes per UTF-16 unit plus 16 for
// its header, each blob its capacity plus 16.
qint64 DataSet::memoryUsage() const
{
    qint64 bytes = sizeof(*this);
    for (const Column &c : m_columns) {
        bytes += sizeof(Column);
        bytes += qint64(c.doubles.capacity() * sizeof(double));
        bytes += qint64(c.ints.capacity() * sizeof(qint64));
        bytes += qint64(c.strings.capacity() * sizeof(QString));
        bytes += qint64(c.nulls.capacity());
        for (const QString &s : c.strings) {
            if (!s.isEmpty())
                bytes += qint64(s.capacity()) * 2 + 16; // payload plus the shared header
        }
        for (const QByteArray &b : c.blobs)
            bytes += b.capacity() + 16;
    }
    return bytes;
}

} // namespace Mervak
