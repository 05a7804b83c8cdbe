// SPDX-License-Identifier: LicenseRef-Mervak
#include "common/machineidentity.h"
#include "common/messagedialog.h"
#include "common/money.h"
#include "common/systempaths.h"
#include "common/textrules.h"
#include "remote/dataset.h"
#include "remote/displayformat.h"
#include "remote/hextext.h"
#include "remote/turkishtext.h"
#include "support/messageanswerer.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace Mervak;

class tst_Common : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    // Amounts are read by dealers in a Turkish locale: dot groups, comma decimals.
    void moneyFormat_data();
    void moneyFormat();
    // Every total is summed through roundToCents; halves must go away from zero and a
    // value must never pick up a thousands separator on its way back.
    void roundToCents_data();
    void roundToCents();

    void tabCaption_data();
    void tabCaption();
    // The stock search sends unaccented capitals whatever the keyboard produced.
    void searchFolding_data();
    void searchFolding();
    void turkishLetters_data();
    void turkishLetters();
    void turkishUpperCase_data();
    void turkishUpperCase();
    // Mail bodies reach the server as one comma-text line.
    void commaText_data();
    void commaText();
    // Announcement pictures arrive as hexadecimal text.
    void hexText_data();
    void hexText();
    void urlEncode_data();
    void urlEncode();

    // The server knows an installation by its computer ID; a wrong fallback would lock a
    // dealer out after a disk change.
    void macAddressRules_data();
    void macAddressRules();
    void computerIdRules_data();
    void computerIdRules();
    void diskSerialRules();

    void applyMoneyFormatOnlyFloats();
    void hasSelectedRows();
    void settingsFolderIsCreated();

    // Tests and the connect-check of workers rely on the hook seeing exactly what a person
    // would see.
    void messageDialogDescribesWhatIsShown_data();
    void messageDialogDescribesWhatIsShown();
    void messageDialogFromWorkerRunsOnUiThread();
    void realMessageBoxHasTurkishButtons();
    void lonePunctuationStaysWithItsWord_data();
    void lonePunctuationStaysWithItsWord();
    void realMessageBoxShowsDetailsBehindAButton();
};

void tst_Common::moneyFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // Rounding happens before grouping: "carry" turns 999.999 into 1000.00, which then gains a
    // separator and shows as "1.000,00". "negative rounds to zero" expects -0.001 to print as
    // "0,00", with no minus sign left on a zero.
    QTest::newRow("grouped") << "#,###,##0.00" << 1234.5 << "1.234,50";
    QTest::newRow("millions") << "#,###,##0.00" << 1234567.891 << "1.234.567,89";
    QTest::newRow("zero") << "#,###,##0.00" << 0.0 << "0,00";
    QTest::newRow("negative") << "#,###,##0.00" << -1234.5 << "-1.234,50";
    QTest::newRow("negative rounds to zero") << "#,###,##0.00" << -0.001 << "0,00";
    QTest::newRow("half up") << "#,###,##0.00" << 0.125 << "0,13";
    // 1.005 has no exact double and is stored just below it, so rounding the stored value directly
    // would give 1,00; the row expects 1,01.
    QTest::newRow("binary half") << "#,###,##0.00" << 1.005 << "1,01";
    QTest::newRow("carry") << "#,###,##0.00" << 999.999 << "1.000,00";
    // Each 0 before the decimal point is a digit that is always printed: "##00.00" pads 5 to
    // "05,00", while "##.00" prints 0.5 as ",50" with no integer digit at all and 7 as "7,00".
    QTest::newRow("two digits") << "#,###,##00.00" << 5.0 << "05,00";
    QTest::newRow("two digits large") << "#,###,##00.00" << 12345.0 << "12.345,00";
    QTest::newRow("no leading zero") << "#,###,##.00" << 0.5 << ",50";
    QTest::newRow("no leading zero whole") << "#,###,##.00" << 7.0 << "7,00";
}

void tst_Common::moneyFormat()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(formatFloat(format, value), expected);
}

