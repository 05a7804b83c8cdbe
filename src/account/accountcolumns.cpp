// SPDX-License-Identifier: LicenseRef-Mervak
#include "account/accountcolumns.h"

namespace Mervak {

namespace {

// Named flags so each col() call reads as words: Shown and Hidden fill the shown argument, Offered
// and Fixed the offered argument.
constexpr bool Shown = true;
constexpr bool Hidden = false;
constexpr bool Offered = true;
constexpr bool Fixed = false;

// Wide enough for "dd.MM.yyyy" with the cell margins, whatever share the weights give.
constexpr int DateColumnMinWidth = 88;

// Builds one column from UTF-8 literals. Fields not named here keep the defaults of GridColumn.
// The alignment defaults to an empty set, which is what every invoice-line column gets.
GridColumn col(const char *field, const char *caption, bool shown, bool offered, int weight,
               int width, Qt::Alignment alignment = {})
{
    // The byte strings are decoded into new QStrings here, so a caller may pass the constData() of
    // a temporary QByteArray that lives until the call returns.
    return {.field = QString::fromUtf8(field),
            .caption = QString::fromUtf8(caption),
            .weight = weight,
            .shown = shown,
            .offered = offered,
            .width = width,
            .alignment = alignment};
}

// Sets minWidth to 88. That is above the 84 that every date column here is designed at, so the
// minimum is what protects the date.
GridColumn dated(GridColumn c)
{
    c.minWidth = DateColumnMinWidth;
    return c;
}

// Only sets the fieldCaption flag. The columns marked this way here pass an empty caption.
GridColumn fieldCaptioned(GridColumn c)
{
    c.fieldCaption = true;
    return c;
}

// Wide enough for a short caption such as "%İnd1" beside its filter button.
constexpr int ShortCaptionMinWidth = 72;

// Raises minWidth to 72 for columns designed at 60, so a short caption keeps room beside its
// button.
GridColumn shortCaptioned(GridColumn c)
{
    c.minWidth = ShortCaptionMinWidth;
    return c;
}

// Switches the column kind to wrapped text. Width, weight and alignment stay as col() set them.
GridColumn wrapped(GridColumn c)
{
    c.kind = ColumnKind::WrappedText;
    return c;
}

constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment Centre = Qt::AlignCenter;

} // namespace

// Reads one statement row by the StatementField keys. The integer value is narrowed to int for
// documentId.
StatementLine readStatementLine(const GridRow &row)
{
    return {.documentId = int(row.intValue(StatementField::DocumentId)),
            .typeName = row.text(StatementField::TypeName)};
}

// CARINO and IDNO are hidden, fixed and carry weight 0, so they add nothing to the weight total of
// 122 shared by the other nine columns.
QList<GridColumn> statementColumns()
{
    // The weights follow the designed widths; the weight layout keeps every value whole.
    return {
        col("CARINO", "", Hidden, Fixed, 0, 84, Left),
        dated(col("TARIH", "Tarih", Shown, Offered, 8, 84, Left)),
        wrapped(col("TURADI", "Tür Adı", Shown, Offered, 20, 244, Left)),
        col("EVRAK", "Evrak No", Shown, Offered, 15, 180, Left),
        col("BORC", "Borç", Shown, Offered, 12, 130, Right),
        col("ALACAK", "Alacak", Shown, Offered, 12, 130, Right),
        col("KUR", "Kur", Shown, Offered, 5, 57, Left),
        col("BAKIYE", "Bakiye", Shown, Offered, 12, 130, Right),
        fieldCaptioned(col("D", "", Shown, Offered, 4, 51, Centre)),
        col("IDNO", "", Hidden, Fixed, 0, 84, Left),
        wrapped(col("ACIKLAMA", "Açıklama", Shown, Offered, 34, 404, Left)),
    };
}

// Builds 31 columns that a user may be offered, then appends 6 discount columns and 26 further
// columns. None of the appended 32 is offered, giving 63 in all.
QList<GridColumn> invoiceLineColumns()
{
    QList<GridColumn> columns = {
        // Shown, each beside the hidden columns it belongs with.
        col("OZELKOD", "Özel Kod", Hidden, Offered, 2, 120),
        col("BARKOD", "Barkod", Hidden, Offered, 3, 150),
        wrapped(col("OEMNO", "Oem No", Shown, Offered, 3, 150)),
        wrapped(col("STOKADI", "Açıklama", Shown, Offered, 5, 260)),
        wrapped(col("FINISHKOD", "Finish Kod", Shown, Offered, 3, 150)),
        wrapped(col("MARKA", "Marka", Shown, Offered, 2, 110)),
        wrapped(col("MODEL", "Model", Shown, Offered, 2, 110)),
        wrapped(col("ANAGRUP", "Ana Grup", Shown, Offered, 2, 110)),
        dated(col("STOKHAR_HAREKETTARIHI", "Tarih", Hidden, Offered, 2, 84)),
        col("STOKHAR_HAREKETTIPI2", "Türü", Hidden, Offered, 2, 120),
        col("EVRAKNO", "Evrak No", Hidden, Offered, 2, 120),
        col("BIRIM", "Birim", Shown, Offered, 1, 60),
        col("STOKHAR_MIKTAR", "Miktar", Shown, Offered, 1, 70),
        col("STOKHAR_TLBIRIMFIYATI", "Birim Fiyat", Shown, Offered, 2, 90),
        col("STOKHAR_TLTUTAR", "Tutar", Shown, Offered, 2, 90),
        shortCaptioned(col("STOKHAR_INDIRIM1", "%İnd1 ", Shown, Offered, 1, 60)),
        shortCaptioned(col("STOKHAR_INDIRIM2", "%İnd2", Shown, Offered, 1, 60)),
        shortCaptioned(col("KDV", "Kdv", Shown, Offered, 1, 60)),
        col("STOKHAR_TLVERGI", "Vergi", Hidden, Offered, 2, 90),
        col("STOKHAR_TOPLAMINDIRIM", "İndirim Tutarı", Shown, Offered, 2, 90),
        col("STOKHAR_TOPLAMMASRAF", "Masraf Toplamı", Shown, Offered, 2, 90),
        col("STOKHAR_NETTLBIRIMFIYATI", "Net Birim Fiyat", Shown, Offered, 2, 90),
        col("STOKHAR_NETTLTUTAR", "Net Tutar", Shown, Offered, 2, 90),
        col("IRSALIYEEVRAKNO", "İrsaliye No", Hidden, Offered, 2, 120),
        dated(col("STOKHAR_IRSTARIHI", "İrsaliye Tarihi", Hidden, Offered, 2, 84)),
        col("IRSALIYETIP2", "İrsaliye Tipi", Hidden, Offered, 2, 120),
        col("SATIRACIKLMASI", "Açıklama", Hidden, Offered, 3, 200),
        col("STOKHAR_SAAT", "Saat", Hidden, Offered, 1, 60),
        col("STOKHAR_VADE", "Vade(Gün)", Hidden, Offered, 1, 60),
        col("SIPARISEVRAKNO", "Sipariş EvrakNo", Hidden, Offered, 2, 120),
        dated(col("SIPARISTARIHI", "Sipariş Tarihi", Hidden, Offered, 2, 84)),
    };
    // Kept with the lines but never offered: foreign-currency, variant and key fields.
    for (int i = 3; i <= 8; ++i) {
        // For i = 3 this gives the field STOKHAR_INDIRIM3 and the caption "%İnd3", and so on up to
        // 8. Both are UTF-8 bytes, which col() decodes.
        const QByteArray field = "STOKHAR_INDIRIM" + QByteArray::number(i);
        const QByteArray caption = "%İnd" + QByteArray::number(i);
        columns.append(col(field.constData(), caption.constData(), Hidden, Fixed, 1, 60));
    }
    // Pairs of field and caption. An empty caption leaves the column without a caption of its own.
    const char *const notOffered[][2] = {
        {"STOKHAR_DOVIZBIRIMFIYATI", "Döviz Birim Fiyat"},
        {"STOKHAR_DOVIZVERGI", "Döviz Vergi"},
        {"STOKHAR_DOVIZTUTAR", "Döviz Tutar"},
        {"STOKHAR_PARTI", "Parti"},
        {"STOKHAR_BEDEN", "Beden"},
        {"STOKHAR_RENK", "Renk"},
        {"STOKHAR_MASRAF1", "%Masraf1"},
        {"STOKHAR_MASRAF2", "%Masraf2"},
        {"STOKHAR_DOVIZTOPLAMINDIRIM", "Döviz İndirim Tutar"},
        {"STOKHAR_DOVIZTOPLAMMASRAF", "Döviz Masraf Tutarı"},
        {"STOKHAR_NETDOVIZBIRIMFIYATI", "Net Döviz Birim Fiyat"},
        {"STOKHAR_NETDOVIZTUTAR", "Net Döviz Tutar"},
        {"STOKHAR_KURTL", "KurTL"},
        {"SATICIADI", "Satıcısı"},
        {"SIPARISTIPI", ""},
        {"IRSALIYETIPINO", ""},
        {"STOKCARIKOD", ""},
        {"SUBE_NO", ""},
        {"STOKHAR_CARINO", ""},
        {"KUR_KURSIMGE", ""},
        {"URETICIKODU", ""},
        {"DPKOD", ""},
        {"ENADI", ""},
        {"PKOD", ""},
        {"BELGENO", ""},
        {"IDNO", ""},
    };
    // Every entry gets the same weight 1 and width 84, whatever its content. They follow the
    // discount columns, in table order.
    for (const auto &c : notOffered)
        columns.append(col(c[0], c[1], Hidden, Fixed, 1, 84));
    return columns;
}

// The wrappers set different members (minWidth, kind and fieldCaption), so the order they are
// nested in does not change the result. Kur, KurTL and Döviz Tutar are the only fixed columns, and
// all three are hidden.
QList<GridColumn> collectionColumns()
{
    // No captions of their own: the server's field names, Turkish letters and blanks included.
    return {
        fieldCaptioned(dated(col("Tarih", "", Shown, Offered, 2, 84))),
        fieldCaptioned(col("Türü", "", Shown, Offered, 3, 120)),
        fieldCaptioned(col("Cins", "", Shown, Offered, 3, 120)),
        fieldCaptioned(col("EvrakNo", "", Hidden, Offered, 3, 120)),
        fieldCaptioned(dated(col("Vade", "", Shown, Offered, 2, 84))),
        fieldCaptioned(col("Tutar", "", Shown, Offered, 2, 100)),
        fieldCaptioned(col("Kur", "", Hidden, Fixed, 1, 50)),
        fieldCaptioned(col("KurTL", "", Hidden, Fixed, 1, 70)),
        fieldCaptioned(wrapped(col("Açıklama", "", Shown, Offered, 6, 300))),
        fieldCaptioned(col("Döviz Tutar", "", Hidden, Fixed, 2, 100)),
        fieldCaptioned(col("Ref", "", Hidden, Offered, 2, 120)),
        fieldCaptioned(col("Saat", "", Hidden, Offered, 1, 60)),
    };
}

} // namespace Mervak
