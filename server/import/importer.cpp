// SPDX-License-Identifier: LicenseRef-Mervak
#include "import/importer.h"

#include "import/importreader.h"
#include "remote/turkishtext.h"
#include "store/passwordhash.h"
#include "store/pricing.h"
#include "store/sqldialect.h"
#include "store/sqlstore.h"
#include "store/sqlstore_p.h"
#include "store/store.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <map>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace Mervak::Server {

using Sql::Query;

namespace {

// Each type sets both how parseValue checks and converts a value and how same() compares it with
// what is stored.
enum class Type {
    Text,
    Money,    // rounded to cents, not negative
    Number,   // any number
    Percent,  // 0 <= x < 100
    Vat,      // 0 <= x <= 100
    Integer,  // whole number
    Count,    // whole number, at least 1
    Status,   // stock status 0..5
    UserType, // 0..4
    Flag,     // 1/0, evet/hayır, true/false
    Date,     // ISO or dd.MM.yyyy; empty: none
    Picture,  // a picture file beside the import file, stored as JPEG
    Customer, // a customer code, stored as its number
    Rep,      // a representative's number or name
    Password, // stored as its hash
    Computers // computer ids of a user, '|' or ' ' between them
};

// The first field of every kind is its import key. parse takes field 0's value as the row key, and
// the current row is looked up by field 0's column.
struct Field
{
    const char *name;    // the documented column name
    const char *aliases; // further names, space separated (folded, see fold())
    Type type;
    const char *column;    // in the kind's table; null for Computers
    bool required = false; // must be given, not empty, for a new row
};

// Ties an import name to its table. rowId is the table's own key, which can differ from the import
// key in field 0. applyRow appends insertDefaults as a single column with one placeholder.
struct Kind
{
    const char *name;
    const char *table;
    const char *rowId; // the table's own key
    const Field *fields;
    int fieldCount;
    bool inserts;               // new keys are added; else refused as unknown
    const char *insertDefaults; // "column = value" pairs a new row gets, ", " between
    QString (*searchKey)(const QHash<QString, QVariant> &row);
};

// A missing column gives an empty string, because an empty QVariant converts to an empty string.
QString text(const QHash<QString, QVariant> &row, const char *column)
{
    return row.value(QLatin1String(column)).toString();
}

// Copies the merged row's columns into an Item, so itemSearchKey works on stored values overlaid
// with the row's new ones.
QString itemKey(const QHash<QString, QVariant> &row)
{
    Item i;
    i.code = text(row, "code");
    i.name = text(row, "name");
    i.otherName = text(row, "other_name");
    i.barcode = text(row, "barcode");
    i.oem[0] = text(row, "oem1");
    i.oem[1] = text(row, "oem2");
    i.oem[2] = text(row, "oem3");
    i.oem[3] = text(row, "oem4");
    i.oemNo = text(row, "oem_no");
    i.finishCode = text(row, "finish_code");
    i.makerCode = text(row, "maker_code");
    i.brand = text(row, "brand");
    i.model = text(row, "model");
    return itemSearchKey(i);
}

QString customerKey(const QHash<QString, QVariant> &row)
{
    Customer c;
    c.code = text(row, "code");
    c.name = text(row, "name");
    c.contact = text(row, "contact");
    c.city = text(row, "city");
    c.district = text(row, "district");
    c.specialCode = text(row, "special_code");
    return customerSearchKey(c);
}

// Items are keyed by "code". "picture" fills picture_id, and "code", "name" and "list_price" are
// required for a new item.
constexpr Field kItemFields[] = {
    {"code", "item_code stok_kodu stokkodu kod", Type::Text, "code", true},
    {"name", "item_name stok_adi stokadi adi ad", Type::Text, "name", true},
    {"other_name", "diger_ad ingilizce_ad", Type::Text, "other_name"},
    {"barcode", "barkod", Type::Text, "barcode"},
    {"barcode_no", "barkod_no", Type::Integer, "barcode_no"},
    {"oem1", "oem oem_1", Type::Text, "oem1"},
    {"oem2", "oem_2", Type::Text, "oem2"},
    {"oem3", "oem_3", Type::Text, "oem3"},
    {"oem4", "oem_4", Type::Text, "oem4"},
    {"oem_no", "oemno oem_numarasi", Type::Text, "oem_no"},
    {"maker_code", "manufacturer_code uretici_kodu", Type::Text, "maker_code"},
    {"finish_code", "fin_kodu", Type::Text, "finish_code"},
    {"dp_code", "dp_kodu", Type::Text, "dp_code"},
    {"p_code", "p_kodu", Type::Text, "p_code"},
    {"special_code", "ozel_kod", Type::Text, "special_code"},
    {"brand", "marka", Type::Text, "brand"},
    {"model", "", Type::Text, "model"},
    {"department", "reyon", Type::Text, "department"},
    {"main_group", "group grup ana_grup", Type::Text, "main_group"},
    {"sub_group", "alt_grup", Type::Text, "sub_group"},
    {"colour", "color renk", Type::Text, "colour"},
    {"size", "olcu beden", Type::Text, "size"},
    {"unit", "birim", Type::Text, "unit"},
    {"box_quantity", "koli_adedi koli_miktari kutu_adedi", Type::Count, "box_quantity"},
    {"vat_rate", "vat kdv kdv_orani", Type::Vat, "vat_rate"},
    {"list_price", "price fiyat liste_fiyati", Type::Money, "list_price", true},
    {"campaign_price", "kampanya_fiyati", Type::Money, "campaign_price"},
    {"campaign_until", "kampanya_bitis", Type::Date, "campaign_until"},
    {"item_discount", "stok_iskonto", Type::Percent, "item_discount"},
    {"active", "aktif", Type::Flag, "active"},
    {"picture", "picture_file resim", Type::Picture, "picture_id"},
};

// The stock kind writes into items but inserts nothing. An unknown item code is refused, so only
// existing items get new quantities.
constexpr Field kStockFields[] = {
    {"code", "item_code stok_kodu stokkodu kod", Type::Text, "code", true},
    {"stock", "on_hand stok miktar eldeki", Type::Number, "stock"},
    {"supplier_ordered", "given_orders verilen_siparis", Type::Number, "supplier_ordered"},
    {"supply_status", "status durum", Type::Status, "supply_status"},
};

// "number" maps to carino, which is also the table's rowId. applyRow refuses to change it on an
// existing customer, and giving it on a new one marks the import as using explicit keys.
constexpr Field kCustomerFields[] = {
    {"code", "customer_code cari_kodu carikodu kod", Type::Text, "code", true},
    {"number", "customer_number cari_no carino", Type::Integer, "carino"},
    {"name", "customer_name unvan cari_adi ad", Type::Text, "name", true},
    {"contact", "yetkili", Type::Text, "contact"},
    {"special_code", "ozel_kod", Type::Text, "special_code"},
    {"main_group", "ana_grup", Type::Text, "main_group"},
    {"sub_group", "alt_grup", Type::Text, "sub_group"},
    {"code1", "kod1", Type::Text, "code1"},
    {"code2", "kod2", Type::Text, "code2"},
    {"code3", "kod3", Type::Text, "code3"},
    {"code4", "kod4", Type::Text, "code4"},
    {"code5", "kod5", Type::Text, "code5"},
    {"address1", "address adres adres1", Type::Text, "address1"},
    {"address2", "adres2", Type::Text, "address2"},
    {"district", "ilce", Type::Text, "district"},
    {"city", "il sehir", Type::Text, "city"},
    {"country", "ulke", Type::Text, "country"},
    {"phone1", "phone telefon telefon1", Type::Text, "phone1"},
    {"phone2", "telefon2", Type::Text, "phone2"},
    {"fax1", "fax faks faks1", Type::Text, "fax1"},
    {"fax2", "faks2", Type::Text, "fax2"},
    {"gsm", "cep mobile", Type::Text, "gsm"},
    {"email", "e_mail e_posta eposta mail", Type::Text, "email"},
    {"tax_office", "vergi_dairesi", Type::Text, "tax_office"},
    {"tax_no", "tax_number vergi_no", Type::Text, "tax_no"},
    {"discount", "iskonto", Type::Percent, "discount"},
    {"cash_discount", "pesin_iskonto", Type::Percent, "cash_discount"},
    {"payment_days", "vade", Type::Integer, "payment_days"},
    {"tolerance_days", "vade_kontrol_gun", Type::Integer, "tolerance_days"},
    {"tolerance_months", "vade_kontrol_ay", Type::Integer, "tolerance_months"},
    {"representative", "rep temsilci", Type::Rep, "rep_id"},
    {"active", "aktif", Type::Flag, "active"},
};

// Users are keyed by name. "computers" has no column: applyComputers handles it after the user row
// is written.
constexpr Field kUserFields[] = {
    {"name", "user user_name kullanici kullanici_adi", Type::Text, "name", true},
    {"password", "sifre", Type::Password, "password", true},
    {"type", "user_type tip", Type::UserType, "user_type", true},
    {"customer", "customer_code cari_kodu", Type::Customer, "carino"},
    {"representative", "rep temsilci", Type::Rep, "rep_id"},
    {"email", "e_mail e_posta eposta mail", Type::Text, "email"},
    {"active", "aktif", Type::Flag, "active"},
    {"computers", "computer bilgisayar bilgisayarlar", Type::Computers, nullptr},
};

// items and stock share the items table. Only items and customers have a search key.
const Kind kKinds[] = {
    {"items", "items", "stokno", kItemFields, int(std::size(kItemFields)), true, "added_on",
     itemKey},
    {"stock", "items", "stokno", kStockFields, int(std::size(kStockFields)), false, "", nullptr},
    {"customers", "customers", "carino", kCustomerFields, int(std::size(kCustomerFields)), true, "",
     customerKey},
    {"users", "users", "id", kUserFields, int(std::size(kUserFields)), true, "created_at", nullptr},
};

// A column name as compared: lower case, Turkish letters as their ASCII base, every run of
// other characters one '_'.
QString fold(const QString &name)
{
    // A trace: "Stok-Kodu (2)" becomes "stok_kodu_2". Leading separators add nothing because
    // folded is still empty, and a trailing gap never adds '_'.
    QString folded;
    bool gap = false;
    for (QChar c : name.trimmed()) {
        c = foldTurkishLetter(c).toLower();
        // A character still outside ASCII after folding counts as a separator, like punctuation.
        if (c.isLetterOrNumber() && c.unicode() < 0x80) {
            if (gap && !folded.isEmpty())
                folded += u'_';
            folded += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return folded;
}

// The field a column name stands for; -1 when none.
int fieldIndex(const Kind &kind, const QString &name)
{
    // Field names and aliases are written already folded, so only the incoming name is folded. For
    // example, "Stok Kodu" matches alias "stok_kodu".
    const QString folded = fold(name);
    for (int f = 0; f < kind.fieldCount; ++f) {
        const Field &field = kind.fields[f];
        if (folded == QLatin1String(field.name))
            return f;
        for (const QString &alias :
             QString::fromLatin1(field.aliases).split(u' ', Qt::SkipEmptyParts)) {
            if (folded == alias)
                return f;
        }
    }
    return -1;
}

std::optional<bool> parseFlag(const QString &value)
{
    // The value is folded too, so " Evet " and "EVET" both match "evet". Anything outside the two
    // lists gives nullopt, which parseValue refuses.
    const QString v = fold(value);
    static const QStringList yes{QStringLiteral("1"),   QStringLiteral("evet"),
                                 QStringLiteral("e"),   QStringLiteral("true"),
                                 QStringLiteral("yes"), QStringLiteral("aktif")};
    static const QStringList no{QStringLiteral("0"),  QStringLiteral("hayir"),
                                QStringLiteral("h"),  QStringLiteral("false"),
                                QStringLiteral("no"), QStringLiteral("pasif")};
    if (yes.contains(v))
        return true;
    if (no.contains(v))
        return false;
    return std::nullopt;
}

QDate parseDate(const QString &value)
{
    // The ISO form is tried first, then day.month.year. If neither fits, an invalid QDate is
    // returned.
    QDate date = QDate::fromString(value, Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(value, QStringLiteral("dd.MM.yyyy"));
    return date;
}

// What a row asks for one field: the value to store, or why it cannot be.
struct Given
{
    int field = -1;
    QVariant value;        // as stored (numbers rounded, dates ISO, flags 0/1)
    QByteArray picture;    // Type::Picture: the JPEG
    QStringList computers; // Type::Computers
};

enum class Outcome { Added, Changed, Unchanged, Refused };

struct RowResult
{
    Outcome outcome = Outcome::Refused;
    QString key;
    QString reason;      // Refused
    QStringList changed; // Changed: the documented names of the changed fields
};

// Thrown anywhere in one row's handling. apply catches it and turns it into a Refused result, so
// one bad row does not stop the file.
class RowRefused
{
public:
    explicit RowRefused(QString why)
        : reason(std::move(why))
    {}
    QString reason;
};

class Importer
{
public:
    Importer(SqlStore &store, const Kind &kind, const QString &file)
        : m_db(store.db())
        , m_kind(kind)
        , m_dir(QFileInfo(file).absoluteDir())
        , m_engine(Sql::engineOf(m_db))
    {
        // Keys seen in this file: a key twice is refused (the table stays on disk, not in
        // memory, and goes with the connection).
        Sql::execute(m_db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS import_keys "
                                          "(key TEXT PRIMARY KEY)"));
        // Clearing the table keeps keys from an earlier import on the same connection from
        // counting as duplicates.
        Sql::execute(m_db, QStringLiteral("DELETE FROM import_keys"));
        // With ON CONFLICT DO NOTHING, a key already inserted affects 0 rows. applyRow reads that
        // as a duplicate.
        m_seen = std::make_unique<Query>(
            m_db,
            QStringLiteral("INSERT INTO import_keys (key) VALUES (?) ON CONFLICT DO NOTHING"));
        // The columns are rowId, each field's column, then search_key, with duplicates removed;
        // carino appears twice for customers. Positions in m_columns match the SELECT's result
        // positions.
        QStringList columns{QString::fromLatin1(kind.rowId)};
        for (int f = 0; f < kind.fieldCount; ++f) {
            if (kind.fields[f].column)
                columns << QString::fromLatin1(kind.fields[f].column);
        }
        if (kind.searchKey)
            columns << QStringLiteral("search_key");
        columns.removeDuplicates();
        m_columns = columns;
        // The current row is found by field 0's column, the import key, not by rowId.
        m_current = std::make_unique<Query>(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                                      .arg(columns.join(QStringLiteral(", ")),
                                                           QLatin1String(kind.table),
                                                           QLatin1String(kind.fields[0].column)));
    }

    QSqlDatabase &db() { return m_db; }

    RowResult apply(const ImportRow &row)
    {
        RowResult result;
        try {
            // Anything other than RowRefused passes through and ends the import.
            applyRow(row, result);
        } catch (const RowRefused &refusal) {
            result.outcome = Outcome::Refused;
            result.reason = refusal.reason;
        }
        return result;
    }

    void finish()
    {
        // Sql::continueKeysAfter is called only when some insert named the rowId column. It must
        // come after the last row.
        if (m_explicitKeys)
            Sql::continueKeysAfter(m_db, QLatin1String(m_kind.table), QLatin1String(m_kind.rowId));
        Sql::execute(m_db, QStringLiteral("DELETE FROM import_keys"));
    }

private:
    const Field &field(int f) const { return m_kind.fields[f]; }

    std::vector<Given> parse(const ImportRow &row, QString *key)
    {
        std::vector<Given> given;
        given.reserve(row.fields.size());
        for (const auto &[name, value] : row.fields) {
            // m_fieldOf caches fieldIndex per column name, including a -1 for unknown names, so
            // each header name is folded once.
            auto found = m_fieldOf.constFind(name);
            if (found == m_fieldOf.cend())
                found = m_fieldOf.insert(name, fieldIndex(m_kind, name));
            if (*found < 0)
                throw RowRefused(QStringLiteral("bilinmeyen sütun: %1").arg(name));
            // A second column naming the same field, even through an alias, refuses the row.
            for (const Given &g : given) {
                if (g.field == *found)
                    throw RowRefused(QStringLiteral("sütun iki kez: %1").arg(name));
            }
            Given g;
            g.field = *found;
            // The value is trimmed first. A false result leaves the field out of the given list,
            // so it is neither written nor counted as given.
            if (!parseValue(field(*found), value.trimmed(), &g))
                continue;
            // When field 0 is absent or empty, the key stays empty and applyRow refuses the row.
            if (*found == 0)
                *key = g.value.toString();
            given.push_back(std::move(g));
        }
        return given;
    }

    // False when the value leaves the field as it is (an empty number).
    bool parseValue(const Field &f, const QString &value, Given *g)
    {
        const QString name = QLatin1String(f.name);
        // refuse only builds the exception, with the value cut to 40 characters; the callers throw
        // it.
        auto refuse = [&](const QString &why) {
            return RowRefused(QStringLiteral("%1: %2 ('%3')").arg(name, why, value.left(40)));
        };
        switch (f.type) {
        case Type::Text:
            if (f.required && value.isEmpty()) {
                // The address comparison singles out field 0, the key, and reports a missing key
                // instead of an empty field.
                throw RowRefused(&f == m_kind.fields ? QStringLiteral("anahtar eksik: %1").arg(name)
                                                     : QStringLiteral("%1 boş").arg(name));
            }
            if (value.size() > MaxShortText)
                throw refuse(QStringLiteral("en fazla %1 karakter").arg(MaxShortText));
            if (hasControlCharacter(value))
                throw refuse(QStringLiteral("geçersiz karakter"));
            g->value = value;
            return true;
        case Type::Money:
        case Type::Number:
        case Type::Percent:
        case Type::Vat: {
            // An empty number keeps the stored value; it neither clears it nor sets 0.
            if (value.isEmpty())
                return false;
            const std::optional<double> number = parseImportNumber(value);
            if (!number)
                throw refuse(QStringLiteral("sayı değil"));
            double n = *number;
            if (f.type == Type::Money) {
                if (n < 0)
                    throw refuse(QStringLiteral("eksi olamaz"));
                n = cents(n);
            } else if (f.type == Type::Percent && (n < 0 || n >= 100)) {
                throw refuse(QStringLiteral("0 ile 100 arasında olmalı"));
            } else if (f.type == Type::Vat && (n < 0 || n > 100)) {
                throw refuse(QStringLiteral("0 ile 100 arasında olmalı"));
            }
            g->value = n;
            return true;
        }
        case Type::Integer:
        case Type::Count:
        case Type::Status:
        case Type::UserType: {
            // An empty value is refused only for a required field. Among these types, only the
            // user type is required.
            if (value.isEmpty()) {
                if (f.required)
                    throw RowRefused(QStringLiteral("%1 boş").arg(name));
                return false;
            }
            bool ok = false;
            // Whole numbers only: "1.0" or "1,5" fails to parse and is refused.
            const qint64 n = value.toLongLong(&ok);
            if (!ok)
                throw refuse(QStringLiteral("tam sayı değil"));
            if (f.type == Type::Count && n < 1)
                throw refuse(QStringLiteral("en az 1 olmalı"));
            if (f.type == Type::Status && (n < 0 || n > 5))
                throw refuse(QStringLiteral("0 ile 5 arasında olmalı"));
            if (f.type == Type::UserType && (n < 0 || n > 4))
                throw refuse(QStringLiteral("0 ile 4 arasında olmalı"));
            g->value = n;
            return true;
        }
        case Type::Flag: {
            if (value.isEmpty())
                return false;
            const std::optional<bool> flag = parseFlag(value);
            if (!flag)
                throw refuse(QStringLiteral("evet/hayır (1/0) değil"));
            // Flags are stored as integers 0 and 1, which same() compares as 64-bit integers.
            g->value = qint64(*flag ? 1 : 0);
            return true;
        }
        case Type::Date: {
            // Unlike numbers, an empty date is given as null, so it clears the stored date.
            if (value.isEmpty()) {
                g->value = QVariant();
                return true;
            }
            const QDate date = parseDate(value);
            if (!date.isValid())
                throw refuse(QStringLiteral("tarih değil (yyyy-aa-gg ya da gg.aa.yyyy)"));
            g->value = date.toString(Qt::ISODate);
            return true;
        }
        case Type::Picture: {
            if (value.isEmpty())
                return false;
            // The file name is taken relative to the directory of the import file.
            QImageReader reader(m_dir.filePath(value));
            const QByteArray format = reader.format().toLower();
            const QImage image = reader.read();
            if (image.isNull())
                throw refuse(QStringLiteral("resim dosyası okunamadı"));
            QFile file(m_dir.filePath(value));
            // A JPEG file is kept byte for byte. Other formats, or a JPEG file that cannot be
            // reopened, are re-encoded as JPEG at quality 90.
            if (format == "jpeg" && file.open(QIODevice::ReadOnly)) {
                g->picture = file.readAll();
            } else {
                QBuffer buffer(&g->picture);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "JPEG", 90);
            }
            // The file name is only a placeholder value; applyRow replaces it with the stored
            // picture's id.
            g->value = value;
            return true;
        }
        case Type::Customer: {
            if (value.isEmpty()) {
                g->value = QVariant();
                return true;
            }
            // The customer code is turned into its carino while the row is parsed, so an unknown
            // code refuses the row before anything is written.
            Query q(m_db, QStringLiteral("SELECT carino FROM customers WHERE code = ?"));
            const QVariant carino = q.bind(value).scalar();
            if (carino.isNull())
                throw refuse(QStringLiteral("bilinmeyen cari"));
            g->value = carino.toLongLong();
            return true;
        }
        case Type::Rep: {
            if (value.isEmpty()) {
                g->value = QVariant();
                return true;
            }
            bool number = false;
            // A value that parses as a number is looked up as an id, otherwise as a name. "12" is
            // therefore searched as id 12, never as a name.
            const qint64 id = value.toLongLong(&number);
            Query q(m_db, number ? QStringLiteral("SELECT id FROM sales_reps WHERE id = ?")
                                 : QStringLiteral("SELECT id FROM sales_reps WHERE name = ?"));
            const QVariant found = number ? q.bind(id).scalar() : q.bind(value).scalar();
            if (found.isNull())
                throw refuse(QStringLiteral("bilinmeyen temsilci"));
            g->value = found.toLongLong();
            return true;
        }
        case Type::Password:
            // An empty password keeps the stored hash. For a new user, the required check later
            // refuses the row.
            if (value.isEmpty())
                return false;
            if (value.size() > MaxShortText)
                throw refuse(QStringLiteral("en fazla %1 karakter").arg(MaxShortText));
            g->value = value;
            return true;
        case Type::Computers:
            for (const QString &id :
                 value.split(QRegularExpression(QStringLiteral("[|\\s,]+")), Qt::SkipEmptyParts)) {
                if (id.size() > MaxShortText || hasControlCharacter(id))
                    throw refuse(QStringLiteral("geçersiz bilgisayar kimliği"));
                g->computers << id;
            }
            return true;
        }
        return false;
    }

    static bool same(Type type, const QVariant &stored, const QVariant &given)
    {
        // Null equals only null, so giving an empty date for a stored one counts as a change.
        if (stored.isNull() || given.isNull())
            return stored.isNull() == given.isNull();
        switch (type) {
        case Type::Money:
        case Type::Number:
        case Type::Percent:
        case Type::Vat:
            // Numbers count as equal within 1e-9. Text, Date, Picture and Password fall through to
            // string comparison.
            return std::abs(stored.toDouble() - given.toDouble()) < 1e-9;
        case Type::Integer:
        case Type::Count:
        case Type::Status:
        case Type::UserType:
        case Type::Flag:
        case Type::Customer:
        case Type::Rep:
            return stored.toLongLong() == given.toLongLong();
        default:
            return stored.toString() == given.toString();
        }
    }

    Query &statement(const QString &sql)
    {
        // Prepared statements are cached by their SQL text, so rows that set the same columns
        // reuse one Query. reset clears it before reuse.
        auto it = m_statements.find(sql);
        if (it == m_statements.end())
            it = m_statements.emplace(sql, std::make_unique<Query>(m_db, sql)).first;
        return it->second->reset();
    }

    QVariant storedPictureId(const QByteArray &jpeg, const QVariant &currentId, bool *same)
    {
        // Only a row that already has a picture is compared. Equal bytes keep the current id and
        // report no change.
        if (!currentId.isNull()) {
            const QByteArray stored = Query(m_db, QStringLiteral(
                                                      "SELECT jpeg FROM pictures WHERE id = ?"))
                                          .bind(currentId)
                                          .scalar()
                                          .toByteArray();
            if (stored == jpeg) {
                *same = true;
                return currentId;
            }
        }
        *same = false;
        // Different or new picture bytes get a new pictures row, and its id becomes the column's
        // value.
        return Query(m_db, QStringLiteral("INSERT INTO pictures (jpeg) VALUES (?) RETURNING id"))
            .bind(jpeg)
            .scalar();
    }

    void applyRow(const ImportRow &row, RowResult &result)
    {
        // A row the reader could not split is refused with the reader's own message.
        if (!row.error.isEmpty())
            throw RowRefused(row.error);
        std::vector<Given> given = parse(row, &result.key);
        if (result.key.isEmpty())
            throw RowRefused(QStringLiteral("anahtar eksik: %1").arg(QLatin1String(field(0).name)));
        // The key is recorded before any further check, so a second row with the same key is
        // refused even when the first was refused.
        if (m_seen->reset().bind(result.key).exec().rowsAffected() == 0)
            throw RowRefused(
                QStringLiteral("aynı %1 dosyada iki kez").arg(QLatin1String(field(0).name)));

        // The row as stored, column by column.
        Query &current = m_current->reset();
        // The current row is read into stored by column position. stored stays empty for an
        // unknown key.
        current.bind(result.key).exec();
        const bool exists = current.next();
        QHash<QString, QVariant> stored;
        if (exists) {
            for (int c = 0; c < m_columns.size(); ++c)
                stored.insert(m_columns[c], current.value(c));
        }
        // The lookup query is finished before other statements run on the connection.
        current.finish();
        if (!exists && !m_kind.inserts)
            throw RowRefused(QStringLiteral("bilinmeyen %1").arg(QLatin1String(field(0).name)));

        // next starts as the stored row and takes each new value. checkRow and the search key see
        // this merged row.
        QHash<QString, QVariant> next = stored;
        QStringList setColumns;
        QVariantList setValues;
        QStringList computers;
        bool computersGiven = false;
        for (Given &g : given) {
            const Field &f = field(g.field);
            if (f.type == Type::Computers) {
                computersGiven = true;
                computers = g.computers;
                continue;
            }
            const QString column = QLatin1String(f.column);
            QVariant value = g.value;
            bool unchanged = false;
            if (f.type == Type::Picture) {
                value = storedPictureId(g.picture, stored.value(column), &unchanged);
            } else if (f.type == Type::Password) {
                // When the given password verifies against the stored hash, the stored hash is
                // kept. Re-importing the same file then counts as unchanged instead of writing a
                // fresh hash.
                unchanged = exists
                            && PasswordHash::verify(stored.value(column).toString(),
                                                    value.toString());
                value = unchanged ? stored.value(column)
                                  : QVariant(PasswordHash::hash(value.toString()));
            } else if (exists) {
                // For a new row, unchanged stays false, so every given field is written.
                unchanged = same(f.type, stored.value(column), value);
            }
            if (exists && unchanged)
                continue;
            // Reached only when the rowId column's value differs, for example a customer "number"
            // unlike the stored carino.
            if (exists && f.type == Type::Integer && column == QLatin1String(m_kind.rowId))
                throw RowRefused(QStringLiteral("%1 değiştirilemez (kayıtlı: %2)")
                                     .arg(QLatin1String(f.name), stored.value(column).toString()));
            next.insert(column, value);
            setColumns << column;
            setValues << value;
            result.changed << QLatin1String(f.name);
        }
        // A new row needs every required field that has a column. Empty numbers never reach
        // setColumns, so a new item without a list price is refused.
        if (!exists) {
            for (int f = 0; f < m_kind.fieldCount; ++f) {
                if (field(f).required && field(f).column
                    && !setColumns.contains(QLatin1String(field(f).column)))
                    throw RowRefused(
                        QStringLiteral("yeni kayıtta %1 gerekli").arg(QLatin1String(field(f).name)));
            }
        }
        checkRow(next);

        // The search key is recomputed only when something is written, and added only for a new
        // row or when it differs from the stored one.
        if (m_kind.searchKey && !setColumns.isEmpty()) {
            const QString key = m_kind.searchKey(next);
            if (!exists || key != stored.value(QStringLiteral("search_key")).toString()) {
                setColumns << QStringLiteral("search_key");
                setValues << key;
            }
        }

        // rowId stays null for a new row until the insert returns it.
        QVariant rowId = stored.value(QLatin1String(m_kind.rowId));
        if (!exists) {
            QStringList columns = setColumns;
            QStringList marks(setColumns.size(), QStringLiteral("?"));
            const QString defaults = QLatin1String(m_kind.insertDefaults);
            if (!defaults.isEmpty()) {
                // The defaults string is appended as one column name with one placeholder.
                // "added_on" gets today's date; any other non-empty string gets nowStamp().
                columns << defaults;
                marks << QStringLiteral("?");
            }
            // True when the row names the table key, for example a new customer with "number".
            // finish then calls continueKeysAfter.
            if (columns.contains(QLatin1String(m_kind.rowId)))
                m_explicitKeys = true;
            Query &insert = statement(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                    .arg(QLatin1String(m_kind.table), columns.join(QStringLiteral(", ")),
                         marks.join(QStringLiteral(", ")), QLatin1String(m_kind.rowId)));
            for (const QVariant &v : std::as_const(setValues))
                insert.bind(v);
            if (defaults == QLatin1String("added_on"))
                insert.bind(QDate::currentDate());
            else if (!defaults.isEmpty())
                insert.bind(nowStamp());
            // RETURNING gives the new rowId, which applyComputers needs for a new user.
            rowId = insert.scalar();
            result.outcome = Outcome::Added;
        } else if (!setColumns.isEmpty()) {
            QStringList sets;
            for (const QString &c : std::as_const(setColumns))
                sets << c + QStringLiteral(" = ?");
            Query &update = statement(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                          .arg(QLatin1String(m_kind.table),
                                               sets.join(QStringLiteral(", ")),
                                               QLatin1String(m_kind.rowId)));
            for (const QVariant &v : std::as_const(setValues))
                update.bind(v);
            // rowId is bound last, matching the WHERE placeholder after the SET values.
            update.bind(rowId).exec();
            result.outcome = Outcome::Changed;
        } else {
            result.outcome = Outcome::Unchanged;
        }
        // Computers are applied after the row is written, so a new user has its id. A change there
        // turns Unchanged into Changed.
        if (computersGiven && applyComputers(rowId, computers)) {
            result.changed << QStringLiteral("computers");
            if (result.outcome == Outcome::Unchanged)
                result.outcome = Outcome::Changed;
        }
    }

    // What the schema's checks would refuse, said in the row's words.
    void checkRow(const QHash<QString, QVariant> &row)
    {
        // Only users are checked. Every other kind passes unconditionally.
        if (QLatin1String(m_kind.table) != QLatin1String("users"))
            return;
        const int type = row.value(QStringLiteral("user_type")).toInt();
        // A user whose type isStaff rejects must have a customer in the merged row. An empty
        // "customer" stores null and is refused here.
        if (!isStaff(type) && row.value(QStringLiteral("carino")).isNull())
            throw RowRefused(QStringLiteral("bayi kullanıcısının cari kodu (customer) gerekli"));
    }

    // The user's computers become the ones listed (a computer of another user moves over);
    // true when anything changed.
    bool applyComputers(const QVariant &userId, const QStringList &computers)
    {
        // The user's active computers before the change.
        QStringList had;
        {
            Query q(m_db,
                    QStringLiteral(
                        "SELECT computer_id FROM computers WHERE user_id = ? AND active = 1"));
            q.bind(userId).exec();
            while (q.next())
                had << q.toString(0);
        }
        bool changed = false;
        for (const QString &id : had) {
            if (!computers.contains(id)) {
                // Dropped computers are set inactive, not deleted, and are matched by computer_id
                // alone.
                Query(m_db, QStringLiteral("UPDATE computers SET active = 0 WHERE computer_id = ?"))
                    .bind(id)
                    .exec();
                changed = true;
            }
        }
        for (const QString &id : computers) {
            if (had.contains(id))
                continue;
            // The upsert moves a computer registered to another user onto this one and activates
            // it. A new computer is registered now, with demo 0 and an empty note.
            Query(m_db, QStringLiteral(
                            "INSERT INTO computers (computer_id, user_id, active, demo, "
                            "registered_at, note) VALUES (?, ?, 1, 0, ?, '') "
                            "ON CONFLICT(computer_id) DO UPDATE SET user_id = excluded.user_id, "
                            "active = 1"))
                .bind(id)
                .bind(userId)
                .bind(nowStamp())
                .exec();
            changed = true;
        }
        return changed;
    }

    QSqlDatabase m_db;
    const Kind &m_kind;
    QDir m_dir;
    Sql::Engine m_engine;
    QStringList m_columns;
    QHash<QString, int> m_fieldOf;
    std::unique_ptr<Query> m_seen;
    std::unique_ptr<Query> m_current;
    std::map<QString, std::unique_ptr<Query>> m_statements;
    bool m_explicitKeys = false;
};

const Kind *findKind(const QString &name)
{
    for (const Kind &kind : kKinds) {
        if (name == QLatin1String(kind.name))
            return &kind;
    }
    return nullptr;
}

QString outcomeText(Outcome outcome, bool dryRun)
{
    // A dry run uses the "will be added" and "will change" forms. Unchanged and refused read the
    // same either way.
    switch (outcome) {
    case Outcome::Added:
        return dryRun ? QStringLiteral("eklenecek") : QStringLiteral("eklendi");
    case Outcome::Changed:
        return dryRun ? QStringLiteral("değişecek") : QStringLiteral("değişti");
    case Outcome::Unchanged:
        return QStringLiteral("aynı");
    case Outcome::Refused:
        break;
    }
    return QStringLiteral("reddedildi");
}

bool isTerminal()
{
#ifdef Q_OS_UNIX
    // Progress is shown only when stderr is a terminal, and never on other platforms.
    return isatty(STDERR_FILENO);
#else
    return false;
#endif
}

// Refusals shown when the import is not a dry run; the count says the rest.
constexpr qint64 RefusalsShown = 1000;

} // namespace

QStringList importKinds()
{
    QStringList kinds;
    for (const Kind &kind : kKinds)
        kinds << QLatin1String(kind.name);
    return kinds;
}

std::optional<double> parseImportNumber(QString text)
{
    // Traces: "1.234,56" has its last dot before its last comma, so ',' is decimal; dropping '.'
    // gives 1234.56. "1,234,567" has three commas and no decimal, giving 1234567. A lone "1,234"
    // reads as 1.234.
    text.remove(u' ');
    static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9.,]*[0-9][0-9.,]*$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const qsizetype dot = text.lastIndexOf(u'.');
    const qsizetype comma = text.lastIndexOf(u',');
    QChar decimal;
    if (dot >= 0 && comma >= 0)
        decimal = dot > comma ? u'.' : u',';
    else if (comma >= 0)
        decimal = text.count(u',') == 1 ? u',' : QChar();
    else if (dot >= 0)
        decimal = text.count(u'.') == 1 ? u'.' : QChar();
    const QChar grouping = decimal == u'.' ? u',' : u'.';
    // With both separators, the later one is decimal and may appear only once. "1,2.3.4" makes '.'
    // decimal twice and is refused.
    if (!decimal.isNull() && text.count(decimal) > 1)
        return std::nullopt;
    text.remove(grouping);
    if (decimal.isNull())
        text.remove(u',');
    else
        text.replace(decimal, u'.');
    bool ok = false;
    // The C locale is used, so the result does not depend on the system's number format.
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int runImport(SqlStore &store, const QString &kindName, const QString &file, bool dryRun,
              QTextStream &out, QTextStream &err, ImportSummary *summaryOut)
{
    const Kind *kind = findKind(kindName);
    // Return codes: 2 for an unknown kind, 1 for an unreadable file, an unknown column or any
    // refused row, 0 for success.
    if (!kind) {
        err << "import: tür " << importKinds().join(QStringLiteral(", ")) << " olmalı\n";
        return 2;
    }
    ImportReader reader(file);
    QString error;
    if (!reader.open(&error)) {
        err << error << "\n";
        return 1;
    }
    // The whole header is checked before any row is read, so an unknown column ends the run with
    // nothing written.
    for (const QString &name : reader.header()) {
        if (fieldIndex(*kind, name) < 0) {
            err << "Bilinmeyen sütun: " << name << " (hiçbir satır yazılmadı)\n";
            return 1;
        }
    }

    const bool terminal = isTerminal();
    QElapsedTimer progressClock;
    progressClock.start();
    ImportSummary summary;
    Importer importer(store, *kind, file);
    // All rows share one transaction. Commit is reached only without refusals and outside a dry
    // run; every other return leaves it uncommitted.
    Sql::Transaction transaction(importer.db());
    ImportRow row;
    while (reader.next(&row)) {
        const RowResult result = importer.apply(row);
        switch (result.outcome) {
        case Outcome::Added:
            ++summary.added;
            break;
        case Outcome::Changed:
            ++summary.changed;
            break;
        case Outcome::Unchanged:
            ++summary.unchanged;
            break;
        case Outcome::Refused:
            ++summary.refused;
            break;
        }
        const bool refused = result.outcome == Outcome::Refused;
        // A dry run prints every row. Otherwise only refused rows are printed, up to
        // RefusalsShown.
        if (dryRun || (refused && summary.refused <= RefusalsShown)) {
            out << "satır " << row.line << '\t' << result.key << '\t'
                << outcomeText(result.outcome, dryRun);
            if (refused)
                out << ": " << result.reason;
            else if (result.outcome == Outcome::Changed)
                out << ": " << result.changed.join(QStringLiteral(", "));
            out << '\n';
        }
        // Progress is written at most every 500 ms on one overwritten line. A reader size of 0
        // shows 100 percent.
        if (terminal && progressClock.elapsed() >= 500) {
            progressClock.restart();
            const qint64 rows = summary.added + summary.changed + summary.unchanged
                                + summary.refused;
            err << "\r" << rows << " satır, %"
                << (reader.size() ? reader.position() * 100 / reader.size() : 100) << Qt::flush;
        }
    }
    if (terminal)
        err << "\r" << QString(40, u' ') << "\r" << Qt::flush;
    // Runs inside the transaction, so key continuation is committed or dropped together with the
    // rows.
    importer.finish();
    if (summary.refused > RefusalsShown && !dryRun)
        out << "... ve " << summary.refused - RefusalsShown << " reddedilen satır daha\n";
    out << "Eklenen: " << summary.added << ", değişen: " << summary.changed
        << ", aynı: " << summary.unchanged << ", reddedilen: " << summary.refused << "\n";
    if (summaryOut)
        *summaryOut = summary;
    if (dryRun) {
        out << "Deneme: hiçbir değişiklik yazılmadı.\n";
        // A dry run still returns 1 on any refusal, so a file can be checked without writing it.
        return summary.refused > 0 ? 1 : 0;
    }
    if (summary.refused > 0) {
        err << "Reddedilen satırlar var: hiçbir değişiklik yazılmadı.\n";
        return 1;
    }
    transaction.commit();
    out << "İçe aktarıldı: " << file << "\n";
    return 0;
}

} // namespace Mervak::Server
