// SPDX-License-Identifier: LicenseRef-Mervak
#include "common/messagedialog.h"
#include "remote/displayformat.h"
#include "support/messageanswerer.h"
#include "support/widgetfinder.h"
#include "widgets/datagrid.h"
#include "widgets/datasetmodel.h"
#include "widgets/excelexport.h"
#include "widgets/griddelegate.h"
#include "widgets/gridfilterpopup.h"
#include "widgets/gridpictures.h"
#include "widgets/gridproxymodel.h"
#include "widgets/gridview.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <memory>

using namespace Mervak;

namespace {

// Five items of two makes and three brands, in the order a server would send them.
std::unique_ptr<DataSet> makeItems()
{
    auto ds = std::make_unique<DataSet>();
    ds->addField("SEC", FieldType::Integer);
    ds->addField("STOK_STOKNO", FieldType::Integer);
    ds->addField("DURUM", FieldType::Integer);
    ds->addField("ADI", FieldType::String);
    ds->addField("MARKA", FieldType::String);
    ds->setDisplayFormat(ds->addField("MIKTAR", FieldType::Float), MoneyFormat);
    ds->setDisplayFormat(ds->addField("TUTAR", FieldType::Float), MoneyFormat);
    ds->addField("TARIH", FieldType::Date);
    struct Item
    {
        int sec;
        int no;
        int status;
        const char *name;
        const char *brand;
        double qty;
        double amount;
        QDate date;
    };
    const Item items[] = {
        {0, 10, 1, "YAĞ FİLTRESİ", "BOSCH", 2, 1234.5, QDate(2024, 3, 1)},
        {1, 9, 0, "İNCE CONTA", "VALEO", 1, 10.25, QDate(2024, 1, 15)},
        {0, 100, 3, "FREN BALATASI", "BOSCH", 5, 99.99, QDate(2024, 2, 10)},
        {1, 25, 5, "ISI SENSÖRÜ", "MAHLE", 3, 0.1, QDate(2023, 12, 31)},
        {0, 7, 2, "FAR AMPULÜ", "VALEO", 4, 5000, QDate(2024, 3, 2)},
    };
    ds->disableControls();
    for (const Item &it : items) {
        const int r = ds->appendRow();
        ds->setInt(r, 0, it.sec);
        ds->setInt(r, 1, it.no);
        ds->setInt(r, 2, it.status);
        ds->setString(r, 3, QString::fromUtf8(it.name));
        ds->setString(r, 4, QString::fromUtf8(it.brand));
        ds->setDouble(r, 5, it.qty);
        ds->setDouble(r, 6, it.amount);
        ds->setValue(r, 7, it.date);
    }
    ds->enableControls();
    return ds;
}

QList<GridColumn> itemColumns()
{
    return {
        {.field = "SEC", .caption = "Seç", .offered = false, .kind = ColumnKind::CheckBox},
        {.field = "STOK_STOKNO", .weight = 1, .shown = false, .offered = false},
        {.field = "DURUM", .caption = "Durum", .kind = ColumnKind::StatusPicture},
        {.field = "ADI", .caption = "Açıklama", .weight = 3, .kind = ColumnKind::WrappedText},
        {.field = "MARKA", .caption = "Marka", .weight = 2},
        {.field = "MIKTAR", .caption = "Miktar"},
        {.field = "TUTAR", .caption = "Tutar", .weight = 2},
        {.field = "TARIH", .caption = "Tarih", .shown = false},
        {.field = "KALAN", .shown = false, .offered = false},
        {.field = "MARKA", .caption = "Marka 2", .shown = false, .offered = false, .name = "MARKA2"},
    };
}

// A grid on the items, shown so that mouse and keyboard reach it.
struct Fixture
{
    std::unique_ptr<DataSet> data = makeItems();
    std::unique_ptr<DataGrid> grid = std::make_unique<DataGrid>();

    Fixture()
    {
        grid->setColumns(itemColumns());
        grid->setDataSet(data.get());
        grid->resize(900, 400);
    }
    bool show()
    {
        grid->show();
        return QTest::qWaitForWindowExposed(grid.get());
    }
    QStringList column(const QString &field) const
    {
        QStringList texts;
        for (int row : grid->rows())
            texts << grid->rowAt(row).text(field);
        return texts;
    }
    QPoint cellCentre(int dataSetRow, const QString &key) const
    {
        GridView *view = grid->view();
        const QModelIndex index = grid->proxyModel()->index(grid->proxyModel()->viewRowOf(
                                                                dataSetRow),
                                                            grid->columnIndex(key));
        return view->visualRect(index).center();
    }
};

bool haveOpenpyxl()
{
    return QProcess::execute("/usr/bin/python3", {"-c", "import openpyxl"}) == 0;
}

// Reads a workbook back with openpyxl: per row, per cell [value, type name, number format].
QJsonArray readWorkbook(const QString &path)
{
    const char *script = R"(
import datetime, json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
rows = []
for row in ws.iter_rows():
    cells = []
    for c in row:
        v = c.value
        t = type(v).__name__
        if isinstance(v, (datetime.datetime, datetime.date)):
            v = v.isoformat()
        cells.append([v, t, c.number_format])
    rows.append(cells)
print(json.dumps({"title": ws.title, "rows": rows}))
)";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    return result.value("rows").toArray();
}

} // namespace

class tst_Grid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void modelsKeepTheirContract();
    void weightLayout_data();
    void weightLayout();
    // A column's minimum width holds against a small share; the others share what is left.
    void weightLayoutMinimum_data();
    void weightLayoutMinimum();
    void autoWidthFillsTheRows();
    // The auto width gives no column less than its caption or its minimum width (a barcode).
    void autoWidthKeepsCaptionsAndMinimums();
    void bestFitWidensToContent();
    void narrowWeightLayoutKeepsValuesWhole();
    void cellLinesBreakBetweenWordsOnly_data();
    void cellLinesBreakBetweenWordsOnly();
    // One-line rows: as high as a line of text, whatever the designed height, unless a shown
    // column declares a taller row or shows pictures of its own; the height follows the
    // columns shown and the font, and the designed height comes back when they are off.
    void oneLineRows();
    void chooserOffersOnlyOfferedColumns();
    void userTypeSwitchesByName();
    // What the user made of the layout (chooser, order, widths, sort) comes back from the
    // saved state, and the owner's layout calls keep to it.
    void layoutStateRoundTrip();
    // A state written for another column table: columns gone are skipped, columns it does not
    // name keep their designed place, visibility and width.
    void layoutStateOfAnotherTable();
    // "En Uygun Genişlik" and widths the user dragged hold across a reload and the owner's
    // layout after it (a new search).
    void userWidthsSurviveReload_data();
    void userWidthsSurviveReload();
    // "Varsayılan Görünüm" brings back the designed columns, order, widths and no sort.
    void defaultLayoutFromHeaderMenu();
    void footerSumsAndCounts();
    // A summary's label goes before its value in the footer, not in the group footers.
    void footerLabel();
    // A labelled total laid out for its value reaches left over the columns without a
    // summary; where a summary is beside it, the value shows alone.
    void footerLabelRoom_data();
    void footerLabelRoom();
    // The weight layout leaves room for the footer's bold total, also when it runs inside an
    // update, before the footer texts are recomputed.
    void footerTotalWholeAfterReload();
    // The empty text shows only for a loaded data set without rows.
    void emptyText_data();
    void emptyText();
    void sortingByValueAndTurnedOff();
    void filtering();
    void filterPopupAppliesTheTickedValues();
    void incrementalSearch();
    void checkBoxAsksForToggle();
    void rowSignalsGiveValuesByField();
    void groupingTotalsAndCollapse();
    void detachedGridLeavesTheDataSetAlone();
    void unboundRowsAddedByCode();
    void statusPictures();

    void excelFileName_data();
    void excelFileName();
    // Dates, times and date-times read the same on every machine, whatever its locale.
    void datesInOneFormat_data();
    void datesInOneFormat();
    void excelNumberFormat_data();
    void excelNumberFormat();
    void exportedWorkbookReadsBack();
    // On a Turkish system the workbook still has the points a reader needs; amounts are
    // written as the grid shows them, to the cent.
    void exportUnderTurkishLocale();
    void exportOfGroupsAndFooters();
    void exportToUnwritableTarget();
    void exportWritesStatusAsWords();
    void saveDialogAsksBeforeReplacing_data();
    void saveDialogAsksBeforeReplacing();
};

void tst_Grid::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
}

