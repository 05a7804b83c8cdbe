// SPDX-License-Identifier: LicenseRef-Mervak
#include "widgets/pdfexport.h"

#include "common/messagedialog.h"
#include "remote/dataset.h"
#include "remote/displayformat.h"
#include "widgets/datagrid.h"
#include "widgets/datasetmodel.h"

#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace Mervak {

namespace {

constexpr int Dpi = 150;
constexpr int CellMargin = 6;
const QColor Ink(22, 24, 99);

QLocale turkish()
{
    return QLocale(QLocale::Turkish, QLocale::Turkey);
}

QFont pdfFont(qreal points, bool bold = false)
{
    QFont font;
    // Arial where the dealers print (Windows), DejaVu Sans elsewhere; both have every
    // Turkish letter.
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The grid drawn on pages: measured first, so that every page knows how many there are.
class PdfTable
{
public:
    PdfTable(const DataGrid &grid, const PdfHeading &heading, QPdfWriter &writer)
        : m_grid(grid)
        , m_model(grid.model())
        , m_heading(heading)
        , m_writer(writer)
        , m_columns(grid.visibleColumnIndexes())
        , m_rows(grid.rows())
    {
        m_writer.setResolution(Dpi);
        m_writer.setPageSize(QPageSize(QPageSize::A4));
        m_writer.setPageOrientation(heading.landscape ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait);
        m_writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        m_writer.setTitle(heading.title);
        m_writer.setCreator(QStringLiteral("Mervak B2B"));
        // Measuring runs last in the constructor, after the page setup above, because width(),
        // height() and every font metric depend on resolution, size, orientation and margins;
        // measuring earlier would give page breaks that draw() does not reproduce.
        measure();
    }

    // Counts the pages of rows, plus one more when the footer does not fit under the last row. For
    // a grid without rows m_pageStarts still holds {0}, so there is one page with the heading and
    // the column header only.
    int pageCount() const { return int(m_pageStarts.size()) + (m_footerOwnPage ? 1 : 0); }

    // Returns false only when the painter cannot begin on the writer. newPage() is called before
    // every page but the first, because the writer already stands on a page when painting begins.
    bool draw()
    {
        QPainter painter;
        if (!painter.begin(&m_writer))
            return false;
        // The drawing helpers reach the painter only through m_painter, which is set here and
        // cleared again at the end, so they work only inside draw().
        m_painter = &painter;
        const int pages = pageCount();
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                m_writer.newPage();
            int y = drawHead(page);
            // Only the footer's own page, whose index equals m_pageStarts.size(), skips the column
            // header and rows.
            if (page < int(m_pageStarts.size())) {
                y = drawColumnHeader(y);
                // Rows run from this page's start up to the next page's start. Example: starts {0,
                // 40, 82} and 100 rows give rows 40 to 81 on page 1 and rows 82 to 99 on page 2.
                const std::size_t first = m_pageStarts[std::size_t(page)];
                const std::size_t last = page + 1 < int(m_pageStarts.size())
                                             ? m_pageStarts[std::size_t(page) + 1]
                                             : m_rows.size();
                for (std::size_t i = first; i < last; ++i)
                    y = drawRow(y, m_rows[i], int(i - first));
            }
            // The footer goes on the last page, either under its last row or, on a footer-only
            // page, under the heading.
            if (page == pages - 1 && hasFooter())
                drawFooter(y);
            drawPageNumber(page + 1, pages);
        }
        painter.end();
        m_painter = nullptr;
        return true;
    }

private:
    int width() const { return m_writer.width(); }
    // The usable height leaves out the band at the foot of the page where drawPageNumber writes,
    // so rows never run into the page number.
    int height() const { return m_writer.height() - m_pageFootHeight; }
    bool hasFooter() const
    {
        return m_grid.isFooterVisible() && !m_grid.footerSummaries().isEmpty();
    }

    // The metrics are taken against the writer, so heights come out in device pixels at Dpi, with
    // CellMargin added as padding.
    int lineHeight(const QFont &font) const
    {
        return QFontMetrics(font, &m_writer).height() + CellMargin;
    }

    // Must add up exactly as drawHead does: the title line plus 4, then on the first page each
    // heading line plus 8, then 8 after the rule. If the two differ, the measured page breaks and
    // page count no longer match what is drawn.
    int headHeight(int page) const
    {
        int h = lineHeight(pdfFont(page == 0 ? 14 : 10, true)) + 4;
        if (page == 0)
            h += int(m_heading.lines.size()) * lineHeight(pdfFont(10)) + 8;
        return h + 8;
    }

    // Which rows start each page; the footer may need a page of its own.
    void measure()
    {
        m_rowHeight = lineHeight(pdfFont(8));
        m_headerHeight = lineHeight(pdfFont(8, true)) + 4;
        m_pageFootHeight = lineHeight(pdfFont(8)) + 4;
        int weights = 0;
        // qMax(1, ...) gives a column of zero or negative width the smallest share and keeps the
        // divisor from being zero.
        for (int c : m_columns)
            weights += qMax(1, m_grid.columnWidth(m_model->column(c).key()));
        m_x = {0};
        for (int c : m_columns) {
            const int share = qMax(1, m_grid.columnWidth(m_model->column(c).key()));
            // Column edges are cumulative. Example: widths 100, 50 and 50 on a width of 1200 give
            // edges 0, 600, 900 and 1200. The qint64 product cannot overflow int, and truncation
            // can leave the last edge a few pixels short of width().
            m_x << m_x.last() + int(qint64(width()) * share / qMax(1, weights));
        }
        m_pageStarts = {0};
        int y = headHeight(0) + m_headerHeight;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            // A row that would cross height() opens a new page starting at that row. The next
            // page's head is measured with a page index above 0, so it has the smaller title and
            // no heading lines.
            if (y + m_rowHeight > height()) {
                m_pageStarts.push_back(i);
                y = headHeight(int(m_pageStarts.size()) - 1) + m_headerHeight;
            }
            y += m_rowHeight;
        }
        // Here y is the bottom of the last page's rows. The footer needs a row plus the 4 pixels
        // that drawFooter spends on its rule; if that passes height(), the footer gets a page of
        // its own.
        m_footerOwnPage = hasFooter() && y + m_rowHeight + 4 > height();
    }

