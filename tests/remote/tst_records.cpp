// SPDX-License-Identifier: LicenseRef-Mervak
#include "remote/sessionrecords.h"
#include "remote/stockrecords.h"
#include "remote/transferrecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Mervak;

namespace {

// Fills every field through the class's own table with a value unlike its default, so a
// field that is dropped or misread on the way shows up as a difference.
template<typename T>
void fillRecord(T &record, int seed);

// Each text carries its number together with a quote, newline, backslash, slash and Turkish
// letters in both cases. Every string field therefore also tests escaping and UTF-8 on the round
// trip.
void fillValue(QString &v, int i)
{
    v = QStringLiteral("Değer \"%1\"\nğüşıöç ĞÜŞİÖÇ \\ /").arg(i);
}
void fillValue(int &v, int i)
{
    // Odd numbers give large negatives and even numbers stay as they are. For example, i=3 gives
    // -3000009 and i=4 gives 4.
    v = (i % 2) ? -i * 1000003 : i;
}
void fillValue(double &v, int i)
{
    // The tenths are added one at a time, so the written text must keep full precision for the
    // value read back to compare equal.
    v = i + 0.1 + 0.2;
} // not a short decimal
void fillValue(bool &v, int)
{
    // Flipping the current value makes the field differ from a fresh record whatever its default
    // is.
    v = !v;
}

// A list gets two elements filled with seeds 50 apart, so the elements differ from each other and
// from the enclosing record. Element lists inside them are filled by the same recursion.
template<typename E>
void fillValue(QList<E> &list, int i)
{
    E first;
    E second;
    fillRecord(first, i * 100);
    fillRecord(second, i * 100 + 50);
    list = {first, second};
}

// Walks T::fields() in table order. i is raised before each field, so with seed 7 the first field
// gets 8, the next 9, and so on. std::visit picks the fillValue overload that matches the type
// behind each pointer-to-member.
template<typename T>
void fillRecord(T &record, int seed)
{
    int i = seed;
    for (const auto &f : T::fields()) {
        ++i;
        std::visit([&](auto m) { fillValue(record.*m, i); }, f.member);
    }
}

// Returns the filled record through its TransferRecord base, so one function pointer type serves
// every class in AllClasses.
template<typename T>
std::unique_ptr<TransferRecord> filled(int seed)
{
    auto record = std::make_unique<T>();
    fillRecord(*record, seed);
    return record;
}

struct RecordClass
{
    const char *typeName;
    std::unique_ptr<TransferRecord> (*filled)(int seed);
};

// Each entry becomes one roundTrip row. The name must equal what createRecord accepts and what
// typeName() returns, and roundTrip checks both.
const RecordClass AllClasses[] = {
    {"baglantiu.TSonucBilgisi", &filled<TSonucBilgisi>},
    {"baglantiu.TSiparisDipAyrinti", &filled<TSiparisDipAyrinti>},
    {"baglantiu.TTusSonuclari", &filled<TTusSonuclari>},
    {"mobilstokunit.TMobilStok", &filled<TMobilStok>},
    {"mobilstokunit.TMobilStoklar", &filled<TMobilStoklar>},
    {"mobilstokunit.TMobilSepet", &filled<TMobilSepet>},
    {"mobilstokunit.TMobilSepetler", &filled<TMobilSepetler>},
    {"mobilstokunit.TMobilCariBilgisi", &filled<TMobilCariBilgisi>},
    {"mobilstokunit.TAcilisEkran", &filled<TAcilisEkran>},
    {"mobilstokunit.TAcilisEkranlar", &filled<TAcilisEkranlar>},
    {"mobilstokunit.TAcilisEkranlariki", &filled<TAcilisEkranlariki>},
};

// On a parse error the document is empty and at(0) gives an undefined value. refusals() checks for
// that.
QJsonValue parse(const QByteArray &json)
{
    // Wrapped in an array so that any JSON value, null included, can be parsed.
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + json + "]", &err);
    if (err.error != QJsonParseError::NoError)
        qWarning() << "bad JSON in test:" << err.errorString() << json;
    return doc.array().at(0);
}

// Rebuilding expected with the same seed 7 shows that the copy still holds its own values after
// the source was overwritten.
template<typename T>
void checkKopyala()
{
    T source;
    fillRecord(source, 7);
    T copy;
    copy.copyFrom(source);
    QVERIFY(copy == source);

    // The copy does not follow later changes of the source.
    T other;
    fillRecord(other, 90);
    source.copyFrom(other);
    QVERIFY(source == other);
    // Seeds 7 and 90 give different numbers and texts, so source and copy must now compare
    // unequal. Boolean fields are flipped the same way by both seeds and do not differ.
    QVERIFY(!(copy == source));
    T expected;
    fillRecord(expected, 7);
    QVERIFY(copy == expected);
}

} // namespace

