// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "remote/dataset.h"
#include "remote/jsonwriter.h"
#include "remote/servermethods.h"
#include "remote/transferrecord.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace Mervak {

namespace Wire {

// Turkish name of what a kind must look like on the wire, for error texts ("metin", ...).
QString expectedKindText(const ParamInfo &param);

// --- requests: the client writes them, the server reads them

/*!
    Writes {"method":"TServerMethods1.<Name>","params":[...]}; the caller adds one value per
    declared parameter, in declared order (null for out parameters).
*/
class RequestWriter
{
public:
    explicit RequestWriter(const MethodInfo &method);

    void addString(const QString &value);
    void addInteger(int value);
    void addInt64(qint64 value);
    void addDouble(double value); // throws RemoteError when the value is not finite
    void addBoolean(bool value);
    void addRecord(const TransferRecord *record); // nullptr travels as null
    void addNull();                               // out parameters, callbacks, objects

    // Throws std::logic_error when the values do not match the declared parameters.
    QByteArray finish();

private:
    const MethodInfo &m_method;
    JsonWriter m_w;
    int m_count = 0;
};

// One decoded in-parameter; out, callback and object parameters are monostate.
using ArgValue
    = std::variant<std::monostate, QString, qint64, double, bool, std::unique_ptr<TransferRecord>>;

// The sign-in exchange: {"signin":{"computer":...,"user":...,"password":...}} in place of a
// method call. The server answers {"session":"<token>","idle":<seconds>} or an error.
struct SignIn
{
    QString computerId;
    QString userName;
    QString password;
};

// Who the server found the caller to be. Never read from the wire: the server fills it in
// from the connection and the session before the handler runs.
struct Caller
{
    QString address;    // the peer's address, without the port
    int userId = 0;     // 0: no session (a call open to everyone, or a server without sign-in)
    QString computerId; // the computer the session was opened for
};

struct Request
{
    const MethodInfo *method = nullptr; // null for a sign-in
    std::vector<ArgValue> args;         // one per declared parameter
    std::optional<SignIn> signIn;       // set for a sign-in instead of a method call
    QString sessionToken;               // the "session" member of a call, empty without one
    Caller caller;
};

enum class RequestError {
    None,
    Frame, // the frame itself is unreadable: answer, then close the connection
    Call   // a readable request for a call we refuse: answer and go on
};

// Reads a request frame received by readFrame (payload keeps its padding). On failure the
// reply text is in *error.
RequestError readRequest(const QByteArray &payload, Request *request, QString *error);

// The sign-in request (client) and its successful reply (server).
QByteArray signInRequest(const SignIn &signIn);
QByteArray signInReply(const QString &token, int idleSeconds);
// The session token of a sign-in reply; throws RemoteError with the server's text for an
// error reply and TransportError for a reply that cannot be read.
QString readSignInReply(const QByteArray &payload);
// The request with a "session" member added, for a caller that has signed in.
QByteArray withSessionToken(const QByteArray &request, const QString &token);

// --- replies: the server writes them, the client reads them

// A table already in the wire's form, with its number of rows.
struct WrittenTable
{
    QByteArray json;
    int rows = 0;
};

/*!
    Writes a table in the wire's form row by row, without a data set in between: for long
    lists read straight from a database. Values are given in column order; the rows may be
    written in any order and are put in the order finish() is given.
*/
class TableWriter
{
public:
    explicit TableWriter(const std::vector<FieldDef> &fields);

    void beginRow();
    void endRow();

    void null();
    void string(QStringView text);
    void utf8String(const char *utf8, qsizetype size); // not necessarily valid UTF-8
    void integer(qint64 number);
    void number(double number);
    // Cells written before by a writer (cellsOf): values that stay the same across many
    // tables are written once and copied in.
    void cells(QByteArrayView written);

    int rowCount() const { return int(m_rows.size()); }
    // A written row's cells without the row's brackets, until the writer changes.
    QByteArrayView cellsOf(int row) const;

