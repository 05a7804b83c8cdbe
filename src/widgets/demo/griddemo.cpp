// SPDX-License-Identifier: LicenseRef-Mervak
// A window with one grid of each kind, filled with made-up rows, to look at the grid
// component by itself: grid-demo [--tab N] [--rows N] [--screenshot file.png]

#include "remote/displayformat.h"
#include "widgets/datagrid.h"
#include "widgets/excelexport.h"
#include "widgets/gridpictures.h"
#include "widgets/statuslegend.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Mervak;

namespace {

// These are fixed pools the generators below pick sample values from by random or cyclic index.
const QStringList kBrands = {"BOSCH",     "VALEO", "MAHLE", "SACHS", "FEBI",
                             "LEMFÖRDER", "NGK",   "GATES", "SKF",   "TRW"};
const QStringList kParts = {"FREN BALATASI ÖN",
                            "YAĞ FİLTRESİ",
                            "HAVA FİLTRESİ",
                            "AMORTİSÖR ARKA SOL",
                            "DEBRİYAJ SETİ",
                            "BUJİ TAKIMI",
                            "TRİGER SETİ DEVİRDAİM POMPALI",
                            "ROTİL SAĞ",
                            "SU POMPASI",
                            "POLEN FİLTRESİ AKTİF KARBONLU"};
const QStringList kModels = {"DOBLO 1.3 MJET",     "CLIO IV 1.5 DCI",  "GOLF VII 1.6 TDI",
                             "FOCUS III 1.6 TDCI", "CORSA D 1.3 CDTI", "EGEA 1.4 FIRE"};
const QStringList kReps = {"AHMET YILMAZ", "AYŞE KAYA", "MEHMET DEMİR", "ZEYNEP ŞAHİN"};

// Builds a string of random decimal digits of the given length; 0 digits gives an empty string.
QString code(QRandomGenerator &rnd, int digits)
{
    QString s;
    for (int i = 0; i < digits; ++i)
        s += QChar('0' + rnd.bounded(10));
    return s;
}

// --- stock list: status pictures, wrapped text, picture mark, yes/no, drawn price block

DataGrid *stockGrid(QWidget *parent, int rows)
{
    auto *ds = new DataSet(parent);
    // Fields are added in this order, so their indices 0 to 10 match the setInt and setString
    // calls below. The six names listed in the condition become integers and the rest become
    // strings.
    for (const char *name : {"STOK_STOKNO", "DURUM", "OEM1", "BARKOD", "ADI", "RESIM", "OZELKOD1",
                             "MARKA", "PKOD", "Y", "K"})
        ds->addField(QString::fromLatin1(name),
                     QByteArray(name) == "STOK_STOKNO" || QByteArray(name) == "DURUM"
                             || QByteArray(name) == "RESIM" || QByteArray(name) == "OZELKOD1"
                             || QByteArray(name) == "Y" || QByteArray(name) == "K"
                         ? FieldType::Integer
                         : FieldType::String);
    // addField's returned index is passed straight on, so each of these four fields gets the money
    // display format. They take indices 11 to 14, and INDIRIMYAZI follows as 15.
    for (const char *name : {"LISTEFIYAT1", "KAMPFIYAT", "NETFIYAT", "KDVDAHIL"})
        ds->setDisplayFormat(ds->addField(QString::fromLatin1(name), FieldType::Float),
                             QString::fromLatin1(MoneyFormat));
    ds->addField(QStringLiteral("INDIRIMYAZI"), FieldType::String);

    // A fixed seed gives the same rows on every run, which keeps screenshots comparable.
    QRandomGenerator rnd(7);
    // The bulk fill is bracketed by disableControls and enableControls.
    ds->disableControls();
    ds->reserve(rows);
    for (int i = 0; i < rows; ++i) {
        const int r = ds->appendRow();
        // A list price is 40 plus 0 to 3999 plus 0 to 0.99; for example 40 + 1234 + 0.56 gives
        // 1274.56.
        const double list = 40 + rnd.bounded(4000) + rnd.bounded(100) / 100.0;
        // Roughly one row in five gets a campaign price.
        const bool campaign = rnd.bounded(5) == 0;
        // With a list price of 1274.56, the net is 1274.56 × 0.55 = 701.008, which rounds to
        // 701.01.
        const double net = roundDecimal(list * 0.55, 2);
        ds->setInt(r, 0, 10000 + i);
        ds->setInt(r, 1, rnd.bounded(6));
        ds->setString(r, 2, code(rnd, 10));
        // The barcode is the first three letters of a brand plus seven digits. The brand cycles
        // with the row index, so row 12 uses kBrands[2].
        ds->setString(r, 3, QStringLiteral("%1-%2").arg(kBrands.at(i % 10).left(3), code(rnd, 7)));
        ds->setString(r, 4,
                      kParts.at(rnd.bounded(10)) + QLatin1Char(' ') + kModels.at(rnd.bounded(6)));
        // About one row in three has 0 here and the rest have 1.
        ds->setInt(r, 5, rnd.bounded(3) == 0 ? 0 : 1);
        ds->setInt(r, 6, 1 + rnd.bounded(24));
        ds->setString(r, 7, kBrands.at(rnd.bounded(10)));
        ds->setString(r, 8, QStringLiteral("P") + code(rnd, 4));
        ds->setInt(r, 9, rnd.bounded(8) == 0 ? 1 : 0);
        ds->setInt(r, 10, campaign ? 1 : 0);
        ds->setDouble(r, 11, list);
        // Rows without a campaign store 0, which is what makes priceText leave out that line.
        ds->setDouble(r, 12, campaign ? roundDecimal(list * 0.8, 2) : 0.0);
        ds->setDouble(r, 13, net);
        // Continuing the example, the VAT-inclusive price is 701.01 × 1.2 = 841.212, stored as
        // 841.21.
        ds->setDouble(r, 14, roundDecimal(net * 1.2, 2));
        // The doubled percent sign keeps a literal % before each number, giving text such as "%45
        // + %10"; the first number is 40, 45 or 50.
        ds->setString(r, 15, QStringLiteral("%%1 + %%2").arg(40 + rnd.bounded(3) * 5).arg(10));
    }
    ds->enableControls();

    auto *grid = new DataGrid(parent);
    // One callback serves as the drawn column's text and as the source of its painting, so
    // sorting, search and filters see the same text that is drawn.
    CellText priceText = [](const GridRow &row) {
        QString text = QStringLiteral("Liste Fiyatı: ") + row.text("LISTEFIYAT1");
        if (row.doubleValue("KAMPFIYAT") > 0)
            text += QStringLiteral("\nKampanyalı Fiyat: ") + row.text("KAMPFIYAT");
        text += QStringLiteral("\nNetFiyat: ") + row.text("NETFIYAT");
        text += QStringLiteral("\nKDV li Fiyat: ") + row.text("KDVDAHIL");
        return text;
    };
    // The painter captures priceText by value, so it stays usable after this function returns.
    CellPainter pricePainter = [priceText](QPainter *p, const GridCell &cell) {
        p->setPen(cell.textColour);
        // The text is inset 10 pixels on each side and right-aligned, so line breaks in the text
        // stack the prices.
        p->drawText(cell.rect.adjusted(10, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter,
                    priceText(cell.row));
    };
    // The drawn price column has no field, so DataSetModel::cellText takes its text from .text.
    // STOK_STOKNO is neither shown nor offered, and KDVDAHIL starts hidden until the resize
    // handler decides.
    grid->setColumns({
        {.field = "DURUM",
         .caption = "Durum",
         .weight = 1,
         .kind = ColumnKind::StatusPicture,
         .width = 60},
        {.field = "OEM1", .caption = "Oem1", .weight = 2, .kind = ColumnKind::WrappedText},
        {.field = "BARKOD", .caption = "Barkod", .weight = 2, .kind = ColumnKind::WrappedText},
        {.field = "ADI", .caption = "Açıklama", .weight = 3, .kind = ColumnKind::WrappedText},
        {.field = "STOK_STOKNO", .weight = 1, .shown = false, .offered = false},
        {.field = "RESIM", .caption = "Resim", .weight = 1, .kind = ColumnKind::PictureMark},
        {.field = "OZELKOD1",
         .caption = "Koli Adet",
         .weight = 1,
         .headerAlignment = Qt::AlignLeft | Qt::AlignVCenter},
        {.field = "MARKA", .caption = "Marka", .weight = 2, .kind = ColumnKind::WrappedText},
        {.field = "PKOD", .caption = "Özel Kod", .weight = 2, .kind = ColumnKind::WrappedText},
        {.field = "LISTEFIYAT1", .caption = "Liste Fiyatı", .weight = 2, .shown = false},
        {.field = "Y", .caption = "Yeni", .weight = 1, .kind = ColumnKind::YesNoPicture},
        {.field = "K", .caption = "Kampanyalı", .weight = 1, .kind = ColumnKind::YesNoPicture},
        {.field = "INDIRIMYAZI",
         .caption = "İndirim Oran",
         .weight = 2,
         .kind = ColumnKind::CentredLabel},
        {.field = "KDVDAHIL",
         .caption = "KDV Dahil Fiyat",
         .weight = 3,
         .shown = false,
         .kind = ColumnKind::WrappedText},
        {.caption = "Fiyat Bilgisi",
         .weight = 2,
         .kind = ColumnKind::Drawn,
         .width = 150,
         .headerAlignment = Qt::AlignLeft | Qt::AlignVCenter,
         .name = "FiyatBilgisi",
         .paint = pricePainter,
         .text = priceText},
    });
    grid->setRowHeight(100);
    grid->setFooterVisible(true);
    // One count summary in the footer, attached to the OEM1 column.
    grid->setFooterSummaries({{.column = "OEM1", .kind = SummaryKind::Count}});
    // The data set is set after the columns, so field names resolve against a complete column
    // list.
    grid->setDataSet(ds);
    // Wide windows show the VAT-inclusive price column, narrow ones the drawn price block.
    QObject::connect(grid, &DataGrid::resized, grid, [grid](int) {
        // The window's width is tested, not the grid's. With the default width of 1350 the grid is
        // wide: the VAT column shows, the drawn block hides and rows are 80 high.
        const bool narrow = grid->window()->width() < 1153;
        // All changes made in the handler are bracketed by one beginUpdate/endUpdate pair.
        grid->beginUpdate();
        grid->setColumnShown(QStringLiteral("KDVDAHIL"), !narrow);
        grid->setColumnShown(QStringLiteral("FiyatBilgisi"), narrow);
        grid->setRowHeight(narrow ? 100 : 80);
        // The weight layout runs first so that in narrow mode the two fixed widths that follow
        // override it.
        grid->layoutByWeights();
        if (narrow) {
            grid->setColumnWidth(QStringLiteral("OEM1"), 80);
            grid->setColumnWidth(QStringLiteral("FiyatBilgisi"), 190);
        }
        grid->endUpdate();
    });
    return grid;
}

// --- basket: check boxes the owner stores, footer sums

DataGrid *basketGrid(QWidget *parent)
{
    auto *ds = new DataSet(parent);
    ds->addField(QStringLiteral("SEC"), FieldType::Integer);
    ds->addField(QStringLiteral("VERILISTARIHI"), FieldType::Date);
    ds->addField(QStringLiteral("BARKOD"), FieldType::String);
    ds->addField(QStringLiteral("STOKADI"), FieldType::String);
    ds->addField(QStringLiteral("MIKTAR"), FieldType::Float);
    ds->addField(QStringLiteral("BIRIMFIYAT"), FieldType::Float);
    ds->addField(QStringLiteral("NETTUTAR"), FieldType::Float);
    ds->addField(QStringLiteral("DURUM"), FieldType::Integer);
    // Fields 4 to 6 are MIKTAR, BIRIMFIYAT and NETTUTAR by the order they were added above.
    for (int f = 4; f <= 6; ++f)
        ds->setDisplayFormat(f, QString::fromLatin1(MoneyFormat));
    QRandomGenerator rnd(11);
    ds->disableControls();
    for (int i = 0; i < 14; ++i) {
        const int r = ds->appendRow();
        const double qty = 1 + rnd.bounded(12);
        const double price = 25 + rnd.bounded(900) + rnd.bounded(100) / 100.0;
        // Rows 0, 3, 6, 9 and 12 start unchecked, which leaves 9 of the 14 checked.
        ds->setInt(r, 0, i % 3 == 0 ? 0 : 1);
        // Every three consecutive rows share an order date, and each group of three is one day
        // later than the last.
        ds->setValue(r, 1, QDate(2024, 5, 2).addDays(i / 3));
        ds->setString(r, 2, QStringLiteral("%1-%2").arg(kBrands.at(i % 10).left(3), code(rnd, 7)));
        ds->setString(r, 3, kParts.at(i % 10));
        ds->setDouble(r, 4, qty);
        ds->setDouble(r, 5, price);
        // For example, quantity 3 at a price of 100.00 gives 3 × 100 × 0.6 = 180.00.
        ds->setDouble(r, 6, roundDecimal(qty * price * 0.6, 2));
        ds->setInt(r, 7, rnd.bounded(6));
    }
    ds->enableControls();

    auto *grid = new DataGrid(parent);
    grid->setColumns({
        {.field = "SEC",
         .caption = "Seç",
         .offered = false,
         .kind = ColumnKind::CheckBox,
         .width = 54},
        {.field = "VERILISTARIHI", .caption = "Sipariş Tarihi", .width = 110},
        {.field = "BARKOD", .caption = "Barkod", .weight = 2, .width = 150},
        {.field = "STOKADI", .caption = "Stok Açıklama", .weight = 3, .width = 280},
        {.field = "MIKTAR", .caption = "Miktar", .width = 90},
        {.field = "BIRIMFIYAT", .caption = "Birim Fiyat", .width = 110},
        {.field = "NETTUTAR", .caption = "Net Tutar", .width = 120},
        {.field = "DURUM", .caption = "Durum", .kind = ColumnKind::StatusPicture, .width = 64},
    });
    grid->setRowHeight(40);
    grid->setFooterVisible(true);
    grid->setFooterSummaries({{.column = "VERILISTARIHI", .kind = SummaryKind::Count},
                              {.column = "MIKTAR", .kind = SummaryKind::Sum},
                              {.column = "NETTUTAR", .kind = SummaryKind::Sum}});
    grid->setDataSet(ds);
    // The grid reports the toggle and this handler writes the new value into SEC. The model's
    // check state reads that field, treating 1 as checked.
    QObject::connect(grid, &DataGrid::checkToggled, grid,
                     [ds](const GridRow &row, const QString &, int value) {
                         // The SEC index is looked up by name on each toggle.
                         ds->setInt(row.row(), ds->fieldIndex(QStringLiteral("SEC")), value);
                     });
    return grid;
}

// --- reports: grouping with group footers, the product skin

DataGrid *reportGrid(QWidget *parent)
{
    auto *ds = new DataSet(parent);
    ds->addField(QStringLiteral("SATICIADI"), FieldType::String);
    ds->addField(QStringLiteral("TARIH"), FieldType::Date);
    ds->addField(QStringLiteral("CARIKOD"), FieldType::String);
    ds->addField(QStringLiteral("CARIADI"), FieldType::String);
    ds->setDisplayFormat(ds->addField(QStringLiteral("NETTUTAR"), FieldType::Float),
                         QString::fromLatin1(MoneyFormat));
    ds->setDisplayFormat(ds->addField(QStringLiteral("TUTAR"), FieldType::Float),
                         QString::fromLatin1(MoneyFormat));
    const QStringList firms = {"ÖZGÜR OTO YEDEK PARÇA", "KARDEŞLER OTOMOTİV",  "YILDIZ MOTOR",
                               "ERCİYES OTO",           "MARMARA YEDEK PARÇA", "ÇAĞDAŞ OTOMOTİV"};
    QRandomGenerator rnd(5);
    ds->disableControls();
    for (int i = 0; i < 40; ++i) {
        const int r = ds->appendRow();
        const double net = 500 + rnd.bounded(20000) + rnd.bounded(100) / 100.0;
        ds->setString(r, 0, kReps.at(rnd.bounded(4)));
        ds->setValue(r, 1, QDate(2024, 6, 1).addDays(rnd.bounded(30)));
        ds->setString(r, 2, QStringLiteral("120.%1").arg(code(rnd, 3)));
        ds->setString(r, 3, firms.at(rnd.bounded(6)));
        ds->setDouble(r, 4, net);
        // TUTAR is the net times 1.2, rounded to two decimals.
        ds->setDouble(r, 5, roundDecimal(net * 1.2, 2));
    }
    ds->enableControls();

    auto *grid = new DataGrid(parent);
    // This grid uses the GridStyle::skin() style and a 12-pixel indicator.
    grid->setGridStyle(GridStyle::skin());
    grid->setIndicatorWidth(12);
    grid->setColumns({
        {.field = "SATICIADI", .shown = false, .fieldCaption = true},
        {.field = "TARIH", .width = 110, .fieldCaption = true},
        {.field = "CARIKOD", .width = 110, .fieldCaption = true},
        {.field = "CARIADI", .width = 300, .fieldCaption = true},
        {.field = "NETTUTAR", .width = 140, .fieldCaption = true},
        {.field = "TUTAR", .width = 140, .fieldCaption = true},
    });
    grid->setRowHeight(30);
    grid->setFooterVisible(true);
    // The same summaries are used for the overall footer and for each group's footer.
    const QList<GridSummary> sums = {{.column = "TUTAR", .kind = SummaryKind::Sum},
                                     {.column = "TARIH", .kind = SummaryKind::Count}};
    grid->setFooterSummaries(sums);
    grid->setGroupSummaries(sums);
    grid->setDataSet(ds);
    // The group column is set after the data set, and the collapse calls that follow act on the
    // groups it produces.
    grid->setGroupColumn(QStringLiteral("SATICIADI"));
    // All groups are collapsed first, then only group index 1 is opened again.
    grid->collapseAllGroups();
    grid->setGroupCollapsed(1, false);
    return grid;
}

// --- announcements: unbound rows holding picture bytes

QByteArray announcementPicture(int index)
{
    // Index modulo 3 picks the colour and title, so pictures repeat every three.
    static const QColor colours[] = {QColor(98, 52, 145), QColor(30, 115, 200), QColor(218, 120, 0)};
    static const char *titles[] = {"KAMPANYA: Fren Balatalarında %20 İndirim",
                                   "Yeni Gelen Ürünler Listede", "Triger Setlerinde Fırsat"};
    QImage image(605, 190, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs corner to corner, from the colour to a darker shade of it.
    QLinearGradient g(0, 0, 605, 190);
    g.setColorAt(0, colours[index % 3]);
    g.setColorAt(1, colours[index % 3].darker(160));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    // The title is wrapped with a 30-pixel margin on each side and centred vertically.
    p.drawText(image.rect().adjusted(30, 0, -30, 0), Qt::AlignVCenter | Qt::TextWordWrap,
               QString::fromUtf8(titles[index % 3]));
    p.end();
    // The image is encoded as PNG into an in-memory byte array through QBuffer.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

DataGrid *announcementGrid(QWidget *parent)
{
    auto *grid = new DataGrid(parent);
    // This grid has no DataSet. Columns name unbound fields declared just below, and rows are
    // appended with values keyed by those names.
    grid->setColumns({
        {.field = "duyuru", .kind = ColumnKind::Picture, .width = 640},
        {.field = "baslik", .shown = false, .offered = false},
        {.field = "arama", .shown = false, .offered = false},
    });
    grid->setUnboundFields({{"duyuru", FieldType::Blob, 0, {}},
                            {"baslik", FieldType::String, 0, {}},
                            {"arama", FieldType::String, 0, {}}});
    grid->setHeaderVisible(false);
    grid->setIndicatorWidth(0);
    // A 200-pixel row and a 640-pixel column leave room around the 605 × 190 picture.
    grid->setRowHeight(200);
    grid->setScrollPerPixel(true);
    grid->setSortingEnabled(false);
    grid->setFilterButtons(false);
    grid->setGridStyle(GridStyle::skin());
    grid->setAlternatingRows(false);
    for (int i = 0; i < 3; ++i)
        grid->appendRow({{"duyuru", announcementPicture(i)}, {"baslik", i}, {"arama", "#YENİ#"}});
    return grid;
}

// --- statement: no sorting, alignments by column

DataGrid *statementGrid(QWidget *parent)
{
    auto *ds = new DataSet(parent);
    ds->addField(QStringLiteral("TARIH"), FieldType::Date);
    ds->addField(QStringLiteral("TURADI"), FieldType::String);
    ds->addField(QStringLiteral("EVRAK"), FieldType::String);
    for (const char *name : {"BORC", "ALACAK", "BAKIYE"})
        ds->setDisplayFormat(ds->addField(QString::fromLatin1(name), FieldType::Float),
                             QString::fromLatin1(MoneyFormat));
    ds->addField(QStringLiteral("D"), FieldType::String);
    ds->addField(QStringLiteral("ACIKLAMA"), FieldType::String);
    const QStringList kinds = {"Satış Faturası", "Tahsilat", "İade Faturası", "Tediye"};
    QRandomGenerator rnd(3);
    double balance = 0;
    ds->disableControls();
    for (int i = 0; i < 30; ++i) {
        const int r = ds->appendRow();
        const int kind = i % 4;
        const double amount = 200 + rnd.bounded(9000) + rnd.bounded(100) / 100.0;
        // Row kinds cycle with i % 4. Kinds 0 and 3 are debits and kinds 1 and 2 are credits, so
        // each row fills exactly one of the two amounts.
        const double debit = kind == 0 || kind == 3 ? amount : 0.0;
        const double credit = debit == 0 ? amount : 0.0;
        // The balance runs across rows. For example, a debit of 500 then a credit of 300 leaves
        // 500, then 200.
        balance += debit - credit;
        // Each row is dated four days after the previous one.
        ds->setValue(r, 0, QDate(2024, 1, 3).addDays(i * 4));
        ds->setString(r, 1, kinds.at(kind));
        ds->setString(r, 2, QStringLiteral("A-%1").arg(code(rnd, 6)));
        ds->setDouble(r, 3, debit);
        ds->setDouble(r, 4, credit);
        ds->setDouble(r, 5, balance);
        // The marker follows the sign of the running balance: B when positive, A when negative and
        // a space at exactly zero.
        ds->setString(r, 6,
                      balance > 0   ? QStringLiteral("B")
                      : balance < 0 ? QStringLiteral("A")
                                    : QStringLiteral(" "));
        // Only kind 1 rows get a description; the others stay empty.
        ds->setString(r, 7, kind == 1 ? QStringLiteral("Havale ile ödeme") : QString());
    }
    ds->enableControls();

    auto *grid = new DataGrid(parent);
    grid->setColumns({
        {.field = "TARIH", .caption = "Tarih", .width = 100},
        {.field = "TURADI", .caption = "Tür Adı", .width = 200},
        {.field = "EVRAK", .caption = "Evrak No", .width = 140},
        {.field = "BORC", .caption = "Borç", .width = 130, .alignment = Qt::AlignRight},
        {.field = "ALACAK", .caption = "Alacak", .width = 130, .alignment = Qt::AlignRight},
        {.field = "BAKIYE", .caption = "Bakiye", .width = 130, .alignment = Qt::AlignRight},
        {.field = "D", .width = 51, .alignment = Qt::AlignHCenter, .fieldCaption = true},
        {.field = "ACIKLAMA", .caption = "Açıklama", .width = 300},
    });
    // Sorting is turned off, so rows stay in insertion order and the running balance reads top to
    // bottom.
    grid->setSortingEnabled(false);
    grid->setFooterVisible(true);
    grid->setFooterSummaries({{.column = "BORC", .kind = SummaryKind::Sum},
                              {.column = "ALACAK", .kind = SummaryKind::Sum}});
    grid->setDataSet(ds);
    return grid;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("grid-demo"));
    // This sets the default QLocale for any later locale-aware formatting in the process.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    font.setBold(true);
    app.setFont(font);

    QCommandLineParser parser;
    parser.addHelpOption();
    // The defaults are tab 0, 100000 stock rows and a 1350-pixel window width; --screenshot and
    // --filter-popup have no default.
    QCommandLineOption tabOption(QStringLiteral("tab"), QStringLiteral("Tab to show."),
                                 QStringLiteral("index"), QStringLiteral("0"));
    QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("Stock rows."),
                                  QStringLiteral("count"), QStringLiteral("100000"));
    QCommandLineOption shotOption(QStringLiteral("screenshot"),
                                  QStringLiteral("Save the window to a PNG and quit."),
                                  QStringLiteral("file"));
    QCommandLineOption widthOption(QStringLiteral("width"), QStringLiteral("Window width."),
                                   QStringLiteral("pixels"), QStringLiteral("1350"));
    QCommandLineOption popupOption(QStringLiteral("filter-popup"),
                                   QStringLiteral("Open the header filter of a stock column."),
                                   QStringLiteral("column"));
    parser.addOptions({tabOption, rowsOption, shotOption, widthOption, popupOption});
    parser.process(app);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Mervak B2B - Liste Örnekleri"));
    auto *central = new QWidget(&window);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 0);
    auto *tabs = new QTabWidget(central);
    // A non-numeric --rows value converts to 0, which gives an empty stock list.
    DataGrid *stock = stockGrid(tabs, parser.value(rowsOption).toInt());
    tabs->addTab(stock, QStringLiteral("Stok Listesi"));
    DataGrid *basket = basketGrid(tabs);
    auto *basketPage = new QWidget(tabs);
    auto *basketLayout = new QVBoxLayout(basketPage);
    basketLayout->setContentsMargins(0, 0, 0, 0);
    basketLayout->addWidget(basket);
    auto *excel = new QPushButton(QStringLiteral("Excel Kaydet"), basketPage);
    // The button exports the basket grid, and the basket is the parent of the dialog it opens.
    QObject::connect(excel, &QPushButton::clicked, basket, [basket] {
        saveGridToExcel(basket, *basket, QStringLiteral("Excel Kaydet"));
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(excel);
    basketLayout->addLayout(buttons);
    tabs->addTab(basketPage, QStringLiteral("Sepet"));
    tabs->addTab(reportGrid(tabs), QStringLiteral("Raporlar"));
    tabs->addTab(announcementGrid(tabs), QStringLiteral("Duyurular"));
    tabs->addTab(statementGrid(tabs), QStringLiteral("Cari Ekstre"));
    // The tab is chosen only after all five tabs are added, so indices 0 to 4 refer to them in
    // order.
    tabs->setCurrentIndex(parser.value(tabOption).toInt());
    layout->addWidget(tabs, 1);
    layout->addWidget(createStatusLegend(central));
    window.setCentralWidget(central);
    // Only the width is configurable; the height is fixed at 760.
    window.resize(parser.value(widthOption).toInt(), 760);
    window.show();

    if (parser.isSet(popupOption)) {
        // After 300 ms, once the window is shown, this filters DURUM to 1 and 3, sorts by ADI and
        // opens the popup for the named column. The parser and option are captured by reference,
        // which is valid because main's locals outlive app.exec().
        QTimer::singleShot(300, stock, [stock, &parser, &popupOption] {
            stock->setColumnFilter(QStringLiteral("DURUM"),
                                   {QStringLiteral("1"), QStringLiteral("3")});
            stock->sortBy(QStringLiteral("ADI"));
            stock->showFilterPopup(parser.value(popupOption));
        });
    }
    if (parser.isSet(shotOption)) {
        const QString file = parser.value(shotOption);
        // The capture waits 800 ms so the window has time to lay out and paint, then quits; the
        // file name is copied into the lambda.
        QTimer::singleShot(800, &window, [&window, file] {
            window.grab().save(file);
            QApplication::quit();
        });
    }
    return app.exec();
}
