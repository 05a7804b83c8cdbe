// SPDX-License-Identifier: LicenseRef-Mervak
#include "demo/demogenerator.h"

#include "documents/artwork.h"
#include "documents/pdfdocuments.h"
#include "store/passwordhash.h"
#include "store/store.h"

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

namespace Mervak::Server {

namespace {

// The company name, stored as a setting and reused in the news line and the PDF headers.
const QString kCompany = QStringLiteral("MERVAK OTOMOTİV YEDEK PARÇA A.Ş.");

// One kind of part: box becomes the item's box quantity, and the price range bounds its list
// price.
struct SubGroup
{
    const char *name;
    const char *english;
    int box;
    double priceMin;
    double priceMax;
    int positions; // 0: none, 1: front/rear, 2: front/rear/left/right
};

// A part family with three brands and four kinds; addCatalogue draws the family, the kind and the
// brand uniformly.
struct MainGroup
{
    const char *name;
    const char *brands[3];
    SubGroup subs[4];
};

// Six families of four kinds each give 24 kinds of part.
const MainGroup kGroups[] = {
    {"FREN SİSTEMİ",
     {"FRENSA", "DURALİN", "NOVAPAR"},
     {{"FREN BALATASI", "BRAKE PAD SET", 1, 450, 1800, 1},
      {"FREN DİSKİ", "BRAKE DISC", 2, 900, 3500, 1},
      {"FREN KAMPANASI", "BRAKE DRUM", 1, 700, 2400, 0},
      {"FREN HORTUMU", "BRAKE HOSE", 2, 150, 600, 1}}},
    {"FİLTRE",
     {"MOTOFİL", "DURALİN", "ATLASPAR"},
     {{"YAĞ FİLTRESİ", "OIL FILTER", 6, 120, 450, 0},
      {"HAVA FİLTRESİ", "AIR FILTER", 6, 200, 700, 0},
      {"POLEN FİLTRESİ", "CABIN FILTER", 10, 150, 500, 0},
      {"YAKIT FİLTRESİ", "FUEL FILTER", 6, 250, 900, 0}}},
    {"SÜSPANSİYON",
     {"SÜSPAK", "VİRAJ", "NOVAPAR"},
     {{"AMORTİSÖR", "SHOCK ABSORBER", 2, 1200, 4500, 1},
      {"ROTİL", "BALL JOINT", 4, 250, 900, 2},
      {"SALINCAK", "CONTROL ARM", 1, 800, 3000, 2},
      {"Z ROT", "STABILIZER LINK", 2, 200, 700, 2}}},
    {"MOTOR",
     {"TORKEL", "KAYAR", "ATLASPAR"},
     {{"TRİGER SETİ", "TIMING BELT KIT", 1, 1500, 6000, 0},
      {"SU POMPASI", "WATER PUMP", 1, 900, 3200, 0},
      {"CONTA TAKIMI", "GASKET SET", 1, 600, 2500, 0},
      {"TERMOSTAT", "THERMOSTAT", 4, 250, 900, 0}}},
    {"ELEKTRİK",
     {"ELTRA", "KAYAR", "NOVAPAR"},
     {{"MARŞ MOTORU", "STARTER MOTOR", 1, 3500, 11000, 0},
      {"ALTERNATÖR", "ALTERNATOR", 1, 4500, 14000, 0},
      {"BUJİ", "SPARK PLUG", 4, 90, 350, 0},
      {"FAR AMPULÜ", "HEADLAMP BULB", 10, 60, 300, 0}}},
    {"ŞANZIMAN",
     {"TORKEL", "VİRAJ", "KAYAR"},
     {{"DEBRİYAJ SETİ", "CLUTCH KIT", 1, 3000, 12000, 0},
      {"VOLANT", "FLYWHEEL", 1, 5000, 15000, 0},
      {"AKS KÖRÜĞÜ", "CV BOOT", 4, 120, 450, 1},
      {"ŞANZIMAN TAKOZU", "GEARBOX MOUNT", 2, 300, 1100, 0}}},
};

// commercial decides the item's department and dpCode.
struct Vehicle
{
    const char *model;
    bool commercial;
};

const Vehicle kVehicles[] = {
    {"ARION 1.4", false},    {"ARION 1.6", false},   {"MELTEM 1.3 M", false},
    {"MELTEM 1.5 D", false}, {"LODOS 1.2", false},   {"TUNA 1.4", false},
    {"SARDES 1.6", false},   {"AKYEL 2.0", false},   {"KARAYEL 1.6 D", false},
    {"POYRAZ 2.0 D", true},  {"POYRAZ 2.2 D", true}, {"ILGAZ 1.9 D", true},
    {"KOZAK 2.5 D", true},   {"KOZAK 2.8 D", true},
};

// Indexes 0 and 1 are front and rear, 2 and 3 the sides. addCatalogue draws from the first pair,
// and for two-position parts from the second pair as well.
const char *const kPositions[] = {"ÖN", "ARKA", "SAĞ", "SOL"};

// area becomes the phone prefix, and rep is the id of one of the three representatives added in
// addRepresentatives.
struct CustomerSeed
{
    int carino;
    const char *name;
    const char *city;
    const char *district;
    const char *area;
    int rep;
};

// Order matters: addUsers gives dealers 0 to 2 (1001 to 1003) their own user types, addBaskets
// picks dealers by index, and 1001 is the demo dealer.
const CustomerSeed kCustomers[] = {
    {1001, "DEMO OTO YEDEK PARÇA LTD. ŞTİ.", "İSTANBUL", "BAĞCILAR", "212", 1},
    {1002, "ANADOLU OTO PARÇA TİC. LTD. ŞTİ.", "ANKARA", "YENİMAHALLE", "312", 1},
    {1003, "EGE YEDEK PARÇA SAN. TİC. A.Ş.", "İZMİR", "BORNOVA", "232", 1},
    {1004, "ULUDAĞ OTOMOTİV TİC. LTD. ŞTİ.", "BURSA", "OSMANGAZİ", "224", 1},
    {1005, "AKDENİZ MOTOR PARÇA LTD. ŞTİ.", "ANTALYA", "KEPEZ", "242", 2},
    {1006, "ÇUKUROVA FİLTRE VE YAĞ TİC.", "ADANA", "SEYHAN", "322", 2},
    {1007, "KONYA OVASI OTO YEDEK PARÇA", "KONYA", "KARATAY", "332", 2},
    {1008, "ERCİYES OTO ELEKTRİK SAN.", "KAYSERİ", "MELİKGAZİ", "352", 2},
    {1009, "KARADENİZ OTO MARKET LTD. ŞTİ.", "SAMSUN", "İLKADIM", "362", 3},
    {1010, "ZİGANA YEDEK PARÇA LTD. ŞTİ.", "TRABZON", "ORTAHİSAR", "462", 3},
    {1011, "TRAKYA OTOMOTİV SAN. TİC.", "EDİRNE", "MERKEZ", "284", 3},
    {1012, "TOROS AMORTİSÖR VE FREN", "MERSİN", "AKDENİZ", "324", 3},
};

const char *const kFirstNames[] = {"HASAN",   "AYŞE", "MEHMET",  "FATMA", "ALİ",     "ZEYNEP",
                                   "MUSTAFA", "ELİF", "HÜSEYİN", "EMİNE", "İBRAHİM", "SEDA"};
const char *const kLastNames[] = {"DEMİRTAŞ", "KOÇAK",    "YAVUZ",   "ŞAHİNER",
                                  "ERDEM",    "TUNÇ",     "AKGÜL",   "BAYRAK",
                                  "ÇETİNER",  "GÜNDOĞDU", "KARAMAN", "ÖZTÜRKMEN"};

// Every draw comes from one seeded QRandomGenerator, so the same seed and the same sequence of
// calls give the same data.
class Random
{
public:
    explicit Random(quint32 seed)
        : m_rng(seed)
    {}
    // Both ends are included: bounded(n) returns 0 to n-1, so between(1, 4) returns 1, 2, 3 or 4.
    int between(int low, int high) { return low + int(m_rng.bounded(quint32(high - low + 1))); }
    // A value from low up to, but not including, high.
    double real(double low, double high) { return low + m_rng.generateDouble() * (high - low); }
    // True with probability p; chance(0.1) is true about one time in ten.
    bool chance(double p) { return m_rng.generateDouble() < p; }
    // N comes from the array type, so the draw always lands inside the array.
    template<typename T, std::size_t N>
    const T &pick(const T (&list)[N])
    {
        return list[m_rng.bounded(quint32(N))];
    }
    // A raw 32-bit draw, used as a picture seed.
    quint32 next() { return m_rng.generate(); }

private:
    QRandomGenerator m_rng;
};

// One draw per digit; the result may start with zero.
QString digits(Random &rng, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(u'0' + rng.between(0, 9));
    return s;
}

// Three fixed digits plus nine drawn make twelve, and the thirteenth is a check digit weighted 1,
// 3, 1, 3 from the left. A weighted sum of 87 gives (10 - 7) % 10 = 3, and a sum of 90 gives 0
// because the outer % 10 turns 10 into 0.
QString ean13(Random &rng)
{
    QString code = QStringLiteral("869") + digits(rng, 9);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (code[i].unicode() - u'0') * (i % 2 ? 3 : 1);
    return code + QChar(u'0' + (10 - sum % 10) % 10);
}

// One of four shapes, such as "12345-67890", "1234-AB567", "12 34 567 890" or "1A1234567B".
QString oemNumber(Random &rng)
{
    switch (rng.between(0, 3)) {
    case 0:
        return digits(rng, 5) + u'-' + digits(rng, 5);
    case 1:
        return digits(rng, 4) + u'-' + QChar(u'A' + rng.between(0, 25))
               + QChar(u'A' + rng.between(0, 25)) + digits(rng, 3);
    case 2:
        return digits(rng, 2) + u' ' + digits(rng, 2) + u' ' + digits(rng, 3) + u' '
               + digits(rng, 3);
    default:
        return digits(rng, 1) + QChar(u'A' + rng.between(0, 25)) + digits(rng, 7)
               + QChar(u'A' + rng.between(0, 25));
    }
}

// Shaped like "0212 345 67 89", with the seed's area code after the leading zero.
QString phone(Random &rng, const char *area)
{
    return QStringLiteral("0%1 %2 %3 %4")
        .arg(QLatin1String(area), digits(rng, 3), digits(rng, 2), digits(rng, 2));
}

// Turns upper-case Turkish letters into plain ASCII lower case and spaces into dots; any other
// character is lowered with toLower. For example, "EGE YEDEK" becomes "ege.yedek".
QString asciiLower(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'Ç':
            out += u'c';
            break;
        case u'Ğ':
            out += u'g';
            break;
        case u'İ':
            out += u'i';
            break;
        case u'I':
            out += u'i';
            break;
        case u'Ö':
            out += u'o';
            break;
        case u'Ş':
            out += u's';
            break;
        case u'Ü':
            out += u'u';
            break;
        case u' ':
            out += u'.';
            break;
        default:
            out += c.toLower();
            break;
        }
    }
    return out;
}