class tst_Records : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshSessionRecordText();
    void freshStockRecordDefaults();
    void roundTrip_data();
    void roundTrip();
    void screensHolderNumbersElements();
    void writeRecordStartsEachValueAtOne();
    void refReading();
    void refusals_data();
    void refusals();
    void integerLimitsAccepted();
    void missingAndReorderedFields();
    void typedReading();
    void kopyala();
    void stringsAsJson_data();
    void stringsAsJson();
};

// The server reads this text; it is written here by hand from the field table, in field
// order, with the constructor defaults (MusteriTipi and Version 1, not 0).
void tst_Records::freshSessionRecordText()
{
    // The comparison is byte for byte, so both the field order and the default values are pinned.
    const QByteArray expected
        = R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{)"
          R"("FBILGISAYARID":"","FSaticiMail":"","FSirano":0,"FCariAdi":"","FSIFRE":"",)"
          R"("FSaticiNo":0,"FCARINO":0,"FAKTIF":0,"FKullanicimail":"","FADI":"",)"
          R"("FSaticiTelefon":"","Fcarikod":"","FVarmi":false,"FSaticiAdi":"",)"
          R"("FBilgiSayarAdi":"","FDisip":"","FIcip":"","FBilgisayarKullanici":"",)"
          R"("FMusteriTipi":1,"FVersion":1}})";
    const TSonucBilgisi fresh;
    QCOMPARE(recordToJson(&fresh), expected);
    // The member toJson and the free recordToJson must write the same text.
    QCOMPARE(fresh.toJson(), expected);
}

void tst_Records::freshStockRecordDefaults()
{
    const TMobilStok fresh;
    QCOMPARE(fresh.Birim(), QStringLiteral("ADET"));
    QCOMPARE(fresh.KDV(), 20.0);
    const QByteArray json = recordToJson(&fresh);
    QVERIFY2(json.contains(R"("FBirim":"ADET")"), json);
    // The trailing comma makes the match end at 20. Text such as "20.0" or "200" would fail it.
    QVERIFY2(json.contains(R"("FKDV":20,)"), json);
    QVERIFY2(json.startsWith(R"({"type":"mobilstokunit.TMobilStok","id":1,"fields":{"FStokNo":0,)"),
             json);
}

void tst_Records::roundTrip_data()
{
    QTest::addColumn<QString>("typeName");
    for (const RecordClass &c : AllClasses)
        QTest::newRow(c.typeName) << QString::fromLatin1(c.typeName);
}

