// SPDX-License-Identifier: LicenseRef-Mervak
#include "widgets/excelexport.h"

#include "common/messagedialog.h"
#include "common/systempaths.h"
#include "remote/displayformat.h"
#include "widgets/datagrid.h"
#include "widgets/datasetmodel.h"
#include "widgets/gridpictures.h"
#include "widgets/gridproxymodel.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <clocale>
#include <cmath>
#include <string>

#include <locale.h> // the locale of one thread: uselocale, or _configthreadlocale on Windows
#if defined(Q_OS_DARWIN)
#include <xlocale.h>
#endif

namespace Mervak {

namespace {

// Longer texts are cut to this many characters with left() before they are written, both in drawn
// columns and in string fields.
constexpr int kMaxCellText = 32767; // longest text a cell can hold

/*
    libxlsxwriter writes every number (cell values, column widths, row heights) with the C
    library's printf, which follows LC_NUMERIC; Qt sets that from the environment, so on a
    Turkish system "9036,09" would go into the file and no spreadsheet reads it. For as long
    as it lives, this thread alone formats numbers the C way; the rest of the program and Qt
    keep the user's locale.
*/
class ClassicNumbers
{
public:
    // On Windows, LC_NUMERIC becomes "C" after per-thread locales are switched on. Elsewhere, a
    // copy of the thread's current locale gets only its numeric category replaced, and the copy is
    // installed for this thread.
    ClassicNumbers()
    {
#if defined(Q_OS_WIN)
        // The returned value is the previous per-thread setting, which the destructor puts back;
        // once per-thread locales are on, the setlocale calls below touch only this thread.
        m_perThread = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
        // Passing null only queries the current name. It is copied into a std::string because the
        // returned pointer may be overwritten by the next setlocale call.
        if (const char *current = setlocale(LC_NUMERIC, nullptr))
            m_saved = current;
        setlocale(LC_NUMERIC, "C");
#else
        // The thread's other categories (the character set above all) stay as they were.
        locale_t base = duplocale(uselocale(locale_t(nullptr)));
        // If either step fails, nothing is changed and m_classic stays null, so the destructor
        // does nothing.
        if (!base)
            return;
        // On success newlocale takes over base, so base is freed here only when the call fails.
        m_classic = newlocale(LC_NUMERIC_MASK, "C", base);
        if (!m_classic) {
            freelocale(base);
            return;
        }
        // m_previous holds whatever was in use before, possibly the global locale, and is
        // reinstalled by the destructor.
        m_previous = uselocale(m_classic);
#endif
    }
    ~ClassicNumbers()
    {
#if defined(Q_OS_WIN)
        if (!m_saved.empty())
            setlocale(LC_NUMERIC, m_saved.c_str());
        _configthreadlocale(m_perThread);
#else
        if (!m_classic)
            return;
        // The previous locale is reinstalled before m_classic is freed, because a locale must not
        // be freed while the thread is still using it.
        uselocale(m_previous);
        freelocale(m_classic);
#endif
    }
    // A copy would restore and free the same locale a second time, so copying is not allowed.
    ClassicNumbers(const ClassicNumbers &) = delete;
    ClassicNumbers &operator=(const ClassicNumbers &) = delete;

private:
#if defined(Q_OS_WIN)
    int m_perThread = 0;
    std::string m_saved;
#else
    locale_t m_classic = locale_t(nullptr);
    locale_t m_previous = locale_t(nullptr);
#endif
};

// Decimals a display format shows ("#,###,##0.00": 2); -1 without a format.
int shownDecimals(const QString &displayFormat)
{
    // Without a format the value is written as it is.
    if (displayFormat.isEmpty())
        return -1;
    const qsizetype point = displayFormat.indexOf(QLatin1Char('.'));
    // A format with no decimal point shows whole numbers, so it yields 0.
    if (point < 0)
        return 0;
    const QString decimals = displayFormat.mid(point + 1);
    // Both '0' and '#' after the point count as shown places. For example, "0.00##" gives 4; any
    // other characters there are ignored.
    return int(decimals.count(QLatin1Char('0')) + decimals.count(QLatin1Char('#')));
}

// A number as the grid shows it: money to its cents, so the sheet adds up what the user saw
// and holds no binary remainders such as 434.99999999999994 for 435.
double shownValue(double value, const QString &displayFormat)
{
    const int decimals = shownDecimals(displayFormat);
    // With "#,###,##0.00", 434.99999999999994 gives 2 decimals and is rounded by roundDecimal to
    // 435. NaN and infinities are passed through unrounded.
    return decimals < 0 || !std::isfinite(value) ? value : roundDecimal(value, decimals);
}

lxw_color_t excelColour(const QColor &c)
{
    // The colour is packed as 0xRRGGBB and alpha is dropped. For example, red 255, green 128 and
    // blue 0 give 0xFF8000.
    return lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue());
}

QString failureReason(const QString &target)
{
    const QFileInfo file(target);
    const QFileInfo folder(file.absolutePath());
    // The checks run from the folder down to the file, so a missing folder is reported before any
    // permission question. The last message is the fallback when no check explains the failure.
    if (!folder.exists() || !folder.isDir())
        return QStringLiteral("Klasör bulunamadı.");
    if (file.exists() && file.isDir())
        return QStringLiteral("Bu adda bir klasör var.");
    if (!folder.isWritable())
        return QStringLiteral("Bu klasöre yazma izniniz yok.");
    if (file.exists() && !file.isWritable())
        return QStringLiteral("Dosya salt okunur ya da başka bir programda açık.");
    return QStringLiteral("Dosya yazılamadı; başka bir programda açık olabilir.");
}

// Builds one workbook; formats are created once per number format and role.
class WorkbookWriter
{
public:
    // The visible column indexes are taken once, in shown order; sheet column i always holds model
    // column m_columns[i].
    WorkbookWriter(lxw_workbook *workbook, const DataGrid &grid)
        : m_workbook(workbook)
        , m_grid(grid)
        , m_model(grid.model())
        , m_proxy(grid.proxyModel())
        , m_columns(grid.visibleColumnIndexes())
    {}

