// SPDX-License-Identifier: LicenseRef-Mervak
#include "remote/dataset.h"

#include <QSignalSpy>
#include <QTest>

using namespace Mervak;

// Each private slot runs as one test case in declaration order, and a slot ending in _data
// supplies the rows for the slot of the same name without it.
class tst_DataSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Values read back in their own class; nulls stay distinguishable from zero.
    void typedValuesRoundTrip();
    // Dates travel as day counts since 30 December 1899.
    void dayCounts_data();
    void dayCounts();
    // The basket's tick toggling edits one row through the cursor.
    void cursorEditAndPost();
    // locate moves the cursor to the first row whose field equals the value; a missing value or an
    // unknown field name returns false instead of failing.
    void locateFindsFirstMatch();
    // A background load fills the data set with its views detached: they hear nothing until
    // the load hands it back, then reload once.
    void disabledControlsHoldBackSignals();
    // compare(a, b, field) is negative when row a sorts before row b; a null sorts before any
    // value, and two nulls compare equal.
    void compareOrdersNullsFirst();
};

void tst_DataSet::typedValuesRoundTrip()
{
    // One field of each FieldType; addField returns the new column's index, and the checks below
    // address columns only through these indexes.
    DataSet ds;
    const int s = ds.addField(QStringLiteral("STOKADI"), FieldType::String, 60);
    const int i = ds.addField(QStringLiteral("STOKNO"), FieldType::Integer);
    const int l = ds.addField(QStringLiteral("BUYUK"), FieldType::LargeInt);
    const int d = ds.addField(QStringLiteral("FIYAT"), FieldType::Float);
    const int b = ds.addField(QStringLiteral("VAR"), FieldType::Boolean);
    const int t = ds.addField(QStringLiteral("TARIH"), FieldType::Date);
    const int bl = ds.addField(QStringLiteral("RESIM"), FieldType::Blob);
    // appendRow returns the new row's index, and a new row starts with every field null, as the
    // loop over the second row shows.
    const int r = ds.appendRow();
    ds.setString(r, s, QStringLiteral("Fren balatası"));
    ds.setInt(r, i, 42);
    // 5000000000 does not fit in 32 bits, so this checks that setInt carries a 64-bit value into a
    // LargeInt field unchanged.
    ds.setInt(r, l, 5000000000LL);
    ds.setDouble(r, d, 12.5);
    ds.setBool(r, b, true);
    ds.setValue(r, t, QDate(2026, 12, 11));
    // The explicit length of 2 keeps both bytes; without it the literal would stop at its first
    // zero byte, leaving an empty blob.
    ds.setBlob(r, bl, QByteArray("\x00\x01", 2));
    const int empty = ds.appendRow();

    QCOMPARE(ds.value(r, s).toString(), QStringLiteral("Fren balatası"));
    QCOMPARE(ds.value(r, i).toInt(), 42);
    QCOMPARE(ds.value(r, l).toLongLong(), 5000000000LL);
    QCOMPARE(ds.value(r, d).toDouble(), 12.5);
    QCOMPARE(ds.value(r, b).toBool(), true);
    QCOMPARE(ds.value(r, t).toDate(), QDate(2026, 12, 11));
    QCOMPARE(ds.blobAt(r, bl), QByteArray("\x00\x01", 2));
    // Every field of the untouched row must be null and read back as an invalid QVariant, so a
    // null is never confused with 0, false or an empty string.
    for (int c = 0; c < ds.fieldCount(); ++c) {
        QVERIFY(ds.isNull(empty, c));
        QVERIFY(!ds.value(empty, c).isValid());
    }
    // fieldIndex ignores case ("fiyat" finds "FIYAT") and returns -1 for an unknown name.
    QCOMPARE(ds.fieldIndex(QStringLiteral("fiyat")), d);
    QCOMPARE(ds.fieldIndex(QStringLiteral("YOK")), -1);
}

void tst_DataSet::dayCounts_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<double>("days");
    // Day zero is midnight, 30 December 1899; 1 January 1900 is two days later; noon adds 0.5 to
    // the day's count; 06:00 on the day before day zero gives -1.25, not -0.75, so before day zero
    // the time of day adds to the magnitude.
    QTest::newRow("day zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    QTest::newRow("first day of 1900") << QDateTime(QDate(1900, 1, 1), QTime(0, 0)) << 2.0;
    QTest::newRow("noon") << QDateTime(QDate(2026, 12, 11), QTime(12, 0)) << 46367.5;
    QTest::newRow("before day zero") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
}