// Qt's model checker runs along every change the grid makes to its two models: sorting,
// filtering, grouping, collapsing, value changes, reloads and detaching.
void tst_Grid::modelsKeepTheirContract()
{
    Fixture f;
    QAbstractItemModelTester sourceTester(f.grid->model(),
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester proxyTester(f.grid->proxyModel(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(f.show());
    f.grid->sortBy("TUTAR", Qt::DescendingOrder);
    f.data->setDouble(0, 6, 7.5); // moves the row within the sorted view
    f.grid->setColumnFilter("MARKA", {"BOSCH", "VALEO"});
    f.grid->setGroupColumn("MARKA");
    f.grid->collapseAllGroups();
    f.grid->setGroupCollapsed(1, false);
    f.data->setInt(1, 0, 0);
    f.grid->expandAllGroups();
    f.grid->clearFilter();
    f.grid->setGroupColumn(QString());
    f.grid->detach();
    f.grid->attach();
    f.data->clearRows();
    QCOMPARE(f.grid->rowCount(), 0);
}

void tst_Grid::weightLayout_data()
{
    QTest::addColumn<QList<int>>("weights");
    QTest::addColumn<int>("unit");

    // The stock list's start columns in the wide layout: 1000 / 19 = 52.6, cut to 52.
    QTest::newRow("sum 19") << QList<int>{1, 2, 3, 1, 1, 2, 2, 1, 1, 2, 3} << 52;
    QTest::newRow("sum 20") << QList<int>{2, 2, 3, 2, 1, 2, 2, 2, 2, 2} << 50;
    QTest::newRow("narrow, sum 18") << QList<int>{1, 2, 3, 1, 1, 2, 2, 1, 1, 2, 2} << 55;
    QTest::newRow("nothing to share") << QList<int>{0, 0} << 0;
}

void tst_Grid::weightLayout()
{
    QFETCH(QList<int>, weights);
    QFETCH(int, unit);

    QList<GridColumn> columns;
    for (int i = 0; i < weights.size(); ++i)
        columns.append({.field = QString("F%1").arg(i), .weight = weights.at(i), .width = 77});
    columns.append({.field = "HIDDEN", .weight = 5, .shown = false, .width = 33});
    DataGrid grid;
    grid.setColumns(columns);
    grid.resize(1030, 300);
    QCOMPARE(grid.layoutByWeights(), unit);
    for (int i = 0; i < weights.size(); ++i) {
        // A shown column of weight 0 keeps its width rather than disappearing.
        const int expected = weights.at(i) > 0 && unit > 0 ? weights.at(i) * unit : 77;
        QCOMPARE(grid.columnWidth(QString("F%1").arg(i)), expected);
    }
    // Hidden columns are left alone.
    grid.setColumnShown("HIDDEN", true);
    QCOMPARE(grid.columnWidth("HIDDEN"), 33);
    QCOMPARE(DataGrid::weightUnit(1030, 19), 52);
}

void tst_Grid::weightLayoutMinimum_data()
{
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<QList<int>>("widths"); // of A (weight 1, minimum 88), B (2), C (1)

    // 1030: unit 250, above the minimum; nothing changes.
    QTest::newRow("wide") << 1030 << QList<int>{250, 500, 250};
    // 270: unit 60 < 88; A keeps 88, B and C share 270 - 88 - 30 = 152 by 3: 50 each unit.
    QTest::newRow("narrow") << 270 << QList<int>{88, 100, 50};
    // Too narrow for the minimum: A keeps it, the others their even share.
    QTest::newRow("very narrow") << 100 << QList<int>{88, 34, 17};
}

void tst_Grid::weightLayoutMinimum()
{
    QFETCH(int, gridWidth);
    QFETCH(QList<int>, widths);
    DataGrid grid;
    grid.setColumns({{.field = "A", .weight = 1, .minWidth = 88},
                     {.field = "B", .weight = 2},
                     {.field = "C", .weight = 1}});
    grid.layoutByWeights(gridWidth);
    QCOMPARE(grid.columnWidth("A"), widths.at(0));
    QCOMPARE(grid.columnWidth("B"), widths.at(1));
    QCOMPARE(grid.columnWidth("C"), widths.at(2));
}

// Auto-width keeps the visible columns filling the rows' width, in their declared proportions.
void tst_Grid::autoWidthFillsTheRows()
{
    DataGrid grid;
    grid.setColumns({{.field = "A", .width = 100},
                     {.field = "B", .width = 300},
                     {.field = "C", .shown = false, .width = 500}});
    grid.setAutoWidth(true);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const int rows = grid.view()->viewport()->width();
    QCOMPARE(grid.columnWidth("A") + grid.columnWidth("B"), rows);
    QCOMPARE(grid.columnWidth("A"), rows / 4);
    grid.setColumnShown("C", true);
    QCOMPARE(grid.columnWidth("A") + grid.columnWidth("B") + grid.columnWidth("C"), rows);
    grid.resize(900, 300);
    QTRY_COMPARE(grid.columnWidth("A") + grid.columnWidth("B") + grid.columnWidth("C"),
                 grid.view()->viewport()->width());
}

void tst_Grid::autoWidthKeepsCaptionsAndMinimums()
{
    DataGrid grid;
    grid.setColumns({{.field = "FIYAT", .caption = "KDV Dahil Fiyat", .width = 20},
                     {.field = "ADI", .caption = "Açıklama", .width = 500},
                     {.field = "BARKOD", .caption = "Barkod", .width = 10, .minWidth = 140}});
    grid.setAutoWidth(true);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QFontMetrics header(grid.gridStyle().headerFont);
    QVERIFY(grid.columnWidth("FIYAT") >= header.horizontalAdvance("KDV Dahil Fiyat"));
    QCOMPARE(grid.columnWidth("BARKOD"), 140);
    QCOMPARE(grid.columnWidth("FIYAT") + grid.columnWidth("ADI") + grid.columnWidth("BARKOD"),
             grid.view()->viewport()->width());
}

void tst_Grid::bestFitWidensToContent()
{
    Fixture f;
    f.grid->setColumnWidth("ADI", 20);
    f.grid->setColumnWidth("DURUM", 300);
    f.grid->bestFit();
    const QFontMetrics metrics(f.grid->view()->font());
    QVERIFY(f.grid->columnWidth("ADI") > metrics.horizontalAdvance("FREN BALATASI"));
    QVERIFY(f.grid->columnWidth("DURUM") < 300); // pictures need little room
}

// A grid narrower than its weights allow: the amounts, the brand and the captions keep the
// room their text needs, and the description may wrap but keeps its longest word whole.
void tst_Grid::narrowWeightLayoutKeepsValuesWhole()
{
    Fixture f;
    const int row = f.data->appendRow();
    f.data->setString(row, 3, QStringLiteral("OEM 8691234567890"));
    f.data->setString(row, 4, QStringLiteral("TEMSA"));
    f.data->setDouble(row, 6, 9999999.99);
    f.grid->resize(300, 400);
    QVERIFY(f.grid->layoutByWeights() > 0);
    const QFontMetrics metrics(f.grid->view()->font());
    const QString amount = f.grid->rowAt(row).text(QStringLiteral("TUTAR"));
    QVERIFY(f.grid->columnWidth("TUTAR") >= metrics.horizontalAdvance(amount) + 8);
    QVERIFY(f.grid->columnWidth("MARKA") >= metrics.horizontalAdvance("TEMSA") + 8);
    QVERIFY(f.grid->columnWidth("ADI") >= metrics.horizontalAdvance("8691234567890") + 8);
    QVERIFY(f.grid->columnWidth("ADI") < metrics.horizontalAdvance("OEM 8691234567890") + 8);

    // An amount is as wide as its largest or its smallest value, a negative one included.
    f.data->setDouble(f.data->appendRow(), 6, -98765432.1);
    QVERIFY(f.grid->layoutByWeights() > 0);
    const QString negative = f.grid->rowAt(f.data->rowCount() - 1).text(QStringLiteral("TUTAR"));
    QVERIFY(f.grid->columnWidth("TUTAR") >= metrics.horizontalAdvance(negative) + 8);

    // Each text is measured once and the longest first; a shorter word of wide letters among
    // many longer narrow ones still decides the width.
    for (int i = 0; i < 300; ++i)
        f.data->setString(f.data->appendRow(), 3, QStringLiteral("iiiiiiiiiiii"));
    f.data->setString(f.data->appendRow(), 3, QStringLiteral("WMWMWMWMWM"));
    QVERIFY(f.grid->layoutByWeights() > 0);
    QVERIFY(f.grid->columnWidth("ADI") >= metrics.horizontalAdvance("WMWMWMWMWM") + 8);
}

void tst_Grid::cellLinesBreakBetweenWordsOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("widthInDigits");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("shown"); // empty: check only the other columns
    QTest::addColumn<bool>("complete");
    QTest::newRow("barcode wider than the column")
        << "8691234567890" << 8 << 2 << QStringList() << false;
    QTest::newRow("two codes") << "8691234567890 12345" << 14 << 2
                               << QStringList{"8691234567890", "12345"} << true;
    QTest::newRow("fits") << "12345 678" << 14 << 2 << QStringList{"12345 678"} << true;
    QTest::newRow("lines beyond the cell")
        << "11111 22222 33333 44444" << 6 << 2 << QStringList() << false;
}

void tst_Grid::cellLinesBreakBetweenWordsOnly()
{
    QFETCH(QString, text);
    QFETCH(int, widthInDigits);
    QFETCH(int, lines);
    QFETCH(QStringList, shown);
    QFETCH(bool, complete);
    const QFont font;
    const QFontMetrics fm(font);
    const QRect area(0, 0, fm.horizontalAdvance(QString(widthInDigits, QLatin1Char('0'))),
                     fm.lineSpacing() * lines);
    bool whole = false;
    const QStringList result = GridDelegate::cellLines(fm, text, area, &whole);
    QCOMPARE(whole, complete);
    QVERIFY(result.size() <= lines);
    if (!shown.isEmpty())
        QCOMPARE(result, shown);
    // No line starts inside a number: every line begins where a word of the text begins.
    const QStringList words = text.split(QLatin1Char(' '));
    for (const QString &line : result) {
        QVERIFY2(fm.horizontalAdvance(line) <= area.width(), qPrintable(line));
        const QString first = line.section(QLatin1Char(' '), 0, 0);
        QVERIFY2(std::any_of(words.begin(), words.end(),
                             [&](const QString &w) {
                                 return w.startsWith(first.chopped(first.endsWith(QChar(0x2026))));
                             }),
                 qPrintable(line));
    }
}

void tst_Grid::oneLineRows()
{
    Fixture f;
    QList<GridColumn> columns = itemColumns();
    columns << GridColumn{.caption = "Blok",
                          .shown = false,
                          .kind = ColumnKind::Drawn,
                          .name = "BLOK",
                          .paint = [](QPainter *, const GridCell &) {},
                          .rowHeight = 90}
            << GridColumn{.field = "RESIM", .shown = false, .kind = ColumnKind::Picture};
    f.grid->setColumns(columns);
    f.grid->setRowHeight(80);
    QVERIFY(f.show());
    QCOMPARE(f.grid->rowHeight(), 80);

    f.grid->setOneLineRows(true);
    const QFontMetrics fm(f.grid->view()->font());
    const int line = f.grid->rowHeight();
    QVERIFY2(line >= fm.height() + 2 && line < 2 * fm.lineSpacing(),
             qPrintable(QString::number(line)));
    QCOMPARE(f.grid->oneLineRowHeight(), line);
    // Every row on the screen is that high, so that many more rows show.
    GridView *view = f.grid->view();
    QCOMPARE(view->rowViewportPosition(1) - view->rowViewportPosition(0), line);
    // A wrapping text shows one line, shortened; its tooltip has it whole.
    bool whole = true;
    const QRect cell(0, 0, fm.horizontalAdvance("FREN BALATASI"), line);
    QCOMPARE(GridDelegate::cellLines(fm, "FREN BALATASI ARKA", GridDelegate::textArea(cell), &whole)
                 .size(),
             1);
    QVERIFY(!whole);

    // The designed height set meanwhile waits for the rows to be designed again.
    f.grid->setRowHeight(60);
    QCOMPARE(f.grid->rowHeight(), line);
    // A drawn block of several lines keeps its height while it is shown.
    f.grid->setColumnShown("BLOK", true);
    QCOMPARE(f.grid->rowHeight(), 90);
    f.grid->setColumnShown("BLOK", false);
    QCOMPARE(f.grid->rowHeight(), line);
    // Picture cells keep the designed height.
    f.grid->setColumnShown("RESIM", true);
    QCOMPARE(f.grid->rowHeight(), 60);
    f.grid->setColumnShown("RESIM", false);
    QCOMPARE(f.grid->rowHeight(), line);

    // A larger face, taller lines.
    QFont big = f.grid->font();
    big.setPixelSize(fm.height() * 2);
    f.grid->setFont(big);
    QVERIFY(f.grid->rowHeight() > line);
    QCOMPARE(f.grid->rowHeight(), f.grid->oneLineRowHeight());

    f.grid->setOneLineRows(false);
    QCOMPARE(f.grid->rowHeight(), 60);
}

void tst_Grid::chooserOffersOnlyOfferedColumns()
{
    Fixture f;
    QCOMPARE(f.grid->chooserColumns(),
             (QStringList{"DURUM", "ADI", "MARKA", "MIKTAR", "TUTAR", "TARIH"}));
    std::unique_ptr<QMenu> menu(f.grid->createHeaderMenu());
    QStringList offered;
    QAction *date = nullptr;
    for (QAction *a : menu->actions()) {
        if (!a->isCheckable())
            continue;
        offered << a->data().toString();
        QCOMPARE(a->isChecked(), f.grid->isColumnShown(a->data().toString()));
        if (a->data() == "TARIH")
            date = a;
    }
    QCOMPARE(offered, f.grid->chooserColumns());

    // Ticking a hidden column in the chooser shows it.
    QVERIFY(date);
    QVERIFY(!f.grid->isColumnShown("TARIH"));
    date->setChecked(true);
    QVERIFY(f.grid->isColumnShown("TARIH"));
    QVERIFY(f.grid->visibleColumns().contains("TARIH"));
}

namespace {

QAction *headerMenuAction(QMenu &menu, const QString &text)
{
    for (QAction *a : menu.actions()) {
        if (a->text() == text || a->data().toString() == text)
            return a;
    }
    return nullptr;
}

// What the user does through the header: ticks in the chooser, drags of a section and of
// a section's edge (the header's own calls, as the mouse makes them), a click to sort.
void changeAsUser(DataGrid &grid)
{
    std::unique_ptr<QMenu> menu(grid.createHeaderMenu());
    headerMenuAction(*menu, "TARIH")->setChecked(true);
    headerMenuAction(*menu, "MARKA")->setChecked(false);
    QHeaderView *header = grid.view()->horizontalHeader();
    header->moveSection(header->visualIndex(grid.columnIndex("TUTAR")), 0);
    header->resizeSection(grid.columnIndex("ADI"), 250);
    header->resizeSection(grid.columnIndex("MIKTAR"), 61);
    const QRect tarih(header->sectionViewportPosition(grid.columnIndex("TARIH")), 0,
                      header->sectionSize(grid.columnIndex("TARIH")), header->height());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, tarih.center() - QPoint(20, 0));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, tarih.center() - QPoint(20, 0));
}

} // namespace