// The generator's own copy of each item's stock. shipDueOrders and addOpenDemoOrders lower it as
// goods go out, so later deliveries cannot exceed it.
struct CatalogueItem
{
    int stokno;
    int box;
    double stock;
    bool expensive; // dealers order such parts one box at a time
};

// An order waiting for the day shipDueOrders sends it out.
struct PendingShipment
{
    QDate day;
    int orderNo;
    int carino;
};

// Dealers mostly order what the distributor has; now and then what it has not.
const CatalogueItem &pickItem(Random &rng, const std::vector<CatalogueItem> &catalogue)
{
    // Up to six tries for an item in stock; an out-of-stock item is still taken one time in ten.
    // After six misses any item is taken. The catalogue is never empty, since addCatalogue writes
    // at least 50 items.
    for (int attempt = 0; attempt < 6; ++attempt) {
        // A uniform index from 0 to size - 1.
        const CatalogueItem &item = catalogue[std::size_t(rng.between(0, int(catalogue.size()) - 1))];
        if (item.stock > 0 || rng.chance(0.1))
            return item;
    }
    return catalogue[std::size_t(rng.between(0, int(catalogue.size()) - 1))];
}

const char *const kBanks[] = {"DEMO BANKASI", "ÖRNEK KATILIM BANKASI", "MERKEZ TİCARET BANKASI"};

// A collection by card, drawn from \a draw.
void payByCard(CollectionEntry &e, Random &draw)
{
    // Every card field is set, and documentNo and dueDate are cleared, because collectPayment may
    // call this on an entry already filled in as a cheque.
    e.kind = QStringLiteral("Kredi Kartı");
    e.cardHolder = QString::fromUtf8(draw.pick(kFirstNames)) + u' '
                   + QString::fromUtf8(draw.pick(kLastNames));
    // Only the last four digits are kept; the draw of the card's network stays so that the
    // rest of the demo data does not change.
    [[maybe_unused]] const bool visa = draw.chance(0.5);
    // Four drawn digits after the fixed mask.
    e.cardMasked = QStringLiteral("**** **** **** ") + digits(draw, 4);
    e.bank = QString::fromUtf8(draw.pick(kBanks));
    // Three times in ten the payment is split into 2 to 6 instalments; otherwise it is one.
    e.installments = draw.chance(0.3) ? draw.between(2, 6) : 1;
    e.description = QStringLiteral("Sanal pos ile kart tahsilatı");
    e.documentNo.clear();
    e.dueDate = QDate();
}

} // namespace

// What the generator keeps of each dealer while it writes the year.
struct DemoGenerator::Dealer
{
    // The dealer's account number, matching its Customer record.
    int carino = 0;
    int userId = 0;
    int paymentDays = 30;
    // The chance of an order on each workday; 0.25 means about one workday in four.
    double ordersPerDay = 0.1;
    // The share of the due amount paid at each collection. A value below 0.7 also brings quarterly
    // interest notes.
    double payFactor = 0.9;
    // Payments fall on workdays whose day count since the start, taken modulo payEvery, equals
    // payOffset.
    int payEvery = 20;
    int payOffset = 0;
    // The chance that a payment is made by card.
    double cardShare = 0.2;
    // Invoices by due date, and what was paid: for the amounts the dealer pays.
    std::map<QDate, double> invoicesByDue;
    // The opening balance carried into the year, and the running total the dealer has paid.
    double opening = 0;
    double paid = 0;
};

// What the steps share while they write one distributor. The draws of rng follow the order
// of the steps: a step that draws more or earlier changes everything after it.
struct DemoGenerator::Run
{
    // demoCards is seeded from the seed XOR a fixed constant, so its draws never shift those of
    // rng. start lies 365 days before today.
    explicit Run(const DemoOptions &options)
        : rng(options.seed)
        , demoCards(options.seed ^ 0x5eed0001u)
        , today(options.today)
        , start(options.today.addDays(-365))
    {}

