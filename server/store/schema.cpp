// SPDX-License-Identifier: LicenseRef-Mervak
#include "store/schema.h"

#include "store/cataloguecache.h"
#include "store/passwordhash.h"
#include "store/sqldialect.h"
#include "store/sqlsupport.h"

namespace Mervak::Server {

namespace {

// Dates are ISO text ("2026-03-01"), moments ISO text without zone ("2026-03-01T14:05:00",
// the server's local time). Amounts are stored already rounded to cents.
const QStringList kVersion1 = {
    QStringLiteral(R"(CREATE TABLE settings (
        key TEXT PRIMARY KEY,
        value TEXT NOT NULL))"),

    QStringLiteral(R"(CREATE TABLE sales_reps (
        id INTEGER PRIMARY KEY,
        name TEXT NOT NULL,
        phone TEXT NOT NULL DEFAULT '',
        email TEXT NOT NULL DEFAULT ''))"),

    QStringLiteral(R"(CREATE TABLE customers (
        carino INTEGER PRIMARY KEY,
        code TEXT NOT NULL UNIQUE,
        name TEXT NOT NULL,
        contact TEXT NOT NULL DEFAULT '',
        special_code TEXT NOT NULL DEFAULT '',
        main_group TEXT NOT NULL DEFAULT '',
        sub_group TEXT NOT NULL DEFAULT '',
        code1 TEXT NOT NULL DEFAULT '',
        code2 TEXT NOT NULL DEFAULT '',
        code3 TEXT NOT NULL DEFAULT '',
        code4 TEXT NOT NULL DEFAULT '',
        code5 TEXT NOT NULL DEFAULT '',
        address1 TEXT NOT NULL DEFAULT '',
        address2 TEXT NOT NULL DEFAULT '',
        district TEXT NOT NULL DEFAULT '',
        city TEXT NOT NULL DEFAULT '',
        country TEXT NOT NULL DEFAULT '',
        phone1 TEXT NOT NULL DEFAULT '',
        phone2 TEXT NOT NULL DEFAULT '',
        fax1 TEXT NOT NULL DEFAULT '',
        fax2 TEXT NOT NULL DEFAULT '',
        gsm TEXT NOT NULL DEFAULT '',
        email TEXT NOT NULL DEFAULT '',
        tax_office TEXT NOT NULL DEFAULT '',
        tax_no TEXT NOT NULL DEFAULT '',
        discount REAL NOT NULL DEFAULT 0 CHECK (discount >= 0 AND discount < 100),
        cash_discount REAL NOT NULL DEFAULT 0 CHECK (cash_discount >= 0 AND cash_discount < 100),
        payment_days INTEGER NOT NULL DEFAULT 0,
        tolerance_days INTEGER NOT NULL DEFAULT 0,
        tolerance_months INTEGER NOT NULL DEFAULT 0,
        rep_id INTEGER REFERENCES sales_reps(id),
        active INTEGER NOT NULL DEFAULT 1,
        search_key TEXT NOT NULL DEFAULT ''))"),

    QStringLiteral(R"(CREATE TABLE brand_discounts (
        carino INTEGER NOT NULL REFERENCES customers(carino),
        brand TEXT NOT NULL,
        rate REAL NOT NULL CHECK (rate >= 0 AND rate < 100),
        PRIMARY KEY (carino, brand)))"),

    QStringLiteral(R"(CREATE TABLE users (
        id INTEGER PRIMARY KEY,
        name TEXT NOT NULL UNIQUE,
        password TEXT NOT NULL,
        active INTEGER NOT NULL DEFAULT 1,
        user_type INTEGER NOT NULL CHECK (user_type BETWEEN 0 AND 4),
        carino INTEGER REFERENCES customers(carino),
        rep_id INTEGER REFERENCES sales_reps(id),
        email TEXT NOT NULL DEFAULT '',
        created_at TEXT NOT NULL))"),

    QStringLiteral(R"(CREATE TABLE computers (
        computer_id TEXT PRIMARY KEY,
        user_id INTEGER NOT NULL REFERENCES users(id),
        active INTEGER NOT NULL DEFAULT 1,
        demo INTEGER NOT NULL DEFAULT 0,
        registered_at TEXT NOT NULL,
        last_seen_at TEXT,
        last_signout_at TEXT,
        note TEXT NOT NULL DEFAULT ''))"),

    QStringLiteral(R"(CREATE TABLE pictures (
        id INTEGER PRIMARY KEY,
        jpeg BLOB NOT NULL))"),

    QStringLiteral(R"(CREATE TABLE items (
        stokno INTEGER PRIMARY KEY,
        code TEXT NOT NULL UNIQUE,
        name TEXT NOT NULL,
        other_name TEXT NOT NULL DEFAULT '',
        barcode TEXT NOT NULL DEFAULT '',
        barcode_no INTEGER NOT NULL DEFAULT 0,
        oem1 TEXT NOT NULL DEFAULT '',
        oem2 TEXT NOT NULL DEFAULT '',
        oem3 TEXT NOT NULL DEFAULT '',
        oem4 TEXT NOT NULL DEFAULT '',
        oem_no TEXT NOT NULL DEFAULT '',
        finish_code TEXT NOT NULL DEFAULT '',
        maker_code TEXT NOT NULL DEFAULT '',
        dp_code TEXT NOT NULL DEFAULT '',
        p_code TEXT NOT NULL DEFAULT '',
        special_code TEXT NOT NULL DEFAULT '',
        box_quantity INTEGER NOT NULL DEFAULT 1 CHECK (box_quantity >= 1),
        unit TEXT NOT NULL DEFAULT 'ADET',
        brand TEXT NOT NULL DEFAULT '',
        model TEXT NOT NULL DEFAULT '',
        department TEXT NOT NULL DEFAULT '',
        main_group TEXT NOT NULL DEFAULT '',
        sub_group TEXT NOT NULL DEFAULT '',
        colour TEXT NOT NULL DEFAULT '',
        size TEXT NOT NULL DEFAULT '',
        vat_rate REAL NOT NULL DEFAULT 20,
        list_price REAL NOT NULL CHECK (list_price >= 0),
        campaign_price REAL NOT NULL DEFAULT 0,
        campaign_until TEXT,
        item_discount REAL NOT NULL DEFAULT 0,
        stock REAL NOT NULL DEFAULT 0,
        supplier_ordered REAL NOT NULL DEFAULT 0,
        supply_status INTEGER NOT NULL DEFAULT 0,
        added_on TEXT NOT NULL,
        picture_id INTEGER REFERENCES pictures(id),
        active INTEGER NOT NULL DEFAULT 1,
        search_key TEXT NOT NULL DEFAULT ''))"),
    QStringLiteral("CREATE INDEX items_added_on ON items(added_on)"),
    QStringLiteral("CREATE INDEX items_campaign ON items(campaign_price) WHERE campaign_price > 0"),
    QStringLiteral("CREATE INDEX items_main_group ON items(main_group, sub_group)"),

    QStringLiteral(R"(CREATE TABLE basket_lines (
        sirano INTEGER PRIMARY KEY AUTOINCREMENT,
        carino INTEGER NOT NULL REFERENCES customers(carino),
        stokno INTEGER NOT NULL REFERENCES items(stokno),
        quantity REAL NOT NULL CHECK (quantity > 0),
        unit_price REAL NOT NULL,
        vat_rate REAL NOT NULL,
        ind1 REAL NOT NULL DEFAULT 0,
        ind2 REAL NOT NULL DEFAULT 0,
        ind3 REAL NOT NULL DEFAULT 0,
        ind4 REAL NOT NULL DEFAULT 0,
        campaign INTEGER NOT NULL DEFAULT 0,
        amount REAL NOT NULL,
        discount_amount REAL NOT NULL,
        net_unit_price REAL NOT NULL,
        net_amount REAL NOT NULL,
        vat_amount REAL NOT NULL,
        selected INTEGER NOT NULL DEFAULT 1,
        entered_by INTEGER REFERENCES users(id),
        entered_at TEXT NOT NULL))"),
    QStringLiteral("CREATE INDEX basket_lines_customer ON basket_lines(carino, stokno)"),

    QStringLiteral(R"(CREATE TABLE basket_log (
        id INTEGER PRIMARY KEY,
        carino INTEGER NOT NULL,
        sirano INTEGER NOT NULL,
        description TEXT NOT NULL,
        deleted_by INTEGER,
        deleted_at TEXT NOT NULL))"),

    QStringLiteral(R"(CREATE TABLE delivery_types (
        id INTEGER PRIMARY KEY,
        name TEXT NOT NULL))"),
    QStringLiteral(R"(CREATE TABLE cargo_types (
        id INTEGER PRIMARY KEY,
        name TEXT NOT NULL))"),
    QStringLiteral(R"(CREATE TABLE cargo_companies (
        sirano INTEGER PRIMARY KEY,
        cargo_type_id INTEGER NOT NULL REFERENCES cargo_types(id),
        name TEXT NOT NULL,
        notice TEXT NOT NULL DEFAULT '',
        phone TEXT NOT NULL DEFAULT '',
        active INTEGER NOT NULL DEFAULT 1))"),

    QStringLiteral(R"(CREATE TABLE orders (
        idno INTEGER PRIMARY KEY AUTOINCREMENT,
        carino INTEGER NOT NULL REFERENCES customers(carino),
        created_at TEXT NOT NULL,
        state INTEGER NOT NULL,
        delivery_type_id INTEGER NOT NULL REFERENCES delivery_types(id),
        cargo_type_id INTEGER NOT NULL REFERENCES cargo_types(id),
        cargo_company_id INTEGER NOT NULL REFERENCES cargo_companies(sirano),
        customer_note TEXT NOT NULL DEFAULT '',
        our_note TEXT NOT NULL DEFAULT '',
        seller_note TEXT NOT NULL DEFAULT '',
        placed_by INTEGER REFERENCES users(id),
        currency TEXT NOT NULL DEFAULT 'TL',
        rate REAL NOT NULL DEFAULT 1))"),
    QStringLiteral("CREATE INDEX orders_customer ON orders(carino, created_at)"),
    QStringLiteral("CREATE INDEX orders_state ON orders(state)"),

    // One order line is also the stock movement of the order (STOKHAR_NO = id).
    QStringLiteral(R"(CREATE TABLE order_lines (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        idno INTEGER NOT NULL REFERENCES orders(idno),
        carino INTEGER NOT NULL REFERENCES customers(carino),
        basket_sirano INTEGER NOT NULL,
        stokno INTEGER NOT NULL REFERENCES items(stokno),
        quantity REAL NOT NULL CHECK (quantity > 0),
        delivered REAL NOT NULL DEFAULT 0,
        closed INTEGER NOT NULL DEFAULT 0,
        unit_price REAL NOT NULL,
        first_price REAL NOT NULL,
        vat_rate REAL NOT NULL,
        ind1 REAL NOT NULL DEFAULT 0,
        ind2 REAL NOT NULL DEFAULT 0,
        ind3 REAL NOT NULL DEFAULT 0,
        ind4 REAL NOT NULL DEFAULT 0,
        campaign INTEGER NOT NULL DEFAULT 0,
        amount REAL NOT NULL,
        discount_amount REAL NOT NULL,
        net_unit_price REAL NOT NULL,
        net_amount REAL NOT NULL,
        vat_amount REAL NOT NULL,
        entered_by INTEGER REFERENCES users(id),
        entered_at TEXT NOT NULL))"),
    QStringLiteral("CREATE INDEX order_lines_order ON order_lines(idno)"),
    QStringLiteral("CREATE INDEX order_lines_customer ON order_lines(carino, stokno)"),
    QStringLiteral("CREATE INDEX order_lines_item ON order_lines(stokno)"),

    QStringLiteral(R"(CREATE TABLE account_movements (
        idno INTEGER PRIMARY KEY AUTOINCREMENT,
        carino INTEGER NOT NULL REFERENCES customers(carino),
        date TEXT NOT NULL,
        time TEXT NOT NULL DEFAULT '',
        kind INTEGER NOT NULL,
        type_name TEXT NOT NULL,
        document_no TEXT NOT NULL DEFAULT '',
        debit REAL NOT NULL DEFAULT 0,
        credit REAL NOT NULL DEFAULT 0,
        currency TEXT NOT NULL DEFAULT 'TL',
        description TEXT NOT NULL DEFAULT '',
        due_date TEXT,
        rep_id INTEGER REFERENCES sales_reps(id),
        order_idno INTEGER REFERENCES orders(idno)))"),
    QStringLiteral("CREATE INDEX account_movements_customer ON account_movements(carino, date)"),

    QStringLiteral(R"(CREATE TABLE invoice_lines (
        id INTEGER PRIMARY KEY,
        idno INTEGER NOT NULL REFERENCES account_movements(idno),
        order_line_id INTEGER REFERENCES order_lines(id),
        stokno INTEGER NOT NULL REFERENCES items(stokno),
        quantity REAL NOT NULL,
        unit_price REAL NOT NULL,
        vat_rate REAL NOT NULL,
        ind1 REAL NOT NULL DEFAULT 0,
        ind2 REAL NOT NULL DEFAULT 0,
        ind3 REAL NOT NULL DEFAULT 0,
        ind4 REAL NOT NULL DEFAULT 0,
        amount REAL NOT NULL,
        discount_amount REAL NOT NULL,
        net_unit_price REAL NOT NULL,
        net_amount REAL NOT NULL,
        vat_amount REAL NOT NULL,
        waybill_no TEXT NOT NULL DEFAULT '',
        note TEXT NOT NULL DEFAULT ''))"),
    QStringLiteral("CREATE INDEX invoice_lines_invoice ON invoice_lines(idno)"),

    QStringLiteral(R"(CREATE TABLE collection_entries (
        id INTEGER PRIMARY KEY,
        idno INTEGER NOT NULL REFERENCES account_movements(idno),
        date TEXT NOT NULL,
        time TEXT NOT NULL DEFAULT '',
        kind TEXT NOT NULL,
        document_no TEXT NOT NULL DEFAULT '',
        due_date TEXT,
        amount REAL NOT NULL,
        currency TEXT NOT NULL DEFAULT 'TL',
        description TEXT NOT NULL DEFAULT '',
        reference TEXT NOT NULL DEFAULT ''))"),
    QStringLiteral("CREATE INDEX collection_entries_movement ON collection_entries(idno)"),

    QStringLiteral(R"(CREATE TABLE card_payments (
        sirano INTEGER PRIMARY KEY AUTOINCREMENT,
        idno INTEGER NOT NULL REFERENCES account_movements(idno),
        carino INTEGER NOT NULL REFERENCES customers(carino),
        paid_at TEXT NOT NULL,
        amount REAL NOT NULL,
        card_holder TEXT NOT NULL,
        card_masked TEXT NOT NULL,
        bank TEXT NOT NULL,
        auth_code TEXT NOT NULL,
        installments INTEGER NOT NULL DEFAULT 1,
        reference TEXT NOT NULL))"),
    QStringLiteral("CREATE INDEX card_payments_movement ON card_payments(idno)"),

    QStringLiteral(R"(CREATE TABLE outbox (
        id INTEGER PRIMARY KEY,
        created_at TEXT NOT NULL,
        kind TEXT NOT NULL,
        computer_id TEXT NOT NULL,
        carino INTEGER,
        subject TEXT NOT NULL,
        firm TEXT NOT NULL DEFAULT '',
        address1 TEXT NOT NULL DEFAULT '',
        address2 TEXT NOT NULL DEFAULT '',
        district TEXT NOT NULL DEFAULT '',
        city TEXT NOT NULL DEFAULT '',
        phone TEXT NOT NULL DEFAULT '',
        fax TEXT NOT NULL DEFAULT '',
        tax_office TEXT NOT NULL DEFAULT '',
        tax_no TEXT NOT NULL DEFAULT '',
        contact TEXT NOT NULL DEFAULT '',
        user_name TEXT NOT NULL DEFAULT '',
        password TEXT NOT NULL DEFAULT '',
        mail TEXT NOT NULL DEFAULT '',
        cargo_depot TEXT NOT NULL DEFAULT '',
        body TEXT NOT NULL DEFAULT ''))"),

    QStringLiteral(R"(CREATE TABLE announcements (
        sirano INTEGER PRIMARY KEY,
        advert INTEGER NOT NULL DEFAULT 0,
        title TEXT NOT NULL DEFAULT '',
        action TEXT NOT NULL DEFAULT '',
        picture BLOB,
        active INTEGER NOT NULL DEFAULT 1))"),

    QStringLiteral(R"(CREATE TABLE banners (
        slot INTEGER PRIMARY KEY CHECK (slot BETWEEN 1 AND 3),
        data BLOB NOT NULL))"),

    QStringLiteral(R"(CREATE TABLE documents (
        sirano INTEGER PRIMARY KEY,
        name TEXT NOT NULL,
        title TEXT NOT NULL,
        data BLOB NOT NULL,
        created_at TEXT NOT NULL))"),

    QStringLiteral(R"(CREATE TABLE exchange_rates (
        currency TEXT PRIMARY KEY,
        rate REAL NOT NULL,
        updated_at TEXT NOT NULL))"),
};

