// SPDX-License-Identifier: LicenseRef-Mervak
#include "remote/servermethods.h"

namespace Mervak {

namespace {

// The methods as "name", "parameters", "result". Parameters are "name: type" in declared
// order, separated by ";", out parameters start with "out". Types: string, Integer, Int64,
// Double, Boolean, callback, object, or a record class; results: string, Integer, Boolean,
// datapacket, reader, stream, jsonarray, a record class, or empty for none.
struct MethodText
{
    // Method name as the server knows it; it is also the key for ServerMethods::find and the part
    // after the class name in the command.
    const char *name;
    // Empty when the method takes nothing. buildTable splits on ';' and drops empty pieces, so a
    // trailing ';' does no harm.
    const char *params;
    // An empty string means no result: parseType maps it to ParamKind::None, so hasResult is
    // false.
    const char *result;
};

// The position in this array becomes MethodInfo::index, which the client uses to pick its
// per-method result slot. Inserting or reordering entries therefore renumbers every later method.
// The entry count must stay equal to ServerMethods::MethodCount, or buildTable records an error.
constexpr MethodText kMethods[] = {
    // --- catalogue: stock search family
    {"StokAraGetir", "kod: string; bilgi: TSonucBilgisi", "datapacket"},
    {"StokAra", "kod: string; carino: string; satici: Integer", "reader"},
    {"StokAraYaldor", "kod: string; bilgi: TSonucBilgisi", "reader"},
    {"StokAraSamvo", "kod: string; bilgi: TSonucBilgisi", "reader"},
    {"StokAraBrenik", "kod: string; bilgi: TSonucBilgisi", "reader"},
    {"StokAraBrenik2", "kod: string; bilgi: TSonucBilgisi", "datapacket"},
    {"Korvaldin", "kod: string; bilgi: TSonucBilgisi", "reader"},
    {"FermozStokAraGetir", "kod: string; bilgi: TSonucBilgisi", "datapacket"},
    {"StokAraGetirQRV",
     "kod: string; _deparman: string; _anagrup: string; _altgrup: string; _kampanya: Boolean; "
     "_yeni: Boolean; _var: Boolean; _resim: Boolean; bilgi: TSonucBilgisi",
     "datapacket"},
    {"SamvodeAra", "s: string", "reader"},
    // --- record-based stock search
    {"MobilStokNoAra", "stokno: Integer; bilgi: TSonucBilgisi", "TMobilStok"},
    {"MobilStokara", "kod: string; bilgi: TSonucBilgisi; neresi: Integer; nekadar: Integer",
     "TMobilStoklar"},
    {"MobilStokaraAdimli",
     "kod: string; bilgi: TSonucBilgisi; neresi: Integer; nekadar: Integer; ilk: Integer; "
     "Adet: Integer; out kalan: Boolean; out toplam: Integer",
     "TMobilStoklar"},
    {"MobilStokaraGeri",
     "kod: string; bilgi: TSonucBilgisi; neresi: Integer; nekadar: Integer; geri: callback",
     "Integer"},
    {"AramaGonderAl", "b: TSonucBilgisi; kod: string; Adet: Integer", ""},
    // --- new and campaign products
    {"YenilerVer2", "carino: Integer", "datapacket"},
    {"YenilerVer", "carino: Integer", "reader"},
    {"SamvoYenilerVer", "carino: Integer", "reader"},
    {"YenilerVerMobile", "carino: Integer", "reader"},
    {"KampanyaliVer2", "cario: Integer; satici: Integer", "datapacket"},
    {"KampanyaliVer", "cario: Integer; satici: Integer", "reader"},
    {"SamvoKampanyaliVer", "cario: Integer; satici: Integer", "reader"},
    {"KampanyaliVermMobil", "cario: Integer; satici: Integer", "reader"},
    // --- product groups
    {"DepartmanlariGetir", "", "reader"},
    {"DepartmanlariVer", "", "string"},
    {"AnaGrupVer", "", "string"},
    {"AltGrupVer", "anagrup: string", "string"},
    // --- pictures
    {"ResimVer5", "stokno: Integer; out boy: Int64", "stream"},
    {"ResimVer6", "stokno: Integer; out boy: Int64", "jsonarray"},
    {"BuyukResimVer", "stokno: Integer; out boy: Integer", "string"},
    {"KucukResimVer", "stokno: Integer", "string"},
    {"HttpResimVer", "stokno: Integer", ""},
    // --- exchange rates and exports
    {"KurlariAl", "out usd: Double; out eur: Double", "Integer"},
    {"PandelorVer", "", "stream"},

    // --- basket
    {"SepetVer2", "carino: Integer", "datapacket"},
    {"SepetEkle2",
     "bilgim: TSonucBilgisi; carino: Integer; stokno: Integer; barkod: string; stokadi: string; "
     "miktar: Double; kdv: Double; fiyat: Double; ind1: Double; verenid: Integer; k: Integer; "
     "ind2: Double; ind3: Double; ind4: Double",
     "Integer"},
    {"SepetGuncelle2",
     "bilgim: TSonucBilgisi; carino: Integer; stokno: Integer; barkod: string; stokadi: string; "
     "miktar: Double; kdv: Double; fiyat: Double; ind1: Double; verenid: Integer; "
     "_sepetsirano: Integer; ind2: Double; ind3: Double; ind4: Double",
     "Integer"},
    {"SepetSatirSil", "bilgi: TSonucBilgisi; satirno: Integer; aciklamam: string", "Integer"},
    {"SepetHepsiniSil", "bilgi: TSonucBilgisi", "Integer"},
    {"SepetSecimGuncelle", "sirano: Integer; secim: Integer", ""},
    {"SepetVer", "carino: Integer", "reader"},
    {"SepetEkle",
     "bilgim: TSonucBilgisi; carino: Integer; stokno: Integer; barkod: string; stokadi: string; "
     "miktar: Double; kdv: Double; fiyat: Double; indirim: Double; verenid: Integer; k: Integer",
     "Integer"},
    {"SepetGuncelle",
     "bilgim: TSonucBilgisi; carino: Integer; stokno: Integer; barkod: string; stokadi: string; "
     "miktar: Double; kdv: Double; fiyat: Double; indirim: Double; verenid: Integer; "
     "_sepetsirano: Integer",
     "Integer"},
    {"SepetMobilVer", "carino: Integer", "TMobilSepetler"},
    // --- orders
    {"TeslimVer", "", "reader"},
    {"KargoVer", "", "reader"},
    {"KargolarVer", "gn: Integer", "reader"},
    {"SiparisKaydet",
     "BB: TSonucBilgisi; _carino: Integer; _teslim: Integer; _kargo: Integer; _aciklama: string; "
     "_verenid: Integer; _kargoyeni: Integer",
     "Boolean"},
    {"MobilSiparisKaydet", "idnosu: Integer", "Integer"},
    {"SiparisAlinirmi", "carino: Integer", "string"},
    // --- earlier orders and their details
    {"OncekiSiparisler", "carino: Integer", "reader"},
    {"SiparisAyrintisi2", "carino: Integer; idnosu: Integer", "reader"},
    {"SiparisAytintisiDip", "carino: Integer; siranosu: Integer", "TSiparisDipAyrinti"},
    {"TumSiparislerVer", "carino: Integer; stokno: Integer", "reader"},
    {"OncekiSiparisler2", "carino: Integer", "reader"},
    {"Oncekiler", "carino: Integer", "reader"},
    {"SiparisAyrintisi", "carino: Integer; idnosu: Integer", "reader"},
    // --- sales staff: customers by basket and order state
    {"SepetSayisi", "bil: TSonucBilgisi", "Integer"},
    {"CariSepetVer", "bil: TSonucBilgisi; n: Integer", "reader"},
    {"TusSonuclariVer", "bil: TSonucBilgisi", "TTusSonuclari"},
    // --- open order balances
    {"BakiyelerVer2", "carino: Integer", "reader"},
    {"BakiyeDuzenle",
     "k: TSonucBilgisi; stokno: Integer; sepetsirano: Integer; siparissirano: Integer; "
     "Adet: Double; Bakiye: Double; barkod: string",
     "Integer"},
    {"BakiyeDegistir",
     "k: TSonucBilgisi; stokno: Integer; sepetsirano: Integer; siparissirano: Integer; "
     "Adet: Double; Bakiye: Double; barkod: string",
     "Integer"},
    {"BakiyeFiyatDegistir",
     "k: TSonucBilgisi; stokno: Integer; sepetsirano: Integer; siparissirano: Integer; "
     "Adet: Double; Bakiye: Double; barkod: string; fiyat: Double; ind: Double",
     "Integer"},
    {"BakiyelerVer", "carino: Integer", "reader"},

    // --- login and general methods
    {"BuyukGetir", "idsi: string", "TSonucBilgisi"},
    {"CikisGonder", "bilgi: TSonucBilgisi", ""},
    {"SifremiUnuttum", "idsi: string; out mailvarmi: Integer", "Boolean"},
    {"DSServerModuleCreate", "Sender: object", ""},
    {"EchoString", "Value: string", "string"},
    {"ReverseString", "Value: string", "string"},
    // --- account statement and documents
    {"CariEkstreVer", "carino: Integer", "reader"},
    {"FaturaGetir", "carino: Integer; idnosu: Integer", "reader"},
    {"FaturaAltGetir", "idnosu: Integer", "reader"},
    {"Tahsilat", "idnosu: Integer", "reader"},
    {"SanalposSiranoVer", "idnosu: Integer", "Integer"},
    {"SAnalPosPdfVer", "sirano: Integer; out boy: Int64", "stream"},
    {"CariDurumVer", "carino: Integer", "string"},
    {"CariVadeGunGecmismiBul", "carino: Integer", "string"},
    {"CariEkstreVer2", "carino: Integer; TARIH1: Double; TARIH2: Double", "reader"},
    {"CariEkstreVer2Baslik", "carino: Integer; tarih1: Double", "reader"},
    // --- documents and files
    {"BelgeIndir", "sirano: Integer; out size: Int64; out adi: string", "stream"},
    {"BelgeIndir2", "sirano: Integer; out size: Int64; out adi: string; bilgi: TSonucBilgisi",
     "stream"},
    {"DosyaIndir", "out size: Int64", "stream"},
    {"DosyaListesi", "", "reader"},
    {"DosyaListesi2", "", "reader"},
    // --- customers
    {"CariAra", "bil: TSonucBilgisi; aranan: string", "reader"},
    {"MobilCariBilgisiGetir", "sirano: Integer; _idsi: string", "TMobilCariBilgisi"},
    {"CarileriVer", "", "jsonarray"},
    // --- mail and requests to the distributor
    {"MailGonserCari",
     "idsi: string; baslik: string; firmaadi: string; adres1: string; adres2: string; "
     "ilce: string; sehir: string; telefon: string; fax: string; vd: string; vn: string; "
     "yetkili: string; kullaniciadi: string; sifre: string; mail: string; kargoambar: string",
     "Integer"},
    {"MailGonserCariNormal",
     "idsi: string; baslik: string; firmaadi: string; adres1: string; adres2: string; "
     "ilce: string; sehir: string; telefon: string; fax: string; vd: string; vn: string; "
     "yetkili: string; kullaniciadi: string; sifre: string; mail: string; kargoambar: string; "
     "konu: string",
     "Integer"},
    // --- reports
    {"RaporGetir",
     "raporno: Integer; bolum: Integer; idno: Integer; carino: Integer; saticiadi: string; "
     "tarih1: Double; tarih2: Double; out size: Int64",
     "stream"},
    {"RaporAlinanSiparisler", "bilgi: TSonucBilgisi; tarih1: Double; tarih2: Double", "reader"},
    {"RaporEnCokSatilanStoklar", "bilgi: TSonucBilgisi; tarih1: Double; tarih2: Double", "reader"},
    // --- promotional content
    {"KayanYaziGetir", "", "string"},
    {"BannerResimVer", "out size: Int64", "stream"},
    {"BannerResimVer2", "out size: Int64", "stream"},
    {"BannerResimVer3", "out size: Int64", "stream"},
    {"BalonGetir", "bil: TSonucBilgisi", "reader"},
    {"AcilisEkranlarVer2", "", "TAcilisEkranlariki"},
    {"AcilisReklamAdet", "", "Integer"},
    {"AcilisREklamVer", "sira: Integer", "TAcilisEkran"},
    {"BalonGetir2",
     "carino: Integer; out sepet: Integer; out yenistok: Integer; out kampnayali: Integer; "
     "out duyuru: Integer; out Bakiye: Integer; out dosya: Integer",
     "Integer"},
    {"DuyuruVer", "", "reader"},
    {"DuyuruVer2", "", "reader"},
    {"AcilisEkranlarVer", "", "TAcilisEkranlar"},
    {"AcilisEkranlariVerData", "", "reader"},
};

// Pairs a record class that may be used as a parameter or result type with the unit that qualifies
// its wire type name.
struct RecordUnit
{
    const char *className;
    const char *unit;
};

// Only classes listed here are accepted as record types. Any other class name in the table text
// makes parseType fail, and the parameter or result is reported as bad.
constexpr RecordUnit kRecordUnits[] = {
    {"TSonucBilgisi", "baglantiu"},          {"TSiparisDipAyrinti", "baglantiu"},
    {"TTusSonuclari", "baglantiu"},          {"TMobilStok", "mobilstokunit"},
    {"TMobilStoklar", "mobilstokunit"},      {"TMobilSepet", "mobilstokunit"},
    {"TMobilSepetler", "mobilstokunit"},     {"TMobilCariBilgisi", "mobilstokunit"},
    {"TAcilisEkran", "mobilstokunit"},       {"TAcilisEkranlar", "mobilstokunit"},
    {"TAcilisEkranlariki", "mobilstokunit"},
};

// One spelling of a kind in the table text.
struct KindName
{
    ParamKind kind;
    const char *name;
};

// Names of the table text; the first of a kind is its canonical name.
constexpr KindName kKindNames[] = {
    {ParamKind::String, "string"},
    {ParamKind::Integer, "Integer"},
    {ParamKind::Int64, "Int64"},
    {ParamKind::Double, "Double"},
    {ParamKind::Boolean, "Boolean"},
    {ParamKind::Callback, "callback"},
    {ParamKind::Object, "object"},
    {ParamKind::DataPacket, "datapacket"},
    {ParamKind::Reader, "reader"},
    {ParamKind::Stream, "stream"},
    {ParamKind::JsonArray, "jsonarray"},
    {ParamKind::Record, "record"},
    {ParamKind::None, ""},
};

// Resolves a type spelling: first the fixed names, compared case-sensitively so "integer" is not
// "Integer", then a record class. On success it sets p's kind, and for a record also recordClass
// and recordType; on failure p is left untouched. Example: "TMobilStok" gives kind Record,
// recordClass "TMobilStok" and recordType "mobilstokunit.TMobilStok".
bool parseType(const QString &text, ParamInfo *p)
{
    for (const KindName &k : kKindNames) {
        // The "record" entry is skipped, so that word cannot stand for a record; a record must be
        // named by its class. The empty entry matches empty text and yields None.
        if (k.kind != ParamKind::Record && text == QLatin1String(k.name)) {
            p->kind = k.kind;
            return true;
        }
    }
    const QString type = ServerMethods::recordTypeOf(text);
    if (type.isEmpty())
        return false;
    p->kind = ParamKind::Record;
    p->recordClass = text;
    p->recordType = type;
    return true;
}

// Decides which kinds may appear as parameters in a given direction. Scalars are allowed in either
// direction; records, callbacks and objects only as in parameters; tables, streams, JSON arrays
// and None are never allowed.
bool isParameterKind(ParamKind k, ParamDirection d)
{
    switch (k) {
    case ParamKind::String:
    case ParamKind::Integer:
    case ParamKind::Double:
    case ParamKind::Boolean:
        return true;
    case ParamKind::Int64:
        return true;
    case ParamKind::Record:
    case ParamKind::Callback:
    case ParamKind::Object:
        return d == ParamDirection::In;
    default:
        return false;
    }
}

// The result of reading the table text. It is built once and never changed afterwards, so pointers
// into methods stay valid for the life of the program.
struct Table
{
    // Indexed by MethodInfo::index.
    std::vector<MethodInfo> methods;
    // Maps a method name to its index in methods.
    QHash<QString, int> byName;
    // Problems found while reading; the table is still built around them.
    QStringList errors;
};

// Parses every entry of kMethods into a MethodInfo without throwing. Each problem is appended to
// errors and the faulty piece is either skipped or kept, so a bad entry still occupies its index.
Table buildTable()
{
    Table t;
    for (const MethodText &m : kMethods) {
        MethodInfo info;
        info.index = int(t.methods.size());
        info.name = QString::fromLatin1(m.name);
        // For example "TServerMethods1.SepetEkle2"; findCommand strips the same prefix.
        info.command = ServerMethods::ClassName + u'.' + info.name;
        const QString params = QString::fromLatin1(m.params);
        // Each piece is trimmed, so spaces around ';' do not matter.
        for (const QString &piece : params.split(u';', Qt::SkipEmptyParts)) {
            QString decl = piece.trimmed();
            ParamInfo p;
            // Trace: "out boy: Int64" becomes direction Out with "boy: Int64" left over, then name
            // "boy" and kind Int64. The space in the prefix means only the word out followed by a
            // space marks an out parameter.
            if (decl.startsWith(QLatin1String("out "))) {
                p.direction = ParamDirection::Out;
                decl = decl.mid(4).trimmed();
            }
            // A missing colon gives -1 and a leading colon gives 0. Both are rejected below,
            // because left(-1) would take the whole text as the name.
            const qsizetype colon = decl.indexOf(u':');
            p.name = decl.left(colon).trimmed();
            const QString type = colon < 0 ? QString() : decl.mid(colon + 1).trimmed();
            // A piece is dropped, with an error, when it lacks a name or type, names an unknown
            // type, or has a kind not allowed for its direction, such as an out record or an in
            // stream.
            if (colon <= 0 || !parseType(type, &p) || p.kind == ParamKind::None
                || !isParameterKind(p.kind, p.direction)) {
                t.errors << QStringLiteral("%1: bad parameter \"%2\"").arg(info.name, piece);
                continue;
            }
            // A repeated name is reported but still added, so paramIndex then finds only the first
            // one.
            if (info.paramIndex(p.name) >= 0)
                t.errors << QStringLiteral("%1: parameter %2 twice").arg(info.name, p.name);
            // outCount feeds MethodInfo::replySize, since a reply carries the out parameters
            // before the result.
            if (p.isOut())
                ++info.outCount;
            info.params.push_back(p);
        }
        // The result is described as an out parameter named Result. If its type fails to parse,
        // its kind stays None and hasResult is false.
        info.result.name = QStringLiteral("Result");
        info.result.direction = ParamDirection::Out;
        // Callbacks and objects cannot be returned; such a result is reported, but its parsed kind
        // is kept.
        if (!parseType(QString::fromLatin1(m.result), &info.result)
            || info.result.kind == ParamKind::Callback || info.result.kind == ParamKind::Object)
            t.errors << QStringLiteral("%1: bad result \"%2\"")
                            .arg(info.name, QLatin1String(m.result));
        // A duplicate name is reported, and insert then points the name at the later entry while
        // both entries stay in methods.
        if (t.byName.contains(info.name))
            t.errors << QStringLiteral("%1: listed twice").arg(info.name);
        t.byName.insert(info.name, info.index);
        t.methods.push_back(std::move(info));
    }
    // Catches the table text and the count declared in the header drifting apart.
    if (int(t.methods.size()) != ServerMethods::MethodCount)
        t.errors << QStringLiteral("%1 methods instead of %2")
                        .arg(t.methods.size())
                        .arg(ServerMethods::MethodCount);
    return t;
}

// Builds the table on first use. C++ initialises a function-local static once, even when several
// threads call it for the first time together.
const Table &table()
{
    static const Table t = buildTable();
    return t;
}

} // namespace

// Reverse lookup of the table spelling. The first entry for a kind wins, so Record gives "record"
// and None gives an empty string.
QString paramKindName(ParamKind kind)
{
    for (const KindName &k : kKindNames) {
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    }
    return {};
}

bool isTableKind(ParamKind kind)
{
    return kind == ParamKind::DataPacket || kind == ParamKind::Reader;
}

// Linear search in declared order; the comparison is case-sensitive.
int MethodInfo::paramIndex(QStringView paramName) const
{
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (params[i].name == paramName)
            return int(i);
    }
    return -1;
}

