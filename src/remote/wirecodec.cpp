// SPDX-License-Identifier: LicenseRef-Mervak
#include "remote/wirecodec.h"

#include "remote/dataset.h"
#include "remote/remoteerror.h"
#include "remote/transferrecord.h"
#include "remote/wireframe.h"
#include "remote/wireparser.h"
#include "remote/wirevalues.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace dom = simdjson::dom;

namespace Mervak::Wire {

namespace {

// The array's stored size is trusted only below 0xFFFFFF. From there on, the elements are counted
// by walking the array.
std::size_t elementCount(const dom::array &a)
{
    std::size_t n = a.size();
    if (n < 0xFFFFFF)
        return n;
    n = 0;
    for (auto it = a.begin(); it != a.end(); ++it)
        ++n;
    return n;
}

// Converts a simdjson element to a QJsonValue by minifying it to text and parsing that text with
// Qt. This is how record parameters reach recordFromJson.
QJsonValue toQJson(const dom::element &e)
{
    const std::string text = simdjson::minify(e);
    // Wrapped in an array so that any value, also null, reads back through QJsonDocument.
    QByteArray wrapped;
    wrapped.reserve(qsizetype(text.size()) + 2);
    wrapped += '[';
    wrapped.append(text.data(), qsizetype(text.size()));
    wrapped += ']';
    // The single element of the wrapping array is the value itself.
    return QJsonDocument::fromJson(wrapped).array().at(0);
}

// --- numbers

bool readInt32(const dom::element &e, qint64 *out)
{
    // Only elements simdjson typed as INT64 qualify, so "3.0" (a DOUBLE) and unsigned values above
    // the int64 range are refused. For example, 2147483648 is INT64 but fails the int32 range
    // check.
    if (e.type() != dom::element_type::INT64)
        return false;
    const int64_t v = e.get_int64().value_unsafe();
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return false;
    *out = v;
    return true;
}

// Unlike readInt32 there is no range check: any INT64 passes, but UINT64 and DOUBLE elements do
// not.
bool readInt64(const dom::element &e, qint64 *out)
{
    if (e.type() != dom::element_type::INT64)
        return false;
    *out = e.get_int64().value_unsafe();
    return true;
}

// Whole and fractional numbers are all accepted. A UINT64 above the int64 range is converted to
// the nearest double, while an infinite DOUBLE is refused.
bool readNumber(const dom::element &e, double *out)
{
    switch (e.type()) {
    case dom::element_type::INT64:
        *out = double(e.get_int64().value_unsafe());
        return true;
    case dom::element_type::UINT64:
        *out = double(e.get_uint64().value_unsafe());
        return true;
    case dom::element_type::DOUBLE:
        *out = e.get_double().value_unsafe();
        return std::isfinite(*out);
    default:
        return false;
    }
}

// --- request values

QString paramError(const MethodInfo &m, int index, const QString &what)
{
    // The index is the zero-based position in "params", as readRequest counts it.
    return QStringLiteral("%1: \"%2\" parametresi (%3. sıra) %4")
        .arg(m.command, m.params[std::size_t(index)].name)
        .arg(index)
        .arg(what);
}

} // namespace

// Gives the expected-value wording for a parameter's error message. Out parameters always expect
// null, because readRequest accepts nothing else for them.
QString expectedKindText(const ParamInfo &param)
{
    if (param.isOut())
        return QStringLiteral("null");
    switch (param.kind) {
    case ParamKind::String:
        return QStringLiteral("metin");
    case ParamKind::Integer:
        return QStringLiteral("tamsayı");
    case ParamKind::Int64:
        return QStringLiteral("64 bitlik tamsayı");
    case ParamKind::Double:
        return QStringLiteral("sayı");
    case ParamKind::Boolean:
        return QStringLiteral("true ya da false");
    case ParamKind::Record:
        return QStringLiteral("%1 kaydı ya da null").arg(param.recordType);
    case ParamKind::DataPacket:
    case ParamKind::Reader:
        return QStringLiteral("tablo");
    case ParamKind::Stream:
        return QStringLiteral("akış ya da null");
    case ParamKind::JsonArray:
        return QStringLiteral("dizi ya da null");
    case ParamKind::Callback:
    case ParamKind::Object:
    case ParamKind::None:
        return QStringLiteral("null");
    }
    // Reached only for a kind value outside the listed enumerators.
    return {};
}

// --- RequestWriter

RequestWriter::RequestWriter(const MethodInfo &method)
    : m_method(method)
{
    // The object and the "params" array stay open until finish closes them. Each add* call appends
    // exactly one value and counts it in m_count.
    m_w.beginObject();
    m_w.key(u"method");
    m_w.value(m_method.command);
    m_w.key(u"params");
    m_w.beginArray();
}

void RequestWriter::addString(const QString &value)
{
    m_w.value(value);
    ++m_count;
}

void RequestWriter::addInteger(int value)
{
    // Widened to qint64 so the JsonWriter writes it as a 64-bit integer value.
    m_w.value(qint64(value));
    ++m_count;
}

void RequestWriter::addInt64(qint64 value)
{
    m_w.value(value);
    ++m_count;
}

void RequestWriter::addDouble(double value)
{
    // JSON has no NaN or infinity, so the call throws instead of writing one. The parameter name
    // is the one at position m_count, or empty when more values were added than declared.
    if (!std::isfinite(value)) {
        const QString name = m_count < int(m_method.params.size())
                                 ? m_method.params[std::size_t(m_count)].name
                                 : QString();
        throw RemoteError(QStringLiteral("%1: \"%2\" parametresi geçerli bir sayı değil")
                              .arg(m_method.command, name));
    }
    m_w.value(value);
    ++m_count;
}

void RequestWriter::addBoolean(bool value)
{
    m_w.value(value);
    ++m_count;
}

void RequestWriter::addRecord(const TransferRecord *record)
{
    // writeRecord numbers ids from 1 for this record alone.
    writeRecord(m_w, record);
    ++m_count;
}

void RequestWriter::addNull()
{
    m_w.null();
    ++m_count;
}

QByteArray RequestWriter::finish()
{
    // Fewer or more values than declared is a programming error, so finish throws before closing
    // the JSON; no partial request is returned.
    if (m_count != int(m_method.params.size()))
        throw std::logic_error("request values do not match the declared parameters");
    m_w.endArray();
    m_w.endObject();
    return m_w.take();
}

// --- sign-in

namespace {

// Each simdjson get returns a nonzero error code on failure. The || chain stops at the first
// missing or non-string member, and all of them give the same message. This is RequestError::Call,
// not Frame, because the envelope itself was read.
RequestError readSignIn(const dom::element &value, Request *request, QString *error)
{
    dom::object fields;
    std::string_view computer, user, password;
    if (value.get_object().get(fields) || fields.at_key("computer").get_string().get(computer)
        || fields.at_key("user").get_string().get(user)
        || fields.at_key("password").get_string().get(password)) {
        *error = QStringLiteral("Geçersiz oturum açma isteği: \"computer\", \"user\" ve "
                                "\"password\" metinleri gerekir");
        return RequestError::Call;
    }
    request->signIn = SignIn{toQString(computer), toQString(user), toQString(password)};
    return RequestError::None;
}

} // namespace

// The shape written here is the one readSignIn reads back:
// {"signin":{"computer":...,"user":...,"password":...}}.
QByteArray signInRequest(const SignIn &signIn)
{
    JsonWriter w;
    w.beginObject();
    w.key(u"signin");
    w.beginObject();
    w.key(u"computer");
    w.value(signIn.computerId);
    w.key(u"user");
    w.value(signIn.userName);
    w.key(u"password");
    w.value(signIn.password);
    w.endObject();
    w.endObject();
    return w.take();
}

// The reply carries the session token and the idle time in seconds, which readSignInReply reads
// back.
QByteArray signInReply(const QString &token, int idleSeconds)
{
    JsonWriter w;
    w.beginObject();
    w.key(u"session");
    w.value(token);
    w.key(u"idle");
    w.value(idleSeconds);
    w.endObject();
    return w.take();
}

QString readSignInReply(const QByteArray &payload)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &parseError);
    const QJsonObject obj = doc.object();
    // An "error" member is checked before the parse result. A payload that failed to parse gives
    // an empty object, so it falls through to the TransportError below.
    if (obj.value(QLatin1String("error")).isString()) {
        const QString message = obj.value(QLatin1String("error")).toString();
        // A blank or whitespace-only message is replaced, so the user never sees an empty error.
        if (message.trimmed().isEmpty())
            throw RemoteError(
                QStringLiteral("Sunucu oturum açmayı reddetti; hata açıklaması gelmedi"));
        throw RemoteError(message);
    }
    const QString token = obj.value(QLatin1String("session")).toString();
    // A missing or non-string "session" gives an empty token through toString, so it fails the
    // same way as unreadable JSON.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject() || token.isEmpty())
        throw TransportError(QStringLiteral("Sunucudan gelen oturum yanıtı okunamadı"));
    return token;
}