void tst_Grid::layoutStateRoundTrip()
{
    Fixture f;
    QVERIFY(f.show());
    f.grid->layoutByWeights();
    QSignalSpy changed(f.grid.get(), &DataGrid::layoutChangedByUser);
    changeAsUser(*f.grid);
    QVERIFY(changed.size() >= 6);
    QCOMPARE(f.grid->widthMode(), DataGrid::WidthMode::User);
    const QStringList visible{"TUTAR", "SEC", "DURUM", "ADI", "MIKTAR", "TARIH"};
    QCOMPARE(f.grid->visibleColumns(), visible);
    QCOMPARE(f.grid->proxyModel()->sortColumn(), f.grid->columnIndex("TARIH"));
    QCOMPARE(f.grid->proxyModel()->sortOrder(), Qt::DescendingOrder);
    const QStringList dates = f.column("TARIH");

    // Through the text it is stored as.
    const QVariantMap state
        = QJsonDocument::fromJson(
              QJsonDocument(QJsonObject::fromVariantMap(f.grid->saveState())).toJson())
              .object()
              .toVariantMap();
    Fixture g;
    QVERIFY(g.show());
    QSignalSpy restoredChanged(g.grid.get(), &DataGrid::layoutChangedByUser);
    g.grid->restoreState(state);
    QCOMPARE(restoredChanged.size(), 0); // restoring is not a change to save again
    QCOMPARE(g.grid->visibleColumns(), visible);
    for (const QString &key : visible)
        QCOMPARE(g.grid->columnWidth(key), f.grid->columnWidth(key));
    QCOMPARE(g.grid->columnWidth("ADI"), 250);
    QCOMPARE(g.column("TARIH"), dates);
    QCOMPARE(g.grid->widthMode(), DataGrid::WidthMode::User);

    // The owner's layout leaves the user's choices alone.
    g.grid->setColumnShown("TARIH", false);
    g.grid->setColumnShown("MARKA", true);
    g.grid->layoutByWeights(600);
    g.grid->setColumnWidth("ADI", 40);
    QCOMPARE(g.grid->visibleColumns(), visible);
    QCOMPARE(g.grid->columnWidth("ADI"), 250);
    // A column taken out of the chooser is the owner's again.
    g.grid->setColumnOffered("TARIH", false);
    QVERIFY(!g.grid->isColumnShown("TARIH"));
}

