// SPDX-License-Identifier: LicenseRef-Mervak
// The method table and the wire codec without sockets: what the client writes, what the
// server accepts, and how replies (tables above all) are read back.
#include "remote/dataset.h"
#include "remote/remoteerror.h"
#include "remote/servermethods.h"
#include "remote/sessionrecords.h"
#include "remote/streamreading.h"
#include "remote/wirecodec.h"
#include "remote/wireframe.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QtTest>

#include <cstring>

using namespace Mervak;

namespace {

// A reply as it arrives from a socket: with spare room after it.
QByteArray received(const QByteArray &text)
{
    // The copy is allocated with Wire::PayloadPadding extra zero bytes and then shrunk with
    // resize, which keeps the allocation. The bytes past size() therefore stay in memory, as they
    // do in a buffer filled from a socket, for any reader that relies on that spare room.
    QByteArray padded(text.size() + Wire::PayloadPadding, '\0');
    std::memcpy(padded.data(), text.constData(), std::size_t(text.size()));
    padded.resize(text.size());
    return padded;
}

// Looks a method up by its exact name and hands back the table entry itself rather than a copy.
// This is why later tests can compare its address with pointers taken from a parsed request.
const MethodInfo &method(const char16_t *name)
{
    const MethodInfo *m = ServerMethods::find(name);
    Q_ASSERT(m);
    return *m;
}

// Produces text like "stokno:integer;out boy:int64|stream" for ResimVer5. Each parameter becomes
// its name, a colon and its kind name, with "out " in front for out parameters. Records use their
// class name instead of a kind name. Parameters are joined by ';', and the result kind follows
// '|'. The expected rows show that a method without a result ends in a bare '|'.
QString signature(const MethodInfo &m)
{
    QStringList parts;
    for (const ParamInfo &p : m.params)
        parts << (p.isOut() ? QStringLiteral("out ") : QString()) + p.name + u':'
                     + (p.kind == ParamKind::Record ? p.recordClass : paramKindName(p.kind));
    return parts.join(u';') + u'|'
           + (m.result.kind == ParamKind::Record ? m.result.recordClass
                                                 : paramKindName(m.result.kind));
}

// Eleven columns, one per field type, and three rows. Row 0 holds values that are hard to carry
// exactly, row 1 is left entirely null, and row 2 holds ordinary values plus an empty string and
// an empty blob. Columns are later addressed by position, in the order of the addField calls.
void fillAllKinds(DataSet &t)
{
    t.addField(QStringLiteral("ID"), FieldType::Integer);
    t.addField(QStringLiteral("ADI"), FieldType::String, 40);
    t.addField(QStringLiteral("BUYUK"), FieldType::LargeInt);
    t.addField(QStringLiteral("FIYAT"), FieldType::Float);
    t.addField(QStringLiteral("TUTAR"), FieldType::Currency);
    t.addField(QStringLiteral("ORAN"), FieldType::Bcd);
    t.addField(QStringLiteral("SEC"), FieldType::Boolean);
    t.addField(QStringLiteral("TARIH"), FieldType::Date);
    t.addField(QStringLiteral("SAAT"), FieldType::Time);
    t.addField(QStringLiteral("ZAMAN"), FieldType::DateTime);
    t.addField(QStringLiteral("RESIM"), FieldType::Blob);
    // appendRow returns the index of the new row, and every setter below writes into that index.
    int r = t.appendRow();
    // Written as an expression because the literal 2147483648 does not fit in int, so -2147483648
    // would not be an int constant.
    t.setInt(r, 0, -2147483647 - 1);
    // Covers every escaping case for JSON text: a quote, a backslash, a newline, a tab, Turkish
    // letters, and an emoji that takes a surrogate pair in UTF-16.
    t.setString(r, 1, QStringLiteral("Şanzıman \"ön\" \\ yağı\n\t😀 çift"));
    // This is 2^53 + 1. A reader that went through double would get 9007199254740992, so
    // tableRoundTrip's exact check catches that.
    t.setInt(r, 2, 9007199254740993LL); // not representable as a double
    // The sum is not exactly 0.3, so the round trip must keep every bit of the double, not a short
    // rounded form.
    t.setDouble(r, 3, 0.1 + 0.2);
    t.setDouble(r, 4, -1234.56);
    // An exponent this far from 1 forces any fixed-point formatting out, testing exponent text in
    // both directions.
    t.setDouble(r, 5, 1e-300);
    t.setBool(r, 6, true);
    t.setValue(r, 7, QDate(1899, 12, 29)); // before the day zero
    t.setValue(r, 8, QTime(23, 59, 59, 999));
    t.setValue(r, 9, QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // The explicit length keeps the leading zero byte; built from the pointer alone, the data
    // would end at that byte and be empty.
    t.setBlob(r, 10, QByteArray("\x00\xff\x10 ikili", 10));
    t.appendRow(); // all nulls
    r = t.appendRow();
    t.setInt(r, 0, 2147483647);
    // Although QString() is a null QString, the cell counts as set. tableRoundTrip expects
    // isNull(2, 1) to be false and the text to be empty.
    t.setString(r, 1, QString()); // empty, not null
    t.setInt(r, 2, -5);
    t.setDouble(r, 3, 412.5);
    // A zero currency value must stay distinct from the null in row 1.
    t.setDouble(r, 4, 0);
    t.setDouble(r, 5, 18);
    t.setBool(r, 6, false);
    t.setValue(r, 7, QDate(2026, 12, 11));
    t.setValue(r, 8, QTime(14, 5, 0));
    t.setValue(r, 9, QDateTime(QDate(2026, 12, 11), QTime(14, 5, 0, 120)));
    // An empty blob that has been set, again distinct from null.
    t.setBlob(r, 10, QByteArray());
}

// Serialises the data set as the result value of TeslimVer and returns it padded like a socket
// reply. Readers take the table at position 0, the reply's only value.
QByteArray tableReply(const DataSet &t)
{
    Wire::ReplyWriter reply(method(u"TeslimVer"));
    reply.resultTable(t);
    return received(reply.finish());
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name, which runs once per row.
class tst_Wire : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void methodTable();
    void signatures_data();
    void signatures();
    void requestText();
    void requestRefusesNonFiniteNumbers();
    void requestsAccepted();
    void requestsRefused_data();
    void requestsRefused();
    void tableRoundTrip();
    void tableIntoTargetReplacesContent();
    void tableWrittenByRows_data();
    void tableWrittenByRows();
    void decodedStringsStayIndependent();
    void repeatedValuesShareOneString();
    void outParametersInOrder();
    void errorReplyCarriesServerText_data();
    void errorReplyCarriesServerText();
    void brokenReplies_data();
    void brokenReplies();
    void replyWriterRefusesHandlerFaults();
    void streamReadingRule_data();
    void streamReadingRule();
};

// tableErrors reports inconsistencies found in the method table; joining them into the failure
// message shows every one at once.
void tst_Wire::methodTable()
{
    QVERIFY2(ServerMethods::tableErrors().isEmpty(),
             qPrintable(ServerMethods::tableErrors().join(u'\n')));
    // The count is pinned, so adding or removing a server method must update this number.
    QCOMPARE(int(ServerMethods::all().size()), 107);
    QSet<QString> names;
    // Each name is unique, and each command is the class prefix plus the name. findCommand must
    // return the very same entry, by address, that all() lists.
    for (const MethodInfo &m : ServerMethods::all()) {
        QVERIFY(!names.contains(m.name));
        names.insert(m.name);
        QCOMPARE(m.command, QStringLiteral("TServerMethods1.") + m.name);
        QCOMPARE(ServerMethods::findCommand(m.command), &m);
    }
    QVERIFY(!ServerMethods::find(u"stokaragetir")); // names are exact
}

// A sample of the table against the catalogue, picked where order and kinds are easy to get
// wrong: out parameters between in parameters, Int64 and Integer sizes, long lists.
void tst_Wire::signatures_data()
{
    // name is the method looked up, and expected is its signature in the form that signature()
    // builds.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ResimVer5") << "ResimVer5"
                               << "stokno:integer;out boy:int64|stream";
    // Looks like ResimVer5 but differs in both the out size kind (integer, not int64) and the
    // result kind, so a swap between the two would show.
    QTest::newRow("BuyukResimVer") << "BuyukResimVer"
                                   << "stokno:integer;out boy:integer|string";
    // Two out parameters sit between an in integer and the trailing record, so position and
    // direction must both be right.
    QTest::newRow("BelgeIndir2")
        << "BelgeIndir2"
        << "sirano:integer;out size:int64;out adi:string;bilgi:TSonucBilgisi|stream";
    QTest::newRow("KurlariAl") << "KurlariAl"
                               << "out usd:double;out eur:double|integer";
    QTest::newRow("SepetEkle2")
        << "SepetEkle2"
        << "bilgim:TSonucBilgisi;carino:integer;stokno:integer;barkod:string;stokadi:string;"
           "miktar:double;kdv:double;fiyat:double;ind1:double;verenid:integer;k:integer;"
           "ind2:double;ind3:double;ind4:double|integer";
    QTest::newRow("MobilStokaraGeri")
        << "MobilStokaraGeri"
        << "kod:string;bilgi:TSonucBilgisi;neresi:integer;nekadar:integer;geri:callback|integer";
    // A single object parameter and no result.
    QTest::newRow("DSServerModuleCreate") << "DSServerModuleCreate"
                                          << "Sender:object|";
    QTest::newRow("SepetSecimGuncelle") << "SepetSecimGuncelle"
                                        << "sirano:integer;secim:integer|";
    // No parameters at all, with a record class as the result.
    QTest::newRow("AcilisEkranlarVer2") << "AcilisEkranlarVer2"
                                        << "|TAcilisEkranlariki";
    QTest::newRow("StokAraGetir") << "StokAraGetir"
                                  << "kod:string;bilgi:TSonucBilgisi|datapacket";
    QTest::newRow("CarileriVer") << "CarileriVer"
                                 << "|jsonarray";
}

// The comparison ignores case, so only names, order and kinds matter. A record in first place must
// also carry the unit-qualified type name that travels on the wire.
void tst_Wire::signatures()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const MethodInfo *m = ServerMethods::find(name);
    QVERIFY(m);
    QCOMPARE(signature(*m).toLower(), expected.toLower());
    if (m->params.size() > 0 && m->params[0].kind == ParamKind::Record)
        QCOMPARE(m->params[0].recordType, QStringLiteral("baglantiu.TSonucBilgisi"));
}

void tst_Wire::requestText()
{
    Wire::RequestWriter echo(method(u"EchoString"));
    echo.addString(QStringLiteral("ağ \"1\""));
    QCOMPARE(echo.finish(),
             QByteArray(R"({"method":"TServerMethods1.EchoString","params":["ağ \"1\""]})"));

