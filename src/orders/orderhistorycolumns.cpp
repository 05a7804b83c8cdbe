// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/orderhistorycolumns.h"

namespace Mervak {

namespace {

// Named values for col's two flags, so each row of a column list reads as shown or hidden and
// offered or fixed instead of two bare bools.
constexpr bool Shown = true;
constexpr bool Hidden = false;
constexpr bool Offered = true;
constexpr bool Fixed = false;

// Field names are plain Latin-1, while captions are read as UTF-8 because they hold Turkish
// letters such as "ş". The designated initializers must keep GridColumn's declaration order, and
// every member not named keeps its default.
GridColumn col(const char *field, const char *caption, bool shown, bool offered, int weight,
               int width, ColumnKind kind = ColumnKind::Text)
{
    return {.field = QString::fromLatin1(field),
            .caption = QString::fromUtf8(caption),
            .weight = weight,
            .shown = shown,
            .offered = offered,
            .kind = kind,
            .width = width};
}

// Sets the fieldCaption flag. In these lists only the KDV columns use it, and their own caption is
// empty.
GridColumn fieldCaptioned(GridColumn c)
{
    c.fieldCaption = true;
    return c;
}

// Wide enough for "dd.MM.yyyy" with the cell margins, whatever share the weights give.
constexpr int DateColumnMinWidth = 88;

// Raises only the minimum width. The column keeps its weight, so it still grows with the others
// but never drops below 88 px.
GridColumn dated(GridColumn c)
{
    c.minWidth = DateColumnMinWidth;
    return c;
}

} // namespace

// Every weight is zero, so the widths given here are the starting widths. The two note columns
// wrap their text and start 3588 px wide.
QList<GridColumn> previousOrderColumns()
{
    // No weights: the list is best-fitted after each load.
    return {
        col("CARINO", "", Hidden, Fixed, 0, 84),
        col("IDNO", "Sipariş No", Shown, Offered, 0, 74),
        col("TARIH", "Tarih", Shown, Offered, 0, 84),
        col("KUR", "Kur", Hidden, Fixed, 0, 44),
        col("KURTL", "Kur TL", Hidden, Fixed, 0, 84),
        col("VERENIDNO", "", Hidden, Fixed, 0, 84),
        col("KARGO", "Kargo Türü", Shown, Offered, 0, 177),
        col("TESLIM", "Teslim", Shown, Offered, 0, 191),
        col("VEREN", "Veren", Shown, Offered, 0, 220),
        col("CARIKOD", "Cari Kod", Hidden, Offered, 0, 204),
        col("CARIADI", "Cari Adı", Hidden, Offered, 0, 404),
        col("VERGI", "Vergi Tutarı", Shown, Offered, 0, 109),
        col("NETTUTAR", "Net Tutar", Shown, Offered, 0, 104),
        col("TUTAR", "Tutar", Shown, Offered, 0, 106),
        col("DURUM", "Durum", Shown, Offered, 0, 704),
        col("KARGOADI", "Kargo Adı", Shown, Offered, 0, 354),
        col("VERENINNOTU", "Verenin Notu", Shown, Offered, 0, 3588, ColumnKind::WrappedText),
        col("ALANNOTU", "Alanın Notu", Shown, Offered, 0, 3588, ColumnKind::WrappedText),
    };
}

// Of the shown columns, the item name weighs 3, the three codes and the discount text weigh 2
// each, and the rest weigh 1. That is a total of 22 over the sixteen shown columns, so the item
// name counts 3 of those 22 when the width is shared. VERILISTARIHI, MIKTAR and KALAN carry the
// dialog's footer summaries.
QList<GridColumn> orderLineColumns()
{
    return {
        dated(col("VERILISTARIHI", "Sipariş Tarihi", Shown, Offered, 1, 84)),
        col("SIRANO", "", Hidden, Fixed, 0, 84),
        col("SIPARISNO", "Sipariş No", Hidden, Offered, 0, 84),
        col("CARINO", "", Hidden, Fixed, 0, 84),
        dated(col("TARIH", "Tarih", Hidden, Offered, 1, 84)),
        col("AKTAR", "", Hidden, Fixed, 0, 84),
        col("STOKNO", "", Hidden, Fixed, 0, 84),
        col("BARKOD", "Barkod", Shown, Offered, 2, 196, ColumnKind::WrappedText),
        col("FINISHKOD", "FinishKod", Shown, Offered, 2, 169, ColumnKind::WrappedText),
        col("OEMNO", "OEMNo", Shown, Offered, 2, 178, ColumnKind::WrappedText),
        col("STOKADI", "Stok Açıklama", Shown, Offered, 3, 291, ColumnKind::WrappedText),
        col("MIKTAR", "Miktar", Shown, Offered, 1, 84),
        col("BIRIMFIYAT", "Birim Fiyat", Shown, Offered, 1, 84),
        col("TUTAR", "Tutar", Shown, Offered, 1, 84),
        col("INDIRIMYAZI", "İn.Oranı%", Shown, Offered, 2, 84, ColumnKind::CentredLabel),
        col("INDIRIMORANI1", "İn.Oranı%", Hidden, Offered, 1, 84),
        col("INDIRIMORANI2", "", Hidden, Offered, 1, 84),
        col("INDIRIMORANI3", "", Hidden, Offered, 1, 84),
        col("INDIRIMORANI4", "", Hidden, Offered, 1, 84),
        col("INDIRIMTUTAR", "İndirim Tutar", Hidden, Fixed, 1, 84),
        col("NETBIRIMFIYAT", "Net Fiyat", Shown, Offered, 1, 84),
        fieldCaptioned(col("KDV", "", Shown, Offered, 1, 84)),
        col("VERGITUTARI", "Vergi Tutarı", Shown, Offered, 1, 84),
        col("NETTUTAR", "Net Tutar", Shown, Offered, 1, 84),
        col("KUR", "Kur", Hidden, Offered, 1, 44),
        col("KURTL", "", Hidden, Fixed, 1, 84),
        col("VERENIDNO", "", Hidden, Fixed, 1, 84),
        col("SAAT", "Saat", Hidden, Offered, 1, 84),
        col("TESLIMID", "", Hidden, Fixed, 1, 84),
        col("KARGOID", "", Hidden, Fixed, 1, 84),
        col("ACIKLAMA", "Açıklama", Hidden, Offered, 1, 84),
        col("IDNO", "", Hidden, Fixed, 1, 84),
        col("VERENSIRANO", "", Hidden, Fixed, 1, 84),
        col("VEREN", "Veren", Shown, Offered, 1, 133),
        col("CARIKOD", "Cari Kod", Hidden, Fixed, 1, 204),
        col("CARIADI", "Cari Adı", Hidden, Fixed, 1, 404),
        col("OEM1", "", Hidden, Offered, 1, 244),
        col("OEM2", "", Hidden, Offered, 1, 244),
        col("OEM3", "", Hidden, Offered, 1, 244),
        col("OEM4", "", Hidden, Offered, 1, 244),
        col("STOK_STOKNO", "", Hidden, Fixed, 1, 84),
        col("URETICIKODU", "", Hidden, Fixed, 1, 404),
        col("DIGERADI", "", Hidden, Offered, 1, 404),
        col("DPKOD", "", Hidden, Offered, 1, 404),
        col("MARKA", "Marka", Hidden, Offered, 1, 404),
        col("MODEL", "Model", Hidden, Offered, 1, 404),
        col("ANAGRUP", "Ana Grup", Hidden, Offered, 1, 404),
        col("OZELKOD", "Özel Kod", Hidden, Offered, 1, 204),
        col("PKOD", "", Hidden, Offered, 1, 404),
        col("TESLIM", "", Hidden, Fixed, 0, 354),
        col("KARGO", "", Hidden, Fixed, 0, 354),
        col("TESLIMEDILEN", "Teslim Edilen", Shown, Offered, 1, 74),
        col("KALAN", "Kalan Bakiye", Shown, Offered, 1, 74),
    };
}

// Follows the run of orderLineColumns, but with no CARINO column, SIPARISNO fixed, ILKFIYAT added
// hidden, OEM3 before OEM2, and six more columns at the end.
QList<GridColumn> balanceColumns()
{
    // A second column on the field IDNO. Its name is set to BalanceSecondOrderNoKey so the two
    // IDNO columns can be told apart even though they share the field.
    GridColumn secondOrderNo = col("IDNO", "", Hidden, Fixed, 0, 84);
    secondOrderNo.name = QString::fromLatin1(BalanceSecondOrderNoKey);
    // The status is drawn as a picture, centred in its cell, and is the only shown column of the
    // tail.
    GridColumn status = col("DURUM", "Durum", Shown, Offered, 1, 74, ColumnKind::StatusPicture);
    status.alignment = Qt::AlignCenter;
    return {
        dated(col("VERILISTARIHI", "Sipariş Tarihi", Shown, Offered, 1, 84)),
        col("SIRANO", "", Hidden, Fixed, 0, 84),
        col("SIPARISNO", "Sipariş No", Hidden, Fixed, 0, 84),
        dated(col("TARIH", "Tarih", Hidden, Offered, 1, 84)),
        col("AKTAR", "", Hidden, Fixed, 0, 84),
        col("STOKNO", "", Hidden, Fixed, 0, 84),
        col("BARKOD", "Barkod", Shown, Offered, 2, 196, ColumnKind::WrappedText),
        col("FINISHKOD", "FinishKod", Shown, Offered, 2, 169, ColumnKind::WrappedText),
        col("OEMNO", "OEMNo", Shown, Offered, 2, 178, ColumnKind::WrappedText),
        col("STOKADI", "Stok Açıklama", Shown, Offered, 3, 291, ColumnKind::WrappedText),
        col("MIKTAR", "Miktar", Shown, Offered, 1, 84),
        col("BIRIMFIYAT", "Birim Fiyat", Shown, Offered, 1, 84),
        col("ILKFIYAT", "İlk Fiyat", Hidden, Fixed, 1, 84),
        col("TUTAR", "Tutar", Shown, Offered, 1, 84),
        col("INDIRIMYAZI", "İn.Oranı%", Shown, Offered, 2, 84, ColumnKind::CentredLabel),
        col("INDIRIMORANI1", "İn.Oranı%", Hidden, Offered, 1, 84),
        col("INDIRIMORANI2", "", Hidden, Offered, 1, 84),
        col("INDIRIMORANI3", "", Hidden, Offered, 1, 84),
        col("INDIRIMORANI4", "", Hidden, Offered, 1, 84),
        col("INDIRIMTUTAR", "İndirim Tutar", Hidden, Fixed, 1, 84),
        col("NETBIRIMFIYAT", "Net Fiyat", Shown, Offered, 1, 84),
        fieldCaptioned(col("KDV", "", Shown, Offered, 1, 84)),
        col("VERGITUTARI", "Vergi Tutarı", Shown, Offered, 1, 84),
        col("NETTUTAR", "Net Tutar", Shown, Offered, 1, 84),
        col("KUR", "Kur", Hidden, Offered, 1, 44),
        col("KURTL", "", Hidden, Fixed, 1, 84),
        col("VERENIDNO", "", Hidden, Fixed, 1, 84),
        col("SAAT", "Saat", Hidden, Offered, 1, 84),
        col("TESLIMID", "", Hidden, Fixed, 1, 84),
        col("KARGOID", "", Hidden, Fixed, 1, 84),
        col("ACIKLAMA", "Açıklama", Hidden, Offered, 1, 84),
        col("IDNO", "", Hidden, Fixed, 1, 84),
        col("VERENSIRANO", "", Hidden, Fixed, 1, 84),
        col("VEREN", "Veren", Shown, Offered, 1, 133),
        col("CARIKOD", "Cari Kod", Hidden, Fixed, 1, 204),
        col("CARIADI", "Cari Adı", Hidden, Fixed, 1, 404),
        col("OEM1", "", Hidden, Offered, 1, 244),
        col("OEM3", "", Hidden, Offered, 1, 244),
        col("OEM2", "", Hidden, Offered, 1, 244),
        col("OEM4", "", Hidden, Offered, 1, 244),
        col("STOK_STOKNO", "", Hidden, Fixed, 1, 84),
        col("URETICIKODU", "", Hidden, Fixed, 1, 404),
        col("DIGERADI", "", Hidden, Offered, 1, 404),
        col("DPKOD", "", Hidden, Offered, 1, 404),
        col("MARKA", "Marka", Hidden, Offered, 1, 404),
        col("MODEL", "Model", Hidden, Offered, 1, 404),
        col("ANAGRUP", "Ana Grup", Hidden, Offered, 1, 404),
        col("OZELKOD", "Özel Kod", Hidden, Offered, 1, 204),
        col("PKOD", "", Hidden, Offered, 1, 404),
        col("TESLIM", "", Hidden, Fixed, 0, 354),
        col("KARGO", "", Hidden, Fixed, 0, 354),
        col("TESLIMEDILEN", "Teslim Edilen", Shown, Offered, 1, 74),
        col("KALAN", "Kalan Bakiye", Shown, Offered, 1, 74),
        secondOrderNo,
        col("STOKHAR_NO", "", Hidden, Fixed, 0, 84),
        col("ELDEKI", "Eldeki", Hidden, Fixed, 1, 74),
        status,
        col("ALINANSIPARIS", "", Hidden, Fixed, 1, 84),
        col("VERILENSIPARIS", "", Hidden, Fixed, 1, 84),
    };
}

QList<GridColumn> orderMovementColumns()
{
    QList<GridColumn> columns;
    // Each column is copied, so the changes below never touch balanceColumns. Matching is by
    // field, so both IDNO columns pass through unchanged, the renamed second one included.
    for (GridColumn c : balanceColumns()) {
        // Dropping INDIRIMYAZI removes the shown discount text. The next step shows INDIRIMORANI1,
        // which carries the same caption, in its place.
        if (c.field == QLatin1String("INDIRIMYAZI") || c.field == QLatin1String("INDIRIMORANI4"))
            continue;
        if (c.field == QLatin1String("INDIRIMORANI1"))
            c.shown = true;
        // Rates 2 and 3 stay hidden and become fixed instead of offered.
        if (c.field == QLatin1String("INDIRIMORANI2") || c.field == QLatin1String("INDIRIMORANI3"))
            c.offered = false;
        columns.append(c);
    }
    return columns;
}

} // namespace Mervak