void tst_Grid::layoutStateOfAnotherTable()
{
    Fixture f;
    const QVariantMap state{
        {"order", QStringList{"GONE", "TUTAR", "ADI"}},
        {"shown", QVariantMap{{"GONE", true}, {"TARIH", true}, {"STOK_STOKNO", true}}},
        {"widthMode", "user"},
        {"widths", QVariantMap{{"GONE", 300}, {"ADI", 222}, {"MIKTAR", -5}}},
        {"sortColumn", "GONE"},
        {"sortOrder", 1},
    };
    const int miktar = f.grid->columnWidth("MIKTAR");
    f.grid->restoreState(state);
    // TARIH follows TUTAR, the column before it in the table; STOK_STOKNO is not offered.
    QCOMPARE(f.grid->visibleColumns(),
             (QStringList{"SEC", "DURUM", "TUTAR", "TARIH", "ADI", "MARKA", "MIKTAR"}));
    QCOMPARE(f.grid->columnWidth("ADI"), 222);
    QCOMPARE(f.grid->columnWidth("MIKTAR"), miktar);
    QCOMPARE(f.grid->proxyModel()->sortColumn(), -1);

    // An empty or foreign state is the designed layout.
    Fixture g;
    const QStringList designed = g.grid->visibleColumns();
    g.grid->restoreState({{"order", 12}, {"widthMode", "wide"}});
    QCOMPARE(g.grid->visibleColumns(), designed);
    QCOMPARE(g.grid->widthMode(), DataGrid::WidthMode::Layout);
}

void tst_Grid::userWidthsSurviveReload_data()
{
    QTest::addColumn<bool>("bestFit");
    QTest::newRow("En Uygun Genişlik") << true;
    QTest::newRow("dragged") << false;
}

void tst_Grid::userWidthsSurviveReload()
{
    QFETCH(bool, bestFit);
    Fixture f;
    QVERIFY(f.show());
    // As a page does: the weight layout after each load and each change of size.
    connect(f.grid.get(), &DataGrid::resized, f.grid.get(), [&f] { f.grid->layoutByWeights(); });
    f.grid->layoutByWeights();
    const int weighted = f.grid->columnWidth("MARKA");
    if (bestFit) {
        std::unique_ptr<QMenu> menu(f.grid->createHeaderMenu());
        headerMenuAction(*menu, "En Uygun Genişlik")->trigger();
        QCOMPARE(f.grid->widthMode(), DataGrid::WidthMode::BestFit);
    } else {
        QHeaderView *header = f.grid->view()->horizontalHeader();
        header->resizeSection(f.grid->columnIndex("MARKA"), 260);
        QCOMPARE(f.grid->widthMode(), DataGrid::WidthMode::User);
    }
    const int chosen = f.grid->columnWidth("MARKA");
    QVERIFY(chosen != weighted);

    // A new search: the rows replaced while detached, then the owner's layout.
    const QString longBrand = QStringLiteral("ÇOK UZUN BİR MARKA ADI OLAN ÜRETİCİ");
    f.grid->detach();
    f.grid->beginUpdate();
    f.data->clearRows();
    f.data->setString(f.data->appendRow(), 4, longBrand);
    f.grid->attach();
    f.grid->endUpdate();
    f.grid->layoutByWeights();
    f.grid->resize(700, 400);
    QTRY_COMPARE(f.grid->width(), 700);
    if (bestFit) {
        // Fitted to the new rows, not shared by weight.
        const QFontMetrics metrics(f.grid->view()->font());
        QVERIFY(f.grid->columnWidth("MARKA") > metrics.horizontalAdvance(longBrand));
        QCOMPARE(f.grid->widthMode(), DataGrid::WidthMode::BestFit);
    } else {
        QCOMPARE(f.grid->columnWidth("MARKA"), chosen);
        QCOMPARE(f.grid->widthMode(), DataGrid::WidthMode::User);
    }
}

void tst_Grid::defaultLayoutFromHeaderMenu()
{
    Fixture f;
    QVERIFY(f.show());
    connect(f.grid.get(), &DataGrid::resized, f.grid.get(), [&f] { f.grid->layoutByWeights(); });
    f.grid->layoutByWeights();
    const QStringList designed = f.grid->visibleColumns();
    QList<int> widths;
    for (const QString &key : designed)
        widths << f.grid->columnWidth(key);
    changeAsUser(*f.grid);
    QVERIFY(f.grid->visibleColumns() != designed);

    QSignalSpy changed(f.grid.get(), &DataGrid::layoutChangedByUser);
    std::unique_ptr<QMenu> menu(f.grid->createHeaderMenu());
    QAction *reset = headerMenuAction(*menu, "Varsayılan Görünüm");
    QVERIFY(reset);
    reset->trigger();
    QCOMPARE(f.grid->visibleColumns(), designed);
    for (qsizetype i = 0; i < designed.size(); ++i)
        QCOMPARE(f.grid->columnWidth(designed.at(i)), widths.at(i));
    QCOMPARE(f.grid->proxyModel()->sortColumn(), -1);
    QCOMPARE(f.grid->widthMode(), DataGrid::WidthMode::Layout);
    QCOMPARE(changed.size(), 1); // the default is saved as the user's layout
    const QVariantMap state = f.grid->saveState();
    QVERIFY(state.value("shown").toMap().isEmpty());
}

// The per-user adjustment switches columns and their offering by field name; a second
// column on the same field answers to its own name.
void tst_Grid::userTypeSwitchesByName()
{
    Fixture f;
    QSignalSpy changed(f.grid.get(), &DataGrid::columnsChanged);
    QVERIFY(f.grid->setColumnShown("kalan", true));
    QVERIFY(f.grid->setColumnOffered("KALAN", true));
    QVERIFY(f.grid->isColumnShown("KALAN"));
    QVERIFY(f.grid->chooserColumns().contains("KALAN"));

    QVERIFY(f.grid->setColumnShown("DURUM", false));
    QVERIFY(f.grid->setColumnOffered("DURUM", false));
    QVERIFY(!f.grid->visibleColumns().contains("DURUM"));
    QVERIFY(!f.grid->chooserColumns().contains("DURUM"));

    QVERIFY(f.grid->setColumnShown("MARKA2", true));
    QVERIFY(f.grid->isColumnShown("MARKA"));
    QCOMPARE(f.grid->visibleColumns().count("MARKA"), 1);
    QVERIFY(f.grid->visibleColumns().contains("MARKA2"));

    QVERIFY(!f.grid->setColumnShown("NO_SUCH_COLUMN", true));
    QCOMPARE(changed.count(), 5);
}

void tst_Grid::footerSumsAndCounts()
{
    Fixture f;
    f.grid->setFooterVisible(true);
    f.grid->setFooterSummaries({{.column = "ADI", .kind = SummaryKind::Count},
                                {.column = "MIKTAR", .kind = SummaryKind::Sum},
                                {.column = "TUTAR", .kind = SummaryKind::Sum},
                                {.column = "TARIH", .kind = SummaryKind::Count}});
    QCOMPARE(f.grid->footerText("ADI"), QString("5"));
    QCOMPARE(f.grid->footerText("MIKTAR"), QString("15,00"));
    QCOMPARE(f.grid->footerText("TUTAR"), QString("6.344,84"));

    // A summary under a hidden column shows only while the column is shown.
    QCOMPARE(f.grid->footerText("TARIH"), QString());
    f.grid->setColumnShown("TARIH", true);
    QCOMPARE(f.grid->footerText("TARIH"), QString("5"));

    // Summaries follow the filter and changed values.
    f.grid->setColumnFilter("MARKA", {"VALEO"});
    QCOMPARE(f.grid->footerText("ADI"), QString("2"));
    QCOMPARE(f.grid->footerText("TUTAR"), QString("5.010,25"));
    f.data->setDouble(4, 6, 100.0);
    QCOMPARE(f.grid->footerText("TUTAR"), QString("110,25"));
    QCOMPARE(f.grid->summaryValue({.column = "MIKTAR", .kind = SummaryKind::Sum}), 5.0);

    f.grid->setFooterVisible(false);
    QCOMPARE(f.grid->footerText("ADI"), QString());
}

void tst_Grid::footerLabel()
{
    Fixture f;
    f.grid->setFooterVisible(true);
    const QList<GridSummary> sums{
        {.column = "TUTAR", .kind = SummaryKind::Sum, .label = "Tüm satırlar"}};
    f.grid->setFooterSummaries(sums);
    f.grid->setGroupSummaries(sums);
    f.grid->setGroupColumn("MARKA");
    QCOMPARE(f.grid->footerText("TUTAR"), QString("Tüm satırlar: 6.344,84"));
    QCOMPARE(f.grid->groupFooterText(0, "TUTAR"), QString("1.334,49"));
}

void tst_Grid::footerLabelRoom_data()
{
    QTest::addColumn<bool>("neighbourSummed");
    QTest::newRow("boxless neighbour") << false;
    QTest::newRow("summed neighbour") << true;
}