// Every class the server may send: written, read back, and written again to the same text.
void tst_Records::roundTrip()
{
    QFETCH(QString, typeName);
    // A linear search over AllClasses. The names there are distinct, so at most one entry matches.
    const RecordClass *cls = nullptr;
    for (const RecordClass &c : AllClasses) {
        if (typeName == QLatin1String(c.typeName))
            cls = &c;
    }
    QVERIFY(cls);

    // createRecord builds a default instance from the name alone. It serves both as the check that
    // the name is known and as the baseline for the filled record.
    const std::unique_ptr<TransferRecord> fresh = createRecord(typeName);
    QVERIFY2(fresh, "createRecord does not know the class");
    QCOMPARE(fresh->typeName(), typeName);

    const std::unique_ptr<TransferRecord> original = cls->filled(1);
    // If filling left the record equal to a fresh one, a reader that drops fields could still pass
    // the round trip.
    QVERIFY(!original->sameFields(*fresh));

    const QByteArray json = recordToJson(original.get());
    QString error;
    const std::unique_ptr<TransferRecord> back = recordFromJson(parse(json), &error);
    QVERIFY2(back, qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(back->typeName(), typeName);
    QVERIFY(back->sameFields(*original));
    // Writing again must give the same bytes, which holds only if field order and every double
    // survive the trip exactly.
    QCOMPARE(recordToJson(back.get()), json);

    // The default instance survives the trip too (empty lists, zero numbers).
    const std::unique_ptr<TransferRecord> freshBack = recordFromJson(parse(
                                                                         recordToJson(fresh.get())),
                                                                     &error);
    QVERIFY2(freshBack, qPrintable(error));
    QVERIFY(freshBack->sameFields(*fresh));
}

void tst_Records::screensHolderNumbersElements()
{
    TAcilisEkran a;
    a.setSiraNo(1);
    a.setResim(QStringLiteral("FFD8"));
    a.setBaslik(QStringLiteral("Kampanya"));
    TAcilisEkran b;
    b.setSiraNo(2);
    b.setArama(QStringLiteral("fren balata"));
    TAcilisEkran c;
    c.setSiraNo(3);

    TAcilisEkranlariki holder;
    holder.setEkranlar({a, b, c});
    QCOMPARE(holder.Ekranlar().size(), 3);

    // The elements get ids 2, 3 and 4 after the holder's 1, so ids count across the whole written
    // value. Each distinct element is written in full.
    const QByteArray expected
        = R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":[)"
          R"({"type":"mobilstokunit.TAcilisEkran","id":2,"fields":)"
          R"({"FSiraNo":1,"FResim":"FFD8","FBaslik":"Kampanya","FArama":""}},)"
          R"({"type":"mobilstokunit.TAcilisEkran","id":3,"fields":)"
          R"({"FSiraNo":2,"FResim":"","FBaslik":"","FArama":"fren balata"}},)"
          R"({"type":"mobilstokunit.TAcilisEkran","id":4,"fields":)"
          R"({"FSiraNo":3,"FResim":"","FBaslik":"","FArama":""}}]}})";
    QCOMPARE(recordToJson(&holder), expected);

    QString error;
    // The typed overload hands back the concrete class, so Ekranlar() can be called without a
    // cast.
    const auto back = recordFromJson<TAcilisEkranlariki>(parse(expected), &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->Ekranlar().size(), 3);
    QCOMPARE(back->Ekranlar().at(1).Arama(), QStringLiteral("fren balata"));
    QVERIFY(*back == holder);

    // The setter replaces the whole array.
    holder.setEkranlar({c});
    QCOMPARE(holder.Ekranlar().size(), 1);
    QCOMPARE(holder.Ekranlar().at(0).SiraNo(), 3);
    holder.setEkranlar({});
    QCOMPARE(recordToJson(&holder),
             QByteArray(R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,)"
                        R"("fields":{"FEkranlar":[]}})"));
}

// Each record written into an ongoing writer is a value of its own: ids start at 1 again.
void tst_Records::writeRecordStartsEachValueAtOne()
{
    TTusSonuclari counters;
    counters.setAlindi(4);
    JsonWriter w;
    w.beginArray();
    // Each call starts again at id 1, so writing the same record twice gives identical text
    // instead of a ref. A null pointer is written as null.
    writeRecord(w, &counters);
    writeRecord(w, nullptr);
    writeRecord(w, &counters);
    w.endArray();
    const QByteArray one = R"({"type":"baglantiu.TTusSonuclari","id":1,"fields":{"FAlindi":4,)"
                           R"("FOnaylandi":0,"FParcaliHazirlandi":0,"FSevkEdildi":0,)"
                           R"("FHazirlandi":0,"FGoruldu":0}})";
    QCOMPARE(w.text(), "[" + one + ",null," + one + "]");
    QCOMPARE(recordToJson(nullptr), QByteArray("null"));

    // The error is set beforehand so the check can show that reading null clears it: null gives no
    // record but is not an error.
    QString error = QStringLiteral("old");
    QVERIFY(!recordFromJson(QJsonValue(QJsonValue::Null), &error));
    QVERIFY(error.isEmpty());
}

void tst_Records::refReading()
{
    // The second element refers to id 2 and must become a copy of the first. The third lists only
    // FSiraNo, so its other fields stay at their defaults.
    const QByteArray json
        = R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":[)"
          R"({"type":"mobilstokunit.TAcilisEkran","id":2,"fields":{"FSiraNo":5,"FBaslik":"Yeni"}},)"
          R"({"type":"mobilstokunit.TAcilisEkran","ref":2},)"
          R"({"type":"mobilstokunit.TAcilisEkran","id":3,"fields":{"FSiraNo":6}}]}})";
    QString error;
    const auto holder = recordFromJson<TAcilisEkranlariki>(parse(json), &error);
    QVERIFY2(holder, qPrintable(error));
    const QList<TAcilisEkran> screens = holder->Ekranlar();
    QCOMPARE(screens.size(), 3);
    QVERIFY(screens.at(1) == screens.at(0));
    QCOMPARE(screens.at(1).SiraNo(), 5);
    QCOMPARE(screens.at(1).Baslik(), QStringLiteral("Yeni"));
    QCOMPARE(screens.at(2).SiraNo(), 6);

    // The resolved copy is an object of its own.
    TAcilisEkranlariki changed = *holder;
    QList<TAcilisEkran> list = changed.Ekranlar();
    list[1].setSiraNo(9);
    changed.setEkranlar(list);
    // Changing element 1 of the copy leaves element 0 at 5, so the resolved reference became a
    // separate value and is not shared.
    QCOMPARE(changed.Ekranlar().at(0).SiraNo(), 5);
    QCOMPARE(holder->Ekranlar().at(1).SiraNo(), 5);
}