// The catalogue's search keys in a trigram index: "every word occurs in the key" is answered
// from the index for words of three letters or more instead of reading every item. The
// triggers keep it in step with the items in the same transaction as the change.
const QStringList kVersion2 = {
    QStringLiteral("CREATE VIRTUAL TABLE items_search USING fts5(search_key, content='items', "
                   "content_rowid='stokno', tokenize='trigram case_sensitive 1')"),
    QStringLiteral(R"(CREATE TRIGGER items_search_insert AFTER INSERT ON items BEGIN
        INSERT INTO items_search (rowid, search_key) VALUES (new.stokno, new.search_key);
        END)"),
    QStringLiteral(R"(CREATE TRIGGER items_search_delete AFTER DELETE ON items BEGIN
        INSERT INTO items_search (items_search, rowid, search_key)
            VALUES ('delete', old.stokno, old.search_key);
        END)"),
    QStringLiteral(R"(CREATE TRIGGER items_search_update AFTER UPDATE OF stokno, search_key ON items
        BEGIN
        INSERT INTO items_search (items_search, rowid, search_key)
            VALUES ('delete', old.stokno, old.search_key);
        INSERT INTO items_search (rowid, search_key) VALUES (new.stokno, new.search_key);
        END)"),
    // A database made before the index: index the items it already holds.
    QStringLiteral("INSERT INTO items_search (items_search) VALUES ('rebuild')"),
};

