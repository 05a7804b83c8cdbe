// SPDX-License-Identifier: LicenseRef-Mervak
// The pictures and PDF files the server writes itself.
#include "tst_documents.h"

#include "documents/artwork.h"
#include "documents/csvtable.h"
#include "documents/gifwriter.h"
#include "documents/pdfdocuments.h"

#include "remote/dataset.h"

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace Mervak;
using namespace Mervak::Server;

// QTest::addColumn and QFETCH keep each row's value in a QVariant, so the list of frames needs a
// registered metatype before it can be a column type.
Q_DECLARE_METATYPE(QList<QImage>)

namespace {

// The image depends only on its arguments. Kind 0 is one solid colour, kind 1 a gradient, and any
// other kind random noise from seed, so the same seed gives the same noise every run.
QImage pattern(const QSize &size, int kind, quint32 seed)
{
    // RGB32 keeps an opaque alpha byte, so pixels compare by their colour channels alone.
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            switch (kind) {
            case 0:
                image.setPixel(x, y, qRgb(200, 30, 90));
                break;
            case 1:
                // Red follows the column modulo 256 and green rises by 4 per row. At x = 300, red
                // is 44, and a width of 256 shows each red value once.
                image.setPixel(x, y, qRgb(x % 256, (y * 4) % 256, 128));
                break;
            default:
                // Random words can carry any alpha byte, so the top byte is forced to 0xFF, which
                // is what RGB32 pixels hold.
                image.setPixel(x, y, rng.generate() | 0xFF000000u);
                break;
            }
        }
    }
    return image;
}

} // namespace

// Qt reads GIF but cannot write it; our encoder must give files any reader accepts, with
// the colours of the fixed palette. Noise makes the LZW dictionary fill and restart.
void TestDocuments::gifRoundTrip_data()
{
    QTest::addColumn<QList<QImage>>("frames");
    QTest::newRow("one colour") << QList<QImage>{pattern(QSize(64, 32), 0, 1)};
    QTest::newRow("gradient") << QList<QImage>{pattern(QSize(256, 64), 1, 1)};
    // 300 × 200 gives 60000 random pixels, far more than one dictionary holds before it fills.
    QTest::newRow("noise, dictionary restarts") << QList<QImage>{pattern(QSize(300, 200), 2, 7)};
    // A single pixel tests the smallest image the encoder must handle.
    QTest::newRow("one pixel") << QList<QImage>{pattern(QSize(1, 1), 2, 3)};
    // Three frames of equal size, one of each kind, so the decoder must report exactly three
    // images in this order.
    QTest::newRow("animation") << QList<QImage>{pattern(QSize(120, 40), 0, 1),
                                                pattern(QSize(120, 40), 1, 1),
                                                pattern(QSize(120, 40), 2, 5)};
}

void TestDocuments::gifRoundTrip()
{
    QFETCH(QList<QImage>, frames);
    QByteArray bytes = writeGif(frames, 100);
    // Every GIF89a file starts with this six-byte signature.
    QVERIFY(bytes.startsWith("GIF89a"));
    QBuffer buffer(&bytes);
    // The format is named, so the reader does not have to guess it from the bytes.
    QImageReader reader(&buffer, "gif");
    QVERIFY(reader.canRead());
    // The file holds one image per input frame, no more and no fewer.
    QCOMPARE(reader.imageCount(), int(frames.size()));
    for (const QImage &source : frames) {
        // Each read() returns the next frame, so decoded frames pair with the sources in sequence.
        QImage decoded = reader.read();
        QVERIFY2(!decoded.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(decoded.size(), source.size());
        // The decoder may return its own pixel format, so the frame is brought to the source's
        // format before pixels are compared.
        decoded = decoded.convertToFormat(QImage::Format_RGB32);
        // Each frame has its own median-cut palette: on average a channel is close, and
        // no pixel is far off. Random noise, the worst case for 256 colours, sets the bounds.
        qint64 total = 0;
        int worst = 0;
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                const QRgb a = source.pixel(x, y);
                const QRgb b = decoded.pixel(x, y);
                // The difference is taken from the channel furthest off. Source (200,30,90)
                // against decoded (196,34,90) gives 4.
                const int off = std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                          qAbs(qBlue(a) - qBlue(b))});
                total += off;
                worst = std::max(worst, off);
            }
        }
        // The sum is divided by the pixel count, so a 1×1 frame's mean equals its one difference.
        const double mean = double(total) / double(source.width() * source.height());
        QVERIFY2(mean <= 24, qPrintable(QString::number(mean)));
        QVERIFY2(worst <= 96, qPrintable(QString::number(worst)));
    }
}

// The three banners: two GIFs (the first animated) and a Windows bitmap.
void TestDocuments::bannersAreReadable()
{
    // Three captions make three frames in the animated header banner, each checked at 409×100.
    QByteArray header = headerBannerGif(QStringLiteral("MERVAK"),
                                        {QStringLiteral("Bir"), QStringLiteral("İki"),
                                         QStringLiteral("Üç")});
    QBuffer buffer(&header);
    QImageReader reader(&buffer, "gif");
    QCOMPARE(reader.imageCount(), 3);
    QCOMPARE(reader.read().size(), QSize(409, 100));

    // The requested width of 800 is kept, and the height is fixed at 36.
    const QByteArray lower = lowerBannerBmp(QStringLiteral("Şoför ğüşıöç"), 800);
    // Every Windows bitmap file starts with "BM".
    QVERIFY(lower.startsWith("BM"));
    QImage image;
    QVERIFY(image.loadFromData(lower, "BMP"));
    QCOMPARE(image.size(), QSize(800, 36));
}