void tst_DataSet::dayCounts()
{
    QFETCH(QDateTime, when);
    QFETCH(double, days);
    QCOMPARE(toDayCount(when), days);
    // The conversion must also run backwards: the day count yields the same date and time of day.
    QCOMPARE(fromDayCount(days), when);
}

void tst_DataSet::cursorEditAndPost()
{
    DataSet ds;
    ds.addField(QStringLiteral("SEC"), FieldType::Integer);
    ds.addField(QStringLiteral("MIKTAR"), FieldType::Float);
    // Three rows with SEC 0 and MIKTAR 0, 1 and 2.
    for (int k = 0; k < 3; ++k) {
        const int r = ds.appendRow();
        ds.setInt(r, 0, 0);
        ds.setDouble(r, 1, k);
    }
    QSignalSpy changed(&ds, &DataSet::rowChanged);
    // first() then next() leaves the cursor on row 1.
    QVERIFY(ds.first());
    QVERIFY(ds.next());
    // edit() opens a buffer for the cursor row: fieldValue reads that buffer, while intAt reads
    // the stored row.
    ds.edit();
    ds.setFieldValue(QStringLiteral("SEC"), 1);
    QCOMPARE(ds.fieldValue(QStringLiteral("SEC")).toInt(), 1); // the edit buffer is visible
    QCOMPARE(ds.intAt(1, 0), 0);                               // not yet stored
    // post() writes the buffer into row 1 and emits rowChanged once, with the row index as its
    // first argument.
    ds.post();
    QCOMPARE(ds.intAt(1, 0), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 1);

    ds.edit();
    ds.setFieldValue(QStringLiteral("SEC"), 0);
    // cancel() drops the buffer, so the stored value stays 1.
    ds.cancel();
    QCOMPARE(ds.intAt(1, 0), 1);
    // From row 1, one step reaches the last row; the next step fails and leaves eof() true.
    QVERIFY(ds.next());
    QVERIFY(!ds.next());
    QVERIFY(ds.eof());
}

void tst_DataSet::locateFindsFirstMatch()
{
    DataSet ds;
    ds.addField(QStringLiteral("STOKNO"), FieldType::Integer);
    for (int v : {7, 9, 9})
        ds.setInt(ds.appendRow(), 0, v);
    QVERIFY(ds.locate(QStringLiteral("STOKNO"), 9));
    QCOMPARE(ds.recNo(), 1);
    QVERIFY(!ds.locate(QStringLiteral("STOKNO"), 8));
    QVERIFY(!ds.locate(QStringLiteral("YOK"), 9));
}

void tst_DataSet::disabledControlsHoldBackSignals()
{
    DataSet ds;
    ds.addField(QStringLiteral("A"), FieldType::String);
    QSignalSpy resets(&ds, &DataSet::reset);
    QSignalSpy rows(&ds, &DataSet::rowChanged);
    // The disabled state nests: two disableControls calls need two enableControls calls before any
    // signal is emitted.
    ds.disableControls();
    ds.disableControls(); // nested brackets
    for (int k = 0; k < 100; ++k)
        ds.setString(ds.appendRow(), 0, QStringLiteral("x"));
    ds.enableControls();
    QCOMPARE(resets.count(), 0);
    // Only the outermost enableControls emits, and only a single reset in place of the 100 rows;
    // no rowChanged comes at any point.
    ds.enableControls();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(rows.count(), 0);
    QVERIFY(!ds.controlsDisabled());
}

void tst_DataSet::compareOrdersNullsFirst()
{
    DataSet ds;
    ds.addField(QStringLiteral("F"), FieldType::Float);
    // Row 0 holds 2.0, row 1 stays null, and row 2 holds 1.0.
    ds.setDouble(ds.appendRow(), 0, 2.0);
    ds.appendRow();
    ds.setDouble(ds.appendRow(), 0, 1.0);
    QVERIFY(ds.compare(1, 0, 0) < 0);
    QVERIFY(ds.compare(2, 0, 0) < 0);
    QVERIFY(ds.compare(0, 2, 0) > 0);
    QCOMPARE(ds.compare(1, 1, 0), 0);
}

// Runs on QCoreApplication, because the data set needs no widgets.
QTEST_GUILESS_MAIN(tst_DataSet)
#include "tst_dataset.moc"