// On PostgreSQL the same words are found by a trigram index on the key itself: it answers
// "search_key LIKE '%word%'" directly, so the search needs no table of its own.
const QStringList kVersion2Postgres = {
    QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"),
    QStringLiteral("CREATE INDEX items_search_key ON items USING gin (search_key gin_trgm_ops)"),
};

// The outbox is delivered by SMTP: every mail keeps where it stands.
const QStringList kVersion3 = {
    QStringLiteral("ALTER TABLE outbox ADD COLUMN state INTEGER NOT NULL DEFAULT 0"),
    QStringLiteral("ALTER TABLE outbox ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0"),
    QStringLiteral("ALTER TABLE outbox ADD COLUMN last_error TEXT NOT NULL DEFAULT ''"),
    QStringLiteral("ALTER TABLE outbox ADD COLUMN next_attempt_at TEXT"),
    QStringLiteral("ALTER TABLE outbox ADD COLUMN sent_at TEXT"),
    QStringLiteral("CREATE INDEX outbox_waiting ON outbox(state, next_attempt_at)"),
};

// Sign-in sessions, for servers that share one database.
const QStringList kVersion4 = {
    QStringLiteral(R"(CREATE TABLE sessions (
        token TEXT PRIMARY KEY,
        user_id INTEGER NOT NULL,
        computer_id TEXT NOT NULL,
        last_used BIGINT NOT NULL))"),
    QStringLiteral("CREATE INDEX sessions_last_used ON sessions(last_used)"),
};