    void write();

private:
    // Each role, together with a number format, selects one cached workbook format.
    enum class Role { Cell, EmphasisedCell, GroupHeader, Footer };

    lxw_format *format(const QString &numberFormat, Role role);
    // The grid's display format of a number column ("#,###,##0.00"); empty for the rest.
    QString displayFormat(int column) const;
    QString columnFormat(int column) const;
    void writeHeader();
    void writeDataRow(int dataSetRow);
    void writeGroupHeader(int group);
    void writeSummaries(const QList<GridSummary> &summaries, int group);

    lxw_workbook *m_workbook;
    // m_sheet is set by write() before any row is written.
    lxw_worksheet *m_sheet = nullptr;
    const DataGrid &m_grid;
    const DataSetModel *m_model;
    const GridProxyModel *m_proxy;
    const QList<int> m_columns;
    // Holds the cache of formats keyed as described in format(), so a workbook gets one format per
    // role and number format pair instead of one per cell.
    QHash<QString, lxw_format *> m_formats;
    // m_row is the next zero-based sheet row; the header occupies row 0.
    lxw_row_t m_row = 0;
};

lxw_format *WorkbookWriter::format(const QString &numberFormat, Role role)
{
    // The role's number comes first. For example, a Footer with "#,##0.00" gives "3|#,##0.00", and
    // a Footer without a number format gives "3|".
    const QString key = QString::number(int(role)) + QLatin1Char('|') + numberFormat;
    // value() returns null for a missing key, so a new format is made only on the first request.
    if (lxw_format *found = m_formats.value(key))
        return found;
    lxw_format *f = workbook_add_format(m_workbook);
    if (!numberFormat.isEmpty())
        format_set_num_format(f, numberFormat.toUtf8().constData());
    const GridStyle &style = m_grid.gridStyle();
    switch (role) {
    case Role::Cell:
        break;
    case Role::EmphasisedCell:
        format_set_bold(f);
        break;
    case Role::GroupHeader:
        format_set_bold(f);
        format_set_bg_color(f, excelColour(style.groupRow));
        break;
    case Role::Footer:
        format_set_bold(f);
        format_set_top(f, LXW_BORDER_THIN);
        format_set_bg_color(f, excelColour(style.footer));
        break;
    }
    m_formats.insert(key, f);
    return f;
}

// For Float, Currency and Bcd fields, the column's own format overrides the field's display
// format. Other field types and columns without a field give an empty string.
QString WorkbookWriter::displayFormat(int column) const
{
    const int f = m_model->fieldColumn(column);
    if (f < 0)
        return {};
    const FieldDef &def = m_model->dataSet()->field(f);
    switch (def.type) {
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd: {
        const QString &own = m_model->column(column).format;
        return own.isEmpty() ? def.displayFormat : own;
    }
    default:
        return {};
    }
}

// Number columns convert the grid's display format through excelNumberFormat. Dates and times get
// fixed day.month.year patterns, and every other type gets the default format.
QString WorkbookWriter::columnFormat(int column) const
{
    const int f = m_model->fieldColumn(column);
    if (f < 0)
        return {};
    const FieldDef &def = m_model->dataSet()->field(f);
    switch (def.type) {
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        return excelNumberFormat(displayFormat(column));
    case FieldType::Date:
        return QStringLiteral("dd.mm.yyyy");
    case FieldType::DateTime:
        return QStringLiteral("dd.mm.yyyy hh:mm:ss");
    case FieldType::Time:
        return QStringLiteral("hh:mm:ss");
    default:
        return {};
    }
}

void WorkbookWriter::writeHeader()
{
    // The header format is built directly rather than through the cache, since the header is
    // written once per workbook.
    lxw_format *header = workbook_add_format(m_workbook);
    const GridStyle &style = m_grid.gridStyle();
    format_set_bold(header);
    format_set_font_color(header, excelColour(style.headerText));
    format_set_bg_color(header, excelColour(style.header));
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(header);
    for (int i = 0; i < m_columns.size(); ++i) {
        const int column = m_columns.at(i);
        const GridColumn &c = m_model->column(column);
        const int pixels = m_grid.columnWidth(c.key());
        // The grid's pixel width is clamped to 30..900. For example, a width of 0 becomes 30 and a
        // width of 1200 becomes 900.
        worksheet_set_column_pixels(m_sheet, lxw_col_t(i), lxw_col_t(i),
                                    uint32_t(qBound(30, pixels, 900)), nullptr);
        worksheet_write_string(m_sheet, 0, lxw_col_t(i), c.headerText().toUtf8().constData(),
                               header);
    }
    // Row 0 is 30 pixels high and frozen, so the headings stay in view while scrolling. Data
    // starts on row 1.
    worksheet_set_row_pixels(m_sheet, 0, 30, nullptr);
    worksheet_freeze_panes(m_sheet, 1, 0);
    m_row = 1;
}

void WorkbookWriter::writeDataRow(int row)
{
    const DataSet *ds = m_model->dataSet();
    // Emphasised grid rows come out bold.
    const Role role = m_grid.isRowEmphasised(row) ? Role::EmphasisedCell : Role::Cell;
    // A null format means the default one. plain is used for text, integers and booleans, while
    // numbers, dates and times use the column's number format.
    lxw_format *plain = role == Role::Cell ? nullptr : format(QString(), role);
    for (int i = 0; i < m_columns.size(); ++i) {
        const int column = m_columns.at(i);
        const auto col = lxw_col_t(i);
        const GridColumn &c = m_model->column(column);
        const int f = m_model->fieldColumn(column);
        // Columns with no field, or drawn ones, carry the model's cell text as the grid shows it;
        // an empty text leaves the cell empty.
        if (f < 0 || c.kind == ColumnKind::Drawn) {
            const QString text = m_model->cellText(row, column).left(kMaxCellText);
            if (!text.isEmpty())
                worksheet_write_string(m_sheet, m_row, col, text.toUtf8().constData(), plain);
            continue;
        }
        // A null value leaves the cell empty.
        if (ds->isNull(row, f))
            continue;
        if (c.isPicture() || c.kind == ColumnKind::CheckBox) {
            // A picture column says in words what its picture shows; a ticked box is a tick.
            const QString text = c.kind == ColumnKind::CheckBox
                                     ? (ds->intAt(row, f) == 1 ? QStringLiteral("✓") : QString())
                                     : gridPictureText(
                                         c.effectivePictures().pictureFor(ds->intAt(row, f)));
            if (!text.isEmpty())
                worksheet_write_string(m_sheet, m_row, col, text.toUtf8().constData(), plain);
            continue;
        }
        // This format is used only by the Float, Currency, Bcd, date and time cases below.
        lxw_format *cell = format(columnFormat(column), role);
        switch (ds->field(f).type) {
        case FieldType::String: {
            const QString text = ds->stringAt(row, f).left(kMaxCellText);
            worksheet_write_string(m_sheet, m_row, col, text.toUtf8().constData(), plain);
            break;
        }
        case FieldType::Integer:
        case FieldType::LargeInt:
            worksheet_write_number(m_sheet, m_row, col, double(ds->intAt(row, f)), plain);
            break;
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::Bcd:
            // The value is rounded to the decimals the grid displays, so sheet sums match what was
            // on screen.
            worksheet_write_number(m_sheet, m_row, col,
                                   shownValue(ds->doubleAt(row, f), displayFormat(column)), cell);
            break;
        case FieldType::Boolean:
            worksheet_write_boolean(m_sheet, m_row, col, ds->boolAt(row, f) ? 1 : 0, plain);
            break;
        case FieldType::Date:
        case FieldType::DateTime: {
            const QDateTime dt = fromDayCount(ds->doubleAt(row, f));
            // Spreadsheet dates start in 1900, so an earlier date is written as its raw day count,
            // still in the date format.
            if (dt.date().year() < 1900) {
                worksheet_write_number(m_sheet, m_row, col, ds->doubleAt(row, f), cell);
                break;
            }
            const QTime t = dt.time();
            lxw_datetime value = {dt.date().year(), dt.date().month(),
                                  dt.date().day(),  t.hour(),
                                  t.minute(),       t.second() + t.msec() / 1000.0};
            worksheet_write_datetime(m_sheet, m_row, col, &value, cell);
            break;
        }
        case FieldType::Time: {
            const double days = ds->doubleAt(row, f);
            // Only the fraction of a day is kept. For example, 1.75 gives 0.75 (18:00), and -0.25
            // also gives 0.75, because floor rounds down.
            worksheet_write_number(m_sheet, m_row, col, days - std::floor(days), cell);
            break;
        }
        case FieldType::Blob:
            break;
        }
    }
    // The sheet row advances even when every cell was skipped, so each grid row keeps its own
    // line.
    ++m_row;
}

void WorkbookWriter::writeGroupHeader(int group)
{
    lxw_format *f = format(QString(), Role::GroupHeader);
    // The caption is the proxy's text for the group's header row in column 0. It goes in the first
    // sheet column only; the remaining cells are blanks that carry the group colour.
    const QString caption = m_proxy->data(m_proxy->index(m_proxy->headerRowOf(group), 0)).toString();
    for (int i = 0; i < m_columns.size(); ++i) {
        if (i == 0)
            worksheet_write_string(m_sheet, m_row, 0, caption.toUtf8().constData(), f);
        else
            worksheet_write_blank(m_sheet, m_row, lxw_col_t(i), f);
    }
    ++m_row;
}

void WorkbookWriter::writeSummaries(const QList<GridSummary> &summaries, int group)
{
    // If none of the summaries belongs to a visible column, no summary line is written at all.
    bool any = false;
    for (const GridSummary &s : summaries)
        any = any || m_columns.contains(m_grid.columnIndex(s.column));
    if (!any)
        return;
    const DataSet *ds = m_model->dataSet();
    for (int i = 0; i < m_columns.size(); ++i) {
        const int column = m_columns.at(i);
        const auto col = lxw_col_t(i);
        const GridSummary *summary = nullptr;
        for (const GridSummary &s : summaries) {
            // The first summary that matches the column wins.
            if (m_grid.columnIndex(s.column) == column) {
                summary = &s;
                break;
            }
        }
        if (!summary) {
            // Blank footer cells still get the footer format, so the border and colour run across
            // the whole line.
            worksheet_write_blank(m_sheet, m_row, col, format(QString(), Role::Footer));
            continue;
        }
        // Group -1 asks for the footer's total over all rows instead of one group's value.
        double value = m_grid.summaryValue(*summary, group);
        QString numberFormat;
        // Only sums get a number format and rounding. Other kinds are written unrounded, with the
        // footer format and no number format.
        if (summary->kind == SummaryKind::Sum) {
            QString shown = summary->format;
            if (shown.isEmpty() && ds) {
                // The field named by the summary takes priority over the column's own field.
                const int f = summary->field.isEmpty() ? m_model->fieldColumn(column)
                                                       : ds->fieldIndex(summary->field);
                if (f >= 0)
                    shown = ds->field(f).displayFormat;
            }
            numberFormat = excelNumberFormat(shown);
            value = shownValue(value, shown);
        }
        worksheet_write_number(m_sheet, m_row, col, value, format(numberFormat, Role::Footer));
    }
    ++m_row;
}

void WorkbookWriter::write()
{
    m_sheet = workbook_add_worksheet(m_workbook, "Sayfa1");
    writeHeader();
    // With no data set or no visible columns, the file holds just the header row.
    if (!m_model->dataSet() || m_columns.isEmpty())
        return;
    // orderedRows lists data set rows in display order. Each group covers the positions first to
    // first+count-1 of this list.
    const std::vector<int> &rows = m_proxy->orderedRows();
    if (m_proxy->groupColumn() >= 0) {
        for (int g = 0; g < m_proxy->groupCount(); ++g) {
            const auto &grp = m_proxy->group(g);
            writeGroupHeader(g);
            for (int i = grp.first; i < grp.first + grp.count; ++i)
                writeDataRow(rows[std::size_t(i)]);
            writeSummaries(m_grid.groupSummaries(), g);
        }
    } else {
        for (int row : rows)
            writeDataRow(row);
    }
    // The footer comes after all groups, as the sheet's last line.
    if (m_grid.isFooterVisible())
        writeSummaries(m_grid.footerSummaries(), -1);
}

} // namespace