    int drawHead(int page)
    {
        QPainter &p = *m_painter;
        p.setPen(Ink);
        const QFont titleFont = pdfFont(page == 0 ? 14 : 10, true);
        p.setFont(titleFont);
        const int h = lineHeight(titleFont);
        p.drawText(QRect(0, 0, width(), h), Qt::AlignLeft | Qt::AlignVCenter, m_heading.title);
        p.setFont(pdfFont(8));
        // The timestamp shares the title's band, right-aligned. It is read on each page as that
        // page is drawn.
        p.drawText(QRect(0, 0, width(), h), Qt::AlignRight | Qt::AlignVCenter,
                   QDateTime::currentDateTime().toString(QLatin1String(DateTimeFormat)));
        int y = h + 4;
        if (page == 0) {
            p.setPen(Qt::black);
            const QFont lineFont = pdfFont(10);
            p.setFont(lineFont);
            for (const QString &line : m_heading.lines) {
                const int lh = lineHeight(lineFont);
                p.drawText(QRect(0, y, width(), lh), Qt::AlignLeft | Qt::AlignVCenter, line);
                y += lh;
            }
            y += 8;
        }
        // The pen goes back to black afterwards so that later text is not drawn in Ink.
        p.setPen(QPen(Ink, 3));
        p.drawLine(0, y, width(), y);
        p.setPen(Qt::black);
        return y + 8;
    }

    QRect cellRect(int i, int y, int h) const
    {
        // Each cell is inset by half of CellMargin on both sides. Example: edges 600 and 900 give
        // x 603 and width 294.
        return QRect(m_x[i] + CellMargin / 2, y, m_x[i + 1] - m_x[i] - CellMargin, h);
    }