// For example, {"method":"X","params":[]} with token "t" becomes
// {"method":"X","params":[],"session":"t"}. An empty token, or a request without '}', is returned
// unchanged.
QByteArray withSessionToken(const QByteArray &request, const QString &token)
{
    // Requests are written as one object: the member goes in before its closing brace.
    const qsizetype end = request.lastIndexOf('}');
    if (token.isEmpty() || end < 0)
        return request;
    QByteArray member = QByteArrayLiteral(",\"session\":");
    JsonWriter::appendString(member, token);
    QByteArray out = request;
    out.insert(end, member);
    return out;
}

// --- readRequest

RequestError readRequest(const QByteArray &payload, Request *request, QString *error)
{
    // Frame errors mean the envelope could not be read (bad UTF-8, bad JSON, not an object, bad
    // "session" or no "method"). Call errors mean a readable envelope asked for something wrong.
    ParserLease parser;
    dom::element doc;
    if (const auto code = parser.parse(payload, &doc)) {
        *error = code == simdjson::UTF8_ERROR
                     ? QStringLiteral("Geçersiz istek: metin UTF-8 değil")
                     : QStringLiteral("Geçersiz istek: JSON okunamadı (%1)")
                           .arg(QString::fromUtf8(simdjson::error_message(code)));
        return RequestError::Frame;
    }
    dom::object obj;
    if (doc.get_object().get(obj)) {
        *error = QStringLiteral("Geçersiz istek: JSON nesnesi bekleniyordu");
        return RequestError::Frame;
    }
    dom::element signInValue;
    // When "signin" is present, the request is a sign-in and no other member is read.
    if (!obj.at_key("signin").get(signInValue))
        return readSignIn(signInValue, request, error);
    // "session" is optional, but when present it must be a string.
    if (dom::element token; !obj.at_key("session").get(token)) {
        std::string_view tokenText;
        if (token.get_string().get(tokenText)) {
            *error = QStringLiteral("Geçersiz istek: \"session\" metin olmalı");
            return RequestError::Frame;
        }
        request->sessionToken = toQString(tokenText);
    }
    std::string_view methodText;
    if (obj.at_key("method").get_string().get(methodText)) {
        *error = QStringLiteral("Geçersiz istek: \"method\" metni yok");
        return RequestError::Frame;
    }
    const MethodInfo *method = ServerMethods::findCommand(toQString(methodText));
    if (!method) {
        *error = QStringLiteral("Bilinmeyen yöntem: %1").arg(toQString(methodText));
        return RequestError::Call;
    }
    request->method = method;
    dom::array params;
    if (obj.at_key("params").get_array().get(params)) {
        *error = QStringLiteral("%1: \"params\" dizisi yok").arg(method->command);
        return RequestError::Call;
    }
    // Out parameters count too: the client sends null in their places, so the array length must
    // equal every declared parameter.
    const std::size_t count = elementCount(params);
    if (count != method->params.size()) {
        *error = QStringLiteral("%1: %2 parametre bekleniyordu, %3 geldi")
                     .arg(method->command)
                     .arg(method->params.size())
                     .arg(count);
        return RequestError::Call;
    }

    // Every arg starts default-constructed; the out and Object parameters accepted below keep that
    // default.
    request->args.clear();
    request->args.resize(count);
    int i = 0;
    for (dom::element value : params) {
        const ParamInfo &p = method->params[std::size_t(i)];
        ArgValue &arg = request->args[std::size_t(i)];
        bool ok = true;
        qint64 n = 0;
        double d = 0;
        // A callback parameter rejects the whole request, whatever value was sent for it.
        if (p.kind == ParamKind::Callback) {
            *error = QStringLiteral("%1: \"%2\" geri çağırma parametresi bu sunucuda "
                                    "desteklenmiyor")
                         .arg(method->command, p.name);
            return RequestError::Call;
        }
        // The value of an out or Object parameter is ignored, but it must be JSON null.
        if (p.isOut() || p.kind == ParamKind::Object) {
            ok = value.is_null();
        } else {
            switch (p.kind) {
            case ParamKind::String:
                ok = value.is_string();
                if (ok)
                    arg = toQString(value.get_string().value_unsafe());
                break;
            case ParamKind::Integer:
                // Whether the parameter is accepted depends on ok; a failed read leads to the
                // error return below.
                ok = readInt32(value, &n);
                arg = n;
                break;
            case ParamKind::Int64:
                ok = readInt64(value, &n);
                arg = n;
                break;
            case ParamKind::Double:
                ok = readNumber(value, &d);
                arg = d;
                break;
            case ParamKind::Boolean:
                ok = value.is_bool();
                if (ok)
                    arg = value.get_bool().value_unsafe();
                break;
            case ParamKind::Record: {
                // A null record is accepted and leaves the arg at its default. An object goes
                // through toQJson and recordFromJson, so any "ref" inside it resolves only within
                // this one parameter.
                ok = value.is_null() || value.is_object();
                if (!ok || value.is_null())
                    break;
                QString why;
                std::unique_ptr<TransferRecord> record = recordFromJson(toQJson(value), &why);
                // A record of the wrong class and a record that could not be read produce the same
                // message form. The fallback text covers a null result that came without a reason.
                if (record && record->typeName() != p.recordType)
                    why = wrongRecordTypeMessage(p.recordType, record->typeName());
                else if (!record && why.isEmpty())
                    why = QStringLiteral("kayıt okunamadı");
                if (!record || record->typeName() != p.recordType) {
                    *error = QStringLiteral("%1: \"%2\" parametresi (%3. sıra): %4")
                                 .arg(method->command, p.name)
                                 .arg(i)
                                 .arg(why);
                    return RequestError::Call;
                }
                arg = std::move(record);
                break;
            }
            // DataPacket, Reader, Stream, JsonArray and None have no request form here, so any
            // value for them is refused.
            default:
                ok = false;
            }
        }
        if (!ok) {
            *error = paramError(*method, i, QStringLiteral("%1 olmalı").arg(expectedKindText(p)));
            return RequestError::Call;
        }
        ++i;
    }
    return RequestError::None;
}