    // The record travels in its own position; an out parameter's place is null.
    TSonucBilgisi session;
    session.setCARINO(17);
    // Values are added in parameter order: sirano, the out size, the out adi, then the record.
    // Each out position gets addNull.
    Wire::RequestWriter belge(method(u"BelgeIndir2"));
    belge.addInteger(5);
    belge.addNull();
    belge.addNull();
    belge.addRecord(&session);
    // The text is parsed back rather than compared as a whole, because the record's full
    // serialisation is not pinned by this test.
    const QJsonArray params
        = QJsonDocument::fromJson(belge.finish()).object().value(u"params").toArray();
    QCOMPARE(params.size(), 4);
    QCOMPARE(params[0].toInt(), 5);
    QVERIFY(params[1].isNull() && params[2].isNull());
    QCOMPARE(params[3].toObject().value(u"type").toString(),
             QStringLiteral("baglantiu.TSonucBilgisi"));

    // Too few values for the method is a fault of the caller's code.
    Wire::RequestWriter shortOne(method(u"KargolarVer"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, shortOne.finish());
}

void tst_Wire::requestRefusesNonFiniteNumbers()
{
    // The calls follow SepetEkle2's order: bilgim as null, carino, stokno, barkod and stokadi,
    // with miktar the first double. JSON has no literal for NaN, so the writer must refuse it and
    // name the parameter.
    Wire::RequestWriter w(method(u"SepetEkle2"));
    w.addNull();
    w.addInteger(1);
    w.addInteger(2);
    w.addString(QString());
    w.addString(QString());
    try {
        w.addDouble(std::numeric_limits<double>::quiet_NaN());
        QFAIL("NaN was written");
    } catch (const RemoteError &e) {
        QVERIFY(e.message().contains(u"miktar"));
    }
}

void tst_Wire::requestsAccepted()
{
    TSonucBilgisi session;
    session.setADI(QStringLiteral("bayi"));
    // SiparisKaydet takes the record first, then three integers, a string and two more integers.
    // The writer is fed in exactly that order.
    Wire::RequestWriter w(method(u"SiparisKaydet"));
    w.addRecord(&session);
    w.addInteger(1);
    w.addInteger(2);
    w.addInteger(3);
    w.addString(QStringLiteral("mesaj"));
    w.addInteger(4);
    w.addInteger(5);
    Wire::Request request;
    QString error;
    // readRequest fills the Request and returns a RequestError kind. The error text is written
    // into the QString and is meant for the kinds other than None.
    QCOMPARE(Wire::readRequest(received(w.finish()), &request, &error), Wire::RequestError::None);
    // The request points at the method table entry itself, so identity, not equality, is checked.
    QCOMPARE(request.method, &method(u"SiparisKaydet"));
    QCOMPARE(std::get<QString>(request.args[4]), QStringLiteral("mesaj"));
    // Integer parameters come back as qint64 in the argument variant.
    QCOMPARE(std::get<qint64>(request.args[6]), 5);
    // The record arrives as an owned TransferRecord. The dynamic_cast proves it was decoded into
    // the concrete class the method declares.
    auto *got = dynamic_cast<TSonucBilgisi *>(
        std::get<std::unique_ptr<TransferRecord>>(request.args[0]).get());
    QVERIFY(got);
    QCOMPARE(got->ADI(), QStringLiteral("bayi"));

    // No session record is a null that still reaches the handler; an integer passes as a
    // Double (dates are day counts).
    const QByteArray nullSession
        = R"({"method":"TServerMethods1.CariEkstreVer2","params":[1,46000,46031.5]})";
    QCOMPARE(Wire::readRequest(received(nullSession), &request, &error), Wire::RequestError::None);
    // 46000 has no fraction on the wire, yet it sits in the double alternative. Asking std::get
    // for qint64 here would throw std::bad_variant_access.
    QCOMPARE(std::get<double>(request.args[1]), 46000.0);
}

void tst_Wire::requestsRefused_data()
{
    // kind holds the RequestError as an int so it fits a test column. error is a substring that
    // the returned text must contain.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("error");
    // Frame covers payloads that are not a readable JSON object with a method text. Call covers
    // well-formed requests that do not fit the named method.
    const int frame = int(Wire::RequestError::Frame);
    const int call = int(Wire::RequestError::Call);
    // The byte 0xff can never occur in valid UTF-8, so the text is refused before JSON parsing.
    QTest::newRow("not UTF-8") << QByteArray("{\"method\":\"\xff\"}") << frame << "UTF-8 değil";
    QTest::newRow("not JSON") << QByteArray("merhaba") << frame << "JSON okunamadı";
    QTest::newRow("array") << QByteArray("[1,2]") << frame << "JSON nesnesi bekleniyordu";
    QTest::newRow("no method") << QByteArray(R"({"params":[]})") << frame << "\"method\" metni yok";
    QTest::newRow("method not text")
        << QByteArray(R"({"method":5,"params":[]})") << frame << "\"method\" metni yok";
    QTest::newRow("unknown") << QByteArray(R"({"method":"TServerMethods1.Yok","params":[]})")
                             << call << "Bilinmeyen yöntem: TServerMethods1.Yok";
    // Lookup is by full command, so a bare method name without the class prefix is unknown.
    QTest::newRow("without class") << QByteArray(R"({"method":"EchoString","params":["a"]})")
                                   << call << "Bilinmeyen yöntem: EchoString";
    QTest::newRow("no params") << QByteArray(R"({"method":"TServerMethods1.EchoString"})") << call
                               << "TServerMethods1.EchoString: \"params\" dizisi yok";
    // EchoString takes one parameter, and two values are refused.
    QTest::newRow("too many") << QByteArray(
        R"({"method":"TServerMethods1.EchoString","params":["a","b"]})")
                              << call
                              << "TServerMethods1.EchoString: 1 parametre bekleniyordu, 2 geldi";
    QTest::newRow("number for string")
        << QByteArray(R"({"method":"TServerMethods1.EchoString","params":[5]})") << call
        << "TServerMethods1.EchoString: \"Value\" parametresi (0. sıra) metin olmalı";
    // A null is not accepted in place of a string parameter.
    QTest::newRow("null for string")
        << QByteArray(R"({"method":"TServerMethods1.EchoString","params":[null]})") << call
        << "\"Value\" parametresi (0. sıra) metin olmalı";
    // One past the largest 32-bit value: an integer parameter must fit 32 bits even though it is
    // stored as qint64.
    QTest::newRow("integer too big")
        << QByteArray(R"({"method":"TServerMethods1.ResimVer5","params":[2147483648,null]})")
        << call << "\"stokno\" parametresi (0. sıra) tamsayı olmalı";
    QTest::newRow("fraction for integer")
        << QByteArray(R"({"method":"TServerMethods1.ResimVer5","params":[1.5,null]})") << call
        << "\"stokno\" parametresi (0. sıra) tamsayı olmalı";
    // An out parameter's position must hold null. The 0 here is refused, with the position counted
    // from zero.
    QTest::newRow("value for out")
        << QByteArray(R"({"method":"TServerMethods1.ResimVer5","params":[1,0]})") << call
        << "\"boy\" parametresi (1. sıra) null olmalı";
    QTest::newRow("text for double")
        << QByteArray(R"({"method":"TServerMethods1.CariEkstreVer2","params":[1,"x",2]})") << call
        << "\"TARIH1\" parametresi (1. sıra) sayı olmalı";
    // The string "true" does not count as a boolean.
    QTest::newRow("text for boolean")
        << QByteArray(R"({"method":"TServerMethods1.StokAraGetirQRV","params":)"
                      R"(["a","","","","true",false,false,false,null]})")
        << call << "\"_kampanya\" parametresi (4. sıra) true ya da false olmalı";
    QTest::newRow("text for record")
        << QByteArray(R"({"method":"TServerMethods1.CikisGonder","params":["oturum"]})") << call
        << "\"bilgi\" parametresi (0. sıra) baglantiu.TSonucBilgisi kaydı ya da null olmalı";
    // Only the part up to the colon is checked, because the rest of the message comes from
    // decoding the record.
    QTest::newRow("other record class")
        << QByteArray(R"({"method":"TServerMethods1.CikisGonder","params":)"
                      R"([{"type":"baglantiu.TTusSonuclari","id":1,"fields":{}}]})")
        << call << "\"bilgi\" parametresi (0. sıra):";
    // A callback parameter is refused even when its value is null.
    QTest::newRow("callback") << QByteArray(
        R"({"method":"TServerMethods1.MobilStokaraGeri","params":)"
        R"(["a",null,1,2,null]})")
                              << call
                              << "\"geri\" geri çağırma parametresi bu sunucuda desteklenmiyor";
    // An object parameter accepts nothing but null; even an empty object is refused.
    QTest::newRow("object not null")
        << QByteArray(R"({"method":"TServerMethods1.DSServerModuleCreate","params":[{}]})") << call
        << "\"Sender\" parametresi (0. sıra) null olmalı";
}

void tst_Wire::requestsRefused()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, kind);
    QFETCH(QString, error);
    Wire::Request request;
    QString text;
    // Both the kind and the text are checked, so a right message under the wrong kind still fails.
    QCOMPARE(int(Wire::readRequest(received(payload), &request, &text)), kind);
    QVERIFY2(text.contains(error), qPrintable(text));
}

