// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>
#include <QStringList>

namespace Mervak {

class DataGrid;

// What a PDF shows above the grid's table.
struct PdfHeading
{
    QString title;     // large, on the first page and small on the next ones
    QStringList lines; // under the title on the first page: whose list, which period
    bool landscape = true;
};

/*!
    Writes a grid as an A4 PDF, the printable twin of the Excel export: the visible columns
    with their captions and shares of the width, every row the grid shows in its order
    (emphasised rows in bold), the footer summaries, the table header repeated on every page
    and "Sayfa n / m" at the foot of each.

    Numbers and dates are written in Turkish notation (1.234,56 and dd.MM.yyyy) whatever the
    machine's locale: the document goes to the distributor and the accountant as it is. The
    file is written through a temporary file, so a failure leaves no half-written PDF. On
    failure \a error gets a Turkish text for the user.
*/
bool exportGridToPdf(const DataGrid &grid, const QString &path, const PdfHeading &heading,
                     QString *error = nullptr);
// The export for a name already chosen (askSaveFileName); false after showing the failure.
bool saveGridToPdfFile(const DataGrid &grid, const QString &file, const PdfHeading &heading);

// How many pages exportGridToPdf writes for the grid as it is now.
int pdfPageCount(const DataGrid &grid, const PdfHeading &heading);

} // namespace Mervak