QString excelFileName(const QString &chosen)
{
    return fileNameWithSuffix(chosen, QStringLiteral("xlsx"));
}

// Examples: "C:/a/rapor.xls" becomes "C:/a/rapor.xlsx", "a.b.csv" becomes "a.b.xlsx", and "rapor."
// becomes "rapor.xlsx" after its trailing dot is chopped. An empty name stays empty.
QString fileNameWithSuffix(const QString &chosen, const QString &suffix)
{
    if (chosen.isEmpty())
        return {};
    const QFileInfo info(chosen);
    const QString fileName = info.fileName();
    QString base = info.suffix().isEmpty() ? fileName : info.completeBaseName();
    while (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    // The folder part is kept exactly as typed by taking the characters before the file name.
    return chosen.left(chosen.size() - fileName.size()) + base + u'.' + suffix;
}

QString askExcelFileName(QWidget *parent, const QString &caption, const QString &directory)
{
    // The filter lists both .xls and .xlsx files, but the chosen name always ends in .xlsx.
    return askSaveFileName(parent, caption, QStringLiteral("Excel (*.xls*)"),
                           QStringLiteral("xlsx"), directory);
}

QString askSaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                        const QString &suffix, const QString &directory)
{
    QFileDialog dialog(parent, caption, directory.isEmpty() ? documentsFolder() : directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    // The dialog's own question would come before the name gets its final extension, so a
    // typed "rapor" would replace "rapor.xlsx" unasked; the question is asked below instead.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    setDialogFrame(&dialog);
    // The loop ends only with a name that does not exist yet, a confirmed overwrite, or a cancel,
    // which returns an empty string.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        const QString file = fileNameWithSuffix(dialog.selectedFiles().constFirst(), suffix);
        if (file.isEmpty())
            return {};
        if (!QFileInfo::exists(file))
            return file;
        const QString question = QStringLiteral("%1 zaten var. Değiştirmek istiyor musunuz?")
                                     .arg(QFileInfo(file).fileName());
        if (showMessageDialog(question, MessageConfirmation, YesNoButtons, ButtonNo) == ResultYes)
            return file;
        // No: back to the dialog, in the same folder, to choose another name.
        dialog.setDirectory(QFileInfo(file).absolutePath());
        // The rejected name is selected again, so the user can edit it instead of retyping it.
        dialog.selectFile(QFileInfo(file).fileName());
    }
}