void tst_Records::refusals_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("mentions"); // part of the error text

    // Rows append a fields value and the closing braces to these prefixes. For holder, that means
    // an FEkranlar value and three braces.
    const QByteArray session = R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":)";
    const QByteArray holder
        = R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":)";

    QTest::newRow("unknown type") << QByteArray(R"({"type":"baglantiu.TYokBoyle","id":1,)"
                                                R"("fields":{}})")
                                  << "baglantiu.TYokBoyle";
    // The class name alone is not enough: the unit part of the type must match too.
    QTest::newRow("class in the wrong unit")
        << QByteArray(R"({"type":"mobilstokunit.TSonucBilgisi","id":1,"fields":{}})")
        << "mobilstokunit.TSonucBilgisi";
    QTest::newRow("no unit") << QByteArray(R"({"type":"TSonucBilgisi","id":1,"fields":{}})")
                             << "TSonucBilgisi";
    QTest::newRow("type missing") << QByteArray(R"({"id":1,"fields":{}})") << "type";
    QTest::newRow("type not a string") << QByteArray(R"({"type":7,"id":1,"fields":{}})") << "type";
    QTest::newRow("not an object") << QByteArray(R"("baglantiu.TSonucBilgisi")") << "nesne";
    QTest::newRow("fields not an object") << session + "[]}"
                                          << "fields";
    QTest::newRow("id not whole") << QByteArray(R"({"type":"baglantiu.TTusSonuclari",)"
                                                R"("id":1.5,"fields":{}})")
                                  << "id";

    QTest::newRow("number for a string") << session + R"({"FADI":12}})"
                                         << "FADI";
    QTest::newRow("null for a string") << session + R"({"FADI":null}})"
                                       << "FADI";
    QTest::newRow("string for an integer") << session + R"({"FCARINO":"12"}})"
                                           << "FCARINO";
    QTest::newRow("bool for an integer") << session + R"({"FCARINO":true}})"
                                         << "FCARINO";
    QTest::newRow("number for a boolean") << session + R"({"FVarmi":0}})"
                                          << "FVarmi";
    QTest::newRow("string for a boolean") << session + R"({"FVarmi":"true"}})"
                                          << "FVarmi";
    QTest::newRow("string for a double")
        << QByteArray(R"({"type":"mobilstokunit.TMobilStok","id":1,"fields":{"FKDV":"20"}})")
        << "FKDV";
    QTest::newRow("string for a date")
        << QByteArray(R"({"type":"mobilstokunit.TMobilSepet","id":1,"fields":)"
                      R"({"FTARIH":"2024-01-02"}})")
        << "FTARIH";

    // These rows test integer range. 2147483648 is one above the 32-bit maximum, -2147483649 is
    // one below the minimum, and 1e300 is beyond any integer.
    QTest::newRow("fraction for an integer") << session + R"({"FMusteriTipi":1.5}})"
                                             << "FMusteriTipi";
    QTest::newRow("integer above 32 bits") << session + R"({"FCARINO":2147483648}})"
                                           << "FCARINO";
    QTest::newRow("integer below 32 bits") << session + R"({"FCARINO":-2147483649}})"
                                           << "FCARINO";
    QTest::newRow("huge integer") << session + R"({"FSirano":1e300}})"
                                  << "FSirano";

    QTest::newRow("object for an array") << holder + "{}}}"
                                         << "FEkranlar";
    QTest::newRow("null element") << holder + "[null]}}"
                                  << "FEkranlar";
    QTest::newRow("element of another class")
        << holder + R"([{"type":"mobilstokunit.TMobilStok","id":2,"fields":{}}]}})"
        << "mobilstokunit.TAcilisEkran";
    QTest::newRow("unknown element class")
        << holder + R"([{"type":"mobilstokunit.TEkran","id":2,"fields":{}}]}})"
        << "mobilstokunit.TEkran";
    QTest::newRow("bad field inside an element")
        << holder + R"([{"type":"mobilstokunit.TAcilisEkran","id":2,"fields":{"FSiraNo":"1"}}]}})"
        << "mobilstokunit.TAcilisEkran.FSiraNo";

    // A ref must name an id that was already read, of the same type, as a whole number. It may not
    // point to the object still being read, and an id may not be used twice.
    QTest::newRow("ref to nothing")
        << holder + R"([{"type":"mobilstokunit.TAcilisEkran","ref":5}]}})"
        << "5";
    QTest::newRow("ref to the enclosing object")
        << holder + R"([{"type":"mobilstokunit.TAcilisEkran","ref":1}]}})"
        << "1";
    QTest::newRow("ref with another type")
        << holder
               + R"([{"type":"mobilstokunit.TAcilisEkran","id":2,"fields":{}},)"
                 R"({"type":"mobilstokunit.TMobilStok","ref":2}]}})"
        << "mobilstokunit.TMobilStok";
    QTest::newRow("ref not whole")
        << holder + R"([{"type":"mobilstokunit.TAcilisEkran","ref":"2"}]}})"
        << "ref";
    QTest::newRow("huge id") << QByteArray(R"({"type":"baglantiu.TTusSonuclari",)"
                                           R"("id":1e300,"fields":{}})")
                             << "id";
    QTest::newRow("huge ref") << holder + R"([{"type":"mobilstokunit.TAcilisEkran","ref":1e300}]}})"
                              << "ref";
    QTest::newRow("id used twice")
        << holder
               + R"([{"type":"mobilstokunit.TAcilisEkran","id":2,"fields":{}},)"
                 R"({"type":"mobilstokunit.TAcilisEkran","id":2,"fields":{}}]}})"
        << "2";
}