void tst_Common::roundToCents_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // Halves go away from zero in both signs: 0.125 becomes 0.13 and -0.125 becomes -0.13.
    QTest::newRow("half") << 0.125 << 0.13;
    QTest::newRow("negative half") << -0.125 << -0.13;
    QTest::newRow("thousands") << 1234.567 << 1234.57;
    QTest::newRow("million") << 1234567.891 << 1234567.89;
    QTest::newRow("binary half") << 1.005 << 1.01;
    // 0.1 + 0.2 evaluates to a double slightly above 0.3; rounding to cents must bring it back to
    // 0.3.
    QTest::newRow("sum of thirds") << (0.1 + 0.2) << 0.3;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("already cents") << 19.99 << 19.99;
}

void tst_Common::roundToCents()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    // Qualified because the slot of the same name would otherwise hide the library function inside
    // this member; the same holds for commaText, urlEncode and hasSelectedRows below.
    QCOMPARE(Mervak::roundToCents(value), expected);
}

void tst_Common::tabCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("title");
    // A caption has the form "count=title". The count is the whole number before the first '=';
    // anything else there, such as "2.5" or "abc", yields 0 while the title is still taken after
    // the '='. Only the first '=' splits, so "3=a=b" gives 3 and "a=b"; with no '=' the whole
    // caption is the title.
    QTest::newRow("count") << "12=Sepet" << 12 << "Sepet";
    QTest::newRow("no equals") << "Sipariş Geçmişi" << 0 << "Sipariş Geçmişi";
    QTest::newRow("zero") << "0=Stok Listesi" << 0 << "Stok Listesi";
    QTest::newRow("fraction") << "2.5=Sepet" << 0 << "Sepet";
    QTest::newRow("not a number") << "abc=Sepet" << 0 << "Sepet";
    QTest::newRow("second equals stays in title") << "3=a=b" << 3 << "a=b";
    // A 120-character title is expected back cut to its first 100 characters.
    QTest::newRow("long title cut") << QString("1=" + QString(120, 'x')) << 1 << QString(100, 'x');
}

void tst_Common::tabCaption()
{
    QFETCH(QString, caption);
    QFETCH(int, count);
    QFETCH(QString, title);
    const TabCaption split = splitTabCaption(caption);
    QCOMPARE(split.count, count);
    QCOMPARE(split.title, title);
}

void tst_Common::searchFolding_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // Turkish letters end as plain ASCII capitals: "ı" and "i" both become "I", so "filtre"
    // searches as "FILTRE".
    QTest::newRow("lower turkish") << "ğüşöçı"
                                   << "GUSOCI";
    QTest::newRow("upper turkish") << "ĞÜŞİÖÇ"
                                   << "GUSIOC";
    QTest::newRow("dotted i stays plain") << "filtre"
                                          << "FILTRE";
    QTest::newRow("mixed") << "Şanzıman yağı 5w"
                           << "SANZIMAN YAGI 5W";
    // Circumflexed vowels: a dealer typing "hâlâ" finds what "hala" finds.
    QTest::newRow("circumflex lower") << "hâlâ îmal û"
                                      << "HALA IMAL U";
    QTest::newRow("circumflex upper") << "HÂLÂ ÎMAL Û"
                                      << "HALA IMAL U";
}

void tst_Common::turkishLetters_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("folded");
    QTest::addColumn<QString>("upper");
    // Each row holds a letter, its fold with the accent or dot removed but case kept, and its
    // upper-case fold; "ı" folds to "i" and "İ" to "I". Digits and punctuation pass through
    // unchanged.
    const struct
    {
        const char *letter, *folded, *upper;
    } rows[] = {{"İ", "I", "I"}, {"ı", "i", "I"}, {"i", "i", "I"}, {"I", "I", "I"}, {"Ğ", "G", "G"},
                {"ğ", "g", "G"}, {"Ş", "S", "S"}, {"ş", "s", "S"}, {"Ç", "C", "C"}, {"ç", "c", "C"},
                {"Ö", "O", "O"}, {"ö", "o", "O"}, {"Ü", "U", "U"}, {"ü", "u", "U"}, {"â", "a", "A"},
                {"î", "i", "I"}, {"û", "u", "U"}, {"Â", "A", "A"}, {"Î", "I", "I"}, {"Û", "U", "U"},
                {"a", "a", "A"}, {"7", "7", "7"}, {"-", "-", "-"}};
    // The letter itself serves as the row's tag.
    for (const auto &r : rows)
        QTest::newRow(r.letter) << QString::fromUtf8(r.letter) << QString::fromUtf8(r.folded)
                                << QString::fromUtf8(r.upper);
}