void tst_Grid::footerLabelRoom()
{
    QFETCH(bool, neighbourSummed);
    Fixture f;
    f.grid->setFooterVisible(true);
    QList<GridSummary> sums{{.column = "TUTAR", .kind = SummaryKind::Sum, .label = "Tüm satırlar"}};
    if (neighbourSummed)
        sums.append({.column = "MIKTAR", .kind = SummaryKind::Sum});
    f.grid->setFooterSummaries(sums);
    QVERIFY(f.show());
    f.grid->layoutByWeights(600);
    QFont bold = f.grid->font();
    bold.setBold(true);
    const QString labelled = f.grid->footerText("TUTAR");
    QCOMPARE(labelled, QString("Tüm satırlar: 6.344,84"));
    // The column is laid out for the value; the label would not fit in it alone.
    QVERIFY(QFontMetrics(bold).horizontalAdvance("6.344,84") + 16 <= f.grid->columnWidth("TUTAR"));
    QVERIFY(QFontMetrics(bold).horizontalAdvance(labelled) + 13 > f.grid->columnWidth("TUTAR"));
    QCOMPARE(f.grid->footerShownText("TUTAR"), neighbourSummed ? QString("6.344,84") : labelled);
    if (neighbourSummed)
        QCOMPARE(f.grid->footerShownText("MIKTAR"), QString("15,00"));
}

void tst_Grid::footerTotalWholeAfterReload()
{
    Fixture f;
    f.grid->setFooterVisible(true);
    f.grid->setFooterSummaries({{.column = "TUTAR", .kind = SummaryKind::Sum}});
    QVERIFY(f.show());
    f.grid->layoutByWeights(600);
    // A reload with large amounts, laid out before the update ends, as the lists do.
    f.grid->beginUpdate();
    for (int row = 0; row < f.data->rowCount(); ++row)
        f.data->setDouble(row, 6, 9999999.99);
    f.grid->layoutByWeights(600);
    f.grid->endUpdate();
    const QString total = f.grid->footerText("TUTAR");
    QCOMPARE(total, QString("49.999.999,95"));
    QFont bold = f.grid->font();
    bold.setBold(true);
    QVERIFY2(QFontMetrics(bold).horizontalAdvance(total) + 16 <= f.grid->columnWidth("TUTAR"),
             qPrintable(QString::number(f.grid->columnWidth("TUTAR"))));
}

void tst_Grid::emptyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state"); // 0 rows, 1 loaded without rows, 2 never loaded, 3 detached
    QTest::addColumn<bool>("shown");
    QTest::newRow("rows") << "Bu stok için hareket yok" << 0 << false;
    QTest::newRow("loaded without rows") << "Bu stok için hareket yok" << 1 << true;
    QTest::newRow("never loaded") << "Bu stok için hareket yok" << 2 << false;
    QTest::newRow("detached while loading") << "Bu stok için hareket yok" << 3 << false;
    QTest::newRow("no text") << "" << 1 << false;
}

void tst_Grid::emptyText()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(bool, shown);
    Fixture f;
    DataSet never;
    if (state == 1)
        f.data->clearRows();
    else if (state == 2)
        f.grid->setDataSet(&never);
    else if (state == 3) {
        f.data->clearRows();
        f.grid->detach();
    }
    QVERIFY(f.show());
    const QImage blank = f.grid->view()->viewport()->grab().toImage();
    f.grid->setEmptyText(text);
    QCOMPARE(f.grid->emptyText(), text);
    QCOMPARE(f.grid->isEmptyTextShown(), shown);
    // Drawn in the table exactly when shown.
    const QImage drawn = f.grid->view()->viewport()->grab().toImage();
    QCOMPARE(drawn != blank, shown);
}

void tst_Grid::sortingByValueAndTurnedOff()
{
    Fixture f;
    QVERIFY(f.show());
    QVERIFY(f.grid->focusRow(2));
    f.grid->sortBy("STOK_STOKNO");
    // Numbers sort as numbers: 9 before 10 before 100.
    QCOMPARE(f.column("STOK_STOKNO"), (QStringList{"7", "9", "10", "25", "100"}));
    QCOMPARE(f.grid->focusedRow().row(), 2); // the focus stays on its record
    f.grid->sortBy("TARIH", Qt::DescendingOrder);
    QCOMPARE(f.column("STOK_STOKNO"), (QStringList{"7", "10", "100", "9", "25"}));
    f.grid->clearSort();
    QCOMPARE(f.column("STOK_STOKNO"), (QStringList{"10", "9", "100", "25", "7"}));

    // With sorting off a click on the header keeps the server's order.
    f.grid->setSortingEnabled(false);
    QHeaderView *header = f.grid->view()->horizontalHeader();
    const int x = header->sectionViewportPosition(f.grid->columnIndex("MARKA")) + 10;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 10));
    QCOMPARE(f.column("STOK_STOKNO"), (QStringList{"10", "9", "100", "25", "7"}));
    f.grid->setSortingEnabled(true);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 10));
    QCOMPARE(f.column("MARKA"), (QStringList{"BOSCH", "BOSCH", "MAHLE", "VALEO", "VALEO"}));
}

void tst_Grid::filtering()
{
    Fixture f;
    QCOMPARE(f.grid->distinctValues("MARKA"), (QStringList{"BOSCH", "MAHLE", "VALEO"}));
    f.grid->setColumnFilter("MARKA", {"BOSCH", "MAHLE"});
    QVERIFY(f.grid->isFiltered());
    QCOMPARE(f.column("STOK_STOKNO"), (QStringList{"10", "100", "25"}));
    // The values offered for another column are those the other filters let through;
    // numbers are listed by value.
    QCOMPARE(f.grid->distinctValues("STOK_STOKNO"), (QStringList{"10", "25", "100"}));
    f.grid->setColumnFilter("DURUM", {"3", "5"});
    QCOMPARE(f.column("STOK_STOKNO"), (QStringList{"100", "25"}));
    f.grid->clearFilter("MARKA");
    QCOMPARE(f.column("STOK_STOKNO"), (QStringList{"100", "25"}));
    f.grid->clearFilter();
    QVERIFY(!f.grid->isFiltered());
    QCOMPARE(f.grid->rowCount(), 5);
}

void tst_Grid::filterPopupAppliesTheTickedValues()
{
    Fixture f;
    QVERIFY(f.show());
    GridFilterPopup *popup = f.grid->showFilterPopup("MARKA");
    QVERIFY(popup);
    QListWidget *list = popup->list();
    QCOMPARE(list->count(), 4); // "(Tümü)" and three makes
    list->item(0)->setCheckState(Qt::Unchecked);
    for (int i = 1; i < list->count(); ++i)
        QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
    list->item(3)->setCheckState(Qt::Checked); // VALEO
    QCOMPARE(list->item(0)->checkState(), Qt::PartiallyChecked);
    Test::button(*popup, "Tamam")->click();
    QCOMPARE(f.column("MARKA"), (QStringList{"VALEO", "VALEO"}));

    // Ticking everything again removes the filter.
    popup = f.grid->showFilterPopup("MARKA");
    popup->list()->item(0)->setCheckState(Qt::Checked);
    Test::button(*popup, "Tamam")->click();
    QVERIFY(!f.grid->isFiltered());
}

void tst_Grid::incrementalSearch()
{
    Fixture f;
    QVERIFY(f.show());
    f.grid->view()->setFocus();
    f.grid->view()->setCurrentIndex(f.grid->proxyModel()->index(0, f.grid->columnIndex("ADI")));

    // Typing jumps to the first row whose focused column starts with the text.
    QTest::keyClicks(f.grid->view(), "fa");
    QCOMPARE(f.grid->focusedRow().intValue("STOK_STOKNO"), 7);
    QCOMPARE(f.grid->searchText(), QString("fa"));
    // A character that matches nothing is refused and the row stays.
    QTest::keyClicks(f.grid->view(), "x");
    QCOMPARE(f.grid->searchText(), QString("fa"));
    QCOMPARE(f.grid->focusedRow().intValue("STOK_STOKNO"), 7);
    QTest::keyClick(f.grid->view(), Qt::Key_Backspace);
    QTest::keyClicks(f.grid->view(), "r");
    QCOMPARE(f.grid->focusedRow().intValue("STOK_STOKNO"), 100);
    QTest::keyClick(f.grid->view(), Qt::Key_Escape);

    // Dotted and dotless i meet; the search follows the focused column.
    QVERIFY(f.grid->incrementalSearch("ince"));
    QCOMPARE(f.grid->focusedRow().intValue("STOK_STOKNO"), 9);
    QVERIFY(f.grid->incrementalSearch("isi"));
    QCOMPARE(f.grid->focusedRow().intValue("STOK_STOKNO"), 25);
    f.grid->view()->setCurrentIndex(f.grid->proxyModel()->index(0, f.grid->columnIndex("MARKA")));
    QVERIFY(f.grid->incrementalSearch("val"));
    QCOMPARE(f.grid->focusedRow().intValue("STOK_STOKNO"), 9);
    QVERIFY(!f.grid->incrementalSearch("zzz"));
}