    Random rng;
    Random demoCards;
    // Counts the demo dealer's non-card payments, so that every third one can be turned into a
    // card payment.
    int demoDealerPayments = 0;
    const QDate today;
    const QDate start;
    std::vector<SalesRep> reps;
    std::vector<Dealer> dealers;
    // The sales representative's user id, used by takeOrder for some of the demo dealer's orders.
    int repUser = 0;
    std::vector<CatalogueItem> catalogue;
    // Orders waiting to ship, each with its day.
    std::vector<PendingShipment> pending;
    // One counter for the DV, BD and AD document numbers, so no two share a serial: the seventh
    // document gets "000007" after its year.
    int documentSerial = 0;
    // Set by addYearOfBusiness one minute before generation starts. placeOrder caps order times
    // with it, so it must be set before the first order.
    QDateTime generatedAt;
    // Filled by addPromotion and read by addDocuments, so promotion must come first.
    DataSetPtr campaign;
    DataSetPtr fresh;
};

// An invalid today in the options falls back to the current date.
DemoGenerator::DemoGenerator(Store &store, const DemoOptions &options)
    : m_store(store)
    , m_options(options)
{
    if (!m_options.today.isValid())
        m_options.today = QDate::currentDate();
}

// Gives the fixed user name for each demo user type; an unknown type gives an empty string.
QString DemoGenerator::userName(int userType)
{
    switch (userType) {
    case DealerUser:
        return QString::fromLatin1(DemoUserName);
    case SalesRepUser:
        return QStringLiteral("TEMSILCI");
    case SalesManagerUser:
        return QStringLiteral("YONETICI");
    case DealerWithoutStatus:
        return QStringLiteral("BAYI3");
    case DealerWithoutCampaign:
        return QStringLiteral("BAYI4");
    default:
        return QString();
    }
}

// The steps share one Run, and their order matters. Representatives and dealers must exist before
// addUsers, which reads the representatives' e-mails and writes the dealers' user ids. The
// catalogue must precede the year of orders, and the promotion must precede the documents.
void DemoGenerator::run()
{
    // Refuses any database that already has a catalogue, so the demo is never mixed with real
    // data.
    if (m_store.hasCatalogue())
        throw StoreError(QStringLiteral("Veritabanında zaten veri var; demo verisi yalnızca boş "
                                        "veritabanına yazılır."));
    Run run(m_options);
    // Stores the company name and the value 60 under the new-item-days key.
    m_store.setSetting(QStringLiteral("firma_adi"), kCompany);
    m_store.setSetting(QStringLiteral("yeni_urun_gun"), QStringLiteral("60"));
    addRepresentatives(run);
    addDealers(run);
    addUsers(run);
    addDeliveryAndCargo();
    addCatalogue(run);
    addYearOfBusiness(run);
    giveUpOldBalances(run);
    addOpenDemoOrders(run);
    addBaskets(run);
    addPromotion(run);
    addDocuments(run);
}

// Ids 1 to 3 are the rep values in kCustomers.
void DemoGenerator::addRepresentatives(Run &run)
{
    run.reps = {
        {1, QStringLiteral("KEREM AYDEMİR"), QStringLiteral("0532 410 21 01"),
         QStringLiteral("kerem.aydemir@mervak.com.tr")},
        {2, QStringLiteral("SELİN KARACA"), QStringLiteral("0533 410 21 02"),
         QStringLiteral("selin.karaca@mervak.com.tr")},
        {3, QStringLiteral("MURAT ÖZKAN"), QStringLiteral("0535 410 21 03"),
         QStringLiteral("murat.ozkan@mervak.com.tr")},
    };
    for (const SalesRep &rep : run.reps)
        m_store.addSalesRep(rep);
}

// The customers with their discounts, and what the year needs of each.
void DemoGenerator::addDealers(Run &run)
{
    // Every customer draws in the same fixed order, so adding, removing or reordering a draw
    // changes every dealer after it.
    Random &rng = run.rng;
    const char *const brandNames[] = {"FRENSA", "DURALİN", "NOVAPAR", "MOTOFİL", "ATLASPAR",
                                      "SÜSPAK", "VİRAJ",   "TORKEL",  "KAYAR",   "ELTRA"};
    for (const CustomerSeed &seed : kCustomers) {
        Customer c;
        c.carino = seed.carino;
        c.code = QStringLiteral("120.01.%1").arg(seed.carino);
        c.name = QString::fromUtf8(seed.name);
        c.contact = QString::fromUtf8(rng.pick(kFirstNames)) + u' '
                    + QString::fromUtf8(rng.pick(kLastNames));
        c.specialCode = rng.chance(0.5) ? QStringLiteral("A SINIFI") : QStringLiteral("B SINIFI");
        c.mainGroup = QStringLiteral("BAYİ");
        // Dealers 1001 to 1004 get one subgroup and the rest another.
        c.subGroup = c.carino <= 1004 ? QStringLiteral("MARMARA-İÇ ANADOLU")
                                      : QStringLiteral("BÖLGE");
        // The first three letters of the city.
        c.codes[0] = QString::fromUtf8(seed.city).left(3);
        c.address1 = QStringLiteral("%1 SANAYİ SİTESİ %2. BLOK NO:%3")
                         .arg(QString::fromUtf8(seed.district))
                         .arg(rng.between(1, 12))
                         .arg(rng.between(1, 80));
        c.address2 = QStringLiteral("%1 MAHALLESİ").arg(QString::fromUtf8(rng.pick(kLastNames)));
        c.district = QString::fromUtf8(seed.district);
        c.city = QString::fromUtf8(seed.city);
        c.phone1 = phone(rng, seed.area);
        c.phone2 = rng.chance(0.5) ? phone(rng, seed.area) : QString();
        c.fax1 = phone(rng, seed.area);
        c.gsm = QStringLiteral("05%1 %2 %3 %4")
                    .arg(digits(rng, 2), digits(rng, 3), digits(rng, 2), digits(rng, 2));
        // The first two words of the name, folded to ASCII with the dots removed. "DEMO OTO ..."
        // becomes "demo.oto" and then "demooto".
        c.email = QStringLiteral("info@%1.com.tr")
                      .arg(
                          asciiLower(QString::fromUtf8(seed.name).section(u' ', 0, 1)).remove(u'.'));
        c.taxOffice = QString::fromUtf8(seed.district) + QStringLiteral(" V.D.");
        c.taxNo = digits(rng, 10);
        // Discounts from 15 to 35 in steps of 5.
        c.discount = double(rng.between(3, 7) * 5);
        // Four dealers in ten get a cash discount of 1 to 3.
        c.cashDiscount = rng.chance(0.4) ? double(rng.between(1, 3)) : 0.0;
        const int terms[] = {30, 45, 60, 90};
        c.paymentDays = rng.pick(terms);
        // Tolerance of 0, 5, 10 or 15 days. The demo dealer's terms are overwritten below, but its
        // draws are still made, so the dealers after it stay the same.
        c.toleranceDays = rng.between(0, 3) * 5;
        if (seed.carino == 1001) {
            // The demo dealer pays late, so the overdue warning shows.
            c.paymentDays = 30;
            c.toleranceDays = 0;
        }
        c.toleranceMonths = 0;
        c.repId = seed.rep;
        m_store.addCustomer(c);
        // Six dealers in ten get a discount of 5, 10 or 15 on one brand.
        if (rng.chance(0.6))
            m_store.setBrandDiscount(c.carino, QString::fromUtf8(rng.pick(brandNames)),
                                     double(rng.between(1, 3) * 5));

        Dealer d;
        d.carino = c.carino;
        d.paymentDays = c.paymentDays;
        // The demo dealer orders on a quarter of workdays, and the others on 6 to 16 percent.
        d.ordersPerDay = c.carino == 1001 ? 0.25 : rng.real(0.06, 0.16);
        // The demo dealer's 0.5 is under the 0.7 that addPeriodicNotes uses for late payers, so it
        // also gets interest notes.
        d.payFactor = c.carino == 1001 ? 0.5 : rng.real(0.55, 1.0);
        d.payEvery = rng.between(12, 30);
        // The offset lies below payEvery, so the modulo test in addYearOfBusiness hits once per
        // cycle. With payEvery 20 and offset 7, payments fall on days 7, 27, 47 and so on after
        // the start, when those days are workdays.
        d.payOffset = rng.between(0, d.payEvery - 1);
        d.cardShare = rng.real(0.1, 0.4);
        run.dealers.push_back(d);
    }
}