// One folding for the client's search edit and the server's search keys: each letter alone,
// and the client's search text equals the server's key for it.
void tst_Common::turkishLetters()
{
    QFETCH(QString, letter);
    QFETCH(QString, folded);
    QFETCH(QString, upper);
    // The single-character fold and the whole-string fold must agree, and the text sent for a
    // search must equal the upper-case fold.
    QCOMPARE(QString(foldTurkishLetter(letter.at(0))), folded);
    QCOMPARE(foldTurkish(letter), folded);
    QCOMPARE(foldTurkishUpper(letter), upper);
    QCOMPARE(foldedSearchText(letter), upper);
}

void tst_Common::searchFolding()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QCOMPARE(foldedSearchText(typed), expected);
}

// The search edit shows what the dealer typed as Turkish writes it in capitals; the C
// library's or Qt's plain upper case would turn "i" into "I" and so "filtre" into another word.
void tst_Common::turkishUpperCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    const struct
    {
        const char *typed, *shown;
    } rows[] = {{"i", "İ"},
                {"ı", "I"},
                {"ğüşöç", "ĞÜŞÖÇ"},
                {"yağ filtresi", "YAĞ FİLTRESİ"},
                {"Fren Balatası", "FREN BALATASI"},
                {"İSTANBUL izmir", "İSTANBUL İZMİR"},
                {"hâlâ îmal û", "HÂLÂ ÎMAL Û"},
                {"5w-30 ÖN", "5W-30 ÖN"},
                {"", ""}};
    for (const auto &r : rows)
        QTest::newRow(*r.typed ? r.typed : "empty")
            << QString::fromUtf8(r.typed) << QString::fromUtf8(r.shown);
}

void tst_Common::turkishUpperCase()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(turkishUpper(typed), shown);
    // Typing on after the edit upper-cased changes nothing already shown.
    QCOMPARE(turkishUpper(shown), shown);
    // What is sent is the same as if the folding had been shown.
    QCOMPARE(foldedSearchText(shown), foldedSearchText(typed));
}

void tst_Common::commaText_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");
    // Lines are joined with commas; a line holding a space, comma, tab or double quote is wrapped
    // in quotes with each inner quote doubled, so a"b becomes "a""b", while an empty line leaves
    // nothing between its commas.
    QTest::newRow("word then two words")
        << QStringList{"Merhaba", "iyi günler"} << "Merhaba,\"iyi günler\"";
    QTest::newRow("quote doubled") << QStringList{"a\"b"} << "\"a\"\"b\"";
    QTest::newRow("comma quoted") << QStringList{"1,2", "x"} << "\"1,2\",x";
    QTest::newRow("empty line") << QStringList{"a", "", "b"} << "a,,b";
    QTest::newRow("tab quoted") << QStringList{"a\tb"} << "\"a\tb\"";
}

void tst_Common::commaText()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    QCOMPARE(Mervak::commaText(lines), expected);
}

void tst_Common::hexText_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");
    // Upper and lower case digits decode alike. An odd length ends with a byte made from the lone
    // last digit: "ABC" gives 0xAB then 0x0C. Any non-hex character makes the whole text invalid,
    // and empty text decodes to no bytes.
    QTest::newRow("jpeg start") << "FFD8FFE0" << true << QByteArray("\xFF\xD8\xFF\xE0");
    QTest::newRow("lower case") << "ffd8" << true << QByteArray("\xFF\xD8");
    QTest::newRow("odd length") << "ABC" << true << QByteArray("\xAB\x0C");
    QTest::newRow("empty") << "" << true << QByteArray();
    QTest::newRow("not hex") << "FFZZ" << false << QByteArray();
    QTest::newRow("odd not hex") << "FFG" << false << QByteArray();
}