    Qt::Alignment alignmentOf(int column) const
    {
        // Only the horizontal part of the model's alignment is kept; text is always centred
        // vertically in its band.
        return (m_model->alignment(column) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    }

    int drawColumnHeader(int y)
    {
        QPainter &p = *m_painter;
        p.fillRect(QRect(0, y, width(), m_headerHeight), QColor(225, 228, 240));
        p.setFont(pdfFont(8, true));
        for (int i = 0; i < m_columns.size(); ++i) {
            const GridColumn &c = m_model->column(m_columns[i]);
            // Captions are elided on the right to the cell's width so they never spill into the
            // next column.
            p.drawText(cellRect(i, y, m_headerHeight), alignmentOf(m_columns[i]),
                       p.fontMetrics().elidedText(c.headerText(), Qt::ElideRight,
                                                  cellRect(i, y, m_headerHeight).width()));
        }
        return y + m_headerHeight;
    }

    QString cellText(int row, int column) const
    {
        const DataSet *ds = m_model->dataSet();
        const int f = m_model->fieldColumn(column);
        const GridColumn &c = m_model->column(column);
        // Columns without a dataset field, and drawn, picture or check-box columns, take the
        // model's text as it is.
        if (!ds || f < 0 || c.kind == ColumnKind::Drawn || c.isPicture()
            || c.kind == ColumnKind::CheckBox)
            return m_model->cellText(row, column);
        // A null value gives an empty cell rather than 0 or a date.
        if (ds->isNull(row, f))
            return {};
        const FieldDef &def = ds->field(f);
        switch (def.type) {
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::Bcd: {
            // The column's own format wins over the field's display format. Without either, the
            // value is written in Turkish notation with up to 15 significant digits.
            const QString format = c.format.isEmpty() ? def.displayFormat : c.format;
            if (format.isEmpty())
                return turkish().toString(ds->doubleAt(row, f), 'g', 15);
            return formatFloat(format, ds->doubleAt(row, f), turkish());
        }
        case FieldType::Date:
            // Date, time and date-time values are stored as day counts and are converted with
            // fromDayCount before formatting.
            return fromDayCount(ds->doubleAt(row, f)).date().toString(QLatin1String(DateFormat));
        case FieldType::DateTime:
            return fromDayCount(ds->doubleAt(row, f)).toString(QLatin1String(DateTimeFormat));
        case FieldType::Time:
            return fromDayCount(ds->doubleAt(row, f)).time().toString(QLatin1String(TimeFormat));
        case FieldType::Integer:
        case FieldType::LargeInt:
            return QString::number(ds->intAt(row, f));
        default:
            // simplified() folds line breaks and runs of blanks into single blanks, so the text
            // stays on one line of the cell.
            return ds->stringAt(row, f).simplified();
        }
    }

    int drawRow(int y, int row, int indexOnPage)
    {
        QPainter &p = *m_painter;
        const bool emphasised = m_grid.isRowEmphasised(row);
        // Emphasised rows get a tint and a bold font. The other rows alternate with grey; because
        // indexOnPage restarts at 0, each page starts with an unshaded row.
        if (emphasised)
            p.fillRect(QRect(0, y, width(), m_rowHeight), QColor(235, 232, 245));
        else if (indexOnPage % 2)
            p.fillRect(QRect(0, y, width(), m_rowHeight), QColor(245, 245, 245));
        p.setFont(pdfFont(8, emphasised));
        for (int i = 0; i < m_columns.size(); ++i) {
            const QRect r = cellRect(i, y, m_rowHeight);
            p.drawText(r, alignmentOf(m_columns[i]),
                       p.fontMetrics().elidedText(cellText(row, m_columns[i]), Qt::ElideRight,
                                                  r.width()));
        }
        return y + m_rowHeight;
    }

    QString summaryText(const GridSummary &summary) const
    {
        const double value = m_grid.summaryValue(summary);
        // A count is written as a whole number, with no format applied.
        if (summary.kind == SummaryKind::Count)
            return QString::number(qint64(value));
        const DataSet *ds = m_model->dataSet();
        // The field is found by the summary's own field name when it has one, otherwise through
        // the column the summary sits under. It is -1 when neither is found, and then the value is
        // written with the plain 'g' formatting.
        const int f = !summary.field.isEmpty()
                          ? (ds ? ds->fieldIndex(summary.field) : -1)
                          : m_model->fieldColumn(m_grid.columnIndex(summary.column));
        const QString format = !summary.format.isEmpty() ? summary.format
                               : (ds && f >= 0)          ? ds->field(f).displayFormat
                                                         : QString();
        return format.isEmpty() ? turkish().toString(value, 'g', 15)
                                : formatFloat(format, value, turkish());
    }

    void drawFooter(int y)
    {
        QPainter &p = *m_painter;
        p.setPen(QPen(Qt::black, 2));
        // The 2-pixel rule and the step of 4 use the room that measure() reserves above the footer
        // row.
        p.drawLine(0, y + 1, width(), y + 1);
        y += 4;
        p.setFont(pdfFont(8, true));
        for (const GridSummary &s : m_grid.footerSummaries()) {
            const int at = m_columns.indexOf(m_grid.columnIndex(s.column));
            // A summary whose column is not visible is left out.
            if (at < 0)
                continue;
            p.drawText(cellRect(int(at), y, m_rowHeight), alignmentOf(m_columns[at]),
                       summaryText(s));
        }
    }

    void drawPageNumber(int page, int pages)
    {
        QPainter &p = *m_painter;
        p.setFont(pdfFont(8));
        p.setPen(Qt::darkGray);
        // m_writer.height() is the full printable height, so this band lies below height(), in the
        // space the measurement kept free of rows.
        p.drawText(QRect(0, m_writer.height() - m_pageFootHeight + 4, width(), m_pageFootHeight - 4),
                   Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Sayfa %1 / %2").arg(page).arg(pages));
        p.setPen(Qt::black);
    }

    const DataGrid &m_grid;
    const DataSetModel *m_model;
    const PdfHeading &m_heading;
    QPdfWriter &m_writer;
    const QList<int> m_columns;
    const std::vector<int> m_rows;
    QPainter *m_painter = nullptr;
    QList<int> m_x;
    std::vector<std::size_t> m_pageStarts;
    bool m_footerOwnPage = false;
    int m_rowHeight = 0;
    int m_headerHeight = 0;
    int m_pageFootHeight = 0;
};

} // namespace

int pdfPageCount(const DataGrid &grid, const PdfHeading &heading)
{
    // The writer is only measured against and never painted on. The constructor's page setup and
    // measurement are the same as in exportGridToPdf.
    QPdfWriter writer(QString{});
    return PdfTable(grid, heading, writer).pageCount();
}

bool exportGridToPdf(const DataGrid &grid, const QString &path, const PdfHeading &heading,
                     QString *error)
{
    // The text is stored only when the caller passed a pointer, and the lambda returns false so
    // that each failure is a single return.
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // The error is cleared first, so a success leaves no earlier text behind.
    if (error)
        error->clear();
    const QString target = path.trimmed();
    if (target.isEmpty())
        return fail(QStringLiteral("PDF dosyası için bir ad verilmedi."));
    // QSaveFile writes to a temporary file; the target is replaced only by commit().
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(QStringLiteral("PDF dosyası kaydedilemedi:\n%1\n%2")
                        .arg(QDir::toNativeSeparators(target), file.errorString()));
    }
    bool drawn = false;
    {
        QPdfWriter writer(&file);
        drawn = PdfTable(grid, heading, writer).draw();
    }
    if (!drawn) {
        // cancelWriting() discards the temporary file and leaves any existing target untouched.
        file.cancelWriting();
        return fail(QStringLiteral("PDF dosyası hazırlanamadı."));
    }
    if (!file.commit()) {
        return fail(QStringLiteral("PDF dosyası kaydedilemedi:\n%1\n%2")
                        .arg(QDir::toNativeSeparators(target), file.errorString()));
    }
    return true;
}

bool saveGridToPdfFile(const DataGrid &grid, const QString &file, const PdfHeading &heading)
{
    QString error;
    if (exportGridToPdf(grid, file, heading, &error))
        return true;
    // The failure is shown to the user, who has only an OK button, before false is returned.
    showMessageDialog(error, MessageError, OkButtonOnly, ButtonOk);
    return false;
}

} // namespace Mervak