// Every change to an item or to an order line is noted, for the servers that keep the stock
// lists in memory (CatalogueCache): each reads the notes it has not yet seen. Triggers note
// them, so no writer can leave a server's copy behind; the oldest notes go as new ones come.
const QString kCatalogueChanges = QStringLiteral(
    "CREATE TABLE catalogue_changes (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
    "stokno INTEGER NOT NULL)");

// Builds one SQLite trigger named after table and event, with the event lower-cased only in the
// name: ("items", "INSERT", notes) gives CREATE TRIGGER items_noted_insert AFTER INSERT ON items
// BEGIN notes END. SQLite runs such a trigger once for each affected row, so every changed row
// adds its own note; the notes text must end each of its statements with a semicolon, as the
// trigger body requires.
QString changeTrigger(const QString &table, const QString &event, const QString &notes)
{
    return QStringLiteral("CREATE TRIGGER %1_noted_%2 AFTER %3 ON %1 BEGIN %4 END")
        .arg(table, event.toLower(), event, notes);
}

// Builds the SQLite statements at run time because the pruning trigger takes ChangesKept from
// CatalogueCache; the table comes first so that the triggers writing into it can be created. An
// insert notes the new row's stokno, a delete the old one, and an update the new one plus the old
// one only when stokno itself changed: a price change of item 42 adds one note for 42, while
// moving a row from 42 to 43 adds a note for 42 and then one for 43.
QStringList version5()
{
    // new is the row after an insert or update, old the row before an update or delete; each note
    // holds only the stokno, and the seq the table assigns puts the notes in order.
    const QString noteNew = QStringLiteral(
        "INSERT INTO catalogue_changes (stokno) VALUES (new.stokno);");
    const QString noteOld = QStringLiteral(
        "INSERT INTO catalogue_changes (stokno) VALUES (old.stokno);");
    // The first insert is a SELECT with a WHERE rather than VALUES so that it adds no row when the
    // update leaves stokno unchanged; a SQLite trigger body has no IF to branch with.
    const QString noteBoth = QStringLiteral(
        "INSERT INTO catalogue_changes (stokno) SELECT old.stokno WHERE old.stokno <> new.stokno; "
        "INSERT INTO catalogue_changes (stokno) VALUES (new.stokno);");
    QStringList statements{kCatalogueChanges};
    // For order_lines the noted stokno is the item the line orders, so adding, changing or
    // deleting a line makes every cache read that item again, keeping figures drawn from open
    // order lines current alongside the item's own columns.
    for (const QString &table : {QStringLiteral("items"), QStringLiteral("order_lines")}) {
        statements << changeTrigger(table, QStringLiteral("INSERT"), noteNew)
                   << changeTrigger(table, QStringLiteral("UPDATE"), noteBoth)
                   << changeTrigger(table, QStringLiteral("DELETE"), noteOld);
    }
    // Pruning runs only on every thousandth note, when seq is a multiple of 1000, and removes
    // notes at least ChangesKept older than the new one: at seq 200000 it deletes seq 100000 and
    // below, leaving 100001 to 200000. Between prunes the table grows by up to 999 more notes.
    // Only the %1 placeholder is filled in; "% 1000" is the SQL modulo and stays as it is, since
    // no digit follows its percent sign.
    statements << QStringLiteral(
                      "CREATE TRIGGER catalogue_changes_pruned AFTER INSERT ON catalogue_changes "
                      "WHEN new.seq % 1000 = 0 BEGIN "
                      "DELETE FROM catalogue_changes WHERE seq <= new.seq - %1; END")
                      .arg(CatalogueCache::ChangesKept);
    // Eight statements: the table, three triggers for each of the two tables, and the pruning
    // trigger.
    return statements;
}