// The users of every type, each with a computer of his own.
void DemoGenerator::addUsers(Run &run)
{
    Random &rng = run.rng;
    // Adds the user, then registers one computer under the new id; returns the id.
    auto addUser = [this](const QString &name, const QString &password, int type, int carino,
                          int rep, const QString &email, const QString &computer) {
        UserInfo u;
        u.name = name;
        u.password = password;
        u.type = type;
        u.carino = carino;
        u.repId = rep;
        u.email = email;
        const int id = m_store.addUser(u);
        m_store.registerComputer(computer, id, QStringLiteral("Demo kullanıcısı"), true);
        return id;
    };
    // The demo user belongs to account 1001, which is dealers[0].
    const int demoUser = addUser(userName(DealerUser), QString::fromLatin1(DemoPassword),
                                 DealerUser, 1001, 0, QStringLiteral("demo@demo-oto.com.tr"),
                                 QStringLiteral("DEMO-TIP0"));
    // The representative user is tied to account 1001 and representative 1; takeOrder places a
    // fifth of the demo dealer's orders under this id.
    run.repUser = addUser(userName(SalesRepUser), QStringLiteral("TEMSILCI"), SalesRepUser, 1001, 1,
                          run.reps[0].email, QStringLiteral("DEMO-TIP1"));
    addUser(userName(SalesManagerUser), QStringLiteral("YONETICI"), SalesManagerUser, 1001, 2,
            run.reps[1].email, QStringLiteral("DEMO-TIP2"));
    // Indexes 0 to 2 follow kCustomers' order, so they are accounts 1001, 1002 and 1003.
    run.dealers[0].userId = demoUser;
    run.dealers[1].userId = addUser(userName(DealerWithoutStatus), QStringLiteral("BAYI3"),
                                    DealerWithoutStatus, 1002, 0,
                                    QStringLiteral("bayi3@demo.com.tr"),
                                    QStringLiteral("DEMO-TIP3"));
    run.dealers[2].userId = addUser(userName(DealerWithoutCampaign), QStringLiteral("BAYI4"),
                                    DealerWithoutCampaign, 1003, 0,
                                    QStringLiteral("bayi4@demo.com.tr"),
                                    QStringLiteral("DEMO-TIP4"));
    for (std::size_t i = 3; i < run.dealers.size(); ++i) {
        const int carino = run.dealers[i].carino;
        // Passwords nobody can work out from the generator's seed; the seeded draws the old
        // six-digit ones took are still made, so that the rest of the distributor stays as it
        // was for the same seed.
        (void) digits(rng, 6);
        // Named "B" plus the account number, for example "B1004", with a computer named "PC-1004".
        run.dealers[i].userId = addUser(QStringLiteral("B%1").arg(carino),
                                        PasswordHash::readable(12), DealerUser, carino, 0,
                                        QStringLiteral("siparis%1@bayi.com.tr").arg(carino),
                                        QStringLiteral("PC-%1").arg(carino));
    }
}

// The cargo company ids encode their type: 11 to 13 are type 1, 21 and 22 are type 2, and 31 is
// type 3. placeOrder derives its ids from the same scheme.
void DemoGenerator::addDeliveryAndCargo()
{
    m_store.addDeliveryType(1, QStringLiteral("Depodan Teslim Alınacak"));
    m_store.addDeliveryType(2, QStringLiteral("Kargo ile Gönderilsin"));
    m_store.addDeliveryType(3, QStringLiteral("Servis Aracı ile Gönderilsin"));
    m_store.addCargoType(1, QStringLiteral("Kargo"));
    m_store.addCargoType(2, QStringLiteral("Ambar"));
    m_store.addCargoType(3, QStringLiteral("Otobüs"));
    m_store.addCargoCompany(11, 1, QStringLiteral("HIZIR KARGO"),
                            QStringLiteral("Alıcı ödemeli gönderilir. Saat 16:00'ya kadar "
                                           "verilen siparişler aynı gün çıkar."),
                            QStringLiteral("0850 222 11 11"));
    m_store.addCargoCompany(12, 1, QStringLiteral("KANAT KARGO"),
                            QStringLiteral(
                                "Anlaşmalı kargo: 30 desiye kadar gönderim ücretsizdir."),
                            QStringLiteral("0850 222 12 12"));
    m_store.addCargoCompany(13, 1, QStringLiteral("PUSULA KARGO"),
                            QStringLiteral("Cumartesi teslimat yapılmaz."),
                            QStringLiteral("0850 222 13 13"));
    m_store.addCargoCompany(21, 2, QStringLiteral("ÖZGÜR AMBAR"),
                            QStringLiteral("Ambar teslimidir, desi ücreti alıcıya aittir."),
                            QStringLiteral("0212 444 21 21"));
    m_store.addCargoCompany(22, 2, QStringLiteral("YILDIZ NAKLİYAT AMBARI"),
                            QStringLiteral("Haftada iki sefer: Salı ve Cuma."),
                            QStringLiteral("0212 444 22 22"));
    m_store.addCargoCompany(31, 3, QStringLiteral("VATAN TURİZM EMANET"),
                            QStringLiteral("Otobüs emanet ile gönderilir, terminalden teslim "
                                           "alınır."),
                            QStringLiteral("0444 31 31"));
}