// --- ReplyWriter

ReplyWriter::ReplyWriter(const MethodInfo &method)
    : m_method(method)
    , m_slots(std::size_t(method.replySize()))
    , m_set(std::size_t(method.replySize()), false)
{}

// Slots are counted over out parameters only, in declaration order. For example, with parameters
// (a in, b out, c out), c is slot 1. An unknown name or a mismatched kind throws logic_error.
int ReplyWriter::outSlot(QStringView name, ParamKind kind) const
{
    int slot = 0;
    for (const ParamInfo &p : m_method.params) {
        if (!p.isOut())
            continue;
        if (p.name == name) {
            if (p.kind != kind)
                throw std::logic_error(QStringLiteral("%1: out parameter %2 is %3")
                                           .arg(m_method.command, p.name, paramKindName(p.kind))
                                           .toStdString());
            return slot;
        }
        ++slot;
    }
    throw std::logic_error(QStringLiteral("%1 has no out parameter %2")
                               .arg(m_method.command, name.toString())
                               .toStdString());
}

// The result always takes the slot after the out parameters. DataPacket and Reader count as one
// table kind, so either may fill the other's result.
int ReplyWriter::resultSlot(ParamKind kind) const
{
    const ParamKind declared = m_method.result.kind;
    const bool fits = declared == kind || (isTableKind(declared) && isTableKind(kind));
    if (!fits)
        throw std::logic_error(
            QStringLiteral("%1: the result is %2, not %3")
                .arg(m_method.command, paramKindName(declared), paramKindName(kind))
                .toStdString());
    return m_method.outCount;
}