// Writes the same notes on PostgreSQL with one plpgsql function for all three events, told apart
// through TG_OP: an update notes OLD.stokno only when stokno changed and always NEW.stokno, as on
// SQLite. RETURN NULL is enough because the return value of an AFTER trigger is ignored.
QStringList version5Postgres()
{
    // The table statement is the SQLite text translated for PostgreSQL, so both engines agree on
    // its columns.
    QStringList statements{Sql::schemaStatement(Sql::Engine::PostgreSQL, kCatalogueChanges)};
    statements << QStringLiteral(R"(CREATE FUNCTION note_catalogue_change() RETURNS trigger
        LANGUAGE plpgsql AS $$
        BEGIN
            IF TG_OP = 'DELETE' OR (TG_OP = 'UPDATE' AND OLD.stokno <> NEW.stokno) THEN
                INSERT INTO catalogue_changes (stokno) VALUES (OLD.stokno);
            END IF;
            IF TG_OP <> 'DELETE' THEN
                INSERT INTO catalogue_changes (stokno) VALUES (NEW.stokno);
            END IF;
            RETURN NULL;
        END $$)");
    for (const QString &table : {QStringLiteral("items"), QStringLiteral("order_lines")}) {
        // PostgreSQL triggers fire once per statement unless FOR EACH ROW is given, so it is
        // spelled out; one trigger per table, items_noted and order_lines_noted, covers insert,
        // update and delete together.
        statements << QStringLiteral("CREATE TRIGGER %1_noted AFTER INSERT OR UPDATE OR DELETE "
                                     "ON %1 FOR EACH ROW EXECUTE FUNCTION note_catalogue_change()")
                          .arg(table);
    }
    // The prune keeps the SQLite rule, with the thousandth-note test in the trigger's WHEN clause
    // so that the function runs only when pruning is due; %1 in the function body is filled with
    // ChangesKept before the statement reaches the database.
    statements << QStringLiteral(R"(CREATE FUNCTION prune_catalogue_changes() RETURNS trigger
        LANGUAGE plpgsql AS $$
        BEGIN
            DELETE FROM catalogue_changes WHERE seq <= NEW.seq - %1;
            RETURN NULL;
        END $$)")
                      .arg(CatalogueCache::ChangesKept)
               << QStringLiteral("CREATE TRIGGER catalogue_changes_pruned AFTER INSERT ON "
                                 "catalogue_changes FOR EACH ROW WHEN (NEW.seq % 1000 = 0) "
                                 "EXECUTE FUNCTION prune_catalogue_changes()");
    // Six statements: the table, the noting function and its two triggers, the pruning function
    // and its trigger.
    return statements;
}

