// SPDX-License-Identifier: LicenseRef-Mervak
#include "store/sqlstore.h"

#include "store/sqldialect.h"
#include "store/sqlstore_p.h"

#include <cmath>

namespace Mervak::Server {

using Sql::Column;
using Sql::Query;
using Sql::Table;
using Sql::Transaction;

namespace {

// The three shapes of line table that lineTable can build. Basket lines are read through
// kBasketSelect. Order lines and balance lines share kOrderLineSelect, and they differ only in the
// extra columns lineColumns adds and writeLineRow fills. lineTable receives the kind as a plain
// int and casts it to this enum.
enum LineKind { BasketLines, OrderLines, BalanceLines };

// Columns 0..39 are the same for basket and order lines; order lines add 40 onwards.
const QString kLineItemColumns = QStringLiteral(
    "i.code, i.name, i.other_name, i.barcode, i.oem1, i.oem2, i.oem3, i.oem4, i.oem_no, "
    "i.finish_code, i.maker_code, i.dp_code, i.p_code, i.special_code, i.brand, i.model, "
    "i.main_group, i.stock, i.supplier_ordered, i.supply_status, i.box_quantity, "
    "c.code, c.name, u.name ");

// Result positions used by writeLineRow: 0 sirano, 1 carino, 2 stokno, 3 quantity, 4 unit price, 5
// VAT rate, 6 to 9 the four discount rates, 10 campaign, 11 to 15 the stored amounts, 16 selected,
// 17 entering user (0 when none) and 18 entry time. kLineItemColumns then fills 19 to 42, with
// item stock at 36 and customer code, customer name and user name at 40 to 42. The text ends with
// a space so lineTable can append "WHERE" directly.
const QString kBasketSelect
    = QStringLiteral(
          "SELECT b.sirano, b.carino, b.stokno, b.quantity, b.unit_price, b.vat_rate, b.ind1, "
          "b.ind2, b.ind3, b.ind4, b.campaign, b.amount, b.discount_amount, b.net_unit_price, "
          "b.net_amount, b.vat_amount, b.selected, COALESCE(b.entered_by, 0), b.entered_at, ")
      + kLineItemColumns
      + QStringLiteral(
          "FROM basket_lines b JOIN items i ON i.stokno = b.stokno "
          "JOIN customers c ON c.carino = b.carino LEFT JOIN users u ON u.id = b.entered_by ");

// Positions 0 to 42 follow kBasketSelect's order so that writeLineRow can read both with one set
// of indexes; here the basket line number sits at 0 and a constant 1 fills the selected slot.
// After that come 43 line id, 44 order number, 45 delivered, 46 closed, 47 first price, 48 order
// time, 49 and 50 the delivery and cargo type ids, 51 and 52 their names and 53 the order state.
// Position 54 is this item's open quantity over every customer's unclosed lines: lines of 10 with
// 4 delivered and of 5 with none give 6 + 5 = 11.
const QString kOrderLineSelect
    = QStringLiteral(
          "SELECT l.basket_sirano, l.carino, l.stokno, l.quantity, l.unit_price, l.vat_rate, "
          "l.ind1, "
          "l.ind2, l.ind3, l.ind4, l.campaign, l.amount, l.discount_amount, l.net_unit_price, "
          "l.net_amount, l.vat_amount, 1, COALESCE(l.entered_by, 0), l.entered_at, ")
      + kLineItemColumns
      + QStringLiteral(
          ", l.id, l.idno, l.delivered, l.closed, l.first_price, o.created_at, o.delivery_type_id, "
          "o.cargo_type_id, dt.name, ct.name, o.state, "
          "(SELECT COALESCE(SUM(x.quantity - x.delivered), 0) FROM order_lines x "
          " WHERE x.stokno = l.stokno AND x.closed = 0 AND x.quantity > x.delivered) "
          "FROM order_lines l JOIN orders o ON o.idno = l.idno "
          "JOIN items i ON i.stokno = l.stokno JOIN customers c ON c.carino = l.carino "
          "LEFT JOIN users u ON u.id = l.entered_by "
          "LEFT JOIN delivery_types dt ON dt.id = o.delivery_type_id "
          "LEFT JOIN cargo_types ct ON ct.id = o.cargo_type_id ");

// These columns are shared by all three line kinds. lineColumns puts SEC before them for baskets
// and appends each kind's own columns after them. writeLineRow fills cells by name, so the order
// here only sets the column order of the returned table. Columns it leaves unset for a kind, such
// as IDNO, SIPARISNO, TESLIMID and KARGOID in basket rows, keep whatever the Table holds for a
// cell never set.
const Column kCommonLineColumns[] = {
    {u"VERILISTARIHI", FieldType::Date},
    {u"SIRANO", FieldType::Integer},
    {u"SIPARISNO", FieldType::Integer},
    {u"CARINO", FieldType::Integer},
    {u"TARIH", FieldType::Date},
    {u"AKTAR", FieldType::Integer},
    {u"STOKNO", FieldType::Integer},
    {u"BARKOD", FieldType::String, 50},
    {u"FINISHKOD", FieldType::String, 50},
    {u"OEMNO", FieldType::String, 50},
    {u"STOKADI", FieldType::String, 100},
    {u"MIKTAR", FieldType::Float},
    {u"BIRIMFIYAT", FieldType::Float},
    {u"TUTAR", FieldType::Float},
    {u"INDIRIMYAZI", FieldType::String, 30},
    {u"INDIRIMORANI1", FieldType::Float},
    {u"INDIRIMORANI2", FieldType::Float},
    {u"INDIRIMORANI3", FieldType::Float},
    {u"INDIRIMORANI4", FieldType::Float},
    {u"INDIRIMTUTAR", FieldType::Float},
    {u"NETBIRIMFIYAT", FieldType::Float},
    {u"KDV", FieldType::Float},
    {u"VERGITUTARI", FieldType::Float},
    {u"NETTUTAR", FieldType::Float},
    {u"KDVLITUTAR", FieldType::Float},
    {u"KUR", FieldType::String, 5},
    {u"KURTL", FieldType::Float},
    {u"VERENIDNO", FieldType::Integer},
    {u"SAAT", FieldType::String, 8},
    {u"TESLIMID", FieldType::Integer},
    {u"KARGOID", FieldType::Integer},
    {u"ACIKLAMA", FieldType::String, 100},
    {u"IDNO", FieldType::Integer},
    {u"VERENSIRANO", FieldType::Integer},
    {u"VEREN", FieldType::String, 50},
    {u"CARIKOD", FieldType::String, 25},
    {u"CARIADI", FieldType::String, 100},
    {u"OEM1", FieldType::String, 50},
    {u"OEM2", FieldType::String, 50},
    {u"OEM3", FieldType::String, 50},
    {u"OEM4", FieldType::String, 50},
    {u"STOK_STOKNO", FieldType::Integer},
    {u"URETICIKODU", FieldType::String, 50},
    {u"DIGERADI", FieldType::String, 100},
    {u"DPKOD", FieldType::String, 50},
    {u"MARKA", FieldType::String, 50},
    {u"MODEL", FieldType::String, 100},
    {u"ANAGRUP", FieldType::String, 50},
    {u"OZELKOD", FieldType::String, 50},
    {u"PKOD", FieldType::String, 50},
    {u"OZELKOD1", FieldType::Integer},
    {u"KALAN", FieldType::Float},
};

// Basket tables are SEC, the common columns, then DURUM. Order tables are the common columns
// followed by TESLIM, KARGO, TESLIMEDILEN, SIPARISDURUMU and STOKHAR_NO. Balance tables put
// ILKFIYAT straight after the common columns, then those five, then ELDEKI, DURUM, ALINANSIPARIS
// and VERILENSIPARIS. writeLineRow sets cells by these names, so the two functions have to change
// together.
std::vector<Column> lineColumns(LineKind kind)
{
    std::vector<Column> columns;
    if (kind == BasketLines)
        columns.push_back({u"SEC", FieldType::Integer});
    columns.insert(columns.end(), std::begin(kCommonLineColumns), std::end(kCommonLineColumns));
    // The basket branch returns here, so none of the order columns below ever reach a basket
    // table.
    if (kind == BasketLines) {
        columns.push_back({u"DURUM", FieldType::Integer});
        return columns;
    }
    if (kind == BalanceLines)
        columns.push_back({u"ILKFIYAT", FieldType::Float});
    columns.push_back({u"TESLIM", FieldType::String, 50});
    columns.push_back({u"KARGO", FieldType::String, 50});
    columns.push_back({u"TESLIMEDILEN", FieldType::Float});
    columns.push_back({u"SIPARISDURUMU", FieldType::String, 30});
    columns.push_back({u"STOKHAR_NO", FieldType::Integer});
    if (kind == BalanceLines) {
        columns.push_back({u"ELDEKI", FieldType::Float});
        columns.push_back({u"DURUM", FieldType::Integer});
        columns.push_back({u"ALINANSIPARIS", FieldType::Float});
        columns.push_back({u"VERILENSIPARIS", FieldType::Float});
    }
    return columns;
}

// Appends one row to t from the row q is currently on, so q must already have been advanced by
// next(). Positions are read from kBasketSelect or kOrderLineSelect, as kind says. Basket and
// order rows share the first block; after that, kind decides what TARIH, KALAN and DURUM mean.
void writeLineRow(Table &t, const Query &q, LineKind kind)
{
    const int row = t.addRow();
    // The entry time gives both the VERILISTARIHI date and the SAAT text below, and for basket
    // rows it also gives TARIH.
    const QDateTime entered = q.toStamp(18);
    const Discounts rates{q.toDouble(6), q.toDouble(7), q.toDouble(8), q.toDouble(9)};
    const int userId = q.toInt(17);
    const double stock = q.toDouble(36);
    // Stock status is worked out from item stock, the supplier-ordered amount at 37 and the supply
    // status at 38. It is written only as DURUM, which exists in basket and balance rows but not
    // in plain order rows.
    const int status = stockStatus(stock, q.toDouble(37), q.toInt(38));

    if (kind == BasketLines)
        t.set(row, u"SEC", q.toInt(16));
    t.set(row, u"VERILISTARIHI", entered.date());
    t.set(row, u"SIRANO", q.toInt(0));
    t.set(row, u"CARINO", q.toInt(1));
    // AKTAR is written as 0 for every kind.
    t.set(row, u"AKTAR", 0);
    t.set(row, u"STOKNO", q.toInt(2));
    // STOK_STOKNO repeats STOKNO so that both column names carry the item number.
    t.set(row, u"STOK_STOKNO", q.toInt(2));
    t.set(row, u"MIKTAR", q.toDouble(3));
    t.set(row, u"BIRIMFIYAT", q.toDouble(4));
    t.set(row, u"KDV", q.toDouble(5));
    t.set(row, u"INDIRIMORANI1", rates[0]);
    t.set(row, u"INDIRIMORANI2", rates[1]);
    t.set(row, u"INDIRIMORANI3", rates[2]);
    t.set(row, u"INDIRIMORANI4", rates[3]);
    // INDIRIMYAZI holds discountText's text form of the four rates, next to the numeric rates
    // above.
    t.set(row, u"INDIRIMYAZI", discountText(rates));
    t.set(row, u"TUTAR", q.toDouble(11));
    t.set(row, u"INDIRIMTUTAR", q.toDouble(12));
    t.set(row, u"NETBIRIMFIYAT", q.toDouble(13));
    t.set(row, u"NETTUTAR", q.toDouble(14));
    t.set(row, u"VERGITUTARI", q.toDouble(15));
    // KDVLITUTAR is not read from the database. It is the net amount plus the VAT amount, passed
    // through cents: a net of 100.00 with 20.00 VAT gives 120.00.
    t.set(row, u"KDVLITUTAR", cents(q.toDouble(14) + q.toDouble(15)));
    // Lines carry no currency of their own, so every row is shown in TL at a rate of 1.
    t.set(row, u"KUR", QStringLiteral("TL"));
    t.set(row, u"KURTL", 1.0);
    // Both user columns get the same id, which is 0 when the line has no entering user because of
    // the COALESCE in the select.
    t.set(row, u"VERENIDNO", userId);
    t.set(row, u"VERENSIRANO", userId);
    t.set(row, u"SAAT", entered.time().toString(QStringLiteral("HH:mm:ss")));
    t.set(row, u"BARKOD", q.toString(22));
    // STOKADI and ACIKLAMA both carry the item name from position 20.
    t.set(row, u"STOKADI", q.toString(20));
    t.set(row, u"ACIKLAMA", q.toString(20));
    t.set(row, u"DIGERADI", q.toString(21));
    t.set(row, u"OEM1", q.toString(23));
    t.set(row, u"OEM2", q.toString(24));
    t.set(row, u"OEM3", q.toString(25));
    t.set(row, u"OEM4", q.toString(26));
    t.set(row, u"OEMNO", q.toString(27));
    t.set(row, u"FINISHKOD", q.toString(28));
    t.set(row, u"URETICIKODU", q.toString(29));
    t.set(row, u"DPKOD", q.toString(30));
    t.set(row, u"PKOD", q.toString(31));
    t.set(row, u"OZELKOD", q.toString(32));
    t.set(row, u"MARKA", q.toString(33));
    t.set(row, u"MODEL", q.toString(34));
    t.set(row, u"ANAGRUP", q.toString(35));
    // OZELKOD1 is read from position 39, the item's box_quantity.
    t.set(row, u"OZELKOD1", q.toInt(39));
    t.set(row, u"CARIKOD", q.toString(40));
    t.set(row, u"CARIADI", q.toString(41));
    t.set(row, u"VEREN", q.toString(42));

    // In basket rows TARIH is the entry day and KALAN is the item's stock on hand. In order rows,
    // below, the same columns hold the order's creation day and the quantity still to deliver.
    if (kind == BasketLines) {
        t.set(row, u"TARIH", entered.date());
        t.set(row, u"KALAN", stock);
        t.set(row, u"DURUM", status);
        return;
    }
    // Order lines: 43 onwards.
    const double quantity = q.toDouble(3);
    const double delivered = q.toDouble(45);
    const bool closed = q.toInt(46) != 0;
    // A closed line has nothing left whatever its numbers. An open line shows ordered minus
    // delivered, floored at 0: 10 ordered with 4 delivered gives 6, and 10 ordered with 12
    // delivered gives 0 rather than -2.
    const double remaining = closed ? 0.0 : qMax(0.0, quantity - delivered);
    t.set(row, u"STOKNO", q.toInt(2));
    // The order number fills both IDNO and SIPARISNO.
    t.set(row, u"IDNO", q.toInt(44));
    t.set(row, u"SIPARISNO", q.toInt(44));
    // For order rows TARIH is the day the order was created, while VERILISTARIHI still holds the
    // day the line was entered.
    t.set(row, u"TARIH", q.toStamp(48).date());
    t.set(row, u"TESLIMID", q.toInt(49));
    t.set(row, u"KARGOID", q.toInt(50));
    t.set(row, u"TESLIM", q.toString(51));
    t.set(row, u"KARGO", q.toString(52));
    t.set(row, u"SIPARISDURUMU", orderStateText(q.toInt(53)));
    t.set(row, u"TESLIMEDILEN", delivered);
    t.set(row, u"KALAN", remaining);
    // STOKHAR_NO carries the order line's own id, which is the id findOpenLine looks up through
    // request.orderLineNo.
    t.set(row, u"STOKHAR_NO", q.toInt(43));
    // Balance rows add the price the line was ordered at, the item's stock as ELDEKI, the open
    // quantity of the item across all customers as ALINANSIPARIS and the item's supplier-ordered
    // amount as VERILENSIPARIS.
    if (kind == BalanceLines) {
        t.set(row, u"ILKFIYAT", q.toDouble(47));
        t.set(row, u"ELDEKI", stock);
        t.set(row, u"DURUM", status);
        t.set(row, u"ALINANSIPARIS", q.toDouble(54));
        t.set(row, u"VERILENSIPARIS", q.toDouble(37));
    }
}

// Joins the prefix, the year of date, and id padded with zeros to at least six digits: prefix "SF"
// with id 42 gives "SF", the year, then "000042". An id of 1234567 keeps all seven digits, since
// the width is only a minimum.
QString documentNumber(const char *prefix, const QDate &date, qint64 id)
{
    return QStringLiteral("%1%2%3")
        .arg(QLatin1String(prefix))
        .arg(date.year())
        .arg(id, 6, 10, QLatin1Char('0'));
}

// Accepts discount rates from 0 up to but not including 100. So 0 and 99.5 pass, while 100,
// negatives, NaN and infinities throw StoreError.
void checkRate(double rate)
{
    if (!std::isfinite(rate) || rate < 0 || rate >= 100)
        throw StoreError(QStringLiteral("İndirim oranı 0 ile 100 arasında olmalıdır."));
}

// Accepts unit prices above 0 and at most 1e9. Zero, negatives, larger values, NaN and infinities
// throw StoreError.
void checkPrice(double price)
{
    if (!std::isfinite(price) || price <= 0 || price > 1e9)
        throw StoreError(QStringLiteral("Fiyat sıfırdan büyük olmalıdır."));
}

} // namespace

// --- authority

UserInfo SqlStore::requireUser(int userId, int carino)
{
    // The user is checked first: a missing or inactive user throws before any customer is looked
    // at. A carino of 0 then returns the user with no customer check at all. The returned UserInfo
    // lets callers such as writeBasketLine and changeBalance decide through its type what the user
    // may do next.
    const std::optional<UserInfo> user = userById(userId);
    if (!user || !user->active)
        throw StoreError(StoreText::unknownUser());
    if (carino == 0)
        return *user;
    // requireCustomer runs before the type checks, so an unknown customer is reported even to a
    // sales manager.
    requireCustomer(carino);
    if (user->type == SalesManagerUser)
        return *user;
    if (user->type == SalesRepUser) {
        // A representative works for the customers of his own representative number.
        const int rep = Query(db(),
                              QStringLiteral(
                                  "SELECT COALESCE(rep_id, 0) FROM customers WHERE carino = ?"))
                            .bind(carino)
                            .scalar(0)
                            .toInt();
        // A customer with no rep_id reads as 0 through the COALESCE. A representative who has a
        // number of his own is refused any customer whose number differs from it.
        if (user->repId != 0 && rep != user->repId)
            throw StoreError(StoreText::notAllowed());
        return *user;
    }
    // Any other user type is tied to one customer account and passes only for that carino.
    if (user->carino != carino)
        throw StoreError(StoreText::notAllowed());
    return *user;
}

// Returns an SQL condition on the customer table named by alias and appends its bound value, if
// any, to params. Binding is by position, so the caller must place this condition before any other
// placeholders whose values it appends later. Managers get an always-true condition with no
// parameter, representatives a rep_id match and every other user a match on their own carino.
QString SqlStore::customerScope(const UserInfo &user, QList<QVariant> &params, const QString &alias)
{
    if (user.type == SalesManagerUser)
        return QStringLiteral("1 = 1");
    if (user.type == SalesRepUser) {
        // A representative without customers of his own sees none, not everyone's.
        if (user.repId == 0)
            return QStringLiteral("0 = 1");
        params << user.repId;
        return alias + QStringLiteral(".rep_id = ?");
    }
    params << user.carino;
    return alias + QStringLiteral(".carino = ?");
}

// --- basket

DataSetPtr SqlStore::lineTable(int kind, const QString &where, const QList<QVariant> &params)
{
    // Any value other than BasketLines is read with kOrderLineSelect. The where text must
    // therefore use alias b for baskets, and l, o, i or c for the order kinds.
    const LineKind lineKind = LineKind(kind);
    const std::vector<Column> columns = lineColumns(lineKind);
    Table t(columns.data(), int(columns.size()));
    // Baskets list lines in entry order. The order kinds list the newest orders first, break ties
    // by the higher order number, and list the lines of one order by line id.
    const QString order = lineKind == BasketLines
                              ? QStringLiteral(" ORDER BY b.sirano")
                              : QStringLiteral(" ORDER BY o.created_at DESC, l.idno DESC, l.id");
    // where is pasted into the SQL as given, and params are bound in turn to its placeholders;
    // neither fixed select contains a placeholder of its own.
    Query q(db(), (lineKind == BasketLines ? kBasketSelect : kOrderLineSelect)
                      + QStringLiteral("WHERE ") + where + order);
    for (const QVariant &p : params)
        q.bind(p);
    q.exec();
    while (q.next())
        writeLineRow(t, q, lineKind);
    return t.take();
}

DataSetPtr SqlStore::basket(int carino)
{
    requireCustomer(carino);
    // Only checks that the customer exists; no user is checked here.
    return lineTable(BasketLines, QStringLiteral("b.carino = ?"), {carino});
}

TMobilSepetler SqlStore::basketRecords(int carino)
{
    // Reads through the DataSet built by basket, so every value here, derived ones like KDVLITUTAR
    // included, is what writeLineRow produced.
    const DataSetPtr lines = basket(carino);
    const DataSet &d = *lines;
    // Finds a column's index by name; the lookup runs again for each field of each row.
    auto c = [&d](const char *name) { return d.fieldIndex(QLatin1String(name)); };
    TMobilSepetler list;
    for (int r = 0; r < d.rowCount(); ++r) {
        TMobilSepet s;
        s.FSIRANO = int(d.intAt(r, c("SIRANO")));
        s.FStokNo = int(d.intAt(r, c("STOKNO")));
        // FSTOK_STOKNO, and FVERENSIRANO below, copy fields already read rather than looking up
        // their own columns.
        s.FSTOK_STOKNO = s.FStokNo;
        s.FCARINO = int(d.intAt(r, c("CARINO")));
        s.FTARIH = d.doubleAt(r, c("TARIH"));
        s.FVERILISTARIHI = d.doubleAt(r, c("VERILISTARIHI"));
        s.FCARIADI = d.stringAt(r, c("CARIADI"));
        s.FCARIKOD = d.stringAt(r, c("CARIKOD"));
        // FDurum is the stock status that writeLineRow put in DURUM, and FKalan below is the
        // item's stock, not a remaining order quantity.
        s.FDurum = int(d.intAt(r, c("DURUM")));
        s.FMIKTAR = d.doubleAt(r, c("MIKTAR"));
        s.FVERENIDNO = int(d.intAt(r, c("VERENIDNO")));
        s.FVERENSIRANO = s.FVERENIDNO;
        s.FVEREN = d.stringAt(r, c("VEREN"));
        s.FNETTUTAR = d.doubleAt(r, c("NETTUTAR"));
        s.FKDVLITUTAR = d.doubleAt(r, c("KDVLITUTAR"));
        s.FKDV = d.doubleAt(r, c("KDV"));
        s.FSAAT = d.stringAt(r, c("SAAT"));
        s.FVERGITUTARI = d.doubleAt(r, c("VERGITUTARI"));
        s.FPKod = d.stringAt(r, c("PKOD"));
        s.FMODEL = d.stringAt(r, c("MODEL"));
        s.FINDIRIMTUTAR = d.doubleAt(r, c("INDIRIMTUTAR"));
        s.FBIRIMFIYAT = d.doubleAt(r, c("BIRIMFIYAT"));
        s.FSEC = int(d.intAt(r, c("SEC")));
        s.FOEM1 = d.stringAt(r, c("OEM1"));
        s.FOEM2 = d.stringAt(r, c("OEM2"));
        s.FOEM3 = d.stringAt(r, c("OEM3"));
        s.FOEM4 = d.stringAt(r, c("OEM4"));
        s.FAnaGrup = d.stringAt(r, c("ANAGRUP"));
        s.FMARKA = d.stringAt(r, c("MARKA"));
        s.FSTOKADI = d.stringAt(r, c("STOKADI"));
        s.FINDIRIMORANI1 = d.doubleAt(r, c("INDIRIMORANI1"));
        s.FINDIRIMORANI2 = d.doubleAt(r, c("INDIRIMORANI2"));
        s.FINDIRIMORANI3 = d.doubleAt(r, c("INDIRIMORANI3"));
        s.FKUR = d.stringAt(r, c("KUR"));
        s.FKURTL = d.doubleAt(r, c("KURTL"));
        s.FOzelKod = d.stringAt(r, c("OZELKOD"));
        s.FDpKod = d.stringAt(r, c("DPKOD"));
        s.FDIGERADI = d.stringAt(r, c("DIGERADI"));
        s.FBarkod = d.stringAt(r, c("BARKOD"));
        s.FTUTAR = d.doubleAt(r, c("TUTAR"));
        s.FURETICIKODU = d.stringAt(r, c("URETICIKODU"));
        s.FKalan = d.doubleAt(r, c("KALAN"));
        s.FFINISHKOD = d.stringAt(r, c("FINISHKOD"));
        s.FNETBIRIMFIYAT = d.doubleAt(r, c("NETBIRIMFIYAT"));
        s.FOemNo = d.stringAt(r, c("OEMNO"));
        list.add(s);
    }
    return list;
}

// Shared by addToBasket and updateBasketLine. The quantity is checked before any database work.
// Then, inside one transaction, the method checks the user, finds the line to change, prices the
// item afresh and writes the line. It returns the basket line number.
int SqlStore::writeBasketLine(const BasketLineRequest &request, bool update)
{
    checkQuantity(request.quantity);
    QSqlDatabase d = db();
    Transaction transaction(d);
    const UserInfo user = requireUser(request.userId, request.carino);
    // Lines are stamped with request.at when that is valid, else with the current time. The same
    // moment decides below whether a campaign is still running.
    const QDateTime at = request.at.isValid() ? request.at : nowStamp();

    int lineNo = 0;
    int stokno = request.stokno;
    double quantity = request.quantity;
    // An update must name a line of this customer. The item comes from the stored line, so
    // request.stokno is ignored, and request.quantity replaces the old quantity.
    if (update) {
        Query line(d,
                   QStringLiteral(
                       "SELECT sirano, stokno FROM basket_lines WHERE sirano = ? AND carino = ?"));
        line.bind(request.lineNo).bind(request.carino).exec();
        if (!line.next())
            throw StoreError(QStringLiteral("Sepet satırı bulunamadı."));
        lineNo = line.toInt(0);
        stokno = line.toInt(1);
    } else {
        // The same item twice in one basket is one line with the quantities added.
        Query
            line(d,
                 QStringLiteral(
                     "SELECT sirano, quantity FROM basket_lines WHERE carino = ? AND stokno = ?"));
        line.bind(request.carino).bind(stokno).exec();
        // A basket holding 3 of the item, with 2 more added, becomes one line of 5. The sum gets
        // the same quantity check as a new request, and the existing line number is kept and
        // returned.
        if (line.next()) {
            lineNo = line.toInt(0);
            quantity += line.toDouble(1);
            checkQuantity(quantity);
        }
    }

    // Only an active item can be added or updated. Its unit column is used to check that the
    // quantity suits the item.
    Query item(
        d, QStringLiteral(
               "SELECT brand, vat_rate, list_price, campaign_price, campaign_until, item_discount, "
               "unit FROM items WHERE stokno = ? AND active = 1"));
    item.bind(stokno).exec();
    if (!item.next())
        throw StoreError(StoreText::unknownItem(stokno));
    checkQuantityOfUnit(quantity, item.toString(6));
    const CustomerTerms terms = customerTerms(request.carino);
    ItemPriceInput input;
    input.vatRate = item.toDouble(1);
    input.listPrice = item.toDouble(2);
    input.campaignPrice = item.toDouble(3);
    const QDate until = item.toDate(4);
    // A campaign price counts only when it is above 0 and has either no end date or an end on or
    // after the line's day. A campaign that ended the day before the stamp is ignored.
    input.campaignActive = input.campaignPrice > 0 && (!until.isValid() || until >= at.date());
    input.itemDiscount = item.toDouble(5);
    // Prices through priceItem, using the customer's terms for the item's brand.
    const ItemPrice price = priceItem(input, terms.forBrand(item.toString(0)));

    // Dealers always get the distributor's price; staff may set the price and discounts.
    double unitPrice = price.unitPrice;
    Discounts rates = price.rates;
    // A staff user overrides only by sending a unit price above 0. Then the price and all four
    // rates are checked, the price is rounded by cents, and the rates are taken as sent. With no
    // price sent, even staff lines get the computed price and rates.
    if (isStaff(user.type) && request.unitPrice > 0) {
        checkPrice(request.unitPrice);
        for (const double rate : request.rates)
            checkRate(rate);
        unitPrice = cents(request.unitPrice);
        rates = request.rates;
    }
    // Amounts always come from the final quantity, price, rates and the item's VAT rate. So a
    // merged or updated line is repriced as a whole on today's terms.
    const LineAmounts a = lineAmounts(quantity, unitPrice, rates, input.vatRate);

    // An update leaves the line's selected flag, entering user and entry time as they were; only
    // quantity and price data change. The sirano came from a query limited to this customer, so
    // the UPDATE does not test carino again.
    if (lineNo != 0) {
        Query(d,
              QStringLiteral(
                  "UPDATE basket_lines SET quantity = ?, unit_price = ?, vat_rate = ?, ind1 = ?, "
                  "ind2 = ?, ind3 = ?, ind4 = ?, campaign = ?, amount = ?, discount_amount = ?, "
                  "net_unit_price = ?, net_amount = ?, vat_amount = ? WHERE sirano = ?"))
            .bind(quantity)
            .bind(unitPrice)
            .bind(input.vatRate)
            .bind(rates[0])
            .bind(rates[1])
            .bind(rates[2])
            .bind(rates[3])
            .bind(price.campaign)
            .bind(a.amount)
            .bind(a.discountAmount)
            .bind(a.netUnitPrice)
            .bind(a.netAmount)
            .bind(a.vatAmount)
            .bind(lineNo)
            .exec();
    } else {
        // New lines start selected, so placeOrder picks them up unless they are unticked. They
        // record the checked user and the stamp, and RETURNING sirano hands back the new line
        // number.
        Query insert(
            d,
            QStringLiteral(
                "INSERT INTO basket_lines (carino, stokno, quantity, unit_price, vat_rate, ind1, "
                "ind2, ind3, ind4, campaign, amount, discount_amount, net_unit_price, net_amount, "
                "vat_amount, selected, entered_by, entered_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?) RETURNING sirano"));
        insert.bind(request.carino)
            .bind(stokno)
            .bind(quantity)
            .bind(unitPrice)
            .bind(input.vatRate)
            .bind(rates[0])
            .bind(rates[1])
            .bind(rates[2])
            .bind(rates[3])
            .bind(price.campaign)
            .bind(a.amount)
            .bind(a.discountAmount)
            .bind(a.netUnitPrice)
            .bind(a.netAmount)
            .bind(a.vatAmount)
            .bind(user.id)
            .bind(at);
        lineNo = insert.scalar().toInt();
    }
    // Nothing above is kept until this commit; a throw anywhere earlier leaves the basket as it
    // was.
    transaction.commit();
    return lineNo;
}

int SqlStore::addToBasket(const BasketLineRequest &request)
{
    return writeBasketLine(request, false);
}

void SqlStore::updateBasketLine(const BasketLineRequest &request)
{
    writeBasketLine(request, true);
}

bool SqlStore::deleteBasketLine(int carino, int lineNo, const QString &description, int userId)
{
    // The description is checked before the transaction opens, against a limit of twice
    // MaxShortText.
    checkText(description, MaxShortText * 2, QStringLiteral("Açıklama"));
    QSqlDatabase d = db();
    Transaction transaction(d);
    requireUser(userId, carino);
    Query remove(d, QStringLiteral("DELETE FROM basket_lines WHERE sirano = ? AND carino = ?"));
    remove.bind(lineNo).bind(carino).exec();
    // Returning false skips the commit, so nothing is logged for a line that is missing or belongs
    // to another customer.
    if (remove.rowsAffected() == 0)
        return false;
    // The deletion and its log entry commit together, so a line removed here is never left without
    // a basket_log row naming the reason and who removed it.
    Query(d, QStringLiteral(
                 "INSERT INTO basket_log (carino, sirano, description, deleted_by, deleted_at) "
                 "VALUES (?, ?, ?, ?, ?)"))
        .bind(carino)
        .bind(lineNo)
        .bind(description)
        .bind(userId)
        .bind(nowStamp())
        .exec();
    transaction.commit();
    return true;
}

// Removes every line of the customer's basket and returns how many went. An empty basket returns 0
// and writes no log.
int SqlStore::clearBasket(int carino, int userId)
{
    QSqlDatabase d = db();
    Transaction transaction(d);
    requireUser(userId, carino);
    Query remove(d, QStringLiteral("DELETE FROM basket_lines WHERE carino = ?"));
    remove.bind(carino).exec();
    const int count = remove.rowsAffected();
    if (count > 0) {
        // One log row stands for the whole clear: sirano is 0 and the count appears in the
        // description, so clearing 4 lines logs a single row that mentions 4.
        Query(d, QStringLiteral(
                     "INSERT INTO basket_log (carino, sirano, description, deleted_by, deleted_at) "
                     "VALUES (?, 0, ?, ?, ?)"))
            .bind(carino)
            .bind(QStringLiteral("Tüm sepet silindi (%1 satır)").arg(count))
            .bind(userId)
            .bind(nowStamp())
            .exec();
    }
    transaction.commit();
    return count;
}

// Marks one basket line as picked (1) or not picked (0) for placeOrder. The line is found by
// sirano alone, with no customer or user check and no transaction. The method throws when no row
// changed.
void SqlStore::setBasketSelection(int lineNo, int selected)
{
    if (selected != 0 && selected != 1)
        throw StoreError(QStringLiteral("Seçim 0 ya da 1 olmalıdır."));
    Query q(db(), QStringLiteral("UPDATE basket_lines SET selected = ? WHERE sirano = ?"));
    q.bind(selected).bind(lineNo).exec();
    if (q.rowsAffected() == 0)
        throw StoreError(QStringLiteral("Sepet satırı bulunamadı."));
}

// Lists id and name pairs ordered by id; these ids are the ones placeOrder accepts as
// deliveryTypeId.
DataSetPtr SqlStore::deliveryTypes()
{
    Query q(db(), QStringLiteral("SELECT id, name FROM delivery_types ORDER BY id"));
    q.exec();
    Table t{{u"ID", FieldType::Integer}, {u"ADI", FieldType::String, 50}};
    while (q.next()) {
        const int row = t.addRow();
        t.set(row, u"ID", q.toInt(0));
        t.set(row, u"ADI", q.toString(1));
    }
    return t.take();
}

// Same shape as deliveryTypes, for the ids placeOrder accepts as cargoTypeId.
DataSetPtr SqlStore::cargoTypes()
{
    Query q(db(), QStringLiteral("SELECT id, name FROM cargo_types ORDER BY id"));
    q.exec();
    Table t{{u"ID", FieldType::Integer}, {u"ADI", FieldType::String, 50}};
    while (q.next()) {
        const int row = t.addRow();
        t.set(row, u"ID", q.toInt(0));
        t.set(row, u"ADI", q.toString(1));
    }
    return t.take();
}

// Lists only active companies of the given cargo type, by name, which matches the test placeOrder
// makes on cargoCompanyId.
DataSetPtr SqlStore::cargoCompanies(int cargoTypeId)
{
    Query q(db(),
            QStringLiteral("SELECT sirano, name, notice, phone, cargo_type_id FROM cargo_companies "
                           "WHERE cargo_type_id = ? AND active = 1 ORDER BY name"));
    q.bind(cargoTypeId).exec();
    Table t{{u"SIRANO", FieldType::Integer},
            {u"ADI", FieldType::String, 50},
            {u"UYARI", FieldType::String, 250},
            {u"TELEFON", FieldType::String, 30},
            {u"KARGOTURU", FieldType::Integer}};
    while (q.next()) {
        const int row = t.addRow();
        t.set(row, u"SIRANO", q.toInt(0));
        t.set(row, u"ADI", q.toString(1));
        t.set(row, u"UYARI", q.toString(2));
        t.set(row, u"TELEFON", q.toString(3));
        t.set(row, u"KARGOTURU", q.toInt(4));
    }
    return t.take();
}

// Turns the customer's selected basket lines into one order inside one transaction. It checks the
// message, the user, the delivery type, the cargo type and the cargo company. It then copies each
// picked line into order_lines, removes it from the basket, and queues the order in order_feed. It
// returns the new order number, or 0 when no line was selected.
int SqlStore::placeOrder(const OrderRequest &request)
{
    checkText(request.message, MaxLongText, QStringLiteral("Mesaj"));
    QSqlDatabase d = db();
    Transaction transaction(d);
    requireUser(request.userId, request.carino);
    // These lookups run after the user check and inside the transaction, and each one throws its
    // own message.
    if (Query(d, QStringLiteral("SELECT COUNT(*) FROM delivery_types WHERE id = ?"))
            .bind(request.deliveryTypeId)
            .scalar(0)
            .toInt()
        == 0)
        throw StoreError(QStringLiteral("Teslim durumu bulunamadı."));
    if (Query(d, QStringLiteral("SELECT COUNT(*) FROM cargo_types WHERE id = ?"))
            .bind(request.cargoTypeId)
            .scalar(0)
            .toInt()
        == 0)
        throw StoreError(QStringLiteral("Kargo türü bulunamadı."));
    // The company must be active and belong to the chosen cargo type; a valid company of another
    // type is refused.
    if (Query(d, QStringLiteral(
                     "SELECT COUNT(*) FROM cargo_companies WHERE sirano = ? AND cargo_type_id = ? "
                     "AND active = 1"))
            .bind(request.cargoCompanyId)
            .bind(request.cargoTypeId)
            .scalar(0)
            .toInt()
        == 0)
        throw StoreError(QStringLiteral("Kargo firması seçilen kargo türünde bulunamadı."));

    // Only this customer's selected lines are taken, in entry order. Their 17 columns are copied
    // into memory before any write, so the loop below writes to basket_lines only after this
    // result has been fully read.
    Query
        lines(d,
              QStringLiteral(
                  "SELECT sirano, stokno, quantity, unit_price, vat_rate, ind1, ind2, ind3, ind4, "
                  "campaign, amount, discount_amount, net_unit_price, net_amount, vat_amount, "
                  "entered_by, entered_at FROM basket_lines WHERE carino = ? AND selected = 1 "
                  "ORDER BY sirano"));
    lines.bind(request.carino).exec();
    std::vector<QVariantList> picked;
    while (lines.next()) {
        QVariantList values;
        for (int c = 0; c < 17; ++c)
            values << lines.value(c);
        picked.push_back(values);
    }
    // Returning here comes before any insert and skips the commit, so no empty order is ever made.
    if (picked.empty())
        return 0; // nothing ticked: nothing stored

    const QDateTime at = request.at.isValid() ? request.at : nowStamp();
    Query
        order(d,
              QStringLiteral(
                  "INSERT INTO orders (carino, created_at, state, delivery_type_id, cargo_type_id, "
                  "cargo_company_id, customer_note, placed_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                  "RETURNING idno"));
    // Each new order starts in OrderReceived, with the checked user as placed_by and the
    // customer's message as customer_note.
    order.bind(request.carino)
        .bind(at)
        .bind(int(OrderReceived))
        .bind(request.deliveryTypeId)
        .bind(request.cargoTypeId)
        .bind(request.cargoCompanyId)
        .bind(request.message)
        .bind(request.userId);
    // RETURNING idno gives the order number that ties the lines and the feed entry to this order.
    const int orderNo = order.scalar().toInt();

    // Amounts are copied from the basket as stored, not recomputed, so the order keeps the figures
    // the basket lines held.
    Query insert(
        d,
        QStringLiteral(
            "INSERT INTO order_lines (idno, carino, basket_sirano, stokno, quantity, unit_price, "
            "first_price, vat_rate, ind1, ind2, ind3, ind4, campaign, amount, discount_amount, "
            "net_unit_price, net_amount, vat_amount, entered_by, entered_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    Query remove(d,
                 QStringLiteral(
                     "DELETE FROM basket_lines WHERE sirano = ? AND carino = ? AND selected = 1"));
    for (const QVariantList &v : picked) {
        // v holds the basket columns in select order, and v[0] becomes basket_sirano. v[3], the
        // unit price, is bound twice so that first_price starts equal to unit_price;
        // changeBalancePrice later changes unit_price but never first_price.
        insert.reset()
            .bind(orderNo)
            .bind(request.carino)
            .bind(v[0])
            .bind(v[1])
            .bind(v[2])
            .bind(v[3])
            .bind(v[3])
            .bind(v[4])
            .bind(v[5])
            .bind(v[6])
            .bind(v[7])
            .bind(v[8])
            .bind(v[9])
            .bind(v[10])
            .bind(v[11])
            .bind(v[12])
            .bind(v[13])
            .bind(v[14])
            .bind(v[15])
            .bind(v[16])
            .exec();
        // The delete repeats selected = 1, so a line removed or unticked since it was read deletes
        // nothing. Any count other than one throws, and the order rolls back with all its lines.
        remove.reset().bind(v[0]).bind(request.carino).exec();
        if (remove.rowsAffected() != 1)
            throw StoreError(
                QStringLiteral("Sepet sipariş sırasında değişti, lütfen tekrar deneyiniz."));
    }
    // Its place in the feed, in the order's own transaction: no order without one.
    Query(d, QStringLiteral("INSERT INTO order_feed (idno) VALUES (?)")).bind(orderNo).exec();
    transaction.commit();
    return orderNo;
}

// Returns an empty string when the customer may order, and a message when the customer is marked
// inactive. An unknown carino throws instead.
QString SqlStore::orderRefusal(int carino)
{
    Query q(db(), QStringLiteral("SELECT active FROM customers WHERE carino = ?"));
    q.bind(carino).exec();
    if (!q.next())
        throw StoreError(StoreText::unknownCustomer(carino));
    if (q.toInt(0) == 0)
        return QStringLiteral("Cari hesabınız pasif durumdadır, sipariş alınamıyor.");
    return QString();
}

// --- orders

DataSetPtr SqlStore::orders(int carino)
{
    // Builds one row per order of the customer, newest first. The LEFT JOIN to order_lines lets an
    // order with no lines show zero sums rather than drop out.
    requireCustomer(carino);
    Query q(
        db(),
        QStringLiteral(
            "SELECT o.idno, o.carino, o.created_at, o.currency, o.rate, COALESCE(o.placed_by, 0), "
            "ct.name, dt.name, u.name, c.code, c.name, o.state, cc.name, o.customer_note, "
            "o.our_note, COALESCE(SUM(l.vat_amount), 0), COALESCE(SUM(l.net_amount), 0), "
            "COALESCE(SUM(l.amount), 0) "
            "FROM orders o JOIN customers c ON c.carino = o.carino "
            "LEFT JOIN users u ON u.id = o.placed_by "
            "LEFT JOIN cargo_types ct ON ct.id = o.cargo_type_id "
            "LEFT JOIN delivery_types dt ON dt.id = o.delivery_type_id "
            "LEFT JOIN cargo_companies cc ON cc.sirano = o.cargo_company_id "
            "LEFT JOIN order_lines l ON l.idno = o.idno "
            "WHERE o.carino = ? GROUP BY o.idno, ct.name, dt.name, u.name, c.code, c.name, cc.name "
            "ORDER BY o.created_at DESC, o.idno DESC"));
    q.bind(carino).exec();
    // The three sums are stored rounded by cents: VERGI from the VAT amounts, NETTUTAR from the
    // net amounts and TUTAR from the plain amounts. DURUM holds the state's text, not its number.
    Table t{{u"CARINO", FieldType::Integer},      {u"IDNO", FieldType::Integer},
            {u"TARIH", FieldType::Date},          {u"KUR", FieldType::String, 5},
            {u"KURTL", FieldType::Float},         {u"VERENIDNO", FieldType::Integer},
            {u"KARGO", FieldType::String, 50},    {u"TESLIM", FieldType::String, 50},
            {u"VEREN", FieldType::String, 50},    {u"CARIKOD", FieldType::String, 25},
            {u"CARIADI", FieldType::String, 100}, {u"VERGI", FieldType::Float},
            {u"NETTUTAR", FieldType::Float},      {u"TUTAR", FieldType::Float},
            {u"DURUM", FieldType::String, 100},   {u"KARGOADI", FieldType::String, 50},
            {u"VERENINNOTU", FieldType::String},  {u"ALANNOTU", FieldType::String},
            {u"SAAT", FieldType::String, 8}};
    while (q.next()) {
        const int row = t.addRow();
        const QDateTime created = q.toStamp(2);
        t.set(row, u"IDNO", q.toInt(0));
        t.set(row, u"CARINO", q.toInt(1));
        t.set(row, u"TARIH", created.date());
        t.set(row, u"SAAT", created.time().toString(QStringLiteral("HH:mm:ss")));
        t.set(row, u"KUR", q.toString(3));
        t.set(row, u"KURTL", q.toDouble(4));
        t.set(row, u"VERENIDNO", q.toInt(5));
        t.set(row, u"KARGO", q.toString(6));
        t.set(row, u"TESLIM", q.toString(7));
        t.set(row, u"VEREN", q.toString(8));
        t.set(row, u"CARIKOD", q.toString(9));
        t.set(row, u"CARIADI", q.toString(10));
        t.set(row, u"DURUM", orderStateText(q.toInt(11)));
        t.set(row, u"KARGOADI", q.toString(12));
        t.set(row, u"VERENINNOTU", q.toString(13));
        t.set(row, u"ALANNOTU", q.toString(14));
        t.set(row, u"VERGI", cents(q.toDouble(15)));
        t.set(row, u"NETTUTAR", cents(q.toDouble(16)));
        t.set(row, u"TUTAR", cents(q.toDouble(17)));
    }
    return t.take();
}

DataSetPtr SqlStore::orderLines(int carino, int orderNo)
{
    // A carino of 0 skips the ownership test. Otherwise an order of another customer gets the same
    // not-found error as a missing order.
    Query q(db(), QStringLiteral("SELECT carino FROM orders WHERE idno = ?"));
    q.bind(orderNo).exec();
    if (!q.next() || (carino != 0 && q.toInt(0) != carino))
        throw StoreError(QStringLiteral("Sipariş bulunamadı (Sipariş No: %1).").arg(orderNo));
    // The order number is the only filter, so every line of the order comes back, closed or not.
    return lineTable(OrderLines, QStringLiteral("l.idno = ?"), {orderNo});
}

TSiparisDipAyrinti SqlStore::orderFooter(int carino, int orderNo)
{
    Query q(db(),
            QStringLiteral(
                "SELECT o.carino, o.customer_note, o.state, u.name, cc.name, o.our_note, dt.name, "
                "ct.name, o.seller_note FROM orders o "
                "LEFT JOIN users u ON u.id = o.placed_by "
                "LEFT JOIN cargo_companies cc ON cc.sirano = o.cargo_company_id "
                "LEFT JOIN delivery_types dt ON dt.id = o.delivery_type_id "
                "LEFT JOIN cargo_types ct ON ct.id = o.cargo_type_id WHERE o.idno = ?"));
    q.bind(orderNo).exec();
    // Same ownership rule as orderLines: a carino of 0 may read any order.
    if (!q.next() || (carino != 0 && q.toInt(0) != carino))
        throw StoreError(QStringLiteral("Sipariş bulunamadı (Sipariş No: %1).").arg(orderNo));
    TSiparisDipAyrinti footer;
    footer.FSizinMesaj = q.toString(1);
    footer.FDurumu = orderStateText(q.toInt(2));
    footer.FVeren = q.toString(3);
    footer.FKargo = q.toString(4);
    footer.FBizimMesaj = q.toString(5);
    footer.FTeslimCinsi = q.toString(6);
    footer.FKargoCinsi = q.toString(7);
    footer.FSaticiNotu = q.toString(8);
    return footer;
}

// Lists all of the customer's order lines in balance shape, closed and fully delivered ones
// included. A stokno of 0 means every item; any other value means that one item.
DataSetPtr SqlStore::orderMovements(int carino, int stokno)
{
    requireCustomer(carino);
    if (stokno == 0)
        return lineTable(BalanceLines, QStringLiteral("l.carino = ?"), {carino});
    return lineTable(BalanceLines, QStringLiteral("l.carino = ? AND l.stokno = ?"),
                     {carino, stokno});
}

void SqlStore::setOrderState(int orderNo, int state, const QString &ourNote,
                             const QString &sellerNote)
{
    // A state counts as valid when orderStateText gives it a text. No user check is made, and both
    // notes are overwritten on every call, so passing empty text empties them.
    if (orderStateText(state).isEmpty())
        throw StoreError(QStringLiteral("Geçersiz sipariş durumu."));
    Query q(db(), QStringLiteral(
                      "UPDATE orders SET state = ?, our_note = ?, seller_note = ? WHERE idno = ?"));
    q.bind(state).bind(ourNote).bind(sellerNote).bind(orderNo).exec();
    if (q.rowsAffected() == 0)
        throw StoreError(QStringLiteral("Sipariş bulunamadı (Sipariş No: %1).").arg(orderNo));
}

// Ships parts of one order as a single sales invoice inside one transaction. It adds an account
// movement, then, for each (line id, quantity) pair, raises the line's delivered amount, lowers
// item stock and writes an invoice line. Finally it sets the movement's debit and the order's
// state. It returns the movement id, or 0 when the deliveries added up to nothing.
int SqlStore::shipOrder(int orderNo, const QList<QPair<int, double>> &deliveries,
                        const QDateTime &at)
{
    QSqlDatabase d = db();
    Transaction transaction(d);
    Query order(d, QStringLiteral("SELECT o.carino, c.payment_days, c.rep_id FROM orders o "
                                  "JOIN customers c ON c.carino = o.carino WHERE o.idno = ?"));
    order.bind(orderNo).exec();
    if (!order.next())
        throw StoreError(QStringLiteral("Sipariş bulunamadı (Sipariş No: %1).").arg(orderNo));
    const int carino = order.toInt(0);
    const int paymentDays = order.toInt(1);
    // rep_id is passed on exactly as read rather than converted to an int.
    const QVariant repId = order.value(2);
    const QDateTime moment = at.isValid() ? at : nowStamp();

    // The movement goes in first with a debit of 0, because its id numbers both documents. The
    // real total and the document number are set once all lines are done.
    Query movement(
        d,
        QStringLiteral(
            "INSERT INTO account_movements (carino, date, time, kind, type_name, debit, due_date, "
            "rep_id, order_idno, description) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?) RETURNING "
            "idno"));
    // The due date is the movement day plus the customer's payment days: 30 payment days give a
    // due date 30 days after the shipment day.
    movement.bind(carino)
        .bind(moment.date())
        .bind(moment.time().toString(QStringLiteral("HH:mm")))
        .bind(int(SalesInvoice))
        .bind(QStringLiteral("Satış Faturası"))
        .bind(moment.date().addDays(paymentDays))
        .bind(repId)
        .bind(orderNo)
        .bind(QStringLiteral("%1 nolu siparişin sevkiyatı").arg(orderNo));
    // The invoice and waybill numbers come from the same id and differ only in their prefix.
    const int invoiceId = movement.scalar().toInt();
    const QString invoiceNo = documentNumber("SF", moment.date(), invoiceId);
    const QString waybillNo = documentNumber("IR", moment.date(), invoiceId);

    Query line(
        d,
        QStringLiteral(
            "SELECT stokno, quantity, delivered, closed, unit_price, vat_rate, ind1, ind2, ind3, "
            "ind4 FROM order_lines WHERE id = ? AND idno = ?"));
    Query deliver(d,
                  QStringLiteral("UPDATE order_lines SET delivered = delivered + ? WHERE id = ?"));
    // The function name comes from Sql::greatestFunction for this engine and wraps stock minus the
    // quantity and 0, so the one statement text serves each engine.
    Query stock(d, QStringLiteral("UPDATE items SET stock = %1(stock - ?, 0) WHERE stokno = ?")
                       .arg(Sql::greatestFunction(Sql::engineOf(d))));
    Query invoiceLine(
        d, QStringLiteral(
               "INSERT INTO invoice_lines (idno, order_line_id, stokno, quantity, unit_price, "
               "vat_rate, ind1, ind2, ind3, ind4, amount, discount_amount, net_unit_price, "
               "net_amount, vat_amount, waybill_no) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    double total = 0;
    // Each pair is read and written before the next one, within the same transaction. So naming a
    // line twice checks the second quantity against what the first left: with 10 ordered and none
    // delivered, two pairs of 6 pass the first and throw on the second, since only 4 remain.
    for (const auto &[lineId, quantity] : deliveries) {
        checkQuantity(quantity);
        line.reset().bind(lineId).bind(orderNo).exec();
        if (!line.next())
            throw StoreError(QStringLiteral("Sipariş satırı bulunamadı."));
        // A closed line has 0 remaining; an open line has ordered minus delivered, not clamped
        // here. The 1e-9 slack lets a quantity equal to the remainder pass despite floating
        // rounding, so 3 remaining accepts 3 but refuses 3.1.
        const double remaining = line.toInt(3) ? 0.0 : line.toDouble(1) - line.toDouble(2);
        if (quantity > remaining + 1e-9)
            throw StoreError(QStringLiteral("Teslim miktarı kalan bakiyeden büyük."));
        const int stokno = line.toInt(0);
        const Discounts rates{line.toDouble(6), line.toDouble(7), line.toDouble(8),
                              line.toDouble(9)};
        const double unitPrice = line.toDouble(4);
        const double vatRate = line.toDouble(5);
        // Invoice amounts are recomputed for the shipped quantity with the line's own price, rates
        // and VAT rate, not taken from the line's stored totals.
        const LineAmounts a = lineAmounts(quantity, unitPrice, rates, vatRate);
        deliver.reset().bind(quantity).bind(lineId).exec();
        stock.reset().bind(quantity).bind(stokno).exec();
        invoiceLine.reset()
            .bind(invoiceId)
            .bind(lineId)
            .bind(stokno)
            .bind(quantity)
            .bind(unitPrice)
            .bind(vatRate)
            .bind(rates[0])
            .bind(rates[1])
            .bind(rates[2])
            .bind(rates[3])
            .bind(a.amount)
            .bind(a.discountAmount)
            .bind(a.netUnitPrice)
            .bind(a.netAmount)
            .bind(a.vatAmount)
            .bind(waybillNo)
            .exec();
        // The running total adds each line's VAT-inclusive amount and is rounded by cents after
        // every line.
        total = cents(total + a.totalWithVat);
    }
    if (total <= 0)
        return 0; // nothing delivered: the transaction rolls back
    // The movement now gets the invoice total as its debit and the invoice number as its document
    // number.
    Query(d,
          QStringLiteral("UPDATE account_movements SET debit = ?, document_no = ? WHERE idno = ?"))
        .bind(total)
        .bind(invoiceNo)
        .bind(invoiceId)
        .exec();
    // The order is marked OrderShipped whenever anything shipped, even if some of its lines still
    // have quantity to deliver.
    Query(d, QStringLiteral("UPDATE orders SET state = ? WHERE idno = ?"))
        .bind(int(OrderShipped))
        .bind(orderNo)
        .exec();
    transaction.commit();
    return invoiceId;
}

// --- customers by state

DataSetPtr SqlStore::customerTable(const QString &where, const QList<QVariant> &params)
{
    // Lists active customers that also match where. Each row carries the customer's balance (debit
    // minus credit over all movements), basket line count and order counts for states 2 to 7;
    // customers with no movements, basket or orders get 0 through the COALESCEs. where and params
    // follow the positional rule of lineTable, and the fixed text has no placeholders of its own.
    Query q(db(),
            QStringLiteral(
                "SELECT c.carino, c.code, c.name, COALESCE(r.name, ''), COALESCE(mb.balance, 0), "
                "c.special_code, c.code1, c.code2, c.code3, c.code4, c.code5, c.phone1, c.phone2, "
                "c.district, c.city, c.gsm, COALESCE(bl.lines, 0), c.contact, c.discount, "
                "c.payment_days, c.tolerance_days, c.tolerance_months, c.tax_office, c.tax_no, "
                "c.address1, c.address2, c.main_group, c.sub_group, c.fax1, c.fax2, c.email, "
                "COALESCE(os.s2, 0), COALESCE(os.s3, 0), COALESCE(os.s4, 0), COALESCE(os.s5, 0), "
                "COALESCE(os.s6, 0), COALESCE(os.s7, 0) "
                "FROM customers c LEFT JOIN sales_reps r ON r.id = c.rep_id "
                "LEFT JOIN (SELECT carino, SUM(debit - credit) AS balance FROM account_movements "
                "           GROUP BY carino) mb ON mb.carino = c.carino "
                "LEFT JOIN (SELECT carino, COUNT(*) AS lines FROM basket_lines GROUP BY carino) bl "
                "       ON bl.carino = c.carino "
                "LEFT JOIN (SELECT carino, "
                "  SUM(CASE WHEN state = 2 THEN 1 ELSE 0 END) AS s2, "
                "  SUM(CASE WHEN state = 3 THEN 1 ELSE 0 END) AS s3, "
                "  SUM(CASE WHEN state = 4 THEN 1 ELSE 0 END) AS s4, "
                "  SUM(CASE WHEN state = 5 THEN 1 ELSE 0 END) AS s5, "
                "  SUM(CASE WHEN state = 6 THEN 1 ELSE 0 END) AS s6, "
                "  SUM(CASE WHEN state = 7 THEN 1 ELSE 0 END) AS s7 "
                "  FROM orders GROUP BY carino) os ON os.carino = c.carino "
                "WHERE c.active = 1 AND ")
                + where + QStringLiteral(" ORDER BY c.name, c.carino"));
    for (const QVariant &p : params)
        q.bind(p);
    q.exec();
    Table t{{u"CARINO", FieldType::Integer},
            {u"CARIKOD", FieldType::String, 25},
            {u"CARIADI", FieldType::String, 100},
            {u"SATICISI", FieldType::String, 50},
            {u"TLBAKIYE", FieldType::Float},
            {u"DURUM", FieldType::String, 1},
            {u"OZELKOD", FieldType::String, 25},
            {u"KOD1", FieldType::String, 25},
            {u"KOD2", FieldType::String, 25},
            {u"KOD3", FieldType::String, 25},
            {u"KOD4", FieldType::String, 25},
            {u"KOD5", FieldType::String, 25},
            {u"TEL1", FieldType::String, 25},
            {u"TEL2", FieldType::String, 25},
            {u"ILCE", FieldType::String, 50},
            {u"IL", FieldType::String, 50},
            {u"GSM", FieldType::String, 25},
            {u"SEPET", FieldType::Integer},
            {u"YETKILI", FieldType::String, 50},
            {u"INDIRIM", FieldType::Float},
            {u"VADE", FieldType::Integer},
            {u"VADEKONTROLGUN", FieldType::Integer},
            {u"VADEKONTROLAY", FieldType::Integer},
            {u"VERGIDAIRESI", FieldType::String, 50},
            {u"VERGINO", FieldType::String, 25},
            {u"ADRES1", FieldType::String, 100},
            {u"ADRES2", FieldType::String, 100},
            {u"ANAGRUP", FieldType::String, 50},
            {u"ALTGRUP", FieldType::String, 50},
            {u"FAX1", FieldType::String, 25},
            {u"FAX2", FieldType::String, 25},
            {u"EMAIL", FieldType::String, 100},
            {u"ALINDI", FieldType::Integer},
            {u"ONAYLANDI", FieldType::Integer},
            {u"GORULDU", FieldType::Integer},
            {u"HAZIRLANDI", FieldType::Integer},
            {u"PARCALIHAZIRLANDI", FieldType::Integer},
            {u"SEVKEDILDI", FieldType::Integer}};
    while (q.next()) {
        const int row = t.addRow();
        // Debits of 150 and credits of 200 give -50, stored as 50 with A. A balance of exactly 0
        // after cents leaves DURUM empty.
        const double balance = cents(q.toDouble(4));
        t.set(row, u"CARINO", q.toInt(0));
        t.set(row, u"CARIKOD", q.toString(1));
        t.set(row, u"CARIADI", q.toString(2));
        t.set(row, u"SATICISI", q.toString(3));
        // Shown the accountant's way: the amount, then B (owes) or A (in credit).
        t.set(row, u"TLBAKIYE", std::fabs(balance));
        t.set(row, u"DURUM",
              balance > 0   ? QStringLiteral("B")
              : balance < 0 ? QStringLiteral("A")
                            : QString());
        t.set(row, u"OZELKOD", q.toString(5));
        t.set(row, u"KOD1", q.toString(6));
        t.set(row, u"KOD2", q.toString(7));
        t.set(row, u"KOD3", q.toString(8));
        t.set(row, u"KOD4", q.toString(9));
        t.set(row, u"KOD5", q.toString(10));
        t.set(row, u"TEL1", q.toString(11));
        t.set(row, u"TEL2", q.toString(12));
        t.set(row, u"ILCE", q.toString(13));
        t.set(row, u"IL", q.toString(14));
        t.set(row, u"GSM", q.toString(15));
        t.set(row, u"SEPET", q.toInt(16));
        t.set(row, u"YETKILI", q.toString(17));
        t.set(row, u"INDIRIM", q.toDouble(18));
        t.set(row, u"VADE", q.toInt(19));
        t.set(row, u"VADEKONTROLGUN", q.toInt(20));
        t.set(row, u"VADEKONTROLAY", q.toInt(21));
        t.set(row, u"VERGIDAIRESI", q.toString(22));
        t.set(row, u"VERGINO", q.toString(23));
        t.set(row, u"ADRES1", q.toString(24));
        t.set(row, u"ADRES2", q.toString(25));
        t.set(row, u"ANAGRUP", q.toString(26));
        t.set(row, u"ALTGRUP", q.toString(27));
        t.set(row, u"FAX1", q.toString(28));
        t.set(row, u"FAX2", q.toString(29));
        t.set(row, u"EMAIL", q.toString(30));
        // Positions 31 to 36 hold states 2 to 7 in turn and are set by name: 2 ALINDI, 3
        // ONAYLANDI, 4 GORULDU, 5 PARCALIHAZIRLANDI, 6 HAZIRLANDI, 7 SEVKEDILDI.
        t.set(row, u"ALINDI", q.toInt(31));
        t.set(row, u"ONAYLANDI", q.toInt(32));
        t.set(row, u"GORULDU", q.toInt(33));
        t.set(row, u"PARCALIHAZIRLANDI", q.toInt(34));
        t.set(row, u"HAZIRLANDI", q.toInt(35));
        t.set(row, u"SEVKEDILDI", q.toInt(36));
    }
    return t.take();
}

// Counts active customers within the user's scope that have at least one basket line; the scope's
// value is the only parameter bound.
int SqlStore::customersWithBasket(const UserInfo &user)
{
    QList<QVariant> params;
    const QString scope = customerScope(user, params, QStringLiteral("c"));
    Query q(db(), QStringLiteral("SELECT COUNT(*) FROM customers c WHERE c.active = 1 AND ") + scope
                      + QStringLiteral(
                          " AND EXISTS (SELECT 1 FROM basket_lines b WHERE b.carino = c.carino)"));
    for (const QVariant &p : params)
        q.bind(p);
    return q.scalar(0).toInt();
}

// A selector of 1 lists customers with a basket. A selector from OrderReceived to OrderShipped
// lists customers with at least one order in that state, and any other value throws. Both filters
// follow the scope condition, so the state appended to params comes after the scope's value,
// matching placeholder order.
DataSetPtr SqlStore::customersByState(const UserInfo &user, int selector)
{
    QList<QVariant> params;
    QString where = customerScope(user, params, QStringLiteral("c"));
    if (selector == 1) {
        where += QStringLiteral(
            " AND EXISTS (SELECT 1 FROM basket_lines b WHERE b.carino = c.carino)");
    } else if (selector >= OrderReceived && selector <= OrderShipped) {
        where += QStringLiteral(
            " AND EXISTS (SELECT 1 FROM orders o WHERE o.carino = c.carino AND o.state = ?)");
        params << selector;
    } else {
        throw StoreError(QStringLiteral("Geçersiz liste seçimi: %1").arg(selector));
    }
    return customerTable(where, params);
}

// Counts orders of active customers in the user's scope, per state. Each known state fills its own
// field, other state numbers are ignored, and a state with no orders leaves its field as
// TTusSonuclari starts it.
TTusSonuclari SqlStore::orderStateCounts(const UserInfo &user)
{
    QList<QVariant> params;
    const QString scope = customerScope(user, params, QStringLiteral("c"));
    Query q(db(),
            QStringLiteral(
                "SELECT o.state, COUNT(*) FROM orders o JOIN customers c ON c.carino = o.carino "
                "WHERE c.active = 1 AND ")
                + scope + QStringLiteral(" GROUP BY o.state"));
    for (const QVariant &p : params)
        q.bind(p);
    q.exec();
    TTusSonuclari counts;
    while (q.next()) {
        const int n = q.toInt(1);
        switch (q.toInt(0)) {
        case OrderReceived:
            counts.FAlindi = n;
            break;
        case OrderApproved:
            counts.FOnaylandi = n;
            break;
        case OrderSeen:
            counts.FGoruldu = n;
            break;
        case OrderPartlyPrepared:
            counts.FParcaliHazirlandi = n;
            break;
        case OrderPrepared:
            counts.FHazirlandi = n;
            break;
        case OrderShipped:
            counts.FSevkEdildi = n;
            break;
        default:
            break;
        }
    }
    return counts;
}

// --- open balances

DataSetPtr SqlStore::openBalances(int carino)
{
    // Open balances are order lines that are neither closed nor fully delivered, which is the same
    // rule under which writeLineRow shows a KALAN above 0.
    requireCustomer(carino);
    return lineTable(BalanceLines,
                     QStringLiteral("l.carino = ? AND l.closed = 0 AND l.quantity > l.delivered"),
                     {carino});
}

namespace {

// The stored values of one open order line, which changeBalance and changeBalancePrice need in
// order to rewrite it.
struct OpenLine
{
    int stokno = 0;
    double quantity = 0;
    double delivered = 0;
    double unitPrice = 0;
    double vatRate = 0;
    Discounts rates{};
};

// The balance line a request names, checked against everything the request says of it.
OpenLine findOpenLine(const QSqlDatabase &d, const BalanceRequest &request)
{
    // The line is found by id alone; everything else in the request is checked against what is
    // read.
    Query q(d, QStringLiteral(
                   "SELECT carino, basket_sirano, stokno, quantity, delivered, closed, unit_price, "
                   "vat_rate, ind1, ind2, ind3, ind4 FROM order_lines WHERE id = ?"));
    q.bind(request.orderLineNo).exec();
    // Each mismatch gives the same error as a missing line: wrong customer, wrong basket line
    // number, or, when stokno is not 0, wrong item. A stokno of 0 skips the item test.
    if (!q.next() || q.toInt(0) != request.carino || q.toInt(1) != request.basketLineNo
        || (request.stokno != 0 && q.toInt(2) != request.stokno))
        throw StoreError(QStringLiteral("Sipariş bakiyesi bulunamadı."));
    OpenLine line;
    line.stokno = q.toInt(2);
    line.quantity = q.toDouble(3);
    line.delivered = q.toDouble(4);
    // A line that is closed or already fully delivered is refused even when all its ids match.
    if (q.toInt(5) != 0 || line.quantity <= line.delivered)
        throw StoreError(QStringLiteral("Bu satırın açık bakiyesi kalmadı."));
    line.unitPrice = q.toDouble(6);
    line.vatRate = q.toDouble(7);
    line.rates = {q.toDouble(8), q.toDouble(9), q.toDouble(10), q.toDouble(11)};
    return line;
}

// Recomputes the amounts from the given quantity, price, rates and VAT rate, and writes them along
// with the quantity, price and rates. vat_rate itself, first_price, delivered and closed stay as
// they are.
void rewriteLine(const QSqlDatabase &d, int lineId, double quantity, double unitPrice,
                 const Discounts &rates, double vatRate)
{
    const LineAmounts a = lineAmounts(quantity, unitPrice, rates, vatRate);
    Query(d,
          QStringLiteral(
              "UPDATE order_lines SET quantity = ?, unit_price = ?, ind1 = ?, ind2 = ?, ind3 = ?, "
              "ind4 = ?, amount = ?, discount_amount = ?, net_unit_price = ?, net_amount = ?, "
              "vat_amount = ? WHERE id = ?"))
        .bind(quantity)
        .bind(unitPrice)
        .bind(rates[0])
        .bind(rates[1])
        .bind(rates[2])
        .bind(rates[3])
        .bind(a.amount)
        .bind(a.discountAmount)
        .bind(a.netUnitPrice)
        .bind(a.netAmount)
        .bind(a.vatAmount)
        .bind(lineId)
        .exec();
}

} // namespace

// A balance is removed by closing its line, not deleting it, so what was delivered stays on
// record. The line must still be open and match the request. Once closed, it drops out of
// openBalances and out of the ALINANSIPARIS sum in other rows.
void SqlStore::deleteBalance(const BalanceRequest &request)
{
    QSqlDatabase d = db();
    Transaction transaction(d);
    requireUser(request.userId, request.carino);
    findOpenLine(d, request);
    Query(d, QStringLiteral("UPDATE order_lines SET closed = 1 WHERE id = ?"))
        .bind(request.orderLineNo)
        .exec();
    transaction.commit();
}

void SqlStore::changeBalance(const BalanceRequest &request)
{
    // request.balance is the new quantity still to come, not the line's total.
    checkQuantity(request.balance);
    QSqlDatabase d = db();
    Transaction transaction(d);
    const UserInfo user = requireUser(request.userId, request.carino);
    // The line is read before the limit test so its remainder can be compared: with 10 ordered and
    // 4 delivered, 6 remain. A dealer asking for 8 is refused, while one asking for 3 ends with a
    // line quantity of 4 + 3 = 7. Staff are not limited.
    const OpenLine line = findOpenLine(d, request);
    // A dealer may take back what he ordered, not order more through his balance: more goes
    // through the basket, at today's price, or through his representative.
    if (!isStaff(user.type) && request.balance > line.quantity - line.delivered + 1e-9)
        throw StoreError(QStringLiteral("Kalan miktarı yalnızca azaltabilirsiniz; artırmak için "
                                        "satış temsilcinize başvurunuz."));
    // The new balance must also suit the item's unit, which is read here by stokno with no test on
    // whether the item is active.
    checkQuantityOfUnit(request.balance,
                        Query(d, QStringLiteral("SELECT unit FROM items WHERE stokno = ?"))
                            .bind(line.stokno)
                            .scalar()
                            .toString());
    // The line keeps what was delivered; the new balance is what is still to come.
    rewriteLine(d, request.orderLineNo, line.delivered + request.balance, line.unitPrice,
                line.rates, line.vatRate);
    transaction.commit();
}

void SqlStore::changeBalancePrice(const BalanceRequest &request)
{
    // Both checks run before the transaction opens; the one discount sent must lie from 0 up to
    // under 100.
    checkPrice(request.unitPrice);
    checkRate(request.discount);
    QSqlDatabase d = db();
    Transaction transaction(d);
    const UserInfo user = requireUser(request.userId, request.carino);
    // Only sales managers may change a balance's price; representatives and dealers who pass
    // requireUser are still refused here.
    if (user.type != SalesManagerUser)
        throw StoreError(QStringLiteral("Fiyat değiştirme yetkiniz yok."));
    // The quantity stays at the line's full ordered amount, and the new price is rounded by cents
    // before rewriteLine recomputes the amounts. first_price keeps the price the order was placed
    // at.
    const OpenLine line = findOpenLine(d, request);
    // The call carries the first rate only; the others stay as the line has them.
    rewriteLine(d, request.orderLineNo, line.quantity, cents(request.unitPrice),
                {request.discount, line.rates[1], line.rates[2], line.rates[3]}, line.vatRate);
    transaction.commit();
}

} // namespace Mervak::Server
