// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

namespace Mervak {

class DataSet;
class GridRow;

// The cargo companies of a cargo type (KargolarVer), the server's names.
namespace CargoCompanyField {
inline constexpr QLatin1StringView Id{"SIRANO"};
inline constexpr QLatin1StringView Name{"ADI"};
inline constexpr QLatin1StringView Notice{"UYARI"};
} // namespace CargoCompanyField

// The order number of a row of the earlier orders list; 0 for no row.
int previousOrderNo(const GridRow &row);

// An open balance line, or a line of the order movements (fields: OrderLineField).
struct BalanceLine
{
    int orderNo = 0;
    int itemNo = 0;
    int lineNo = 0;
    int movementNo = 0;
    QString barkod;
    QString itemName;    // STOKADI
    QString description; // ACIKLAMA
    QString finishCode;
    QString brand;
    QString model;
    QString onHand; // as shown
    double ordered = 0.0;
    double delivered = 0.0;
    double balance = 0.0;
    double unitPrice = 0.0;
    double discountRate = 0.0;
    double vatRate = 0.0;
};

// The line a grid row shows; zeros and empty texts for no row or a missing field.
BalanceLine readBalanceLine(const GridRow &row);

} // namespace Mervak