void tst_Wire::tableRoundTrip()
{
    DataSet sent;
    fillAllKinds(sent);
    // Reading happens in two steps. Constructing the reader checks the reply, and table() then
    // loads position 0 into the target.
    Wire::ReplyReader reader(method(u"TeslimVer"), tableReply(sent));
    DataSet got;
    reader.table(0, got);

    // Field names, types and sizes must survive, and so must every cell's null flag and value.
    QCOMPARE(got.fieldCount(), sent.fieldCount());
    QCOMPARE(got.rowCount(), sent.rowCount());
    // Loading a table leaves the target open without a separate open() call.
    QVERIFY(got.isOpen());
    for (int c = 0; c < sent.fieldCount(); ++c) {
        QCOMPARE(got.field(c).name, sent.field(c).name);
        QCOMPARE(got.field(c).type, sent.field(c).type);
        QCOMPARE(got.field(c).size, sent.field(c).size);
        for (int r = 0; r < sent.rowCount(); ++r) {
            QCOMPARE(got.isNull(r, c), sent.isNull(r, c));
            QCOMPARE(got.value(r, c), sent.value(r, c));
        }
    }
    // These spot checks repeat, through the typed getters, the values most likely to be bent by
    // passing through double or by escaping.
    QCOMPARE(got.intAt(0, 2), 9007199254740993LL);
    QCOMPARE(got.doubleAt(0, 3), 0.1 + 0.2);
    QCOMPARE(got.stringAt(0, 1), QStringLiteral("Şanzıman \"ön\" \\ yağı\n\t😀 çift"));
    QVERIFY(!got.isNull(2, 1));
    QVERIFY(got.stringAt(2, 1).isEmpty());
}