// Setting the same slot twice keeps the last value.
void ReplyWriter::put(int slot, QByteArray json)
{
    m_slots[std::size_t(slot)] = std::move(json);
    m_set[std::size_t(slot)] = true;
}

namespace {

// Writes one value with a fresh JsonWriter and returns its text, ready to place in a slot.
template<typename F>
QByteArray json(F write)
{
    JsonWriter w;
    write(w);
    return w.take();
}

} // namespace

void ReplyWriter::setString(QStringView outName, const QString &value)
{
    put(outSlot(outName, ParamKind::String), json([&](JsonWriter &w) { w.value(value); }));
}

void ReplyWriter::setInteger(QStringView outName, int value)
{
    // Integers and booleans are written directly, as they need no escaping.
    put(outSlot(outName, ParamKind::Integer), QByteArray::number(value));
}

void ReplyWriter::setInt64(QStringView outName, qint64 value)
{
    put(outSlot(outName, ParamKind::Int64), QByteArray::number(value));
}

void ReplyWriter::setDouble(QStringView outName, double value)
{
    if (!std::isfinite(value))
        throw std::logic_error("out parameter is not a finite number");
    put(outSlot(outName, ParamKind::Double), json([&](JsonWriter &w) { w.value(value); }));
}

void ReplyWriter::setBoolean(QStringView outName, bool value)
{
    put(outSlot(outName, ParamKind::Boolean), value ? "true" : "false");
}