bool saveGridToExcelFile(const DataGrid &grid, const QString &file)
{
    QString error;
    // Any failure is shown to the user here; callers only see the bool.
    if (exportGridToExcel(grid, file, &error))
        return true;
    showMessageDialog(error, MessageError, OkButtonOnly, ButtonOk);
    return false;
}

QString saveGridToExcel(QWidget *parent, const DataGrid &grid, const QString &caption)
{
    const QString file = askExcelFileName(parent, caption);
    // An empty result means the user cancelled or the save failed, and a failure has already been
    // reported.
    if (file.isEmpty() || !saveGridToExcelFile(grid, file))
        return {};
    return file;
}

// Example: "#,###,##0.00" splits into "#,###,##0" and "00" and has grouping with one zero. "#,###"
// then becomes "#,##0" and ".00" is appended, giving "#,##0.00". An empty display format gives the
// default format.
QString excelNumberFormat(const QString &displayFormat)
{
    if (displayFormat.isEmpty())
        return {};
    const qsizetype point = displayFormat.indexOf(QLatin1Char('.'));
    const QString integer = point < 0 ? displayFormat : displayFormat.left(point);
    const QString decimals = point < 0 ? QString() : displayFormat.mid(point + 1);
    const bool grouping = integer.contains(QLatin1Char(','));
    const int zeros = int(integer.count(QLatin1Char('0')));
    QString result;
    if (grouping) {
        result = QStringLiteral("#,###");
        // Zeros replace '#' from the right, stepping over the comma. For example, five zeros turn
        // "#,###" into "0,000" after four of them.
        for (int i = 0, at = int(result.size()) - 1; i < zeros && at >= 0; ++i, --at) {
            if (result.at(at) == QLatin1Char(','))
                --at;
            result[at] = QLatin1Char('0');
        }
        // Zeros beyond four are prepended without further commas. For example, the fifth zero
        // makes "00,000".
        for (int i = 4; i < zeros; ++i)
            result.prepend(QLatin1Char('0'));
    } else {
        // Without grouping, the integer part keeps only its zeros, or "#" when there are none. For
        // example, "0.00" stays "0.00" and "##" becomes "#".
        result = zeros == 0 ? QStringLiteral("#") : QString(zeros, QLatin1Char('0'));
    }
    if (!decimals.isEmpty())
        result += QLatin1Char('.') + decimals;
    return result;
}