void tst_Wire::tableWrittenByRows_data()
{
    // Each row pairs raw bytes, some of them invalid UTF-8, with a number. The row writer takes
    // bytes directly, while the whole-set path goes through QString::fromUtf8, so both must turn
    // bad sequences into the same text.
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<double>("number");

    QTest::newRow("ascii, whole") << QByteArray("FREN BALATASI ON") << 20.0;
    QTest::newRow("turkish, cents") << QByteArray("Şanzıman yağı ÇĞİÖŞÜ") << 1234.56;
    QTest::newRow("emoji, small") << QByteArray("\xF0\x9F\x98\x80 çift") << 0.1;
    QTest::newRow("quote, negative") << QByteArray("12\" \"ön\"") << -5.0;
    QTest::newRow("backslash, zero") << QByteArray("A\\B\\C") << 0.0;
    // -0.0 keeps its sign bit, so both writers must format it the same way.
    QTest::newRow("control, minus zero") << QByteArray("satır\nsekme\t") << -0.0;
    QTest::newRow("empty, round large") << QByteArray() << 100000.0;
    QTest::newRow("eight letters, just below 10000") << QByteArray("ABCDEFGH") << 9999.0;
    // A lead byte with no continuation byte after it, cut off before the digit appended in the
    // test.
    QTest::newRow("cut sequence") << QByteArray("ab\xC3") << 10000.0;
    QTest::newRow("lone continuation") << QByteArray("\x80"
                                                     "abcdefgh")
                                       << 1e-7;
    QTest::newRow("surrogate half") << QByteArray("\xED\xA0\x80xyz") << 1e21;
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << 3.0e15;
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << -9999.5;
}