// Passwords are kept only as hashes. One-time passwords of a forgotten password, and changes
// a user asked for that wait for the distributor, are hashes too.
const QStringList kVersion6 = {
    QStringLiteral(R"(CREATE TABLE password_resets (
        id INTEGER PRIMARY KEY,
        user_id INTEGER NOT NULL REFERENCES users(id),
        computer_id TEXT NOT NULL,
        password_hash TEXT NOT NULL,
        created_at TEXT NOT NULL,
        expires_at TEXT NOT NULL,
        used_at TEXT))"),
    QStringLiteral("CREATE INDEX password_resets_user ON password_resets(user_id, created_at)"),
    QStringLiteral(R"(CREATE TABLE password_requests (
        id INTEGER PRIMARY KEY,
        user_id INTEGER NOT NULL REFERENCES users(id),
        computer_id TEXT NOT NULL,
        password_hash TEXT NOT NULL,
        created_at TEXT NOT NULL,
        state INTEGER NOT NULL DEFAULT 0,
        decided_at TEXT,
        reason TEXT NOT NULL DEFAULT ''))"),
    QStringLiteral("CREATE INDEX password_requests_state ON password_requests(state, id)"),
    // Older versions kept the password of a request, and mailed the stored one on a reminder:
    // neither stays. A reminder not yet sent is not sent any more.
    QStringLiteral("UPDATE outbox SET password = ''"),
    QStringLiteral("UPDATE outbox SET body = 'Şifre hatırlatma (eski sürüm; şifre silindi)', "
                   "state = CASE WHEN state = 0 THEN 2 ELSE state END, "
                   "last_error = CASE WHEN state = 0 THEN 'Şifre artık mail ile gönderilmiyor' "
                   "ELSE last_error END WHERE kind = 'SifremiUnuttum'"),
};

