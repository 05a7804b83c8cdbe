// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "widgets/gridcolumn.h"

#include <QList>
#include <QString>

namespace Mervak {

// The account statement, one row per movement, in the server's order.
QList<GridColumn> statementColumns();
// The lines of one invoice in the invoice detail.
QList<GridColumn> invoiceLineColumns();
// The entries of one collection or payment; the headers show the server's field names.
QList<GridColumn> collectionColumns();

// The fields the program reads (the server's names; the columns above show more).
// A movement of the statement.
namespace StatementField {
inline constexpr QLatin1StringView CustomerNo{"CARINO"};
inline constexpr QLatin1StringView Date{"TARIH"};
inline constexpr QLatin1StringView Description{"ACIKLAMA"};
inline constexpr QLatin1StringView DocumentId{"IDNO"};
inline constexpr QLatin1StringView TypeName{"TURADI"};
inline constexpr QLatin1StringView Debit{"BORC"};
inline constexpr QLatin1StringView Credit{"ALACAK"};
inline constexpr QLatin1StringView Balance{"BAKIYE"}; // computed here, as is the marker
inline constexpr QLatin1StringView Marker{"D"};
} // namespace StatementField

// The totals row of an invoice.
namespace InvoiceTotalsField {
inline constexpr QLatin1StringView Total{"TOPLAM"};
inline constexpr QLatin1StringView Discount{"TOPLAMINDIRIM"};
inline constexpr QLatin1StringView Subtotal{"MATRAH"};
inline constexpr QLatin1StringView Tax{"KDVTUTAR"};
inline constexpr QLatin1StringView GrandTotal{"KDVDAHIL"};
} // namespace InvoiceTotalsField

// The facts of an invoice, repeated on each of its lines.
namespace InvoiceLineField {
inline constexpr QLatin1StringView Date{"STOKHAR_HAREKETTARIHI"};
inline constexpr QLatin1StringView Kind{"STOKHAR_HAREKETTIPI2"};
inline constexpr QLatin1StringView Representative{"SATICIADI"};
inline constexpr QLatin1StringView DocumentNo{"EVRAKNO"};
inline constexpr QLatin1StringView DueDays{"STOKHAR_VADE"};
inline constexpr QLatin1StringView OemNo{"OEMNO"};
inline constexpr QLatin1StringView Quantity{"STOKHAR_MIKTAR"};
} // namespace InvoiceLineField

// The lines of a collection.
namespace CollectionField {
inline constexpr QLatin1StringView Amount{"Tutar"};
} // namespace CollectionField

// A movement of the statement as a grid row shows it.
struct StatementLine
{
    int documentId = 0;
    QString typeName; // "Tediye", "Tahsilat", "...Fatura..." and others
};
// Zero and empty for no row.
StatementLine readStatementLine(const GridRow &row);

} // namespace Mervak