// The items with their prices, stock and pictures, and the exchange rates.
void DemoGenerator::addCatalogue(Run &run)
{
    Random &rng = run.rng;
    const QDate today = run.today;
    // At least 50 items are written, even when the options ask for fewer.
    const int itemCount = qMax(50, m_options.items);
    // Above 5000 items, a picture is shared by each brand and kind instead of being drawn per
    // item.
    const bool sharedPictures = itemCount > 5000;
    std::vector<Item> items;
    items.reserve(std::size_t(itemCount));
    std::map<QString, int> picturePool;
    // stokno runs from 1, so catalogue[stokno - 1] is the item's entry wherever an order line
    // names it.
    for (int n = 1; n <= itemCount; ++n) {
        const MainGroup &group = kGroups[rng.between(0, int(std::size(kGroups)) - 1)];
        const SubGroup &sub = group.subs[rng.between(0, 3)];
        const Vehicle &vehicle = rng.pick(kVehicles);
        Item i;
        i.stokno = n;
        i.brand = QString::fromUtf8(group.brands[rng.between(0, 2)]);
        i.mainGroup = QString::fromUtf8(group.name);
        i.subGroup = QString::fromUtf8(sub.name);
        i.department = vehicle.commercial ? QStringLiteral("HAFİF TİCARİ")
                                          : QStringLiteral("BİNEK");
        i.dpCode = vehicle.commercial ? QStringLiteral("HTC") : QStringLiteral("BNK");
        i.model = QString::fromUtf8(vehicle.model);
        QString position;
        // No position, front or rear, or front or rear plus a side, following the sub-group's
        // positions value.
        if (sub.positions == 1)
            position = QString::fromUtf8(kPositions[rng.between(0, 1)]);
        else if (sub.positions == 2)
            position = QString::fromUtf8(kPositions[rng.between(0, 1)]) + u' '
                       + QString::fromUtf8(kPositions[rng.between(2, 3)]);
        // simplified drops the double space left when there is no position.
        i.name = QStringList{i.subGroup, position, i.model}.join(u' ').simplified();
        i.otherName = QStringList{QString::fromLatin1(sub.english), i.model}.join(u' ');
        // The first three letters of the brand plus 10000 + n: item 7 of a brand starting "ABC"
        // becomes "ABC-10007".
        i.code = QStringLiteral("%1-%2").arg(i.brand.left(3)).arg(10000 + n);
        i.barcode = ean13(rng);
        i.barcodeNo = 500000 + n;
        // One to four OEM numbers; the first is also stored as oemNo.
        const int oemCount = rng.between(1, 4);
        for (int k = 0; k < oemCount; ++k)
            i.oem[k] = oemNumber(rng);
        i.oemNo = i.oem[0];
        i.finishCode = QStringLiteral("F%1").arg(digits(rng, 6));
        i.makerCode = QStringLiteral("%1-%2%3")
                          .arg(i.brand.left(2), digits(rng, 4))
                          .arg(QChar(u'A' + rng.between(0, 5)));
        // Zero-padded, for example "R07-13".
        i.pCode = QStringLiteral("R%1-%2")
                      .arg(rng.between(1, 40), 2, 10, QLatin1Char('0'))
                      .arg(rng.between(1, 24), 2, 10, QLatin1Char('0'));
        i.specialCode = QString(QChar(u'A' + rng.between(0, 2)));
        i.boxQuantity = sub.box;
        // Kinds boxed four or more are sold by the piece. Smaller-boxed kinds with a position are
        // sold as a set, the rest by the piece.
        i.unit = sub.box >= 4 ? QStringLiteral("ADET")
                              : (sub.positions ? QStringLiteral("TAKIM") : QStringLiteral("ADET"));
        // Bulbs get a size, chosen evenly between two values.
        if (QByteArray(sub.name).contains("AMPUL"))
            i.size = QString::fromLatin1(rng.chance(0.5) ? "H7" : "H4");
        i.vatRate = 20;
        // The list price is rounded to cents.
        i.listPrice = std::round(rng.real(sub.priceMin, sub.priceMax) * 100) / 100;
        // One item in twenty is on campaign at 72 to 90 percent of list.
        if (rng.chance(0.05)) {
            i.campaignPrice = std::round(i.listPrice * rng.real(0.72, 0.9) * 100) / 100;
            // A few campaigns have just ended and no longer count.
            i.campaignUntil = rng.chance(0.15) ? today.addDays(-rng.between(1, 20))
                                               : today.addDays(rng.between(10, 45));
        }
        if (rng.chance(0.1))
            i.itemDiscount = rng.chance(0.5) ? 5 : 10;
        // About 65 percent of items are in stock with 20 to 600. The rest have none, with a
        // supplier order a third of the time and a drawn supply status.
        if (rng.chance(0.65)) {
            i.stock = rng.between(20, 600);
        } else {
            i.stock = 0;
            if (rng.chance(0.35))
                i.supplierOrdered = rng.between(10, 200);
            const int statuses[] = {StatusNone, StatusCallUs, StatusSpecialOrder, StatusInSupply};
            i.supplyStatus = rng.pick(statuses);
        }
        // One item in twenty was added 0 to 55 days ago, the rest 70 to 900 days ago. No item
        // falls between, on either side of the 60 stored as a setting.
        i.addedOn = rng.chance(0.05) ? today.addDays(-rng.between(0, 55))
                                     : today.addDays(-rng.between(70, 900));
        const bool picture = rng.chance(0.4);
        // The seed is drawn even when no picture is made, so every item uses the same number of
        // draws.
        const quint32 artSeed = rng.next();
        if (picture) {
            // The first item of a brand and kind creates the shared picture; later ones reuse its
            // id from the pool.
            if (sharedPictures) {
                const QString key = i.brand + u'|' + i.subGroup;
                auto it = picturePool.find(key);
                if (it == picturePool.end())
                    it = picturePool
                             .emplace(key, m_store.addPicture(jpegBytes(
                                               itemPicture(i.mainGroup, i.brand, i.subGroup,
                                                           i.brand, artSeed))))
                             .first;
                i.pictureId = it->second;
            } else {
                i.pictureId = m_store.addPicture(
                    jpegBytes(itemPicture(i.mainGroup, i.brand, i.code, i.name, artSeed)));
            }
        }
        // Items with a list price above 2500 count as expensive.
        run.catalogue.push_back({i.stokno, i.boxQuantity, i.stock, i.listPrice > 2500});
        items.push_back(std::move(i));
        // Items go to the store in batches of 5000. The call after the loop writes the remainder,
        // which is empty when the count is a multiple of 5000.
        if (items.size() == 5000) {
            m_store.addItems(items);
            items.clear();
        }
    }
    m_store.addItems(items);

    // Fixed rates for two currencies.
    m_store.setExchangeRate(QStringLiteral("USD"), 38.4125);
    m_store.setExchangeRate(QStringLiteral("EUR"), 41.2760);
}

// An order of \a lines lines, placed through the basket as a dealer places it.
int DemoGenerator::placeOrder(Run &run, Dealer &d, const QDate &day, int userId, int lines)
{
    // Lines go into the basket one by one and the order is placed from it, as a dealer would do.
    Random &rng = run.rng;
    // A time from 08:00:00 to 17:59:59 on the day.
    QDateTime at(day, QTime(rng.between(8, 17), rng.between(0, 59), rng.between(0, 59)));
    // Today's orders were placed before now: one sent later must be the newest.
    at = std::min(at, run.generatedAt);
    for (int k = 0; k < lines; ++k) {
        const CatalogueItem &item = pickItem(rng, run.catalogue);
        BasketLineRequest line;
        line.carino = d.carino;
        line.stokno = item.stokno;
        // Expensive items are ordered one box at a time. Others take 1 to 2 boxes when boxed six
        // or more, else 1 to 4: a box of 6 gives 6 or 12, a box of 2 gives 2 to 8.
        line.quantity = item.box * (item.expensive ? 1 : rng.between(1, item.box >= 6 ? 2 : 4));
        line.userId = userId;
        line.at = at;
        m_store.addToBasket(line);
    }
    OrderRequest order;
    order.carino = d.carino;
    order.userId = userId;
    // Delivery type 2 eight times in ten; otherwise 1, 2 or 3 evenly.
    order.deliveryTypeId = rng.chance(0.8) ? 2 : rng.between(1, 3);
    // Type 1 is three of the five entries, so about 60 percent of orders.
    const int cargoTypes[] = {1, 1, 1, 2, 3};
    order.cargoTypeId = rng.pick(cargoTypes);
    // The company id follows from the type, matching addDeliveryAndCargo: 11 to 13, 21 to 22, or
    // 31.
    order.cargoCompanyId = order.cargoTypeId == 1   ? 10 + rng.between(1, 3)
                           : order.cargoTypeId == 2 ? 20 + rng.between(1, 2)
                                                    : 31;
    // Three of the seven messages are empty, so about three orders in seven carry no message.
    const char *const messages[] = {"",
                                    "",
                                    "",
                                    "Acil gönderim rica ederiz.",
                                    "Faturayı siparişle birlikte gönderiniz.",
                                    "Eksik ürün varsa bakiyeye alınsın.",
                                    "Kargo ücreti anlaşmalıdır."};
    order.message = QString::fromUtf8(rng.pick(messages));
    order.at = at;
    // The order number the store gave, which callers use to ship the order or set its state.
    return m_store.placeOrder(order);
}