void tst_Common::hexText()
{
    QFETCH(QString, hex);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);
    const auto decoded = hexToBytes(hex);
    QCOMPARE(decoded.has_value(), valid);
    // Bytes are compared only for valid rows, since a failed decode has no value to read.
    if (valid)
        QCOMPARE(*decoded, bytes);
}

void tst_Common::urlEncode_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // Characters that shape a URL, such as ':', '/', '?', '=' and '&', are kept; a space becomes
    // %20 and each non-ASCII letter becomes its UTF-8 bytes in %XX form.
    QTest::newRow("plain") << "http://host/a.html?x=1&y=2"
                           << "http://host/a.html?x=1&y=2";
    QTest::newRow("space") << "http://host/p?firmasi=Oto Parça"
                           << "http://host/p?firmasi=Oto%20Par%C3%A7a";
    QTest::newRow("turkish") << "http://host/ş"
                             << "http://host/%C5%9F";
}

void tst_Common::urlEncode()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(Mervak::urlEncode(url), expected);
}

void tst_Common::macAddressRules_data()
{
    QTest::addColumn<QList<AdapterStatus>>("adapters");
    QTest::addColumn<QString>("expected");
    const QByteArray zeros(6, '\0');
    // The size argument is needed because the bytes begin with zero; built from the literal alone,
    // the array would end at that first zero byte and be empty.
    const QByteArray real("\x00\x1A\x2B\x3C\x4D\x5E", 6);
    const QByteArray other("\xAA\xBB\xCC\xDD\xEE\xFF", 6);
    // Adapters are asked in order. An all-zero address moves on to the next adapter, but a failed
    // first query gives an empty result even though a later adapter would answer. A lone all-zero
    // address is still reported, and no adapters give an empty string. Bytes print as upper-case
    // hex pairs joined by dashes.
    QTest::newRow("first answers")
        << QList<AdapterStatus>{{true, real}, {true, other}} << "00-1A-2B-3C-4D-5E";
    QTest::newRow("zeros ask next")
        << QList<AdapterStatus>{{true, zeros}, {true, other}} << "AA-BB-CC-DD-EE-FF";
    QTest::newRow("only zeros") << QList<AdapterStatus>{{true, zeros}} << "00-00-00-00-00-00";
    QTest::newRow("first fails") << QList<AdapterStatus>{{false, {}}, {true, other}} << "";
    QTest::newRow("none") << QList<AdapterStatus>{} << "";
}

void tst_Common::macAddressRules()
{
    QFETCH(QList<AdapterStatus>, adapters);
    QFETCH(QString, expected);
    QCOMPARE(macFromAdapters(adapters), expected);
}

void tst_Common::computerIdRules_data()
{
    QTest::addColumn<QString>("disk"); // "!" = reading the disk fails
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("expected");
    // The disk serial is used with all whitespace removed; a serial that fails to read or is blank
    // falls back to the MAC address, and with neither the result is empty.
    QTest::newRow("disk serial") << "WD-ABC123"
                                 << "00-11-22-33-44-55"
                                 << "WD-ABC123";
    QTest::newRow("spaces inside removed") << "  WD ABC 123 "
                                           << ""
                                           << "WDABC123";
    QTest::newRow("null serial falls back to mac") << "!"
                                                   << "00-11-22-33-44-55"
                                                   << "00-11-22-33-44-55";
    QTest::newRow("blank serial falls back") << "   "
                                             << "00-11-22-33-44-55"
                                             << "00-11-22-33-44-55";
    QTest::newRow("nothing at all") << "!"
                                    << ""
                                    << "";
    // A serial equal to either of the config's first two strings, compared after spaces are
    // removed ("SERIAL TWO00002" matches the second), is replaced by the config's third string.
    QTest::newRow("replaced serial") << "SERIALONE000001"
                                     << ""
                                     << "123456789012";
    QTest::newRow("second replaced serial") << "SERIAL TWO00002"
                                            << ""
                                            << "123456789012";
}