// The grid only asks: the owner stores the mark (and tells the server).
void tst_Grid::checkBoxAsksForToggle()
{
    Fixture f;
    QVERIFY(f.show());
    QSignalSpy toggled(f.grid.get(), &DataGrid::checkToggled);
    QSignalSpy doubleClicked(f.grid.get(), &DataGrid::rowDoubleClicked);
    QWidget *viewport = f.grid->view()->viewport();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, f.cellCentre(1, "SEC"));
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).value<GridRow>().row(), 1);
    QCOMPARE(toggled.at(0).at(1).toString(), QString("SEC"));
    QCOMPARE(toggled.at(0).at(2).toInt(), 0); // ticked: asks to untick
    QCOMPARE(f.data->intAt(1, 0), qint64(1)); // not written by the grid

    // A double click on the box (press, release, double click) is one toggle and no row
    // double click.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, f.cellCentre(2, "SEC"));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, f.cellCentre(2, "SEC"));
    QCOMPARE(toggled.count(), 2);
    QCOMPARE(toggled.at(1).at(2).toInt(), 1);
    QCOMPARE(doubleClicked.count(), 0);

    // Space on the focused check cell; clicks elsewhere ask nothing.
    QTest::keyClick(f.grid->view(), Qt::Key_Space);
    QCOMPARE(toggled.count(), 3);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, f.cellCentre(3, "ADI"));
    QCOMPARE(toggled.count(), 3);

    f.grid->setEnabled(false);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, f.cellCentre(1, "SEC"));
    QCOMPARE(toggled.count(), 3);
}

void tst_Grid::rowSignalsGiveValuesByField()
{
    Fixture f;
    QVERIFY(f.show());
    QSignalSpy focused(f.grid.get(), &DataGrid::focusedRowChanged);
    QSignalSpy doubleClicked(f.grid.get(), &DataGrid::rowDoubleClicked);
    QSignalSpy context(f.grid.get(), &DataGrid::contextMenuRequested);
    QWidget *viewport = f.grid->view()->viewport();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, f.cellCentre(3, "MARKA"));
    QVERIFY(!focused.isEmpty());
    QCOMPARE(focused.last().at(0).value<GridRow>().intValue("stok_stokno"), 25);

    QTest::mouseDClick(viewport, Qt::LeftButton, {}, f.cellCentre(2, "ADI"));
    QCOMPARE(doubleClicked.count(), 1);
    const GridRow row = doubleClicked.at(0).at(0).value<GridRow>();
    QCOMPARE(row.intValue("STOK_STOKNO"), 100);
    QCOMPARE(row.text("ADI"), QString("FREN BALATASI"));
    QCOMPARE(row.text("TUTAR"), QString("99,99"));
    QCOMPARE(row.value("TARIH").toDate(), QDate(2024, 2, 10));
    QCOMPARE(row.column(), QString("ADI"));
    QVERIFY(!row.has("NO_SUCH_FIELD"));

    QMenu menu;
    f.grid->setContextMenu(&menu);
    QContextMenuEvent event(QContextMenuEvent::Mouse, f.cellCentre(4, "ADI"),
                            viewport->mapToGlobal(f.cellCentre(4, "ADI")));
    QCoreApplication::sendEvent(viewport, &event);
    QCOMPARE(context.count(), 1);
    QCOMPARE(context.at(0).at(1).value<GridRow>().intValue("STOK_STOKNO"), 7);
    QCOMPARE(f.grid->focusedRow().intValue("STOK_STOKNO"), 7);
    menu.close();

    // An empty grid has no focused row.
    f.data->clearRows();
    QVERIFY(!f.grid->focusedRow().isValid());
    QVERIFY(!focused.last().at(0).value<GridRow>().isValid());
}

void tst_Grid::groupingTotalsAndCollapse()
{
    Fixture f;
    QVERIFY(f.show());
    const QList<GridSummary> sums = {{.column = "TUTAR", .kind = SummaryKind::Sum},
                                     {.column = "ADI", .kind = SummaryKind::Count}};
    f.grid->setFooterVisible(true);
    f.grid->setFooterSummaries(sums);
    f.grid->setGroupSummaries(sums);
    f.grid->setGroupColumn("MARKA");
    QCOMPARE(f.grid->groupCount(), 3);
    QCOMPARE(f.grid->groupValue(0), QString("BOSCH"));
    QCOMPARE(f.grid->groupValue(2), QString("VALEO"));
    QCOMPARE(f.grid->groupRowCount(0), 2);
    QCOMPARE(f.grid->groupFooterText(0, "TUTAR"), QString("1.334,49"));
    QCOMPARE(f.grid->groupFooterText(0, "ADI"), QString("2"));
    QCOMPARE(f.grid->groupFooterText(1, "TUTAR"), QString("0,10"));
    QCOMPARE(f.grid->groupFooterText(2, "TUTAR"), QString("5.010,25"));
    QCOMPARE(f.grid->footerText("TUTAR"), QString("6.344,84"));

    // The rows of a group stay in the data set's order inside it.
    QCOMPARE(f.column("STOK_STOKNO"), (QStringList{"10", "100", "25", "9", "7"}));

    // Collapsed groups keep their header and footer rows and their totals.
    f.grid->collapseAllGroups();
    QCOMPARE(f.grid->proxyModel()->rowCount(), 6);
    QVERIFY(f.grid->isGroupCollapsed(1));
    QCOMPARE(f.grid->groupFooterText(2, "TUTAR"), QString("5.010,25"));
    f.grid->setGroupCollapsed(2, false);
    QCOMPARE(f.grid->proxyModel()->rowCount(), 8);

    // A double click on a group header opens or closes it.
    GridProxyModel *proxy = f.grid->proxyModel();
    const QRect header = f.grid->view()->visualRect(proxy->index(proxy->headerRowOf(0), 0));
    QTest::mouseDClick(f.grid->view()->viewport(), Qt::LeftButton, {}, header.center());
    QVERIFY(!f.grid->isGroupCollapsed(0));
    QCOMPARE(proxy->rowCount(), 10);

    // A changed value reaches the group footer.
    f.data->setDouble(3, 6, 2.5);
    QCOMPARE(f.grid->groupFooterText(1, "TUTAR"), QString("2,50"));
    f.grid->setGroupColumn(QString());
    QCOMPARE(proxy->rowCount(), 5);
}

// A background load fills the data set on a worker thread while the grid is detached;
// the grid must neither read it nor receive its notifications meanwhile.
void tst_Grid::detachedGridLeavesTheDataSetAlone()
{
    Fixture f;
    f.grid->setFooterVisible(true);
    f.grid->setFooterSummaries({{.column = "TUTAR", .kind = SummaryKind::Sum}});
    QVERIFY(f.show());
    f.grid->setEnabled(false);
    f.grid->detach();
    f.grid->beginUpdate();
    QCOMPARE(f.grid->rowCount(), 0);
    QCOMPARE(f.grid->model()->rowCount(), 0);
    QSignalSpy resets(f.grid->model(), &QAbstractItemModel::modelReset);

    DataSet *ds = f.data.get();
    constexpr int kRows = 20000;
    std::unique_ptr<QThread> worker(QThread::create([ds] {
        // Notifications left on on purpose: a detached grid must not hear them either.
        ds->clearRows();
        for (int i = 0; i < kRows; ++i) {
            const int r = ds->appendRow();
            ds->setInt(r, 1, i);
            ds->setString(r, 4, QString("M%1").arg(i % 7));
            ds->setDouble(r, 6, 1.0);
        }
    }));
    worker->start();
    while (!worker->isFinished()) {
        f.grid->grab();
        QCOMPARE(f.grid->footerText("TUTAR"), QString());
        QVERIFY(!f.grid->incrementalSearch("M"));
        QVERIFY(f.grid->distinctValues("MARKA").isEmpty());
        QVERIFY(!f.grid->focusedRow().isValid());
        QCoreApplication::processEvents();
    }
    worker->wait();
    QCoreApplication::processEvents();
    QCOMPARE(resets.count(), 0);
    QCOMPARE(f.grid->rowCount(), 0);

    f.grid->attach();
    f.grid->endUpdate();
    f.grid->setEnabled(true);
    QCOMPARE(f.grid->rowCount(), kRows);
    QCOMPARE(f.grid->footerText("TUTAR"), formatFloat(MoneyFormat, kRows));
    QCOMPARE(f.grid->focusedRow().row(), 0);
    QCOMPARE(f.grid->distinctValues("MARKA").size(), 7);
}