// A year of business, day by day: orders shipped and invoiced, payments, notes and refunds.
void DemoGenerator::addYearOfBusiness(Run &run)
{
    Random &rng = run.rng;
    // One minute before now, so that no order time lies in the future.
    run.generatedAt = QDateTime::currentDateTime().addSecs(-60);
    for (Dealer &d : run.dealers) {
        // The opening balance is drawn from -2000 to 40000 and rounded to tens; a zero balance
        // writes no movement.
        d.opening = std::round(rng.real(-2000, 40000) / 10) * 10;
        if (d.opening != 0) {
            // The document number is "DV", the year and a six-digit serial.
            m_store.addMovement(d.carino, run.start, OpeningBalance,
                                QStringLiteral("DV%1%2")
                                    .arg(run.start.year())
                                    .arg(++run.documentSerial, 6, 10, QLatin1Char('0')),
                                d.opening, QStringLiteral("Önceki yıldan devir"));
        }
    }

    // 365 days, from the day after start through today.
    for (QDate day = run.start.addDays(1); day <= run.today; day = day.addDays(1)) {
        // Monday to Saturday are workdays, since dayOfWeek gives 1 to 7 with Sunday as 7.
        const bool workday = day.dayOfWeek() <= 6;
        // Shipments run before the day's orders. Since a new order ships one to four days later,
        // it never ships on the day it was placed.
        shipDueOrders(run, day);
        // Each dealer may order and may pay on the same day; payments fall on its payEvery and
        // payOffset schedule.
        for (Dealer &d : run.dealers) {
            if (workday && rng.chance(d.ordersPerDay))
                takeOrder(run, d, day);
            // Payments: what has fallen due, in part or whole, now and then.
            if (workday && int(run.start.daysTo(day)) % d.payEvery == d.payOffset)
                collectPayment(run, d, day);
        }
        // Notes run after the day's orders and payments.
        addPeriodicNotes(run, day);
    }
}

// Shipments due on the day: what the warehouse has goes out and is invoiced.
void DemoGenerator::shipDueOrders(Run &run, const QDate &day)
{
    // The pending list is rebuilt: orders for other days are kept, and those for today leave it
    // whether or not anything ships.
    Random &rng = run.rng;
    std::vector<PendingShipment> later;
    for (const PendingShipment &s : run.pending) {
        if (s.day != day) {
            later.push_back(s);
            continue;
        }
        QList<QPair<int, double>> deliveries;
        const DataSetPtr open = m_store.orderLines(s.carino, s.orderNo);
        const int cStok = open->fieldIndex(QStringLiteral("STOKNO"));
        const int cNo = open->fieldIndex(QStringLiteral("STOKHAR_NO"));
        const int cLeft = open->fieldIndex(QStringLiteral("KALAN"));
        for (int r = 0; r < open->rowCount(); ++r) {
            const int stokno = int(open->intAt(r, cStok));
            // stokno starts at 1, so stokno - 1 indexes the catalogue.
            CatalogueItem &item = run.catalogue[std::size_t(stokno - 1)];
            double quantity = open->doubleAt(r, cLeft);
            // Capped by the generator's stock.
            quantity = qMin(quantity, item.stock);
            // Six times in a hundred only half goes, rounded down to whole boxes. Twelve left in
            // boxes of four gives 4, and four left in boxes of four gives 0, so that line is
            // skipped.
            if (rng.chance(0.06))
                quantity = std::floor(quantity / 2 / item.box) * item.box;
            if (quantity <= 0)
                continue;
            item.stock -= quantity;
            deliveries.append({int(open->intAt(r, cNo)), quantity});
        }
        // With nothing to send, the order is marked prepared with a message and not queued again,
        // so it stays open.
        if (deliveries.isEmpty()) {
            m_store.setOrderState(s.orderNo, OrderPrepared,
                                  QStringLiteral(
                                      "Ürünler stokta yok, tedarik edilince gönderilecektir."),
                                  QString());
            continue;
        }
        // Shipments are timed between 14:00 and 18:59.
        const QDateTime at(day, QTime(rng.between(14, 18), rng.between(0, 59)));
        const int invoice = m_store.shipOrder(s.orderNo, deliveries, at);
        m_store.setOrderState(s.orderNo, OrderShipped,
                              QStringLiteral("Siparişiniz hazırlanıp sevk edilmiştir."),
                              rng.chance(0.2) ? QStringLiteral("Müşteri aranarak bilgi verildi.")
                                              : QString());
        // The account came from a dealer in takeOrder, so the search always finds it.
        Dealer &d = *std::find_if(run.dealers.begin(), run.dealers.end(),
                                  [&](const Dealer &x) { return x.carino == s.carino; });
        const DataSetPtr totals = m_store.invoiceTotals(invoice);
        // The VAT-inclusive total is added under the due date, the ship day plus the payment days;
        // invoices falling due on the same day are summed.
        d.invoicesByDue[day.addDays(d.paymentDays)]
            += totals->doubleAt(0, totals->fieldIndex(QStringLiteral("KDVDAHIL")));
    }
    run.pending = std::move(later);
}

// One order of a dealer: shipped later when the day is far enough back, else still open.
void DemoGenerator::takeOrder(Run &run, Dealer &d, const QDate &day)
{
    Random &rng = run.rng;
    // A fifth of the demo dealer's orders are placed by the representative user.
    const int userId = d.carino == 1001 && rng.chance(0.2) ? run.repUser : d.userId;
    const int orderNo = placeOrder(run, d, day, userId, rng.between(2, 7));
    // The order ships one to four days later when that day is before today. Otherwise it stays
    // open, with a state set by its age. Such an order is at most four days old: one placed two
    // days ago is Seen.
    const QDate shipDay = day.addDays(rng.between(1, 4));
    if (shipDay < run.today) {
        run.pending.push_back({shipDay, orderNo, d.carino});
    } else {
        const int age = int(day.daysTo(run.today));
        const int state = age <= 0   ? OrderReceived
                          : age == 1 ? OrderApproved
                          : age == 2 ? OrderSeen
                          : age == 3 ? OrderPartlyPrepared
                                     : OrderPrepared;
        m_store.setOrderState(orderNo, state, QString(), QString());
    }
}

// A payment of what has fallen due, in part or whole.
void DemoGenerator::collectPayment(Run &run, Dealer &d, const QDate &day)
{
    Random &rng = run.rng;
    const char *const cardKinds[] = {"Havale", "Havale", "Nakit", "Çek"};
    // The due amount is the opening balance less everything paid, plus every invoice falling due
    // within the next seven days. The map is never pruned, so earlier invoices always count. For
    // example, opening 10000, paid 6000 and 5000 due gives 9000; with a factor of 0.8 the payment
    // is 7200.
    double due = d.opening - d.paid;
    for (const auto &[dueDay, amount] : d.invoicesByDue) {
        if (dueDay <= day.addDays(7))
            due += amount;
    }
    // Rounded to tens; less than 100 writes no payment.
    const double amount = std::round(due * d.payFactor / 10) * 10;
    if (amount >= 100) {
        CollectionEntry e;
        e.amount = amount;
        // The card draw comes before the kind, so the number of draws depends on it.
        const bool card = rng.chance(d.cardShare);
        if (card) {
            payByCard(e, rng);
        } else {
            // Transfer takes two of the four entries, so it appears about half the time.
            e.kind = QString::fromUtf8(rng.pick(cardKinds));
            if (e.kind == QLatin1String("Çek")) {
                // Cheques fall due in 30, 60 or 90 days.
                e.dueDate = day.addDays(rng.between(1, 3) * 30);
                e.documentNo = QStringLiteral("ÇEK-%1").arg(digits(rng, 7));
                e.description = QStringLiteral("Müşteri çeki");
            } else {
                e.description = e.kind == QLatin1String("Nakit") ? QStringLiteral("Nakit tahsilat")
                                                                 : QStringLiteral("Banka havalesi");
            }
        }
        // The demo dealer pays every third time by card, so that his statement
        // has card receipts to show; drawn apart from the rest of the demo data,
        // which stays as it was.
        if (!card && d.carino == 1001 && ++run.demoDealerPayments % 3 == 0)
            payByCard(e, run.demoCards);
        // A time from 09:00 to 17:59.
        const QDateTime at(day, QTime(rng.between(9, 17), rng.between(0, 59)));
        // This passes false; the refund in addPeriodicNotes passes true.
        m_store.addCollection(d.carino, at, {e}, false);
        // The full amount counts as paid, even when the payment is later rewritten as a card
        // payment.
        d.paid += amount;
    }
}

