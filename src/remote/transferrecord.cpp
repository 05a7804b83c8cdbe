// SPDX-License-Identifier: LicenseRef-Mervak
#include "remote/transferrecord.h"

#include "remote/sessionrecords.h"
#include "remote/stockrecords.h"

#include <cmath>
#include <limits>

namespace Mervak {

namespace {

// Default-constructs a T for the factory pointer in KnownRecord, so each table entry can build its
// class without an instance of it.
template<typename T>
std::unique_ptr<TransferRecord> makeRecord()
{
    return std::make_unique<T>();
}

// Pairs a class's type-name function with its factory, so createRecord can match a wire "type"
// string and build that class from the table alone.
struct KnownRecord
{
    QString (*typeName)();
    std::unique_ptr<TransferRecord> (*create)();
};

template<typename T>
constexpr KnownRecord known()
{
    // T must provide a static staticTypeName, which TransferRecordBase supplies from T's UnitName
    // and ClassName.
    return {&T::staticTypeName, &makeRecord<T>};
}

// Every class the other side may name in "type".
constexpr KnownRecord KnownRecords[] = {
    known<TSonucBilgisi>(),   known<TSiparisDipAyrinti>(), known<TTusSonuclari>(),
    known<TMobilStok>(),      known<TMobilStoklar>(),      known<TMobilSepet>(),
    known<TMobilSepetler>(),  known<TMobilCariBilgisi>(),  known<TAcilisEkran>(),
    known<TAcilisEkranlar>(), known<TAcilisEkranlariki>(),
};

// A JSON number that is a whole number; JSON has no separate integer kind.
bool wholeNumber(const QJsonValue &v, double *number)
{
    // Any non-number kind fails here and leaves *number untouched.
    if (!v.isDouble())
        return false;
    *number = v.toDouble();
    // 3.0 passes because trunc gives 3.0; 3.5 fails because trunc gives 3.0. Infinities and NaN
    // are rejected before the comparison.
    return std::isfinite(*number) && std::trunc(*number) == *number;
}

// An "id" or "ref": a whole number in 32-bit range (a larger one cannot be converted safely).
bool recordNumber(const QJsonValue &v, qint64 *number)
{
    double d = 0;
    // The range is int, not qint64: 2147483647 passes, while 2147483648 and -2147483649 fail.
    if (!wholeNumber(v, &d) || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return false;
    *number = qint64(d);
    return true;
}

} // namespace

void TransferRecord::writeJson(JsonWriter &w) const
{
    writeRecord(w, this);
}

QByteArray TransferRecord::toJson() const
{
    return recordToJson(this);
}

// Nested records come back here through writeFields and the QList write overload, so one writer
// numbers a whole tree. This method never emits "ref", so every object is written in full.
void RecordWriter::writeRecord(const TransferRecord *record)
{
    if (!record) {
        m_w.null();
        return;
    }
    m_w.beginObject();
    m_w.key(u"type");
    m_w.value(record->typeName());
    m_w.key(u"id");
    // The id is taken before writeFields runs, so a parent's id is lower than its children's. For
    // example, a record with two list elements is written as 1, then 2 and 3.
    m_w.value(m_nextId++);
    m_w.key(u"fields");
    m_w.beginObject();
    record->writeFields(*this);
    m_w.endObject();
    m_w.endObject();
}

bool RecordReader::readRecord(const QJsonValue &value, std::unique_ptr<TransferRecord> &record,
                              QString *error)
{
    using RecordIo::fail;
    // Reset first, so the caller holds a null record after any failure.
    record.reset();
    if (value.isNull())
        return true;
    if (!value.isObject())
        return fail(error, QStringLiteral("Kayıt bir JSON nesnesi olmalı."));
    const QJsonObject object = value.toObject();

    const QJsonValue typeValue = object.value(u"type");
    if (!typeValue.isString())
        return fail(error, QStringLiteral("Kaydın \"type\" bilgisi eksik ya da metin değil."));
    const QString type = typeValue.toString();

    const QJsonValue refValue = object.value(u"ref");
    // A "ref" object needs only "type" and "ref": any "id" or "fields" beside it are not read. It
    // can only point to a record already registered by this reader.
    if (!refValue.isUndefined()) {
        qint64 ref = 0;
        if (!recordNumber(refValue, &ref))
            return fail(error,
                        QStringLiteral("%1 kaydının \"ref\" bilgisi tam sayı değil.").arg(type));
        const auto it = m_byId.find(ref);
        if (it == m_byId.end())
            return fail(error, QStringLiteral("%1 kaydı, daha önce okunmamış %2 numaralı "
                                              "kayda başvuruyor.")
                                   .arg(type)
                                   .arg(ref));
        // The referring object must name the same type as the stored record, so a ref cannot turn
        // a record into another class.
        if (it->second->typeName() != type)
            return fail(error, QStringLiteral("%1 numaralı kayıt %2 türünde, %3 değil.")
                                   .arg(ref)
                                   .arg(it->second->typeName(), type));
        // The map keeps its own copy, so each ref gives the caller an independent clone.
        record = it->second->clone();
        return true;
    }

    // An unknown type fails here, before "id" or "fields" are looked at.
    std::unique_ptr<TransferRecord> created = createRecord(type);
    if (!created)
        return fail(error, QStringLiteral("Bilinmeyen kayıt türü: \"%1\".").arg(type));

    // Without an id the object simply cannot be referred to later.
    const QJsonValue idValue = object.value(u"id");
    qint64 id = 0;
    const bool hasId = !idValue.isUndefined();
    if (hasId && !recordNumber(idValue, &id))
        return fail(error, QStringLiteral("%1 kaydının \"id\" bilgisi tam sayı değil.").arg(type));

    const QJsonValue fieldsValue = object.value(u"fields");
    // An absent "fields" becomes an empty object through toObject, so every field keeps its
    // default value.
    if (!fieldsValue.isUndefined() && !fieldsValue.isObject())
        return fail(error, QStringLiteral("%1 kaydının \"fields\" bilgisi bir JSON nesnesi "
                                          "değil.")
                               .arg(type));
    // Array fields call readRecord again from here, so nested records are registered before this
    // one.
    if (!created->readFields(fieldsValue.toObject(), *this, error))
        return false;

    // Registered once complete: a ref to an enclosing object would be a cycle.
    if (hasId && !m_byId.emplace(id, created->clone()).second)
        return fail(error, QStringLiteral("%1 numaralı kayıt iki kez var.").arg(id));
    // The map already holds a clone, so ownership of the read record passes to the caller intact.
    record = std::move(created);
    return true;
}

// A fresh writer and RecordWriter, so ids in the result start at 1.
QByteArray recordToJson(const TransferRecord *record)
{
    JsonWriter w;
    writeRecord(w, record);
    return w.take();
}

// A new RecordWriter on each call, so numbering restarts at 1 for each record written into one
// ongoing JsonWriter. For example, two record parameters of one request both get id 1.
void writeRecord(JsonWriter &w, const TransferRecord *record)
{
    RecordWriter out(w);
    out.writeRecord(record);
}

// A fresh reader, so a "ref" only resolves to ids inside this same value. The error is cleared
// first, so a JSON null leaves it empty.
std::unique_ptr<TransferRecord> recordFromJson(const QJsonValue &value, QString *error)
{
    if (error)
        error->clear();
    RecordReader in;
    std::unique_ptr<TransferRecord> record;
    if (!in.readRecord(value, record, error))
        return nullptr;
    return record;
}

// Linear scan of KnownRecords; the first matching name wins. Each comparison builds the
// "unit.Class" string anew.
std::unique_ptr<TransferRecord> createRecord(QStringView typeName)
{
    for (const KnownRecord &k : KnownRecords) {
        if (k.typeName() == typeName)
            return k.create();
    }
    return nullptr;
}

QString wrongRecordTypeMessage(const QString &expected, const QString &found)
{
    return QStringLiteral("%1 türünde kayıt beklenirken %2 geldi.").arg(expected, found);
}

namespace RecordIo {

QString FieldSite::text() const
{
    return owner->typeName() + u'.' + field.toString();
}

// Accepts a null error pointer and always returns false, so callers can write "return fail(...)".
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The scalar write overloads pass the value straight to the JsonWriter; their JSON form depends
// only on the C++ type.
void write(RecordWriter &out, const QString &value)
{
    out.json().value(value);
}

void write(RecordWriter &out, int value)
{
    out.json().value(value);
}

void write(RecordWriter &out, double value)
{
    out.json().value(value);
}

void write(RecordWriter &out, bool value)
{
    out.json().value(value);
}

bool read(const QJsonValue &v, QString &out, RecordReader &, const FieldSite &site, QString *error)
{
    if (!v.isString())
        return fail(error, QStringLiteral("%1 alanı metin olmalı.").arg(site.text()));
    out = v.toString();
    return true;
}

// Three separate checks give three messages: not a number, not whole (the received value is
// shown), or outside int. For example, 2147483648 reaches the range check and is printed as
// "2147483648", because format 'f' with 0 decimals is used.
bool read(const QJsonValue &v, int &out, RecordReader &, const FieldSite &site, QString *error)
{
    if (!v.isDouble())
        return fail(error, QStringLiteral("%1 alanı tam sayı olmalı.").arg(site.text()));
    double number = 0;
    if (!wholeNumber(v, &number))
        return fail(error, QStringLiteral("%1 alanı tam sayı olmalı; %2 geldi.")
                               .arg(site.text())
                               .arg(v.toDouble()));
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return fail(error, QStringLiteral("%1 alanındaki %2 sayısı 32 bitlik tam sayı "
                                          "sınırlarının dışında.")
                               .arg(site.text())
                               .arg(number, 0, 'f', 0));
    out = int(number);
    return true;
}

// Any JSON number is accepted, whole or not.
bool read(const QJsonValue &v, double &out, RecordReader &, const FieldSite &site, QString *error)
{
    if (!v.isDouble())
        return fail(error, QStringLiteral("%1 alanı sayı olmalı.").arg(site.text()));
    out = v.toDouble();
    return true;
}

bool read(const QJsonValue &v, bool &out, RecordReader &, const FieldSite &site, QString *error)
{
    if (!v.isBool())
        return fail(error, QStringLiteral("%1 alanı true ya da false olmalı.").arg(site.text()));
    out = v.toBool();
    return true;
}

// Used by the QList read template when the field value is neither null nor an array.
QString notAnArrayMessage(const FieldSite &site)
{
    return QStringLiteral("%1 alanı kayıt dizisi olmalı.").arg(site.text());
}

// Used when an array element reads back as a null record; arrays of records may not contain null.
QString nullElementMessage(const FieldSite &site)
{
    return QStringLiteral("%1 dizisinde boş (null) kayıt olamaz.").arg(site.text());
}

} // namespace RecordIo

} // namespace Mervak