// A record that cannot be read is refused with a reason, never taken as zeros or defaults.
void tst_Records::refusals()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, mentions);
    const QJsonValue value = parse(json);
    // A row with broken JSON would otherwise pass as a refusal without the reader seeing it.
    QVERIFY(!value.isUndefined());
    QString error;
    QVERIFY(!recordFromJson(value, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(mentions), qPrintable(error));
    // Refusal must not depend on whether the caller asks for an error text.
    QVERIFY(!recordFromJson(value, nullptr)); // no error text wanted: still refused
}

void tst_Records::integerLimitsAccepted()
{
    QString error;
    // The exact 32-bit limits are accepted, and so is 3.0 as an integer because it has no
    // fractional part.
    const auto r = recordFromJson<TTusSonuclari>(
        parse(R"({"type":"baglantiu.TTusSonuclari","id":1,"fields":)"
              R"({"FAlindi":2147483647,"FOnaylandi":-2147483648,"FGoruldu":3.0}})"),
        &error);
    QVERIFY2(r, qPrintable(error));
    QCOMPARE(r->Alindi(), 2147483647);
    // The literal 2147483648 does not fit in int before negation, so it is written as long long
    // and then cast.
    QCOMPARE(r->Onaylandi(), int(-2147483648LL));
    QCOMPARE(r->Goruldu(), 3);
}

void tst_Records::missingAndReorderedFields()
{
    QString error;
    // Missing fields keep the constructor defaults; unknown ones are passed over.
    const auto partial = recordFromJson<TSonucBilgisi>(
        parse(R"({"fields":{"FVersion":2,"FYeniAlan":"x","FCARINO":5},"id":1,)"
              R"("type":"baglantiu.TSonucBilgisi"})"),
        &error);
    QVERIFY2(partial, qPrintable(error));
    QCOMPARE(partial->CARINO(), 5);
    QCOMPARE(partial->Version(), 2);
    QCOMPARE(partial->MusteriTipi(), 1);
    QCOMPARE(partial->Varmi(), false);
    QVERIFY(partial->ADI().isEmpty());

    const auto noFields
        = recordFromJson<TMobilStok>(parse(R"({"type":"mobilstokunit.TMobilStok","id":1})"), &error);
    QVERIFY2(noFields, qPrintable(error));
    QVERIFY(*noFields == TMobilStok());

    // All fields in reverse order read the same as in table order.
    TMobilCariBilgisi original;
    fillRecord(original, 3);
    const QJsonObject written = parse(recordToJson(&original)).toObject();
    const QJsonObject fields = written.value(u"fields").toObject();
    QByteArray reversed = R"({"type":"mobilstokunit.TMobilCariBilgisi","id":1,"fields":{)";
    const QStringList keys = fields.keys();
    // QJsonObject::keys() comes back sorted alphabetically. Walking it backwards gives an order
    // that differs from the table order.
    for (qsizetype i = keys.size() - 1; i >= 0; --i) {
        JsonWriter::appendString(reversed, keys.at(i));
        reversed += ':';
        // The value is wrapped in an array so that any JSON value can be written compactly. The
        // brackets are then cut off.
        reversed += QJsonDocument(QJsonArray{fields.value(keys.at(i))})
                        .toJson(QJsonDocument::Compact)
                        .mid(1)
                        .chopped(1);
        if (i > 0)
            reversed += ',';
    }
    reversed += "}}";
    const auto back = recordFromJson<TMobilCariBilgisi>(parse(reversed), &error);
    QVERIFY2(back, qPrintable(error));
    QVERIFY(*back == original);
}