// A report longer than a page goes on over further pages instead of off the paper.
void TestDocuments::longTablesContinueOnNewPages()
{
    DataSet rows;
    rows.addField(QStringLiteral("KOD"), FieldType::String);
    rows.addField(QStringLiteral("TUTAR"), FieldType::Float);
    rows.open();
    // Three hundred rows, each with Turkish letters and a growing amount, cannot fit on one page.
    for (int i = 0; i < 300; ++i) {
        const int r = rows.appendRow();
        rows.setString(r, 0, QStringLiteral("KOD-%1 ĞÜŞİÖÇ").arg(i));
        rows.setDouble(r, 1, 1.25 * i);
    }
    PdfTable table;
    table.company = QStringLiteral("MERVAK");
    table.title = QStringLiteral("Uzun Liste");
    table.columns = {{QStringLiteral("KOD"), QStringLiteral("Kod"), 3},
                     {QStringLiteral("TUTAR"), QStringLiteral("Tutar"), 2, true, true}};
    table.rows = &rows;
    const QByteArray pdf = tablePdf(table);
    QVERIFY(pdf.startsWith("%PDF"));
    // trimmed() drops any line break after the end marker.
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    // "/Type /Page" also matches inside "/Type /Pages", so the Pages count is taken off. One Pages
    // node and three pages count 4 − 1 = 3, and more than 1 means the table went on to a second
    // page.
    QVERIFY(pdf.count("/Type /Page") - pdf.count("/Type /Pages") > 1);
}

void TestDocuments::csvCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    QTest::newRow("plain") << "FREN BALATASI"
                           << "FREN BALATASI";
    QTest::newRow("empty") << ""
                           << "";
    // The field separator is ';', so a cell holding one must be quoted.
    QTest::newRow("separator") << "12;5"
                               << "\"12;5\"";
    // An embedded quote is doubled and the whole cell quoted.
    QTest::newRow("quote doubled") << "3/4\" boru"
                                   << "\"3/4\"\" boru\"";
    // A line break inside a cell would otherwise start a new row in the spreadsheet.
    QTest::newRow("line feed") << "Fren\nbalatası"
                               << "\"Fren\nbalatası\"";
    QTest::newRow("carriage return") << "Ön\r\ntakım"
                                     << "\"Ön\r\ntakım\"";
    QTest::newRow("lone carriage return") << "a\rb"
                                          << "\"a\rb\"";
    // Both rules apply at once: each quote is doubled, and the line break forces quoting.
    QTest::newRow("break and quote") << "\"A\"\nB"
                                     << "\"\"\"A\"\"\nB\"";
}

void TestDocuments::csvCells()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(csvCell(text), cell);
}

void TestDocuments::csvTableKeepsMultiLineCells()
{
    DataSet list;
    list.addField(QStringLiteral("STOK_KODU"), FieldType::String);
    list.addField(QStringLiteral("STOK_ADI"), FieldType::String);
    list.addField(QStringLiteral("FIYAT"), FieldType::Float);
    list.open();
    int r = list.appendRow();
    list.setString(r, 0, QStringLiteral("FB-01"));
    list.setString(r, 1, QStringLiteral("Fren balatası\nön takım"));
    list.setDouble(r, 2, 1234.5);
    r = list.appendRow();
    list.setString(r, 0, QStringLiteral("YF-02"));
    list.setString(r, 1, QStringLiteral("Yağ filtresi"));
    list.setDouble(r, 2, 12);

    // A UTF-8 byte order mark comes first. Rows end in CRLF while the line break inside the quoted
    // cell stays a bare LF. Amounts use a dot for thousands and a comma for decimals: 1234.5
    // becomes "1.234,50" and 12 becomes "12,00".
    const QByteArray expected = QByteArray("\xEF\xBB\xBF")
                                + QStringLiteral("STOK_KODU;STOK_ADI;FIYAT\r\n"
                                                 "FB-01;\"Fren balatası\nön takım\";1.234,50\r\n"
                                                 "YF-02;Yağ filtresi;12,00\r\n")
                                      .toUtf8();
    QCOMPARE(csvTable(list), expected);
}

void TestDocuments::receiptCardNumber_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // Digits at the start of the stored number are hidden too; only the last four stay.
    QTest::newRow("first and last four")
        << QStringLiteral("4111 **** **** 1111") << QStringLiteral("**** **** **** 1111");
    // A full 16-digit number keeps its last four, 1234.
    QTest::newRow("whole number") << QStringLiteral("5406123456781234")
                                  << QStringLiteral("**** **** **** 1234");
    // An already masked number comes out unchanged.
    QTest::newRow("last four only")
        << QStringLiteral("**** **** **** 0042") << QStringLiteral("**** **** **** 0042");
}

void TestDocuments::receiptCardNumber()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(Server::maskedCardNumber(stored), shown);
}