void tst_Grid::unboundRowsAddedByCode()
{
    DataGrid grid;
    grid.setColumns({{.field = "duyuru", .kind = ColumnKind::Picture, .width = 300},
                     {.field = "baslik", .shown = false, .offered = false},
                     {.field = "arama", .shown = false, .offered = false}});
    grid.setUnboundFields({{"duyuru", FieldType::Blob, 0, {}},
                           {"baslik", FieldType::String, 0, {}},
                           {"arama", FieldType::String, 0, {}}});
    grid.setHeaderVisible(false);
    grid.setIndicatorWidth(0);
    grid.setRowHeight(120);

    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    grid.appendRow({{"duyuru", png}, {"baslik", "Kampanya"}, {"arama", "#KAMPANYA#"}});
    grid.appendRow({{"baslik", "Resimsiz"}, {"arama", "FREN"}});
    grid.appendRow({{"duyuru", QByteArray("not a picture")}, {"arama", "#YENİ#"}});
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.rowAt(0).text("arama"), QString("#KAMPANYA#"));
    QCOMPARE(grid.rowAt(0).blob("duyuru"), png);
    QCOMPARE(grid.rowAt(1).text("baslik"), QString("Resimsiz"));

    grid.resize(400, 500);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The picture is drawn into the first row; a broken picture leaves its cell empty.
    const QImage shot = grid.view()->viewport()->grab().toImage();
    const QRect first = grid.view()->visualRect(grid.proxyModel()->index(0, 0));
    QCOMPARE(shot.pixelColor(first.center()), QColor(Qt::red));

    grid.clearRows();
    QCOMPARE(grid.rowCount(), 0);
}

void tst_Grid::statusPictures()
{
    QSet<qint64> seen;
    for (int code = 0; code <= 5; ++code) {
        const QPixmap pixmap = statusPixmap(code, 24);
        QVERIFY(!pixmap.isNull());
        QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(24, 24));
        seen.insert(pixmap.toImage().cacheKey() ^ qHash(pixmap.toImage().pixelColor(12, 12).rgba()));
    }
    QCOMPARE(seen.size(), 6);
    QVERIFY(statusPixmap(6).isNull());
    QVERIFY(statusPixmap(-1).isNull());
    QCOMPARE(PictureMap::stockStatus().pictureFor(9), GridPicture::None);
    QCOMPARE(PictureMap::yesNo().pictureFor(0), GridPicture::No);
    QCOMPARE(PictureMap::yesOnly().pictureFor(0), GridPicture::None);
}

void tst_Grid::datesInOneFormat_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("Turkish") << QLocale(QLocale::Turkish, QLocale::Turkey);
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
}

void tst_Grid::datesInOneFormat()
{
    QFETCH(QLocale, locale);
    const QLocale previous;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    DataSet ds;
    const int date = ds.addField("TARIH", FieldType::Date);
    const int time = ds.addField("SAAT", FieldType::Time);
    const int stamp = ds.addField("ZAMAN", FieldType::DateTime);
    ds.open();
    const QDateTime at(QDate(2026, 1, 5), QTime(9, 7));
    const int row = ds.appendRow();
    ds.setValue(row, date, at.date());
    ds.setValue(row, time, at.time());
    ds.setValue(row, stamp, at);
    QCOMPARE(ds.displayText(row, date), QString("05.01.2026"));
    QCOMPARE(ds.displayText(row, time), QString("09:07"));
    QCOMPARE(ds.displayText(row, stamp), QString("05.01.2026 09:07"));
}

void tst_Grid::excelFileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::newRow("xls typed") << "/home/a/sepet.xls"
                               << "/home/a/sepet.xlsx";
    QTest::newRow("xlsx typed") << "/home/a/sepet.xlsx"
                                << "/home/a/sepet.xlsx";
    QTest::newRow("no extension") << "/home/a/sepet"
                                  << "/home/a/sepet.xlsx";
    QTest::newRow("other extension") << "/home/a/liste.2024.csv"
                                     << "/home/a/liste.2024.xlsx";
    QTest::newRow("dot in folder") << "/home/a.b/sepet"
                                   << "/home/a.b/sepet.xlsx";
    QTest::newRow("trailing dot") << "/home/a/sepet."
                                  << "/home/a/sepet.xlsx";
    QTest::newRow("relative") << "sepet.xls"
                              << "sepet.xlsx";
}

void tst_Grid::excelFileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QCOMPARE(Mervak::excelFileName(chosen), saved);
}

void tst_Grid::excelNumberFormat_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("excel");
    QTest::newRow("money") << "#,###,##0.00"
                           << "#,##0.00";
    QTest::newRow("two digits") << "#,###,##00.00"
                                << "#,#00.00";
    QTest::newRow("no zero") << "#,###,##.00"
                             << "#,###.00";
    QTest::newRow("plain") << "0.000"
                           << "0.000";
    QTest::newRow("none") << ""
                          << "";
}

void tst_Grid::excelNumberFormat()
{
    QFETCH(QString, display);
    QFETCH(QString, excel);
    QCOMPARE(Mervak::excelNumberFormat(display), excel);
}

void tst_Grid::exportedWorkbookReadsBack()
{
    if (!haveOpenpyxl())
        QSKIP("python3 with openpyxl is not installed");
    Fixture f;
    f.grid->setColumnShown("TARIH", true);
    f.grid->setColumnShown("DURUM", false);
    f.grid->setColumnFilter("MARKA", {"BOSCH", "VALEO"});
    f.grid->sortBy("TUTAR", Qt::DescendingOrder);
    QTemporaryDir dir;
    QString error;
    // The extension typed is replaced: the file is a workbook of today's format.
    QVERIFY2(f.grid->exportToExcel(dir.filePath("sepet.xls"), &error), qPrintable(error));
    QVERIFY(error.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("sepet.xls")));
    const QJsonArray rows = readWorkbook(dir.filePath("sepet.xlsx"));
    QCOMPARE(rows.size(), 5); // captions and the four rows the filter lets through

    auto cell = [&](int row, int column) { return rows.at(row).toArray().at(column).toArray(); };
    QStringList captions;
    for (const QJsonValue &c : rows.at(0).toArray())
        captions << c.toArray().at(0).toString();
    QCOMPARE(captions, (QStringList{"Seç", "Açıklama", "Marka", "Miktar", "Tutar", "Tarih"}));

    // First row: the largest amount, FAR AMPULÜ, not ticked: its tick cell stays empty.
    QVERIFY(cell(1, 0).at(0).isNull());
    QCOMPARE(cell(4, 0).at(0).toString(), QString("✓")); // İNCE CONTA is ticked
    QCOMPARE(cell(1, 1).at(0).toString(), QString("FAR AMPULÜ"));
    QCOMPARE(cell(1, 4).at(0).toDouble(), 5000.0);
    QCOMPARE(cell(1, 4).at(2).toString(), QString("#,##0.00"));
    QCOMPARE(cell(2, 4).at(0).toDouble(), 1234.5);
    QCOMPARE(cell(2, 4).at(1).toString(), QString("float"));
    QCOMPARE(cell(4, 4).at(0).toDouble(), 10.25);
    QCOMPARE(cell(1, 5).at(1).toString(), QString("datetime"));
    QCOMPARE(cell(1, 5).at(0).toString(), QString("2024-03-02T00:00:00"));
    QCOMPARE(cell(1, 5).at(2).toString(), QString("dd.mm.yyyy"));
}