bool exportGridToExcel(const DataGrid &grid, const QString &path, QString *error)
{
    // fail stores the message when a buffer was given and returns false, so each failure is a
    // single return statement.
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // A successful export leaves *error empty.
    if (error)
        error->clear();
    // Surrounding spaces are dropped and the extension is forced to .xlsx, as excelFileName does.
    const QString target = excelFileName(path.trimmed());
    if (target.isEmpty())
        return fail(QStringLiteral("Excel dosyası için bir ad verilmedi."));

    // The workbook is built in a temporary folder, which is removed with its contents when work
    // goes out of scope.
    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("Excel dosyası hazırlanamadı: geçici klasör oluşturulamadı."));
    const QByteArray workFile = work.filePath(QStringLiteral("liste.xlsx")).toUtf8();
    // This stays non-const because options.tmpdir takes a char pointer.
    QByteArray workDir = work.path().toUtf8();

    // This object must be created before workbook_new_opt and live until after workbook_close,
    // because closing the workbook writes out the numbers as text too.
    const ClassicNumbers classicNumbers; // from the first write to the closing of the file
    lxw_workbook_options options = {};
    // In constant-memory mode each row is flushed when a later row starts, so rows must be written
    // in ascending order. m_row only ever increases.
    options.constant_memory = LXW_TRUE; // rows go out in order; 100,000 of them stay cheap
    options.tmpdir = workDir.data();
    lxw_workbook *workbook = workbook_new_opt(workFile.constData(), &options);
    if (!workbook)
        return fail(QStringLiteral("Excel dosyası hazırlanamadı."));
    WorkbookWriter(workbook, grid).write();
    // The file is actually assembled on close, so most write errors only show up here.
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        return fail(QStringLiteral("Excel dosyası hazırlanamadı: %1")
                        .arg(QString::fromUtf8(lxw_strerror(result))));
    }

    QFile built(QString::fromUtf8(workFile));
    if (!built.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Excel dosyası hazırlanamadı."));
    // The finished workbook is read whole into memory before it is copied to the target.
    const QByteArray bytes = built.readAll();
    built.close();

    // Written beside the target and renamed over it only when complete.
    QSaveFile save(target);
    // If open, a short write or commit fails, the message gives the native path and the most
    // likely reason. An uncommitted QSaveFile leaves the existing target untouched.
    if (!save.open(QIODevice::WriteOnly) || save.write(bytes) != bytes.size() || !save.commit()) {
        return fail(QStringLiteral("Excel dosyası kaydedilemedi:\n%1\n%2")
                        .arg(QDir::toNativeSeparators(target), failureReason(target)));
    }
    return true;
}

} // namespace Mervak