// Orders are handed on to the distributor's own systems in the order they were placed: each
// gets a position in the feed when it is stored (writers take turns, so positions follow the
// commits), and the systems read on from the last position they took. Orders stored before
// the feed come first, oldest first. API keys are kept as hashes only.
const QStringList kVersion7 = {
    QStringLiteral(R"(CREATE TABLE order_feed (
        feed_position INTEGER PRIMARY KEY AUTOINCREMENT,
        idno INTEGER NOT NULL UNIQUE REFERENCES orders(idno)))"),
    QStringLiteral("INSERT INTO order_feed (idno) SELECT idno FROM orders ORDER BY idno"),
    QStringLiteral("ALTER TABLE orders ADD COLUMN tracking TEXT NOT NULL DEFAULT ''"),
    QStringLiteral("ALTER TABLE orders ADD COLUMN taken_over_at TEXT"),
    QStringLiteral(R"(CREATE TABLE api_keys (
        id INTEGER PRIMARY KEY,
        name TEXT NOT NULL UNIQUE,
        key_hash TEXT NOT NULL UNIQUE,
        scopes TEXT NOT NULL,
        created_at TEXT NOT NULL,
        revoked_at TEXT,
        last_used_at TEXT))"),
};

// Every password left in clear by an older version becomes its hash, in the migration's
// transaction: all or none.
void hashClearPasswords(QSqlDatabase &db)
{
    // Reads every row first and writes afterwards, so the SELECT is finished and its Query gone at
    // the end of the block before any row it read is updated. Rows already holding an Argon2id
    // hash are left alone, so running this again changes nothing; any other text, an empty one
    // included, is treated as a clear password and hashed.
    std::vector<std::pair<qint64, QString>> clear;
    {
        Sql::Query q(db, QStringLiteral("SELECT id, password FROM users"));
        q.exec();
        while (q.next()) {
            const QString password = q.toString(1);
            if (!PasswordHash::isHash(password))
                clear.emplace_back(q.value(0).toLongLong(), password);
        }
    }
    // The updates run on the same connection after the read, one statement per user, with the hash
    // bound first and the id second to match the placeholders.
    for (const auto &[id, password] : clear) {
        // Each password gets its own salt and the full hashing cost, so a table of many users
        // takes about as long as that many sign-ins; a memory failure throws std::runtime_error
        // out of the migration.
        Sql::Query(db, QStringLiteral("UPDATE users SET password = ? WHERE id = ?"))
            .bind(PasswordHash::hash(password))
            .bind(id)
            .exec();
    }
}

} // namespace

