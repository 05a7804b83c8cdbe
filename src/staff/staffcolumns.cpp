// SPDX-License-Identifier: LicenseRef-Mervak
#include "staff/staffcolumns.h"

#include <QHash>

namespace Mervak {

namespace {

// The captions of the server's field names, one per field for all staff grids, so that a
// customer code reads the same in the customer list and in the reports.
struct Caption
{
    // The server's field name, upper case: staffCaption upper-cases what it is asked for before
    // the lookup, so an entry written in lower case would never be found.
    const char *field;
    // Read with QString::fromUtf8, so letters such as ı, ş and Ö arrive whole; fromLatin1 would
    // split each into two wrong characters.
    const char *caption; // UTF-8
};
// Shared by every staff grid: a field that appears in several grids, such as CARINO, CARIKOD or
// NETTUTAR, is listed once. If a field were listed twice, QHash::insert in staffCaption would keep
// the later caption.
constexpr Caption Captions[] = {
    // Customers
    {"CARINO", "Cari No"},
    {"CARIKOD", "Cari Kodu"},
    {"CARIADI", "Cari Adı"},
    {"SATICISI", "Satıcısı"},
    {"TLBAKIYE", "TL Bakiye"},
    {"DURUM", "Durum"},
    {"OZELKOD", "Özel Kod"},
    {"KOD1", "Kod 1"},
    {"KOD2", "Kod 2"},
    {"KOD3", "Kod 3"},
    {"KOD4", "Kod 4"},
    {"KOD5", "Kod 5"},
    {"TEL1", "Telefon 1"},
    {"TEL2", "Telefon 2"},
    {"ILCE", "İlçe"},
    {"IL", "İl"},
    {"GSM", "Cep Telefonu"},
    {"SEPET", "Sepet"},
    {"YETKILI", "Yetkili"},
    {"INDIRIM", "İndirim %"},
    {"VADE", "Vade (Gün)"},
    {"VADEKONTROLGUN", "Vade Kontrol Günü"},
    {"VADEKONTROLAY", "Vade Kontrol Ayı"},
    {"VERGIDAIRESI", "Vergi Dairesi"},
    {"VERGINO", "Vergi No"},
    {"ADRES1", "Adres 1"},
    {"ADRES2", "Adres 2"},
    {"ANAGRUP", "Ana Grup"},
    {"ALTGRUP", "Alt Grup"},
    {"FAX1", "Faks 1"},
    {"FAX2", "Faks 2"},
    {"EMAIL", "E-posta"},
    // The customer's orders by state, as the state buttons name them
    {"ALINDI", "Yeni Alınan"},
    {"ONAYLANDI", "Onaylanan"},
    {"GORULDU", "Görülen"},
    {"HAZIRLANDI", "Hazırlanan"},
    {"PARCALIHAZIRLANDI", "Eksik Hazırlanan"},
    // Received orders
    {"SATICIADI", "Satıcı Adı"},
    {"TARIH", "Tarih"},
    {"IDNO", "Sipariş No"},
    {"VERGI", "Vergi"},
    {"NETTUTAR", "Net Tutar"},
    {"TUTAR", "Tutar"},
    {"KUR", "Döviz"},
    {"KURTL", "Kur (TL)"},
    {"VERENIDNO", "Veren No"},
    {"KARGO", "Kargo Türü"},
    {"TESLIM", "Teslim Şekli"},
    {"VEREN", "Siparişi Veren"},
    {"KARGOADI", "Kargo Firması"},
    // Sold items
    {"BARKOD", "Barkod"},
    {"KOD", "Stok Kodu"},
    {"ADI", "Stok Adı"},
    {"DEPARTMAN", "Departman"},
    {"MIKTAR", "Miktar"},
    {"TLVERGI", "TL Vergi"},
};

// Fills a GridColumn for one field and takes its caption from the table above; a field missing
// from it gets an empty caption. For example, column("CARIADI", true, 3) gives caption "Cari Adı",
// shown, weight 3.
GridColumn column(const char *field, bool shown = true, int weight = 1)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = staffCaption(c.field);
    c.shown = shown;
    c.weight = weight;
    return c;
}

} // namespace

QString staffCaption(const QString &field)
{
    // Built once, on the first call, as a function-local static; C++ makes that first
    // initialisation run only once even if several threads call at the same time.
    static const QHash<QString, QString> captions = [] {
        QHash<QString, QString> table;
        for (const Caption &c : Captions)
            table.insert(QString::fromLatin1(c.field), QString::fromUtf8(c.caption));
        return table;
    }();
    // The field is upper-cased first, so "carikod" and "CariKod" both find "Cari Kodu".
    // QHash::value returns an empty QString for an unknown field.
    return captions.value(field.toUpper());
}

QList<GridColumn> customerColumns()
{
    // Columns in display order. A weight is a share of the spare width: CARIADI's 3 against
    // CARIKOD's 1 makes the name three times as wide when the grid shares its width by weight.
    QList<GridColumn> columns{column("CARINO", false),    column("CARIKOD", true),
                              column("CARIADI", true, 3), column("SATICISI", true, 2),
                              column("TLBAKIYE", true),   column("DURUM", true),
                              column("OZELKOD", false)};
    // Extra customer fields that start hidden; they keep this order among themselves.
    for (const char *field :
         {"KOD1", "KOD2", "KOD3", "KOD4", "KOD5", "TEL1", "TEL2", "ILCE", "IL", "GSM"})
        columns << column(field, false);
    columns << column("SEPET", true);
    for (const char *field :
         {"YETKILI", "INDIRIM", "VADE", "VADEKONTROLGUN", "VADEKONTROLAY", "VERGIDAIRESI",
          "VERGINO", "ADRES1", "ADRES2", "ANAGRUP", "ALTGRUP", "FAX1", "FAX2", "EMAIL"})
        columns << column(field, false);
    // The order-state counts come last and are shown, one column per state.
    for (const char *field : {"ALINDI", "ONAYLANDI", "GORULDU", "HAZIRLANDI", "PARCALIHAZIRLANDI"})
        columns << column(field, true);
    return columns;
}

QList<GridColumn> receivedOrderColumns()
{
    // Here DURUM and KARGOADI are weighted 2; the customer grid weights DURUM 1. The same field
    // names keep the same captions as in the customer grid.
    return {column("SATICIADI", false),
            column("TARIH"),
            column("IDNO", false),
            column("VERGI"),
            column("NETTUTAR"),
            column("TUTAR"),
            column("CARINO", false),
            column("KUR", false),
            column("KURTL", false),
            column("VERENIDNO", false),
            column("KARGO"),
            column("TESLIM"),
            column("VEREN"),
            column("CARIKOD"),
            column("CARIADI", true, 3),
            column("DURUM", true, 2),
            column("KARGOADI", true, 2)};
}

QList<GridColumn> soldItemColumns()
{
    // Every sold-item column is shown, and only the stock name gets extra weight.
    return {column("BARKOD"), column("KOD"),      column("ADI", true, 3), column("DEPARTMAN"),
            column("MIKTAR"), column("NETTUTAR"), column("TLVERGI"),      column("TUTAR")};
}

} // namespace Mervak