// The rows a server writes straight from its database read back exactly as a data set
// written as a whole: same bytes, rows in the order given.
void tst_Wire::tableWrittenByRows()
{
    QFETCH(QByteArray, utf8);
    QFETCH(double, number);
    const std::vector<FieldDef> fields = {{QStringLiteral("ADI"), FieldType::String, 100, {}},
                                          {QStringLiteral("NO"), FieldType::Integer, 0, {}},
                                          {QStringLiteral("FIYAT"), FieldType::Float, 0, {}},
                                          {QStringLiteral("NOT"), FieldType::String, 0, {}}};
    DataSet whole;
    for (const FieldDef &f : fields)
        whole.addField(f.name, f.type, f.size);
    whole.open();
    Wire::TableWriter rows(fields);
    // Writes three rows in order 0, 1, 2. Row 1 leaves NOT null and the others fill it with the
    // same text as ADI.
    for (int r = 0; r < 3; ++r) {
        // Built through fromUtf8 so the text matches, replacement characters included, what the
        // whole-set path stores.
        const QString text = QString::fromUtf8(utf8) + QString::number(r);
        rows.beginRow();
        // The length counts the appended digit. The temporary's constData stays valid until the
        // end of the full expression, which covers the call.
        rows.utf8String((utf8 + QByteArray::number(r)).constData(), utf8.size() + 1);
        rows.integer(r);
        // Row 0 multiplies by zero. With number -5.0 this gives -0.0, and with 0.0 it gives 0.0,
        // so signed zeros reach both writers.
        rows.number(number * r);
        if (r == 1)
            rows.null();
        else
            rows.string(text);
        rows.endRow();
    }
    // Written in the order 0, 1, 2; listed as 2, 0, 1.
    for (int r : {2, 0, 1}) {
        const int row = whole.appendRow();
        whole.setString(row, 0, QString::fromUtf8(utf8) + QString::number(r));
        whole.setInt(row, 1, r);
        whole.setDouble(row, 2, number * r);
        // Leaving row 1's NOT unset keeps it null, matching rows.null() above.
        if (r != 1)
            whole.setString(row, 3, QString::fromUtf8(utf8) + QString::number(r));
    }
    JsonWriter w;
    Wire::writeTable(w, whole);
    const Wire::WrittenTable written = rows.finish({2, 0, 1});
    // Identical text is required, not merely equal content: both writers must emit the same bytes.
    QCOMPARE(written.json, w.text());
    QCOMPARE(written.rows, 3);

    const std::unique_ptr<DataSet> back = Wire::readTable(written.json);
    QCOMPARE(back->rowCount(), 3);
    // Row 0 read back is written row 2, so ADI ends in "2". Row 2 read back is written row 1,
    // whose NOT was null.
    QCOMPARE(back->stringAt(0, 0), QString::fromUtf8(utf8) + QStringLiteral("2"));
    QVERIFY(back->isNull(2, 3));
}