void tst_Records::typedReading()
{
    TTusSonuclari counters;
    QString error;
    // Reading a record of another class through the typed overload fails, and the error names both
    // the wanted type and the one found.
    QVERIFY(!recordFromJson<TSonucBilgisi>(parse(recordToJson(&counters)), &error));
    QVERIFY2(error.contains(QStringLiteral("baglantiu.TSonucBilgisi"))
                 && error.contains(QStringLiteral("baglantiu.TTusSonuclari")),
             qPrintable(error));

    QVERIFY(!recordFromJson<TSonucBilgisi>(QJsonValue(QJsonValue::Null), &error));
    // The error text is still set from the previous check, so this shows that null clears it.
    QVERIFY(error.isEmpty());
}

// copyFrom gives an equal instance that does not change with its source afterwards.
void tst_Records::kopyala()
{
    checkKopyala<TSonucBilgisi>();
    checkKopyala<TSiparisDipAyrinti>();
    checkKopyala<TTusSonuclari>();
    checkKopyala<TMobilStok>();
    checkKopyala<TMobilSepet>();
    checkKopyala<TMobilCariBilgisi>();
    // A failed QVERIFY inside checkKopyala returns only from the helper, so the test stops here on
    // its own.
    if (QTest::currentTestFailed())
        return;

    // The machine values travel with the session copy as well.
    TSonucBilgisi server;
    server.setBILGISAYARID(QStringLiteral("ABC123"));
    server.setIcip(QStringLiteral("10.0.0.5"));
    TSonucBilgisi session;
    // The machine fields BILGISAYARID and Icip are copied along with the rest.
    session.copyFrom(server);
    QCOMPARE(session.BILGISAYARID(), QStringLiteral("ABC123"));
    QCOMPARE(session.Icip(), QStringLiteral("10.0.0.5"));
}

// Texts as JSON strings: plain ASCII, Turkish letters and everything JSON must escape.
void tst_Records::stringsAsJson_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("json");
    // A null QString is written as an empty JSON string.
    QTest::newRow("empty") << QString() << QByteArray(R"("")");
    QTest::newRow("ascii") << QStringLiteral("FREN BALATASI 04465-33")
                           << QByteArray(R"("FREN BALATASI 04465-33")");
    QTest::newRow("turkish") << QStringLiteral("ÇAMURLUK İŞÇİ ğü")
                             << QStringLiteral("\"ÇAMURLUK İŞÇİ ğü\"").toUtf8();
    QTest::newRow("quote and backslash") << QStringLiteral("A\"B\\C") << QByteArray(R"("A\"B\\C")");
    QTest::newRow("control characters")
        << QStringLiteral("a\nb\tc") + QChar(1) << QByteArray(R"("a\nb\tc\u0001")");
    QTest::newRow("turkish with escape")
        << QStringLiteral("Ş\"") << QStringLiteral("\"Ş\\\"\"").toUtf8();
    // A character outside the basic plane stays as raw UTF-8 and is not escaped as a surrogate
    // pair.
    QTest::newRow("outside the basic plane")
        << QStringLiteral("💡x") << QStringLiteral("\"💡x\"").toUtf8();
}

void tst_Records::stringsAsJson()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, json);
    // appendString appends to existing text. The leading bracket shows it leaves that text alone
    // and lets the result be parsed back as an array.
    QByteArray out = "[";
    JsonWriter::appendString(out, text);
    QCOMPARE(out.mid(1), json);
    out += ']';
    QCOMPARE(QJsonDocument::fromJson(out).array().at(0).toString(), text);
}

QTEST_GUILESS_MAIN(tst_Records)
#include "tst_records.moc"