void tst_Common::computerIdRules()
{
    QFETCH(QString, disk);
    QFETCH(QString, mac);
    QFETCH(QString, expected);
    const ComputerIdConfig config{QStringLiteral("SERIALONE000001"),
                                  QStringLiteral("SERIALTWO00002"), QStringLiteral("123456789012")};
    // For a "!" row the reader throws IdentityError, as a failed disk read does, and
    // computerIdFrom is expected to catch it and use the MAC reader instead.
    auto diskReader = [&]() -> QString {
        if (disk == QLatin1String("!"))
            throw IdentityError("no serial");
        return disk;
    };
    QCOMPARE(computerIdFrom(
                 diskReader, [&] { return mac; }, config),
             expected);
}

void tst_Common::diskSerialRules()
{
    // Each entry is a device name, a flag and a serial; the first flagged entry's serial comes
    // back in upper case, so "wd-abc" becomes "WD-ABC". An empty list, or one with no flagged
    // entry, throws IdentityError rather than returning an empty serial.
    QCOMPARE(diskSerialFrom({{QStringLiteral("sda"), true, QStringLiteral("wd-abc")},
                             {QStringLiteral("sdb"), true, QStringLiteral("zzz")}}),
             QStringLiteral("WD-ABC"));
    QVERIFY_THROWS_EXCEPTION(IdentityError, diskSerialFrom({}));
    QVERIFY_THROWS_EXCEPTION(IdentityError,
                             diskSerialFrom({{QStringLiteral("sda"), false, QString()}}));
}

void tst_Common::applyMoneyFormatOnlyFloats()
{
    DataSet ds;
    ds.addField(QStringLiteral("ADET"), FieldType::Integer);
    ds.addField(QStringLiteral("FIYAT"), FieldType::Float);
    ds.addField(QStringLiteral("KUR"), FieldType::Currency);
    ds.addField(QStringLiteral("ORAN"), FieldType::Bcd);
    const int row = ds.appendRow();
    ds.setInt(row, 0, 1234);
    ds.setDouble(row, 1, 1234.5);
    // Only the Float field receives the money format; Integer, Currency and Bcd fields keep an
    // empty display format. The float then displays as "1.234,50" while the integer shows plainly
    // as "1234".
    applyMoneyFormat(ds);
    QCOMPARE(ds.field(0).displayFormat, QString());
    QCOMPARE(ds.field(1).displayFormat, QStringLiteral("#,###,##0.00"));
    QCOMPARE(ds.field(2).displayFormat, QString());
    QCOMPARE(ds.field(3).displayFormat, QString());
    QCOMPARE(ds.displayText(row, 1), QStringLiteral("1.234,50"));
    QCOMPARE(ds.displayText(row, 0), QStringLiteral("1234"));
}

void tst_Common::hasSelectedRows()
{
    DataSet ds;
    // A dataset with no fields or rows has no rows and, lacking the tick field, no selection.
    QVERIFY(!hasRows(ds));
    const QString tick = QStringLiteral("SEC");
    QVERIFY(!Mervak::hasSelectedRows(ds, tick));
    ds.addField(QStringLiteral("SEC"), FieldType::Integer);
    for (int i = 0; i < 3; ++i)
        ds.setInt(ds.appendRow(), 0, 0);
    QVERIFY(hasRows(ds));
    // With every tick at 0 nothing is found and the cursor is left past the last row.
    QVERIFY(!Mervak::hasSelectedRows(ds, tick));
    QVERIFY(ds.eof());
    ds.setInt(1, 0, 1);
    ds.setInt(2, 0, 1);
    // Once rows 1 and 2 are ticked the check succeeds, and the cursor is expected at recNo 1.
    QVERIFY(Mervak::hasSelectedRows(ds, tick));
    QCOMPARE(ds.recNo(), 1);
    ds.close();
    // After close the check reports no selection.
    QVERIFY(!Mervak::hasSelectedRows(ds, tick));
}

void tst_Common::settingsFolderIsCreated()
{
    QTemporaryDir home;
    // XDG_CONFIG_HOME points at a fresh temporary folder, so the settings folder is expected to be
    // "mervak" inside it, created by the first call.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const QString folder = settingsFolder();
    QCOMPARE(folder, home.path() + QStringLiteral("/mervak"));
    QVERIFY(QDir(folder).exists());
    QCOMPARE(settingsFolder(), folder); // an existing folder is fine too
}