void tst_Wire::tableIntoTargetReplacesContent()
{
    // The target starts with an unrelated column and one row, so any leftover would be visible.
    DataSet target;
    target.addField(QStringLiteral("ESKI"), FieldType::String);
    target.appendRow();
    QSignalSpy resets(&target, &DataSet::reset);

    DataSet sent;
    fillAllKinds(sent);
    Wire::ReplyReader reader(method(u"TeslimVer"), tableReply(sent));
    reader.table(0, target);
    // The old column is gone and the row count is the sent table's 3, not 4. Loading replaces the
    // content rather than merging into it.
    QCOMPARE(target.fieldIndex(QStringLiteral("ESKI")), -1);
    QCOMPARE(target.rowCount(), 3);
    // At least one reset is emitted, so observers of the data set learn that everything changed.
    QVERIFY(!resets.isEmpty());
}

// The strings of a loaded column share storage; each must still behave as a value of its own.
void tst_Wire::decodedStringsStayIndependent()
{
    DataSet sent;
    sent.addField(QStringLiteral("KOD"), FieldType::String);
    // 2000 distinct values give a column large enough that its strings share storage.
    for (int i = 0; i < 2000; ++i)
        sent.setString(sent.appendRow(), 0, QStringLiteral("PARCA-%1-ÖZEL").arg(i));
    QString kept;
    {
        // Held in a unique_ptr so the data set is destroyed at the end of the block while kept
        // survives it.
        auto got = std::make_unique<DataSet>();
        Wire::ReplyReader(method(u"TeslimVer"), tableReply(sent)).table(0, *got);
        kept = got->stringAt(7, 0);
        // Appending to the copy and writing one of its characters must detach it. Neither row 8
        // nor its neighbour row 9 may change.
        QString changed = got->stringAt(8, 0);
        changed += QStringLiteral("-EK");
        changed[0] = u'X';
        QCOMPARE(got->stringAt(8, 0), QStringLiteral("PARCA-8-ÖZEL"));
        QCOMPARE(got->stringAt(9, 0), QStringLiteral("PARCA-9-ÖZEL"));
        QCOMPARE(changed, QStringLiteral("XARCA-8-ÖZEL-EK"));
        // Terminated as QString promises.
        const ushort *utf16 = got->stringAt(10, 0).utf16();
        // The element just past the text's length must be a zero code unit.
        QCOMPARE(utf16[QStringLiteral("PARCA-10-ÖZEL").size()], ushort(0));
        // Overwriting row 11 must leave the next row's value intact.
        got->setString(11, 0, QStringLiteral("yeni"));
        QCOMPARE(got->stringAt(12, 0), QStringLiteral("PARCA-12-ÖZEL"));
    }
    // The data set is gone; the copy lives on.
    QCOMPARE(kept, QStringLiteral("PARCA-7-ÖZEL"));
    // Appending to the survivor must also work after its source is gone.
    kept.append(u'!');
    QCOMPARE(kept, QStringLiteral("PARCA-7-ÖZEL!"));
}

void tst_Wire::repeatedValuesShareOneString()
{
    DataSet sent;
    sent.addField(QStringLiteral("BIRIM"), FieldType::String);
    // Odd rows hold ADET and even rows hold KOLİ.
    for (int i = 0; i < 100; ++i)
        sent.setString(sent.appendRow(), 0, i % 2 ? QStringLiteral("ADET") : QStringLiteral("KOLİ"));
    DataSet got;
    Wire::ReplyReader(method(u"TeslimVer"), tableReply(sent)).table(0, got);
    // Rows 1 and 99 both hold ADET, and equal data pointers show that equal values decode into one
    // shared string.
    QCOMPARE(got.stringAt(1, 0).constData(), got.stringAt(99, 0).constData());
    QCOMPARE(got.stringAt(98, 0), QStringLiteral("KOLİ"));
}