void ReplyWriter::resultString(const QString &value)
{
    put(resultSlot(ParamKind::String), json([&](JsonWriter &w) { w.value(value); }));
}

void ReplyWriter::resultInteger(int value)
{
    put(resultSlot(ParamKind::Integer), QByteArray::number(value));
}

void ReplyWriter::resultBoolean(bool value)
{
    put(resultSlot(ParamKind::Boolean), value ? "true" : "false");
}

// The kind is checked before the record's class. A null record is allowed and is written as null.
void ReplyWriter::resultRecord(const TransferRecord *record)
{
    const int slot = resultSlot(ParamKind::Record);
    if (record && record->typeName() != m_method.result.recordType)
        throw std::logic_error(
            QStringLiteral("%1: the result is %2, not %3")
                .arg(m_method.command, m_method.result.recordType, record->typeName())
                .toStdString());
    put(slot, recordToJson(record));
}

// The requested kind mirrors the declared one, so resultSlot accepts a table for either table
// kind.
void ReplyWriter::resultTable(const DataSet &table)
{
    put(resultSlot(m_method.result.kind == ParamKind::Reader ? ParamKind::Reader
                                                             : ParamKind::DataPacket),
        json([&](JsonWriter &w) { writeTable(w, table); }));
}

// The prewritten JSON of a TableWriter is placed as it is, without being written again.
void ReplyWriter::resultTable(const WrittenTable &table)
{
    put(resultSlot(m_method.result.kind == ParamKind::Reader ? ParamKind::Reader
                                                             : ParamKind::DataPacket),
        table.json);
}

// An absent stream or array is written as null.
void ReplyWriter::resultStream(const std::optional<QByteArray> &bytes)
{
    const int slot = resultSlot(ParamKind::Stream);
    put(slot, bytes ? json([&](JsonWriter &w) { writeStream(w, *bytes); }) : "null");
}

void ReplyWriter::resultJsonArray(const std::optional<QJsonArray> &array)
{
    const int slot = resultSlot(ParamKind::JsonArray);
    put(slot, array ? QJsonDocument(*array).toJson(QJsonDocument::Compact) : "null");
}

// Walks the slots in the same order as outSlot, then adds the result's name last when the method
// has one and it was not set.
QStringList ReplyWriter::missing() const
{
    QStringList names;
    int slot = 0;
    for (const ParamInfo &p : m_method.params) {
        if (!p.isOut())
            continue;
        if (!m_set[std::size_t(slot)])
            names << p.name;
        ++slot;
    }
    if (m_method.hasResult() && !m_set[std::size_t(slot)])
        names << m_method.result.name;
    return names;
}