void tst_Grid::exportUnderTurkishLocale()
{
    if (!haveOpenpyxl())
        QSKIP("python3 with openpyxl is not installed");
    // The C library as Qt sets it on a Turkish system, whatever this run was started under.
    const QByteArray before = std::setlocale(LC_NUMERIC, nullptr);
    const auto restore = qScopeGuard([&] { std::setlocale(LC_NUMERIC, before.constData()); });
    QVERIFY2(std::setlocale(LC_NUMERIC, "tr_TR.UTF-8"),
             "the tr_TR.UTF-8 locale is missing: run scripts/install-deps.sh");
    char probe[8];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    QCOMPARE(QByteArray(probe), QByteArray("1,5"));

    struct Amount
    {
        double value;
        double written;
    };
    const Amount amounts[] = {
        {9036.09, 9036.09},
        // Binary remainders: 434.99999999999994 and 0.30000000000000004.
        {4.35 * 100, 435},
        {0.1 + 0.2, 0.3},
        // Half a cent: up, as the grid shows it.
        {2.345, 2.35},
        {569.56, 569.56},
    };
    DataSet data;
    data.addField("ADI", FieldType::String);
    data.setDisplayFormat(data.addField("TUTAR", FieldType::Float), MoneyFormat);
    data.open();
    double total = 0;
    for (const Amount &a : amounts) {
        const int row = data.appendRow();
        data.setString(row, 0, QStringLiteral("KALEM"));
        data.setDouble(row, 1, a.value);
        total += a.written;
    }
    DataGrid grid;
    grid.setColumns({{.field = "ADI", .caption = "Açıklama"},
                     {.field = "TUTAR", .caption = "Tutar", .width = 100}});
    grid.setFooterVisible(true);
    grid.setFooterSummaries({{.column = "TUTAR", .kind = SummaryKind::Sum}});
    grid.setDataSet(&data);
    QTemporaryDir dir;
    QString error;
    QVERIFY2(grid.exportToExcel(dir.filePath("tutar.xlsx"), &error), qPrintable(error));
    // The export leaves the locale as it found it.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    QCOMPARE(QByteArray(probe), QByteArray("1,5"));

    // A reader takes it, and reads exactly the cents shown.
    const QJsonArray rows = readWorkbook(dir.filePath("tutar.xlsx"));
    QCOMPARE(rows.size(), 1 + int(std::size(amounts)) + 1);
    auto value = [&](int row) { return rows.at(row).toArray().at(1).toArray().at(0).toDouble(); };
    for (int i = 0; i < int(std::size(amounts)); ++i) {
        QVERIFY2(value(1 + i) == amounts[i].written,
                 qPrintable(QString::number(value(1 + i), 'g', 17)));
    }
    QVERIFY2(value(rows.size() - 1) == roundDecimal(total, 2),
             qPrintable(QString::number(value(rows.size() - 1), 'g', 17)));

    // Inside the file: no decimal comma in a value, a width or a height.
    QProcess unzip;
    unzip.start("/usr/bin/python3",
                {"-m", "zipfile", "-e", dir.filePath("tutar.xlsx"), dir.filePath("xml")});
    QVERIFY(unzip.waitForFinished(60000));
    QCOMPARE(unzip.exitCode(), 0);
    QFile sheet(dir.filePath("xml/xl/worksheets/sheet1.xml"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(sheet.readAll());
    QVERIFY(xml.contains("<v>9036.09</v>"));
    QVERIFY(xml.contains(QRegularExpression(R"(width="\d+\.\d+")")));
    static const QRegularExpression comma(R"(<v>[^<]*,|="-?\d+,\d+")");
    const QRegularExpressionMatch found = comma.match(xml);
    QVERIFY2(!found.hasMatch(), qPrintable(found.captured()));
}

void tst_Grid::exportOfGroupsAndFooters()
{
    if (!haveOpenpyxl())
        QSKIP("python3 with openpyxl is not installed");
    Fixture f;
    const QList<GridSummary> sums = {{.column = "TUTAR", .kind = SummaryKind::Sum},
                                     {.column = "ADI", .kind = SummaryKind::Count}};
    f.grid->setFooterVisible(true);
    f.grid->setFooterSummaries(sums);
    f.grid->setGroupSummaries(sums);
    f.grid->setGroupColumn("MARKA");
    f.grid->collapseAllGroups(); // exported expanded all the same
    QTemporaryDir dir;
    QString error;
    QVERIFY2(f.grid->exportToExcel(dir.filePath("rapor.xlsx"), &error), qPrintable(error));
    const QJsonArray rows = readWorkbook(dir.filePath("rapor.xlsx"));
    // Captions, three groups of header + rows + footer (2, 1 and 2 rows), the grand footer.
    QCOMPARE(rows.size(), 1 + (2 + 2) + (2 + 1) + (2 + 2) + 1);
    auto cell = [&](int row, int column) { return rows.at(row).toArray().at(column).toArray(); };
    const int amount = 5; // Seç, Durum, Açıklama, Marka, Miktar, Tutar
    QCOMPARE(cell(1, 0).at(0).toString(), QString("Marka: BOSCH"));
    QCOMPARE(cell(2, 2).at(0).toString(), QString("YAĞ FİLTRESİ"));
    QCOMPARE(cell(4, amount).at(0).toDouble(), 1334.49);
    QCOMPARE(cell(4, amount).at(2).toString(), QString("#,##0.00"));
    QCOMPARE(cell(4, 2).at(0).toDouble(), 2.0);
    QCOMPARE(cell(5, 0).at(0).toString(), QString("Marka: MAHLE"));
    QCOMPARE(cell(rows.size() - 1, amount).at(0).toDouble(), 6344.84);
    QCOMPARE(cell(rows.size() - 1, 2).at(0).toDouble(), 5.0);
}

// A file that cannot be written gives a Turkish error and leaves nothing half-written.
void tst_Grid::exportToUnwritableTarget()
{
    Fixture f;
    QTemporaryDir dir;
    QString error;

    QVERIFY(!f.grid->exportToExcel(dir.filePath("yok/sepet.xlsx"), &error));
    QVERIFY(error.contains("kaydedilemedi"));
    QVERIFY(error.contains("Klasör bulunamadı"));
    QVERIFY(!QFileInfo::exists(dir.filePath("yok")));

    QVERIFY(QDir(dir.path()).mkdir("sepet.xlsx"));
    QVERIFY(!f.grid->exportToExcel(dir.filePath("sepet.xls"), &error));
    QVERIFY(error.contains(QDir::toNativeSeparators(dir.filePath("sepet.xlsx"))));
    QVERIFY(QFileInfo(dir.filePath("sepet.xlsx")).isDir());
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"sepet.xlsx"});

    // An existing workbook is replaced whole.
    QFile old(dir.filePath("eski.xlsx"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();
    QVERIFY2(f.grid->exportToExcel(dir.filePath("eski.xlsx"), &error), qPrintable(error));
    QFile replaced(dir.filePath("eski.xlsx"));
    QVERIFY(replaced.open(QIODevice::ReadOnly));
    QCOMPARE(replaced.read(2), QByteArray("PK"));
    QVERIFY(replaced.size() < 100000);

    // The "Excel Kaydet" flow shows the failure as an error message.
    QList<ShownMessage> shown;
    Test::answerMessages([&shown](const ShownMessage &m) {
        shown << m;
        return int(ResultOk);
    });
    QVERIFY(!saveGridToExcelFile(*f.grid, dir.filePath("yok/sepet.xlsx")));
    QVERIFY(saveGridToExcelFile(*f.grid, dir.filePath("yeni.xls")));
    Test::answerMessages({});
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).type, MessageError);
    QVERIFY(shown.at(0).text.startsWith("Excel dosyası kaydedilemedi"));
    QVERIFY(QFileInfo::exists(dir.filePath("yeni.xlsx")));
}

// The status column is written as the legend's words, not as the server's codes.
void tst_Grid::exportWritesStatusAsWords()
{
    if (!haveOpenpyxl())
        QSKIP("python3 with openpyxl is not installed");
    Fixture f;
    QTemporaryDir dir;
    QString error;
    QVERIFY2(f.grid->exportToExcel(dir.filePath("durum.xlsx"), &error), qPrintable(error));
    const QJsonArray rows = readWorkbook(dir.filePath("durum.xlsx"));
    QCOMPARE(rows.size(), 6);
    QStringList statuses;
    for (int r = 1; r < rows.size(); ++r)
        statuses << rows.at(r).toArray().at(1).toArray().at(0).toString();
    QCOMPARE(statuses,
             (QStringList{"Stok mevcut", "Yok", "Yolda", "Tedarik Sürecinde", "Telefon Açınız"}));
}

// The name typed without its extension still meets the existing workbook: the question comes
// after the extension was added, and "Hayır" leaves the file as it was.
void tst_Grid::saveDialogAsksBeforeReplacing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("chosen"); // empty: nothing to write
    QTest::newRow("existing, no") << "rapor" << int(ResultNo) << true << QString();
    QTest::newRow("existing as .xls, no") << "rapor.xls" << int(ResultNo) << true << QString();
    QTest::newRow("existing, yes") << "rapor" << int(ResultYes) << true << "rapor.xlsx";
    QTest::newRow("new name") << "yeni" << int(ResultNo) << false << "yeni.xlsx";
}

void tst_Grid::saveDialogAsksBeforeReplacing()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    QFile existing(dir.filePath("rapor.xlsx"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("eski rapor");
    existing.close();

    QList<ShownMessage> shown;
    Test::answerMessages([&](const ShownMessage &m) {
        shown << m;
        return answer;
    });
    // Types the name into the first dialog; a dialog shown again after "Hayır" is cancelled.
    int dialogs = 0;
    QTimer driver;
    driver.setInterval(20);
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (++dialogs == 1) {
            // As a user does it: the name into the name box, then Enter.
            auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(nameEdit);
            nameEdit->clear();
            QTest::keyClicks(nameEdit, typed);
            QTest::keyClick(nameEdit, Qt::Key_Return);
        } else {
            dialog->reject();
        }
    });
    driver.start();
    const QString file = askExcelFileName(nullptr, QStringLiteral("Excel Kaydet"), dir.path());
    driver.stop();
    Test::answerMessages({});

    QCOMPARE(file, chosen.isEmpty() ? QString() : dir.filePath(chosen));
    QCOMPARE(shown.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(shown.at(0).text,
                 QStringLiteral("rapor.xlsx zaten var. Değiştirmek istiyor musunuz?"));
        QCOMPARE(shown.at(0).type, MessageConfirmation);
        QCOMPARE(shown.at(0).defaultButton, ButtonNo);
    }
    QCOMPARE(dialogs, answer == int(ResultNo) && asked ? 2 : 1);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("eski rapor"));
}

QTEST_MAIN(tst_Grid)
#include "tst_grid.moc"