void tst_Common::messageDialogDescribesWhatIsShown_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<uint>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("answer"); // the result of a button the dialog has
    // Each row names a message type, a set of buttons and a default button, then what the hook
    // should see: the caption for that type ("Uyarı", "Hata", "Bilgi", "Soru") and the button
    // captions with the default first. "question yes first" answers No though Yes is the default,
    // showing the hook's answer is returned unchanged.
    QTest::newRow("warning") << int(MessageWarning) << uint(OkButtonOnly) << int(ButtonOk)
                             << "Uyarı" << QStringList{"Tamam"} << int(ResultOk);
    QTest::newRow("error") << int(MessageError) << uint(OkButtonOnly) << int(ButtonOk) << "Hata"
                           << QStringList{"Tamam"} << int(ResultOk);
    QTest::newRow("info") << int(MessageInformation) << uint(OkButtonOnly) << int(ButtonOk)
                          << "Bilgi" << QStringList{"Tamam"} << int(ResultOk);
    QTest::newRow("question no first")
        << int(MessageConfirmation) << uint(YesNoButtons) << int(ButtonNo) << "Soru"
        << QStringList{"Hayır", "Evet"} << int(ResultNo);
    QTest::newRow("question yes first")
        << int(MessageConfirmation) << uint(YesNoButtons) << int(ButtonYes) << "Soru"
        << QStringList{"Evet", "Hayır"} << int(ResultNo);
    // buttonBit turns each button into its own bit so several combine into one set; the answer,
    // Ignore, is one of the buttons shown but not the default.
    QTest::newRow("all turkish") << int(MessageWarning)
                                 << uint(buttonBit(ButtonCancel) | buttonBit(ButtonAbort)
                                         | buttonBit(ButtonRetry) | buttonBit(ButtonIgnore)
                                         | buttonBit(ButtonHelp))
                                 << int(ButtonRetry) << "Uyarı"
                                 << QStringList{"Tekrar", "Vazgeç", "İptal", "Atla", "Yardım"}
                                 << int(ResultIgnore);
}

void tst_Common::messageDialogDescribesWhatIsShown()
{
    QFETCH(int, type);
    QFETCH(uint, buttons);
    QFETCH(int, defaultButton);
    QFETCH(QString, caption);
    QFETCH(QStringList, captions);
    QFETCH(int, answer);
    ShownMessage seen;
    // The hook replaces the real dialog: it records what would be shown and returns the row's
    // answer.
    Test::answerMessages([&](const ShownMessage &m) {
        seen = m;
        return answer;
    });
    const int result = showMessageDialog(QStringLiteral("Metin"), MessageType(type), buttons,
                                         MessageButton(defaultButton));
    // The hook is cleared before any QCOMPARE, because a failing comparison returns from the slot
    // and would otherwise leave it installed for later tests that need the real dialog.
    Test::answerMessages({});
    QCOMPARE(result, answer);
    QCOMPARE(seen.text, QStringLiteral("Metin"));
    QCOMPARE(seen.caption, caption);
    QCOMPARE(seen.buttonCaptions, captions);
    QCOMPARE(int(seen.defaultButton), defaultButton);
}

void tst_Common::messageDialogFromWorkerRunsOnUiThread()
{
    // The dialog is requested from a worker thread, yet the hook is expected to run on this
    // thread, the one that owns the UI.
    QThread *uiThread = QThread::currentThread();
    QThread *seenOn = nullptr;
    Test::answerMessages([&](const ShownMessage &) {
        seenOn = QThread::currentThread();
        return int(ResultYes);
    });
    int result = 0;
    // The lambda captures locals by reference, so the worker must finish before this slot returns.
    QThread *worker = QThread::create([&] {
        result = showMessageDialog(QStringLiteral("?"), MessageConfirmation, YesNoButtons,
                                   ButtonYes);
    });
    worker->start();
    // QTRY_VERIFY keeps processing this thread's events while it polls, which the worker's request
    // needs since the hook runs here; it fails if the worker has not finished within its default
    // timeout.
    QTRY_VERIFY(worker->isFinished());
    delete worker;
    Test::answerMessages({});
    QCOMPARE(result, int(ResultYes));
    QCOMPARE(seenOn, uiThread);
}