// Each out value and the result must be set first. The output is {"result":[out1,...,result]}
// followed by any extra members, e.g. {"result":[5,"x"],"rows":3}.
QByteArray ReplyWriter::finish() const
{
    const QStringList notSet = missing();
    if (!notSet.isEmpty())
        throw std::logic_error(QStringLiteral("%1: reply without %2")
                                   .arg(m_method.command, notSet.join(u", "))
                                   .toStdString());
    // The reserve is an estimate: 16 bytes for the fixed text, plus each slot and one comma per
    // slot.
    qsizetype size = 16;
    for (const QByteArray &s : m_slots)
        size += s.size() + 1;
    QByteArray out;
    out.reserve(size);
    out += "{\"result\":[";
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (i > 0)
            out += ',';
        out += m_slots[i];
    }
    out += ']';
    out += m_members;
    out += '}';
    return out;
}

// Each member starts with its own comma, so finish can append the collected members right after
// the result array. Members added after finish are not in the reply it returned.
void ReplyWriter::addMember(const char *name, qint64 value)
{
    m_members += ",\"";
    m_members += name;
    m_members += "\":";
    m_members += QByteArray::number(value);
}

namespace {

// "oturumyok" is written only for noSessionReply, so a client can tell a missing session from
// other errors.
QByteArray errorObject(const QString &text, bool noSession)
{
    JsonWriter w;
    w.beginObject();
    w.key(u"error");
    w.value(text);
    if (noSession) {
        w.key(u"oturumyok");
        w.value(true);
    }
    w.endObject();
    return w.take();
}

} // namespace

QByteArray errorReply(const QString &text)
{
    return errorObject(text, false);
}

QByteArray noSessionReply(const QString &text)
{
    return errorObject(text, true);
}

// Base64 text needs no JSON escaping, so it is written raw between quotes.
void writeStream(JsonWriter &w, const QByteArray &bytes)
{
    w.beginObject();
    w.key(u"stream");
    w.raw('"' + bytes.toBase64() + '"');
    w.endObject();
}

namespace {

// "size" is written only for string columns with a positive size.
void writeColumns(JsonWriter &w, int count, const std::function<const FieldDef &(int)> &field)
{
    w.key(u"columns");
    w.beginArray();
    for (int c = 0; c < count; ++c) {
        const FieldDef &f = field(c);
        w.beginObject();
        w.key(u"name");
        w.value(f.name);
        w.key(u"type");
        w.value(fieldTypeName(f.type));
        if (f.type == FieldType::String && f.size > 0) {
            w.key(u"size");
            w.value(f.size);
        }
        w.endObject();
    }
    w.endArray();
}

} // namespace

// A null cell is written as null for every column type. Date, time and date-time cells hold a day
// count as a double, converted through fromDayCount and written as text, with a date-time joined
// by 'T'.
void writeTable(JsonWriter &w, const DataSet &table)
{
    const int columns = table.fieldCount();
    w.beginObject();
    writeColumns(w, columns, [&](int c) -> const FieldDef & { return table.field(c); });
    w.key(u"rows");
    w.beginArray();
    for (int r = 0; r < table.rowCount(); ++r) {
        w.beginArray();
        for (int c = 0; c < columns; ++c) {
            if (table.isNull(r, c)) {
                w.null();
                continue;
            }
            switch (table.field(c).type) {
            case FieldType::String:
                w.value(table.stringAt(r, c));
                break;
            case FieldType::Integer:
            case FieldType::LargeInt:
                w.value(table.intAt(r, c));
                break;
            case FieldType::Float:
            case FieldType::Currency:
            case FieldType::Bcd:
                w.value(table.doubleAt(r, c));
                break;
            case FieldType::Boolean:
                w.value(table.boolAt(r, c));
                break;
            case FieldType::Date:
                w.value(dateText(fromDayCount(table.doubleAt(r, c)).date()));
                break;
            case FieldType::Time:
                w.value(timeText(fromDayCount(table.doubleAt(r, c)).time()));
                break;
            case FieldType::DateTime: {
                const QDateTime dt = fromDayCount(table.doubleAt(r, c));
                w.value(dateText(dt.date()) + u'T' + timeText(dt.time()));
                break;
            }
            case FieldType::Blob:
                w.raw('"' + table.blobAt(r, c).toBase64() + '"');
                break;
            }
        }
        w.endArray();
    }
    w.endArray();
    w.endObject();
}