namespace {

// Translates each SQLite statement for the given engine through Sql::schemaStatement, keeping
// their order; used for versions whose PostgreSQL form differs only in dialect.
QStringList inEngine(Sql::Engine engine, const QStringList &statements)
{
    QStringList list;
    for (const QString &statement : statements)
        list << Sql::schemaStatement(engine, statement);
    return list;
}

} // namespace

// Gives the migrations for the engine in version order, 1 to 7. Both lists are built on the first
// call, whichever engine asks, and kept for the life of the program, so the returned reference
// stays valid and later calls do no work. The lists differ in substance only at version 2, where
// SQLite gets an FTS5 table kept by triggers and PostgreSQL a pg_trgm index, and at version 5;
// version 6 carries hashClearPasswords in both.
const std::vector<Migration> &schemaMigrations(Sql::Engine engine)
{
    // The SQLite statements go in as written; version 5 comes from version5() during this
    // initialisation.
    static const std::vector<Migration> sqlite = {
        {1, kVersion1}, {2, kVersion2},  {3, kVersion3},
        {4, kVersion4}, {5, version5()}, {6, kVersion6, hashClearPasswords},
        {7, kVersion7},
    };
    // Versions with no engine-specific text are translated from the SQLite statements, so a change
    // to kVersion1, 3, 4, 6 or 7 reaches both engines; versions 2 and 5 have their own PostgreSQL
    // lists and must be changed in both places.
    static const std::vector<Migration> postgres = {
        {1, inEngine(Sql::Engine::PostgreSQL, kVersion1)},
        {2, kVersion2Postgres},
        {3, inEngine(Sql::Engine::PostgreSQL, kVersion3)},
        {4, inEngine(Sql::Engine::PostgreSQL, kVersion4)},
        {5, version5Postgres()},
        {6, inEngine(Sql::Engine::PostgreSQL, kVersion6), hashClearPasswords},
        {7, inEngine(Sql::Engine::PostgreSQL, kVersion7)},
    };
    // Any engine other than PostgreSQL gets the SQLite list.
    return engine == Sql::Engine::PostgreSQL ? postgres : sqlite;
}

} // namespace Mervak::Server