void tst_Wire::outParametersInOrder()
{
    const MethodInfo &m = method(u"BelgeIndir");
    // The handler sets the result first, then adi, then size. The reply text must still follow the
    // method's parameter order, with the result last.
    Wire::ReplyWriter reply(m);
    reply.resultStream(QByteArray("PDF"));
    reply.setString(u"adi", QStringLiteral("fatura.pdf"));
    reply.setInt64(u"size", 3);
    const QByteArray text = reply.finish();
    // size is 3, adi follows, and the stream goes last as an object holding base64 text.
    QCOMPARE(text, QByteArray(R"({"result":[3,"fatura.pdf",{"stream":"UERG"}]})"));
    // The reader addresses values by position: 0 is size, 1 is adi, 2 is the stream. stream()
    // returns an optional.
    Wire::ReplyReader reader(m, received(text));
    QCOMPARE(reader.int64(0), 3);
    QCOMPARE(reader.string(1), QStringLiteral("fatura.pdf"));
    QCOMPARE(reader.stream(2).value(), QByteArray("PDF"));

    // A method with no out parameters and no result answers with an empty result array.
    Wire::ReplyWriter none(method(u"SepetSecimGuncelle"));
    QCOMPARE(none.finish(), QByteArray(R"({"result":[]})"));
}

void tst_Wire::errorReplyCarriesServerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Text from the server passes through unchanged, quotes included. An empty or blank text is
    // replaced by a message that names the method.
    const QString text = QStringLiteral("Sepet bulunamadı \"3\"");
    const QString blank = QStringLiteral(
        "Sunucu işlemi tamamlayamadı; hata açıklaması gelmedi (SepetVer2)");
    QTest::newRow("text") << text << text;
    // An empty message box would look like success.
    QTest::newRow("empty") << QString() << blank;
    QTest::newRow("blanks") << QStringLiteral(" \t ") << blank;
}

void tst_Wire::errorReplyCarriesServerText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // Constructing the reader on an error reply is enough to throw. The separate TransportError
    // handler makes a transport failure fail the test, so only a server error reaches the message
    // check.
    try {
        Wire::ReplyReader(method(u"SepetVer2"), received(Wire::errorReply(text)));
        QFAIL("no exception");
    } catch (const TransportError &) {
        QFAIL("a server error is not a transport failure");
    } catch (const RemoteError &e) {
        QCOMPARE(e.message(), shown);
    }
}

void tst_Wire::brokenReplies_data()
{
    // name picks the method whose shape the reply is read against, and error is a substring of the
    // expected message.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("error");
    const QByteArray columns = R"("columns":[{"name":"A","type":"integer"},)"
                               R"({"name":"B","type":"date"}])";
    // Wraps rows into a one-value result table whose columns are A (integer) and B (date).
    auto table = [&](const QByteArray &rows) {
        return QByteArray(R"({"result":[{)") + columns + R"(,"rows":)" + rows + "}]}";
    };
    QTest::newRow("not JSON") << "TeslimVer" << QByteArray("{\"result\":[") << "JSON okunamadı";
    QTest::newRow("not UTF-8") << "EchoString" << QByteArray("{\"result\":[\"\xc3\"]}")
                               << "UTF-8 değil";
    QTest::newRow("array") << "EchoString" << QByteArray("[\"a\"]") << "JSON nesnesi";
    QTest::newRow("neither") << "EchoString" << QByteArray("{}") << "\"result\" dizisi yok";
    QTest::newRow("error not text")
        << "EchoString" << QByteArray(R"({"error":5})") << "\"error\" metin değil";
    // KurlariAl expects its two out doubles plus the result, three values in all.
    QTest::newRow("too few") << "KurlariAl" << QByteArray(R"({"result":[1.5,1]})")
                             << "3 değer bekleniyordu, 2 geldi";
    QTest::newRow("string for integer") << "AcilisReklamAdet" << QByteArray(R"({"result":["3"]})")
                                        << "Result değeri tamsayı olmalı";
    // ResimVer5's out boy is 64-bit, and 1.5 is not an integer.
    QTest::newRow("size not integer") << "ResimVer5" << QByteArray(R"({"result":[1.5,null]})")
                                      << "boy değeri 64 bitlik tamsayı olmalı";
    QTest::newRow("stream not base64")
        << "ResimVer5" << QByteArray(R"({"result":[3,{"stream":"%%%"}]})") << "base64";
    QTest::newRow("record of other class")
        << "BuyukGetir"
        << QByteArray(R"({"result":[{"type":"baglantiu.TTusSonuclari","id":1,"fields":{}}]})")
        << "TTusSonuclari";
    QTest::newRow("table without rows")
        << "TeslimVer" << QByteArray(R"({"result":[{)") + columns + "}]}"
        << "\"rows\" dizisi yok";
    QTest::newRow("unknown column type")
        << "TeslimVer"
        << QByteArray(R"({"result":[{"columns":[{"name":"A","type":"para"}],"rows":[]}]})")
        << "türü geçersiz";
    // "A" and "a" clash, so column names are compared without regard to case.
    QTest::newRow("column twice") << "TeslimVer"
                                  << QByteArray(
                                         R"({"result":[{"columns":[{"name":"A","type":"integer"},)"
                                         R"({"name":"a","type":"string"}],"rows":[]}]})")
                                  << "iki kez";
    // Row numbers in messages count from zero, so the second row is "1.".
    QTest::newRow("short row") << "TeslimVer" << table(R"([[1,"2026-01-01"],[2]])")
                               << "1. satırda 2 değer bekleniyordu";
    QTest::newRow("long row") << "TeslimVer" << table(R"([[1,"2026-01-01",3]])")
                              << "0. satırda 2 değer bekleniyordu";
    // February 30 does not exist, so the date text is refused even though its shape is right.
    QTest::newRow("bad date") << "TeslimVer" << table(R"([[1,"2026-02-30"]])")
                              << "0. satırın B değeri date olmalı";
    QTest::newRow("float in integer column")
        << "TeslimVer" << table(R"([[1.5,null]])") << "A değeri integer olmalı";
    // The bad value comes only in the fourth row, after three good ones. The untouched target
    // checked below shows that no partial load is left behind.
    QTest::newRow("late bad row") << "TeslimVer"
                                  << table(R"([[1,null],[2,null],[3,null],[4,"dün"]])")
                                  << "3. satırın B değeri";
}