// Only the head is kept here: the columns and the open "rows" array, ending in '['. Rows go to a
// separate buffer, and finish joins the two.
TableWriter::TableWriter(const std::vector<FieldDef> &fields)
{
    JsonWriter w;
    w.beginObject();
    writeColumns(w, int(fields.size()),
                 [&](int c) -> const FieldDef & { return fields[std::size_t(c)]; });
    w.key(u"rows");
    m_columns = w.take();
    m_columns += '[';
}

// The buffer at least doubles, with a 64 KiB floor. For example, an empty buffer that needs 10
// bytes grows to 65536, and a 65536-byte buffer that needs 100 more grows to 131072.
void TableWriter::grow(qsizetype n)
{
    m_buffer.resize(qMax(m_size + n, qMax<qsizetype>(2 * m_buffer.size(), 64 * 1024)));
}

void TableWriter::beginRow()
{
    // The row's start offset is kept so endRow can record its span.
    m_rowStart = m_size;
    *room(1) = '[';
    m_firstCell = true;
}

void TableWriter::endRow()
{
    *room(1) = ']';
    // The recorded span includes both brackets of the row.
    m_rows.emplace_back(m_rowStart, m_size - m_rowStart);
    m_rowStart = -1;
}

void TableWriter::null()
{
    separator();
    std::memcpy(room(4), "null", 4);
}

void TableWriter::string(QStringView text)
{
    separator();
    QByteArray json;
    JsonWriter::appendString(json, text);
    std::memcpy(room(json.size()), json.constData(), std::size_t(json.size()));
}

void TableWriter::utf8String(const char *utf8, qsizetype size)
{
    separator();
    // Plain UTF-8 is copied between quotes byte for byte. Anything else goes through QString, so
    // its output matches string().
    if (!JsonWriter::isPlainUtf8(utf8, size)) {
        // An escape, or bytes that are not UTF-8: written as reading them into a QString
        // and writing that would, replacement characters included.
        QByteArray json;
        JsonWriter::appendString(json, QString::fromUtf8(utf8, size));
        std::memcpy(room(json.size()), json.constData(), std::size_t(json.size()));
        return;
    }
    char *p = room(size + 2);
    *p = '"';
    // A zero size writes "" and skips the copy.
    if (size > 0)
        std::memcpy(p + 1, utf8, std::size_t(size));
    p[size + 1] = '"';
}

void TableWriter::integer(qint64 number)
{
    separator();
    // 24 bytes cover the longest int64 text, "-9223372036854775808", which is 20 characters.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, number);
    const auto length = qsizetype(res.ptr - buf);
    std::memcpy(room(length), buf, std::size_t(length));
}

void TableWriter::number(double number)
{
    separator();
    char buf[40];
    const qsizetype length = JsonWriter::numberText(buf, number);
    std::memcpy(room(length), buf, std::size_t(length));
}

void TableWriter::cells(QByteArrayView written)
{
    // An empty view adds nothing, not even a separator, so no stray comma is written.
    if (written.isEmpty())
        return;
    separator();
    std::memcpy(room(written.size()), written.data(), std::size_t(written.size()));
}

// The row's brackets are stripped: a row "[1,2]" at offset 0 with length 5 gives "1,2", ready to
// pass to cells.
QByteArrayView TableWriter::cellsOf(int row) const
{
    const auto &[start, length] = m_rows[std::size_t(row)];
    return QByteArrayView(m_buffer.constData() + start + 1, length - 2);
}

// Rows are emitted in the given order and may be repeated or left out. The reserve counts the
// head, 2 bytes for "]}", and one comma per listed row.
WrittenTable TableWriter::finish(const std::vector<int> &order) const
{
    qsizetype size = m_columns.size() + 2 + qsizetype(order.size());
    for (int row : order)
        size += m_rows[std::size_t(row)].second;
    WrittenTable table;
    table.json.reserve(size);
    table.json += m_columns;
    bool first = true;
    for (int row : order) {
        if (!first)
            table.json += ',';
        first = false;
        const auto &[start, length] = m_rows[std::size_t(row)];
        table.json.append(m_buffer.constData() + start, length);
    }
    table.json += "]}";
    // The row count is the number of listed rows, not the number written into the buffer.
    table.rows = int(order.size());
    return table;
}

// Writes every row once, in the order the rows were written.
WrittenTable TableWriter::finish() const
{
    std::vector<int> order(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    return finish(order);
}

} // namespace Mervak::Wire