void DemoGenerator::addPeriodicNotes(Run &run, const QDate &day)
{
    Random &rng = run.rng;
    // Now and then: interest on late payments, volume bonuses and refunds.
    if (day.day() == 1 && day.month() % 3 == 1) {
        // On the first day of January, April, July and October, dealers paying under 70 percent
        // get interest. Half of the others get a bonus of 500 to 3000.
        for (Dealer &d : run.dealers) {
            if (d.payFactor < 0.7) {
                // One percent of the opening balance less what was paid, plus 20000: opening 10000
                // and paid 5000 gives 150. No note is written when the result is zero or less.
                const double interest = std::round((d.opening - d.paid + 20000) * 0.01);
                if (interest > 0)
                    m_store.addMovement(d.carino, day, DebitNote,
                                        QStringLiteral("BD%1%2")
                                            .arg(day.year())
                                            .arg(++run.documentSerial, 6, 10, QLatin1Char('0')),
                                        interest, QStringLiteral("Vade farkı"));
            } else if (rng.chance(0.5)) {
                m_store.addMovement(d.carino, day, CreditNote,
                                    QStringLiteral("AD%1%2")
                                        .arg(day.year())
                                        .arg(++run.documentSerial, 6, 10, QLatin1Char('0')),
                                    std::round(rng.real(500, 3000)),
                                    QStringLiteral("Dönem ciro primi"));
            }
        }
    }
    // On the 15th of February, June and October, one randomly drawn dealer is refunded 250 to
    // 1500.
    if (day.day() == 15 && day.month() % 4 == 2) {
        const Dealer &d = run.dealers[std::size_t(rng.between(0, int(run.dealers.size()) - 1))];
        CollectionEntry e;
        e.kind = QStringLiteral("Havale");
        e.amount = std::round(rng.real(250, 1500));
        e.description = QStringLiteral("Fazla ödeme iadesi");
        m_store.addCollection(d.carino, QDateTime(day, QTime(11, 0)), {e}, true);
    }
}

// Balances older than two and a half months were given up by the dealers.
void DemoGenerator::giveUpOldBalances(Run &run)
{
    for (const Dealer &d : run.dealers) {
        const DataSetPtr open = m_store.openBalances(d.carino);
        const int cDate = open->fieldIndex(QStringLiteral("TARIH"));
        for (int r = 0; r < open->rowCount(); ++r) {
            if (fromDayCount(open->doubleAt(r, cDate)).date() >= run.today.addDays(-75))
                continue;
            BalanceRequest request;
            request.carino = d.carino;
            request.userId = d.userId;
            // The basket line and the order line together identify the balance line to delete.
            request.basketLineNo = int(open->intAt(r, open->fieldIndex(QStringLiteral("SIRANO"))));
            request.orderLineNo = int(
                open->intAt(r, open->fieldIndex(QStringLiteral("STOKHAR_NO"))));
            m_store.deleteBalance(request);
        }
    }
}

// The demo dealer sees an order in every state that is still open.
void DemoGenerator::addOpenDemoOrders(Run &run)
{
    // k from 0 to 4 places orders dated four days ago through today, with states[4 - k] as their
    // state. The four-day-old order is Prepared and today's is Received, the same mapping
    // takeOrder uses by age.
    Random &rng = run.rng;
    Dealer &demo = run.dealers[0];
    const int states[] = {OrderReceived, OrderApproved, OrderSeen, OrderPartlyPrepared,
                          OrderPrepared};
    for (int k = 0; k < 5; ++k) {
        const int orderNo = placeOrder(run, demo, run.today.addDays(-(4 - k)), demo.userId,
                                       rng.between(2, 5));
        // The three oldest get a processing message, the two newest none.
        m_store.setOrderState(orderNo, states[4 - k],
                              k >= 3 ? QString() : QStringLiteral("Siparişiniz işleme alındı."),
                              QString());
        // The two oldest went out in part yesterday, so that open balances with deliveries
        // show; no random draw here, the rest of the data stays as it was.
        if (k >= 2)
            continue;
        // Reached only for k 0 and 1.
        QList<QPair<int, double>> deliveries;
        const DataSetPtr open = m_store.orderLines(demo.carino, orderNo);
        const int cStok = open->fieldIndex(QStringLiteral("STOKNO"));
        const int cNo = open->fieldIndex(QStringLiteral("STOKHAR_NO"));
        const int cLeft = open->fieldIndex(QStringLiteral("KALAN"));
        for (int r = 0; r < open->rowCount(); ++r) {
            CatalogueItem &item = run.catalogue[std::size_t(open->intAt(r, cStok) - 1)];
            const double ordered = open->doubleAt(r, cLeft);
            // Half in whole boxes, or half by the piece when that rounds to zero. Three ordered in
            // boxes of four gives 0 boxes, then floor(1.5) = 1; one ordered gives 0, so that line
            // is skipped.
            double part = std::floor(ordered / 2 / item.box) * item.box;
            if (part <= 0)
                part = std::floor(ordered / 2);
            part = qMin(part, item.stock);
            if (part <= 0)
                continue;
            item.stock -= part;
            deliveries.append({int(open->intAt(r, cNo)), part});
        }
        if (deliveries.isEmpty())
            continue;
        // The part leaves yesterday at 16:30, and the order keeps its state with a part-shipment
        // message.
        m_store.shipOrder(orderNo, deliveries, QDateTime(run.today.addDays(-1), QTime(16, 30)));
        m_store.setOrderState(orderNo, states[4 - k],
                              QStringLiteral("Kısmen sevk edildi, kalanı bakiyededir."), QString());
    }
}

// Current baskets: some lines ticked, some not.
void DemoGenerator::addBaskets(Run &run)
{
    Random &rng = run.rng;
    // Pairs of a dealer index and a line count: dealer 0 gets six lines, 1 three, 4 four and 8
    // two.
    const std::pair<int, int> baskets[] = {{0, 6}, {1, 3}, {4, 4}, {8, 2}};
    for (const auto &[index, lines] : baskets) {
        const Dealer &d = run.dealers[std::size_t(index)];
        for (int k = 0; k < lines; ++k) {
            // Drawn uniformly, not with pickItem, so out-of-stock items can appear in baskets.
            const CatalogueItem &item
                = run.catalogue[std::size_t(rng.between(0, int(run.catalogue.size()) - 1))];
            BasketLineRequest line;
            line.carino = d.carino;
            line.stokno = item.stokno;
            line.quantity = item.box * rng.between(1, 4);
            line.userId = d.userId;
            // Every third line (k = 2, 5) is unticked: two of six, one of three, one of four and
            // none of two.
            const int lineNo = m_store.addToBasket(line);
            if (k % 3 == 2)
                m_store.setBasketSelection(lineNo, 0);
        }
    }
}