void tst_Common::realMessageBoxHasTurkishButtons()
{
    // Without a hook the real dialog runs; press its default button as a person would.
    QStringList texts;
    QString title;
    // The zero-delay timer fires once the modal box is running its own event loop; it reads the
    // box, then presses Return so the default button, No, closes it and showMessageDialog returns.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        for (QAbstractButton *b : box->buttons())
            texts << b->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    const int result = showMessageDialog(QStringLiteral("Silinsin mi ?"), MessageConfirmation,
                                         YesNoButtons, ButtonNo);
    QCOMPARE(result, int(ResultNo));
    QCOMPARE(title, QStringLiteral("Soru"));
    // Sorted so the check does not depend on the order the box lays out its buttons.
    texts.sort();
    QCOMPARE(texts, (QStringList{"Evet", "Hayır"}));
}

// Builds the program's main function, which creates the application object the dialog tests use
// and runs the slots of tst_Common.
QTEST_MAIN(tst_Common)
void tst_Common::lonePunctuationStaysWithItsWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString nbsp(QChar(0x00A0));
    // A space before a lone '?' or '!' becomes a no-break space, so word wrap cannot leave the
    // mark alone at the start of a line. Marks attached to a word, leading marks and "...!" after
    // a space stay as they are.
    QTest::newRow("question") << "Programdan Çıkmak İstiyor musunuz ?"
                              << "Programdan Çıkmak İstiyor musunuz" + nbsp + "?";
    QTest::newRow("exclamation") << "Seçiminiz kaydedilemedi !"
                                 << "Seçiminiz kaydedilemedi" + nbsp + "!";
    QTest::newRow("dots stay") << "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"
                               << "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!";
    QTest::newRow("attached") << "Emin misiniz?"
                              << "Emin misiniz?";
    QTest::newRow("leading") << "? işareti"
                             << "? işareti";
}

void tst_Common::lonePunctuationStaysWithItsWord()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(bindLonePunctuation(text), shown);
}

// The real dialog: the dealer's sentence, the technical text behind "Ayrıntılar", no
// generic icons on the buttons, no minimise or maximise buttons.
void tst_Common::realMessageBoxShowsDetailsBehindAButton()
{
    QString text;
    QString details;
    QStringList captions;
    bool plainButtons = true;
    Qt::WindowFlags flags;
    // Reads the box while it is open: its text, its details, its window flags and each button's
    // caption and icon.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->text();
        details = box->detailedText();
        flags = box->windowFlags();
        for (QAbstractButton *b : box->buttons()) {
            captions << b->text();
            plainButtons = plainButtons && b->icon().isNull();
        }
        // Opening the details keeps the caption.
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == QStringLiteral("Ayrıntılar")) {
                // Clicking opens the details; the caption is recorded again afterwards, which is
                // why "Ayrıntılar" is expected twice.
                b->click();
                captions << b->text();
            }
        }
        QTest::keyClick(box, Qt::Key_Return);
    });
    // The fifth argument becomes the box's detailed text, shown only behind the "Ayrıntılar"
    // button.
    const int result = showMessageDialog(ServerUnreachableMessage, MessageError, OkButtonOnly,
                                         ButtonOk,
                                         QStringLiteral("Sunucu 20 saniye içinde yanıt vermedi"));
    QCOMPARE(result, int(ResultOk));
    QCOMPARE(text, ServerUnreachableMessage);
    QCOMPARE(details, QStringLiteral("Sunucu 20 saniye içinde yanıt vermedi"));
    captions.sort();
    QCOMPARE(captions, (QStringList{"Ayrıntılar", "Ayrıntılar", "Tamam"}));
    QVERIFY(plainButtons);
    // The box may be closed from its frame but neither minimised nor maximised.
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
}

#include "tst_common.moc"