// Ordered by MethodInfo::index; the reference stays valid for the life of the program.
const std::vector<MethodInfo> &ServerMethods::all()
{
    return table().methods;
}

// Returns a pointer into the static table, or nullptr for an unknown name. The view is copied to a
// QString because the hash is keyed by QString.
const MethodInfo *ServerMethods::find(QStringView name)
{
    const Table &t = table();
    const auto it = t.byName.constFind(name.toString());
    return it == t.byName.constEnd() ? nullptr : &t.methods[std::size_t(*it)];
}

// Only the exact "TServerMethods1." prefix is accepted, and the rest goes to find.
// "TServerMethods1.EchoString" finds EchoString, while "EchoString" alone returns nullptr.
const MethodInfo *ServerMethods::findCommand(QStringView command)
{
    const QString prefix = ClassName + u'.';
    if (!command.startsWith(prefix))
        return nullptr;
    return find(command.mid(prefix.size()));
}

// Linear search of kRecordUnits. The result joins unit and class, as in
// "mobilstokunit.TMobilStoklar".
QString ServerMethods::recordTypeOf(QStringView recordClass)
{
    for (const RecordUnit &r : kRecordUnits) {
        if (recordClass == QLatin1String(r.className))
            return QString::fromLatin1(r.unit) + u'.' + recordClass.toString();
    }
    return {};
}

// Errors are only collected here, never thrown; callers that care must check this list.
const QStringList &ServerMethods::tableErrors()
{
    return table().errors;
}

} // namespace Mervak