// A reply that cannot be read is a transport failure naming the method; a table target
// stays as it was.
void tst_Wire::brokenReplies()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, reply);
    QFETCH(QString, error);
    const MethodInfo *m = ServerMethods::find(name);
    QVERIFY(m);
    // The target holds one integer column with the value 7, so any change to it would be visible.
    DataSet target;
    target.addField(QStringLiteral("ESKI"), FieldType::Integer);
    target.setInt(target.appendRow(), 0, 7);
    try {
        Wire::ReplyReader reader(*m, received(reply));
        // Only table results need a second step. The table sits after the out values, at position
        // outCount.
        if (isTableKind(m->result.kind))
            reader.table(m->outCount, target);
        QFAIL("no exception");
    } catch (const TransportError &e) {
        // Every such failure starts with the same sentence, with the method's full command in
        // parentheses.
        QVERIFY2(e.message().startsWith(QStringLiteral("Sunucudan gelen yanıt okunamadı (")
                                        + m->command + u')'),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(error), qPrintable(e.message()));
    }
    QCOMPARE(target.fieldCount(), 1);
    QCOMPARE(target.intAt(0, 0), 7);
}

void tst_Wire::replyWriterRefusesHandlerFaults()
{
    // KurlariAl has out doubles usd and eur and an integer result. Each misuse below is a fault in
    // handler code and is reported as std::logic_error.
    Wire::ReplyWriter reply(method(u"KurlariAl"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, reply.setInteger(u"usd", 1));   // wrong kind
    QVERIFY_THROWS_EXCEPTION(std::logic_error, reply.setDouble(u"try", 1));    // no such name
    QVERIFY_THROWS_EXCEPTION(std::logic_error, reply.resultString(QString())); // wrong result
    reply.setDouble(u"usd", 1);
    // missing lists what is still unset in parameter order, with Result last. finish refuses while
    // that list is not empty.
    QCOMPARE(reply.missing(), QStringList({QStringLiteral("eur"), QStringLiteral("Result")}));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, reply.finish());

    TTusSonuclari other;
    Wire::ReplyWriter record(method(u"BuyukGetir"));
    // A record of a class other than the declared result class is refused too.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, record.resultRecord(&other));
}

void tst_Wire::streamReadingRule_data()
{
    // sent is the number of bytes on the device, or -1 for no device at all. A stream is accepted
    // only when something is announced and exactly that many bytes arrive.
    QTest::addColumn<int>("sent");
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("nothing announced") << 500 << qint64(0) << false;
    QTest::newRow("exact") << 3000 << qint64(3000) << true;
    QTest::newRow("exact blocks") << 2048 << qint64(2048) << true;
    QTest::newRow("one byte") << 1 << qint64(1) << true;
    QTest::newRow("short") << 1000 << qint64(1100) << false;
    QTest::newRow("long") << 5000 << qint64(4096) << false;
    QTest::newRow("no stream") << -1 << qint64(10) << false;
}

void tst_Wire::streamReadingRule()
{
    QFETCH(int, sent);
    QFETCH(qint64, announced);
    QFETCH(bool, accepted);
    // std::max keeps the buffer size at zero for the no-device row.
    QByteArray bytes(std::max(sent, 0), 'j');
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(buffer.size()); // wherever a caller left it: read from the start
    // A null device stands for a reply that carried no stream.
    const std::optional<QByteArray> got = readAnnouncedStream(sent < 0 ? nullptr : &buffer,
                                                              announced);
    QCOMPARE(got.has_value(), accepted);
    if (accepted)
        QCOMPARE(*got, bytes);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application. The moc include is needed because
// Q_OBJECT sits in this .cpp.
QTEST_GUILESS_MAIN(tst_Wire)
#include "tst_wire.moc"