// The news line, banners, announcements and adverts, with the campaign's figures.
void DemoGenerator::addPromotion(Run &run)
{
    // The campaign and new-item tables are read once and kept in run, for the figures here and for
    // addDocuments.
    run.campaign = Wire::readTable(m_store.campaignItems(0).json);
    run.fresh = Wire::readTable(m_store.newItems(0).json);
    const DataSet *campaign = run.campaign.get();
    const DataSet *fresh = run.fresh.get();
    double bestSaving = 0;
    const int cList = campaign->fieldIndex(QStringLiteral("LISTEFIYAT1"));
    const int cCamp = campaign->fieldIndex(QStringLiteral("KAMPFIYAT"));
    // The best saving is the largest 1 - campaign / list over all rows; rows with a list price of
    // zero are skipped. A list price of 1000 with a campaign price of 720 gives 0.28, which
    // becomes 28.
    for (int r = 0; r < campaign->rowCount(); ++r) {
        const double list = campaign->doubleAt(r, cList);
        if (list > 0)
            bestSaving = qMax(bestSaving, 1.0 - campaign->doubleAt(r, cCamp) / list);
    }
    const int bestPercent = int(std::floor(bestSaving * 100));
    // The doubled percent sign leaves one literal percent sign before the substituted number, so
    // the text reads like "%28".
    m_store.setSetting(
        QStringLiteral("kayan_yazi"),
        QStringLiteral(
            "<b>%1</b> &nbsp;&bull;&nbsp; Kampanyalı ürünlerde <font color=\"red\"><b>%%2'ye varan "
            "indirim</b></font> &nbsp;&bull;&nbsp; <b>%3</b> yeni ürün <i>Yeni Stoklar</i> "
            "sekmesinde &nbsp;&bull;&nbsp; Saat 16:00'ya kadar verilen siparişler aynı gün kargoda")
            .arg(kCompany)
            .arg(bestPercent)
            .arg(fresh->rowCount()));

    // Three banners: 1 and 2 as GIF, 3 as BMP.
    m_store.setBanner(
        1, headerBannerGif(QStringLiteral("MERVAK OTOMOTİV"),
                           {QStringLiteral("Yedek parçada güvenilir çözüm ortağınız"),
                            QStringLiteral("%%1'ye varan kampanya indirimleri").arg(bestPercent),
                            QStringLiteral("%1 yeni ürün stoklarımızda").arg(fresh->rowCount())}));
    m_store.setBanner(2, upperBannerGif(QStringLiteral("KAMPANYALI ÜRÜNLERDE %%1'YE VARAN İNDİRİM")
                                            .arg(bestPercent)));
    m_store.setBanner(
        3, lowerBannerBmp(QStringLiteral(
               "Siparişleriniz 16:00'ya kadar aynı gün kargoda  •  Sanal pos ile güvenli ödeme  •  "
               "Müşteri hizmetleri: 0850 222 00 00")));

    // Announcements are 605 by 405 and pass false; adverts are 600 by 400 and pass true. The third
    // argument is a tag, a brand or empty.
    const QSize noticeSize(605, 405);
    m_store.addAnnouncement(
        false, QStringLiteral("Kampanya"), QStringLiteral("#KAMPANYA#"),
        jpegBytes(
            noticePicture(noticeSize, QStringLiteral("KAMPANYA"),
                          {QStringLiteral("%1 üründe kampanya fiyatı").arg(campaign->rowCount()),
                           QStringLiteral("%%1'ye varan indirim").arg(bestPercent),
                           QStringLiteral("Görmek için çift tıklayınız")},
                          QColor(190, 30, 40))));
    m_store.addAnnouncement(false, QStringLiteral("Yeni Ürünler"), QStringLiteral("#YENİ#"),
                            jpegBytes(noticePicture(noticeSize, QStringLiteral("YENİ ÜRÜNLER"),
                                                    {QStringLiteral("%1 yeni ürün stoklarımızda")
                                                         .arg(fresh->rowCount()),
                                                     QStringLiteral("Görmek için çift tıklayınız")},
                                                    QColor(20, 110, 60))));
    m_store.addAnnouncement(false, QStringLiteral("FRENSA Fren Balataları"),
                            QStringLiteral("FRENSA"),
                            jpegBytes(
                                noticePicture(noticeSize, QStringLiteral("FRENSA"),
                                              {QStringLiteral("Fren balatası ve disklerinde"),
                                               QStringLiteral("geniş ürün yelpazesi"),
                                               QStringLiteral(
                                                   "Ürünleri listelemek için çift tıklayınız")},
                                              QColor(22, 24, 99))));
    m_store.addAnnouncement(false, QStringLiteral("Bayram Tatili"), QString(),
                            jpegBytes(
                                noticePicture(noticeSize, QStringLiteral("DUYURU"),
                                              {QStringLiteral("Bayram süresince siparişleriniz"),
                                               QStringLiteral(
                                                   "tatil dönüşü ilk iş günü sevk edilecektir.")},
                                              QColor(90, 90, 90))));
    const QSize advertSize(600, 400);
    m_store
        .addAnnouncement(true, QStringLiteral("Kampanyalı Ürünler"), QStringLiteral("#KAMPANYA#"),
                         jpegBytes(
                             noticePicture(advertSize, QStringLiteral("BÜYÜK KAMPANYA"),
                                           {QStringLiteral("%%1'ye varan indirim").arg(bestPercent),
                                            QStringLiteral("Tıklayın, kampanyalı ürünleri görün")},
                                           QColor(200, 40, 40))));
    m_store.addAnnouncement(true, QStringLiteral("MOTOFİL Filtreler"), QStringLiteral("MOTOFİL"),
                            jpegBytes(
                                noticePicture(advertSize, QStringLiteral("MOTOFİL"),
                                              {QStringLiteral(
                                                   "Yağ, hava, polen ve yakıt filtreleri"),
                                               QStringLiteral("Tıklayın, ürünleri listeleyin")},
                                              QColor(30, 80, 150))));
    // An advert that only informs: a click on it does nothing.
    m_store.addAnnouncement(true, QStringLiteral("Çalışma Saatleri"), QString(),
                            jpegBytes(noticePicture(advertSize, QStringLiteral("BİLGİ"),
                                                    {QStringLiteral("Hafta içi 08:30 - 18:00"),
                                                     QStringLiteral("Cumartesi 09:00 - 14:00")},
                                                    QColor(90, 90, 90))));
}

// The documents to download: the campaign and new items as PDF lists.
void DemoGenerator::addDocuments(Run &run)
{
    // Each column gives a field name, a heading and a relative width; the price columns carry a
    // fourth, true flag.
    PdfTable brochure;
    brochure.company = kCompany;
    brochure.title = QStringLiteral("Kampanyalı Ürünler");
    brochure.headerLines << QStringLiteral("Liste fiyatları KDV hariçtir.");
    brochure.columns = {{QStringLiteral("KOD"), QStringLiteral("Kod"), 2},
                        {QStringLiteral("ADI"), QStringLiteral("Açıklama"), 5},
                        {QStringLiteral("MARKA"), QStringLiteral("Marka"), 2},
                        {QStringLiteral("LISTEFIYAT1"), QStringLiteral("Liste Fiyatı"), 2, true},
                        {QStringLiteral("KAMPFIYAT"), QStringLiteral("Kampanya Fiyatı"), 2, true}};
    // The rows point into run's tables, which stay alive for as long as run exists.
    brochure.rows = run.campaign.get();
    m_store.addDocument(QStringLiteral("kampanya.pdf"), QStringLiteral("Kampanyalı Ürünler"),
                        tablePdf(brochure));
    // The copy keeps the company and the header line; only the title, the columns and the rows
    // change.
    PdfTable newList = brochure;
    newList.title = QStringLiteral("Yeni Ürünler");
    newList.columns = {{QStringLiteral("KOD"), QStringLiteral("Kod"), 2},
                       {QStringLiteral("ADI"), QStringLiteral("Açıklama"), 5},
                       {QStringLiteral("MARKA"), QStringLiteral("Marka"), 2},
                       {QStringLiteral("OZELKOD1"), QStringLiteral("Koli"), 1},
                       {QStringLiteral("LISTEFIYAT1"), QStringLiteral("Liste Fiyatı"), 2, true}};
    newList.rows = run.fresh.get();
    m_store.addDocument(QStringLiteral("yeniurunler.pdf"), QStringLiteral("Yeni Ürünler"),
                        tablePdf(newList));
}

} // namespace Mervak::Server