    // order: the rows by number, as they are to be listed (all of them, or some).
    WrittenTable finish(const std::vector<int> &order) const;
    WrittenTable finish() const; // as written

private:
    // Room for n more bytes at the end of the rows written so far.
    char *room(qsizetype n)
    {
        if (m_size + n > m_buffer.size())
            grow(n);
        char *p = m_buffer.data() + m_size;
        m_size += n;
        return p;
    }
    void grow(qsizetype n);
    void separator()
    {
        if (!m_firstCell)
            *room(1) = ',';
        m_firstCell = false;
    }

    QByteArray m_columns;
    QByteArray m_buffer; // rows, up to m_size; the rest is room
    qsizetype m_size = 0;
    std::vector<std::pair<qsizetype, qsizetype>> m_rows; // start, size in m_buffer
    qsizetype m_rowStart = -1;
    bool m_firstCell = true;
};

/*!
    Collects the out parameters (by name) and the result of one call, and writes
    {"result":[...]}. Each setter throws std::logic_error when the name or kind does not
    match the method: that is a fault of the handler, not of the caller.
*/
class ReplyWriter
{
public:
    explicit ReplyWriter(const MethodInfo &method);

    const MethodInfo &method() const { return m_method; }

    void setString(QStringView outName, const QString &value);
    void setInteger(QStringView outName, int value);
    void setInt64(QStringView outName, qint64 value);
    void setDouble(QStringView outName, double value);
    void setBoolean(QStringView outName, bool value);

    void resultString(const QString &value);
    void resultInteger(int value);
    void resultBoolean(bool value);
    void resultRecord(const TransferRecord *record); // nullptr: no record
    void resultTable(const DataSet &table);
    void resultTable(const WrittenTable &table);
    void resultStream(const std::optional<QByteArray> &bytes); // nullopt: no stream
    void resultJsonArray(const std::optional<QJsonArray> &array);

    // An integer beside "result", for what a method's fixed signature has no place for (the
    // number of the order SiparisKaydet stored). Clients that do not know it ignore it.
    void addMember(const char *name, qint64 value);

    // Names of the out parameters and "Result" not set yet.
    QStringList missing() const;
    // Throws std::logic_error when something is missing.
    QByteArray finish() const;

private:
    int outSlot(QStringView name, ParamKind kind) const;
    int resultSlot(ParamKind kind) const;
    void put(int slot, QByteArray json);

    const MethodInfo &m_method;
    std::vector<QByteArray> m_slots;
    std::vector<bool> m_set;
    QByteArray m_members; // ,"name":value ...
};

QByteArray errorReply(const QString &text);
// The error of a call without a valid session: the text, and "oturumyok": true, by which the
// client knows that signing in again lets it repeat the call.
QByteArray noSessionReply(const QString &text);

void writeTable(JsonWriter &w, const DataSet &table);
// A table in the wire's form read on its own, as a reply's table is read; throws
// TransportError when it cannot be read.
std::unique_ptr<DataSet> readTable(const QByteArray &json);
void writeStream(JsonWriter &w, const QByteArray &bytes);

/*!
    A reply received for a method. The constructor parses it and checks its shape and the
    kinds of its plain values; the values are then read by their position in "result" (the
    out parameters in declared order, then the result). Tables, records, streams and arrays
    are checked as they are read.

    Every failure throws RemoteError: with the server's own text for an error reply, with a
    Turkish text naming the method for a reply that cannot be read.
*/
class ReplyReader
{
public:
    ReplyReader(const MethodInfo &method, const QByteArray &payload);
    ~ReplyReader();
    ReplyReader(const ReplyReader &) = delete;
    ReplyReader &operator=(const ReplyReader &) = delete;

    QString string(int pos) const;
    int integer(int pos) const;
    qint64 int64(int pos) const;
    double real(int pos) const;
    bool boolean(int pos) const;
    std::unique_ptr<TransferRecord> record(int pos) const; // nullptr for null
    // Replaces the content of into with the table; into is left as it was on failure.
    void table(int pos, DataSet &into) const;
    std::optional<QByteArray> stream(int pos) const;
    std::optional<QJsonArray> jsonArray(int pos) const;
    // The integer members beside "result" (ReplyWriter::addMember), by name.
    const QHash<QByteArray, qint64> &members() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Wire
} // namespace Mervak
