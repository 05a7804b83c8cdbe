// SPDX-License-Identifier: LicenseRef-Mervak
#include "admin/admincommands.h"

#include "admin/feedcommands.h"
#include "demo/demogenerator.h"
#include "documents/gifwriter.h"
#include "framework/calllog.h"
#include "import/importer.h"
#include "store/sqlstore.h"
#include "store/store.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace Mervak::Server {

namespace {

// "--name value" pairs after the command, and the words that are not options.
struct CommandLine
{
    // Keyed by the name without its dashes; a repeated option keeps its last value, because
    // QHash::insert replaces.
    QHash<QString, QString> options;
    // Arguments not starting with "--", in order; the command name itself is never among them.
    QStringList words;
    // Set when an option has no value; parse stops there and does not read the rest.
    QString error;
};

CommandLine parse(const QStringList &arguments)
{
    CommandLine line;
    // Starts at 1 because arguments[0] is the command name, already looked up by the caller.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a.startsWith(QLatin1String("--"))) {
            // There are three forms. "--type=2" splits at the first '='. "--type 2" takes the next
            // argument whatever it is, so "--note --dry-run" gives note the text "--dry-run". Only
            // the exact word "--dry-run" stands alone.
            const int eq = a.indexOf(u'=');
            if (a == QLatin1String("--dry-run")) {
                // A switch: it takes no value.
                line.options.insert(a.mid(2), QString());
            } else if (eq > 0) {
                line.options.insert(a.mid(2, eq - 2), a.mid(eq + 1));
            } else if (i + 1 < arguments.size()) {
                line.options.insert(a.mid(2), arguments[++i]);
            } else {
                // An option last on the line with no '=' has nothing to take, as in "user-add
                // --name".
                line.error = QStringLiteral("%1 seçeneğinin değeri yok").arg(a);
                return line;
            }
        } else {
            line.words << a;
        }
    }
    return line;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("evet") : QStringLiteral("hayır");
}

// A picture file as it was read: its bytes, the format Qt found and the first frame.
struct PictureFile
{
    QByteArray bytes;
    QByteArray format; // "gif", "jpeg", "bmp", ...
    QImage image;
    QString error;
};

PictureFile readPictureFile(const QString &path)
{
    PictureFile file;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        file.error = QStringLiteral("Dosya okunamadı: %1").arg(path);
        return file;
    }
    // All bytes are kept so that a file already in the wanted format can be stored as it came; the
    // format is found from these bytes through a buffer, not from the file name.
    file.bytes = f.readAll();
    QBuffer buffer(&file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Lower-cased for the comparisons with "gif", "jpeg" and "bmp" that the commands make.
    file.format = reader.format().toLower();
    // Only the first frame is decoded; the bytes still hold every frame of an animated file.
    file.image = reader.read();
    // An error here leaves bytes and format filled, and callers stop on the error alone.
    if (file.image.isNull())
        file.error = QStringLiteral("Resim dosyası değil: %1").arg(path);
    return file;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 90 counts only for lossy formats such as JPEG.
    image.save(&buffer, format, 90);
    return bytes;
}

// The banner slot of a place name: 1 header, 2 upper, 3 lower; 0 for anything else.
int bannerSlot(const QString &place)
{
    if (place == QLatin1String("header"))
        return 1;
    if (place == QLatin1String("upper"))
        return 2;
    if (place == QLatin1String("lower"))
        return 3;
    return 0;
}

// One line of standard input. At a terminal it asks with \a prompt and does not echo what is
// typed; from a pipe it reads the line as it comes.
QString readSecretLine(const QString &prompt, QTextStream &err)
{
#ifdef Q_OS_UNIX
    // Echo is turned off only when standard input is a terminal; from a pipe there is no prompt
    // and nothing to hide.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        err << prompt << Qt::flush;
        // The settings from before are kept so they can be put back once the line is read.
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Only the ECHO flag is cleared; line editing and the other settings stay as they were.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
#else
    // On other systems the prompt is always written and the typed text is echoed.
    err << prompt << Qt::flush;
#endif
    QTextStream in(stdin);
    in.setEncoding(QStringConverter::Utf8);
    // At the end of input the line comes back empty.
    QString line = in.readLine();
#ifdef Q_OS_UNIX
    if (terminal) {
        // The newline stands in for the Enter key, which was not echoed.
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err << "\n" << Qt::flush;
    }
#endif
    // A line from a Windows editor or terminal ends in CR as well.
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

QString requestStateText(const PasswordRequest &r)
{
    const QString stamp = QStringLiteral("yyyy-MM-dd HH:mm");
    // Waiting, and any state the switch does not name, ends as "bekliyor" after the switch.
    switch (r.state) {
    case PasswordRequestState::Approved:
        return QStringLiteral("onaylandı %1").arg(r.decidedAt.toString(stamp));
    case PasswordRequestState::Rejected:
        // The reason follows after ": " only when there is one, so an empty reason adds nothing
        // after the time.
        return QStringLiteral("reddedildi %1%2")
            .arg(r.decidedAt.toString(stamp),
                 r.reason.isEmpty() ? QString() : QStringLiteral(": ") + r.reason);
    case PasswordRequestState::Waiting:
        break;
    }
    return QStringLiteral("bekliyor");
}

// Where a mail of the outbox stands, with the reason of the last failure.
QString mailStateText(const QueuedMail &m)
{
    const QString stamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    switch (m.state) {
    case MailState::Sent:
        return QStringLiteral("gönderildi %1").arg(m.sentAt.toString(stamp));
    case MailState::Failed:
        return QStringLiteral("gönderilemedi (%1 deneme, vazgeçildi): %2")
            .arg(m.attempts)
            .arg(m.lastError);
    case MailState::Waiting:
        break;
    }
    // A waiting mail that has never been tried shows no count, time or error.
    if (m.attempts == 0)
        return QStringLiteral("bekliyor");
    return QStringLiteral("bekliyor (%1 deneme başarısız, sonraki %2): %3")
        .arg(m.attempts)
        .arg(m.nextAttemptAt.toString(stamp), m.lastError);
}

// One run of a command: the store, the command's words and options, and the two streams.
struct CommandCall
{
    // All members are references: a CommandCall lives only for the one run call it is built for in
    // runAdminCommand.
    Store &store;
    const QString &command;
    const CommandLine &line;
    QTextStream &out;
    QTextStream &err;

    // False, with the message, when the command did not get exactly count words.
    bool needWords(int count) const
    {
        // The count must match exactly, so "user-deactivate A B" has two words and is refused just
        // like a call with none.
        if (line.words.size() == count)
            return true;
        err << command << ": " << count << " değer bekleniyordu\n";
        return false;
    }
};

int userAdd(const CommandCall &c)
{
    UserInfo user;
    user.name = c.line.options.value(QStringLiteral("name"));
    user.password = c.line.options.value(QStringLiteral("password"));
    bool ok = false;
    user.type = c.line.options.value(QStringLiteral("type")).toInt(&ok);
    // The type must read as an integer; carino, rep and email are optional.
    if (user.name.isEmpty() || user.password.isEmpty() || !ok) {
        c.err << "user-add: --name, --password ve --type gerekli\n";
        return 2;
    }
    // toInt gives 0 for a missing or non-numeric --carino or --rep.
    user.carino = c.line.options.value(QStringLiteral("carino")).toInt();
    user.repId = c.line.options.value(QStringLiteral("rep")).toInt();
    user.email = c.line.options.value(QStringLiteral("email"));
    // The number the store gives the new user is what is printed.
    const int id = c.store.addUser(user);
    c.out << "Kullanıcı eklendi: " << user.name << " (no " << id << ")\n";
    return 0;
}

int userList(const CommandCall &c)
{
    c.out << "NO\tAD\tTIP\tCARINO\tTEMSILCI\tAKTIF\tEMAIL\n";
    for (const UserInfo &u : c.store.users()) {
        // The name and email go through escapedForLog, so each user stays on one line of the
        // tab-separated listing.
        c.out << u.id << '\t' << escapedForLog(u.name) << '\t' << u.type << '\t' << u.carino << '\t'
              << u.repId << '\t' << yesNo(u.active) << '\t' << escapedForLog(u.email) << '\n';
    }
    return 0;
}

int setUserActive(const CommandCall &c, bool active)
{
    if (!c.needWords(1))
        return 2;
    c.store.setUserActive(c.line.words[0], active);
    c.out << "Kullanıcı " << c.line.words[0] << ": " << (active ? "aktif" : "pasif") << "\n";
    return 0;
}

int userPassword(const CommandCall &c)
{
    if (!c.needWords(1))
        return 2;
    // The user is looked up before the prompt, so no password is asked for a name that does not
    // exist.
    if (!c.store.userByName(c.line.words[0])) {
        c.err << "Kullanıcı bulunamadı: " << escapedForLog(c.line.words[0]) << "\n";
        return 1;
    }
    const QString password = readSecretLine(QStringLiteral("Yeni şifre: "), c.err);
#ifdef Q_OS_UNIX
    // The second entry is asked for only at a terminal; a piped password is taken from its single
    // line.
    if (isatty(STDIN_FILENO)
        && readSecretLine(QStringLiteral("Yeni şifre (tekrar): "), c.err) != password) {
        c.err << "Şifreler aynı değil; şifre değiştirilmedi.\n";
        return 1;
    }
#endif
    c.store.setUserPassword(c.line.words[0], password);
    c.out << "Şifre değiştirildi: " << c.line.words[0] << "\n";
    return 0;
}

int passwordRequests(const CommandCall &c)
{
    c.out << "NO\tTARIH\tKULLANICI\tBILGISAYARID\tDURUM\n";
    for (const PasswordRequest &r : c.store.passwordRequests()) {
        c.out << r.id << '\t' << r.createdAt.toString(Qt::ISODate) << '\t'
              << escapedForLog(r.userName) << '\t' << escapedForLog(r.computerId) << '\t'
              << escapedForLog(requestStateText(r)) << '\n';
    }
    return 0;
}

int decidePasswordRequest(const CommandCall &c, bool approve)
{
    if (!c.needWords(1))
        return 2;
    bool ok = false;
    // The request number must parse whole as an int, so "12a" is refused with 2.
    const int id = c.line.words[0].toInt(&ok);
    if (!ok) {
        c.err << c.command << ": istek no bir sayı olmalı\n";
        return 2;
    }
    // --reason is read for approvals too; when it is absent, it is an empty string.
    c.store.decidePasswordRequest(id, approve, c.line.options.value(QStringLiteral("reason")));
    c.out << "Şifre isteği " << id << ": " << (approve ? "onaylandı" : "reddedildi") << "\n";
    return 0;
}

int computerAdd(const CommandCall &c)
{
    if (!c.needWords(2))
        return 2;
    // The first word is the computer id; the second is the name of the user it is registered to.
    const std::optional<UserInfo> user = c.store.userByName(c.line.words[1]);
    if (!user) {
        c.err << "Kullanıcı bulunamadı: " << c.line.words[1] << "\n";
        return 1;
    }
    c.store.registerComputer(c.line.words[0], user->id,
                             c.line.options.value(QStringLiteral("note")), false);
    c.out << "Bilgisayar " << c.line.words[0] << " kullanıcı " << user->name
          << " için kaydedildi\n";
    return 0;
}

int computerList(const CommandCall &c)
{
    c.out << "BILGISAYARID\tKULLANICI\tAKTIF\tDEMO\tKAYIT\tSON GIRIS\tACIKLAMA\n";
    for (const ComputerInfo &pc : c.store.computers()) {
        c.out << escapedForLog(pc.computerId) << '\t' << escapedForLog(pc.userName) << '\t'
              << yesNo(pc.active) << '\t' << yesNo(pc.demo) << '\t'
              << pc.registeredAt.toString(Qt::ISODate) << '\t'
              << pc.lastSeenAt.toString(Qt::ISODate) << '\t' << escapedForLog(pc.note) << '\n';
    }
    return 0;
}

int setComputerActive(const CommandCall &c, bool active)
{
    if (!c.needWords(1))
        return 2;
    c.store.setComputerActive(c.line.words[0], active);
    c.out << "Bilgisayar " << c.line.words[0] << ": " << (active ? "aktif" : "pasif") << "\n";
    return 0;
}

int outboxList(const CommandCall &c)
{
    // What a caller wrote is shown escaped: a line break in it cannot make a line of its own
    // in the listing.
    auto text = [](const QString &value) { return escapedForLog(value); };
    for (const QueuedMail &m : c.store.outbox()) {
        c.out << "#" << m.id << " " << m.createdAt.toString(Qt::ISODate) << " " << text(m.mail.kind)
              << " bilgisayar " << text(m.mail.computerId) << " cari " << m.mail.carino
              << "\n  Başlık: " << text(m.mail.subject) << "\n  Firma: " << text(m.mail.firm)
              << ", " << text(m.mail.city) << ", " << text(m.mail.phone)
              << "\n  Yetkili: " << text(m.mail.contact) << ", kullanıcı: " << text(m.mail.userName)
              << ", mail: " << text(m.mail.mail) << "\n";
        // A one-time password is nobody's business but its user's.
        if (m.mail.kind == QLatin1String(OneTimePasswordMailKind))
            c.out << "  Metin: (tek kullanımlık şifre maili; metni gösterilmez)\n";
        else if (!m.mail.body.isEmpty())
            c.out << "  Metin: " << text(m.mail.body) << "\n";
        // The state text is escaped too, since it carries the last send error.
        c.out << "  Durum: " << text(mailStateText(m)) << "\n";
    }
    return 0;
}

int settingSet(const CommandCall &c)
{
    if (!c.needWords(2))
        return 2;
    // The key and value go to the store as typed, with no check here.
    c.store.setSetting(c.line.words[0], c.line.words[1]);
    c.out << c.line.words[0] << " = " << c.line.words[1] << "\n";
    return 0;
}

int addAnnouncement(const CommandCall &c, bool advert)
{
    if (!c.needWords(1))
        return 2;
    const QString title = c.line.options.value(QStringLiteral("title"));
    if (title.isEmpty()) {
        c.err << c.command << ": --title gerekli\n";
        return 2;
    }
    // The picture is read only after --title is checked, so a missing title is reported before a
    // bad file.
    const PictureFile picture = readPictureFile(c.line.words[0]);
    if (!picture.error.isEmpty()) {
        c.err << picture.error << "\n";
        return 1;
    }
    // Adverts are JPEG pictures; announcements keep the file as it is.
    const QByteArray bytes = advert && picture.format != "jpeg" ? encoded(picture.image, "JPEG")
                                                                : picture.bytes;
    // Only an advert whose file is not already JPEG is re-encoded; sirano is the number the store
    // gives the entry, and it is the number announcement-remove takes.
    const int sirano = c.store.addAnnouncement(advert, title,
                                               c.line.options.value(QStringLiteral("action")),
                                               bytes);
    c.out << (advert ? "Reklam" : "Duyuru") << " eklendi: " << title << " (sıra no " << sirano
          << ", " << picture.image.width() << "x" << picture.image.height() << ")\n";
    return 0;
}

int announcementList(const CommandCall &c)
{
    c.out << "SIRANO\tTUR\tBASLIK\tEYLEM\tRESIM (bayt)\n";
    // The title and action are written as they are, without escaping.
    for (const AnnouncementInfo &a : c.store.announcementList()) {
        c.out << a.sirano << '\t' << (a.advert ? "reklam" : "duyuru") << '\t' << a.title << '\t'
              << a.action << '\t' << a.pictureBytes << '\n';
    }
    return 0;
}

int announcementRemove(const CommandCall &c)
{
    if (!c.needWords(1))
        return 2;
    bool ok = false;
    const int sirano = c.line.words[0].toInt(&ok);
    if (!ok) {
        c.err << "announcement-remove: sıra no bir sayı olmalı\n";
        return 2;
    }
    // A sirano the store does not know gives 1, while a non-numeric one gave 2 above.
    if (!c.store.removeAnnouncement(sirano)) {
        c.err << "Duyuru bulunamadı: " << sirano << "\n";
        return 1;
    }
    c.out << "Silindi: " << sirano << "\n";
    return 0;
}

// The banner slot named by the first word; 0, with the message, for anything else.
int bannerSlotOf(const CommandCall &c)
{
    // Callers check the word count first, so words[0] is there.
    const int slot = bannerSlot(c.line.words[0]);
    if (slot == 0)
        c.err << c.command << ": yer header, upper ya da lower olmalı\n";
    return slot;
}

int bannerSet(const CommandCall &c)
{
    if (!c.needWords(2))
        return 2;
    const int slot = bannerSlotOf(c);
    if (slot == 0)
        return 2;
    const PictureFile picture = readPictureFile(c.line.words[1]);
    if (!picture.error.isEmpty()) {
        c.err << picture.error << "\n";
        return 1;
    }
    QByteArray bytes;
    // The lower slot is stored as BMP and the other two as GIF. A file already in that format
    // keeps its bytes, so an animated GIF keeps all its frames; any other file is encoded from its
    // first frame.
    if (slot == 3)
        bytes = picture.format == "bmp" ? picture.bytes : encoded(picture.image, "BMP");
    else
        bytes = picture.format == "gif" ? picture.bytes : writeGif({picture.image});
    // An encoding that gave no bytes stores nothing and ends with 1.
    if (bytes.isEmpty()) {
        c.err << "Resim yazılamadı: " << c.line.words[1] << "\n";
        return 1;
    }
    c.store.setBanner(slot, bytes);
    c.out << "Banner " << c.line.words[0] << ": " << picture.image.width() << "x"
          << picture.image.height() << ", " << bytes.size() << " bayt\n";
    return 0;
}

int bannerRemove(const CommandCall &c)
{
    if (!c.needWords(1))
        return 2;
    const int slot = bannerSlotOf(c);
    if (slot == 0)
        return 2;
    c.store.removeBanner(slot);
    c.out << "Banner kaldırıldı: " << c.line.words[0] << "\n";
    return 0;
}

int newsSet(const CommandCall &c)
{
    if (!c.needWords(1))
        return 2;
    // This is the same setting key that setting-set can write as kayan_yazi.
    c.store.setSetting(QStringLiteral("kayan_yazi"), c.line.words[0]);
    c.out << "Kayan yazı: " << c.line.words[0] << "\n";
    return 0;
}

int demoGenerate(const CommandCall &c)
{
    DemoOptions options;
    // Without --items the count is DemoOptions' own. When given, it must be a whole number of 1 or
    // more, so "0" and "abc" both give 2.
    if (c.line.options.contains(QStringLiteral("items"))) {
        bool ok = false;
        options.items = c.line.options.value(QStringLiteral("items")).toInt(&ok);
        if (!ok || options.items < 1) {
            c.err << "demo-generate: --items pozitif bir sayı olmalı\n";
            return 2;
        }
    }
    DemoGenerator(c.store, options).run();
    // The printed count is options.items, which is the default when --items was not given.
    c.out << "Demo verisi yazıldı (" << options.items << " stok)\n";
    return 0;
}

FeedCommandArgs feedArgs(const CommandCall &c)
{
    // The feed commands get references to the same store, options, words and streams.
    return {c.store, c.line.options, c.line.words, c.out, c.err};
}

int importFile(const CommandCall &c)
{
    if (!c.needWords(2))
        return 2;
    const QStringList &words = c.line.words;
    // Presence is enough, because parse stores --dry-run with an empty value.
    const bool dryRun = c.line.options.contains(QStringLiteral("dry-run"));
    // Importing needs the SQL store; any other Store behind the reference is refused with 2 before
    // the file is read.
    auto *store = dynamic_cast<SqlStore *>(&c.store);
    if (!store) {
        c.err << "import: bu veritabanında çalışmaz\n";
        return 2;
    }
    // words[0] is the import kind and words[1] the file, in the order the usage lists them.
    return runImport(*store, words[0], words[1], dryRun, c.out, c.err);
}

struct AdminCommand
{
    // Matched exactly, letter case included, against the first argument.
    const char *name;
    // Its use as the help shows it; null when the command before describes this one too.
    const char *usage;
    // The lines of its help, UTF-8.
    const char *help;
    // Returns the exit code: 0 when done, 1 when it failed, 2 for a usage error, as the commands
    // here use them.
    int (*run)(const CommandCall &call);
};

// In the order of the help.
constexpr AdminCommand commands[] = {
    {"user-add",
     "user-add --name AD --password SIFRE --type 0..4 [--carino N] [--rep N] [--email E]",
     "Kullanıcı ekler. Tip: 0 bayi, 1 satış temsilcisi, 2 satış yöneticisi,\n"
     "3 durum sütunlarını görmeyen bayi, 4 kampanyaları görmeyen bayi.\n"
     "İstemci adı ve şifreyi büyük harfe çevirerek karşılaştırır: büyük harf yazın.",
     userAdd},
    {"user-list", "user-list", "Kullanıcıları listeler.", userList},
    {"user-deactivate", "user-deactivate AD | user-activate AD",
     "Pasif kullanıcının açık oturumları hemen kapanır.",
     [](const CommandCall &c) { return setUserActive(c, false); }},
    {"user-activate", nullptr, nullptr, [](const CommandCall &c) { return setUserActive(c, true); }},
    {"user-password", "user-password AD",
     "Kullanıcının şifresini değiştirir; yeni şifre\n"
     "standart girdiden okunur (terminalde iki kez, ekranda görünmeden sorulur).",
     userPassword},
    {"password-requests", "password-requests", "Şifre değiştirme isteklerini listeler.",
     passwordRequests},
    {"password-approve", "password-approve NO", "İstenen şifreyi uygular; kullanıcıya mail gider.",
     [](const CommandCall &c) { return decidePasswordRequest(c, true); }},
    {"password-reject", "password-reject NO [--reason NEDEN]",
     "İsteği reddeder; kullanıcıya nedeniyle birlikte mail gider.",
     [](const CommandCall &c) { return decidePasswordRequest(c, false); }},
    {"computer-add", "computer-add BILGISAYARID KULLANICI [--note ACIKLAMA]",
     "Bilgisayarı kullanıcıya kaydeder (kayıtlıysa o kullanıcıya taşır).", computerAdd},
    {"computer-list", "computer-list", "Kayıtlı bilgisayarları listeler.", computerList},
    {"computer-deactivate", "computer-deactivate ID | computer-activate ID",
     "Pasif bilgisayarın açık oturumları hemen kapanır.",
     [](const CommandCall &c) { return setComputerActive(c, false); }},
    {"computer-activate", nullptr, nullptr,
     [](const CommandCall &c) { return setComputerActive(c, true); }},
    {"outbox-list", "outbox-list",
     "Giden kutusundaki mailleri durumlarıyla listeler\n"
     "(bekliyor, gönderildi, gönderilemedi ve nedeni).",
     outboxList},
    {"setting-set", "setting-set ANAHTAR DEGER",
     "Ayar yazar: istemci_surumu (beklenen istemci\n"
     "sürümü, 2), firma_adi, yeni_urun_gun (yeni sayılan gün, 60), kayan_yazi (HTML),\n"
     "dagitici_mail (maillerin ve isteklerin gittiği dağıtıcı adresi).",
     settingSet},
    {"announcement-add", "announcement-add DOSYA --title BASLIK [--action EYLEM]",
     "\"Duyurular\" sekmesine resim dosyasından duyuru ekler. EYLEM: #KAMPANYA#\n"
     "(kampanyalı ürünler), #YENİ# (yeni ürünler) ya da stokta aranacak metin.",
     [](const CommandCall &c) { return addAnnouncement(c, false); }},
    {"advert-add", "advert-add DOSYA --title BASLIK [--action EYLEM]",
     "Girişte gösterilen açılış reklamı ekler (resim JPEG olarak saklanır).",
     [](const CommandCall &c) { return addAnnouncement(c, true); }},
    {"announcement-list", "announcement-list", "Duyuruları ve açılış reklamlarını listeler.",
     announcementList},
    {"announcement-remove", "announcement-remove SIRANO", "Duyuruyu ya da reklamı siler.",
     announcementRemove},
    {"banner-set", "banner-set header|upper|lower DOSYA",
     "Banner koyar: header (üst bilgi, 409x100) ve upper (pencere boyu) GIF olarak\n"
     "(hareketli GIF olduğu gibi), lower (kayan alt banner) BMP olarak saklanır.",
     bannerSet},
    {"banner-remove", "banner-remove header|upper|lower", "Banner'ı kaldırır.", bannerRemove},
    {"news-set", "news-set METIN",
     "Kayan yazıyı yazar (basit HTML: <b>, <i>, <u>,\n"
     "<font color=.. size=..>, <br>).",
     newsSet},
    {"import", "import items|stock|customers|users DOSYA [--dry-run]",
     "Dağıtıcının dosyasını içe aktarır (CSV: UTF-8 ya da Windows-1254, ';' ya da ',';\n"
     "JSON satırları: .jsonl). Stok kodu, cari kodu, kullanıcı adı ile ekler ya da\n"
     "değiştirir. Dosya tek işlemdir: reddedilen bir satır varsa hiçbir şey yazılmaz.\n"
     "--dry-run her satırda ne olacağını yazar, hiçbir şeyi değiştirmez.\n"
     "Sütunlar: docs/integration.md.",
     importFile},
    {"demo-generate", "demo-generate [--items N]", "Boş veritabanına demo verisi yazar.",
     demoGenerate},
    {"orders-export", "orders-export [--since N] [--format json|csv] [--out DOSYA]",
     "N konumundan sonraki siparişleri satırları, cari ve teslim bilgisiyle yazar;\n"
     "son konum standart hataya yazılır (sonraki --since için).",
     [](const CommandCall &c) { return ordersExport(feedArgs(c)); }},
    {"apikey-add", "apikey-add AD --scopes import,orders",
     "HTTP API anahtarı üretir; anahtar yalnızca bir kez yazılır.",
     [](const CommandCall &c) { return apiKeyAdd(feedArgs(c)); }},
    {"apikey-list", "apikey-list", "API anahtarlarını listeler (anahtarın kendisi saklanmaz).",
     [](const CommandCall &c) { return apiKeyList(feedArgs(c)); }},
    {"apikey-revoke", "apikey-revoke AD", "API anahtarını iptal eder.",
     [](const CommandCall &c) { return apiKeyRevoke(feedArgs(c)); }},
};

const AdminCommand *findCommand(const QString &name)
{
    // A linear walk over the table; the first entry whose name equals the argument exactly wins.
    for (const AdminCommand &command : commands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

} // namespace

QString adminCommandsHelp()
{
    // A short usage takes the first help line beside it; a long one has it below.
    constexpr qsizetype helpColumn = 36;
    // Help lines after the first are set under the usage with this indent.
    const QString indent(6, u' ');
    QString help = QStringLiteral(
        "Yönetim komutları (--db ile verilen veritabanında çalışır, sunucuyu başlatmaz):\n");
    for (const AdminCommand &command : commands) {
        // The entries without a usage, user-activate and computer-activate, are covered by the
        // line of the command before them.
        if (!command.usage)
            continue;
        QStringList lines = QString::fromUtf8(command.help).split(u'\n');
        QString usage = QStringLiteral("  ") + QLatin1String(command.usage);
        // A usage shorter than 35 characters is padded to 36 and the first help line follows on
        // the same line, so "  user-list" (11 characters) becomes 36 wide. A longer usage stands
        // alone, and every help line goes under it.
        if (usage.size() < helpColumn - 1)
            help += usage.leftJustified(helpColumn) + lines.takeFirst() + u'\n';
        else
            help += usage + u'\n';
        // These are the remaining lines: all of them for a long usage, or the rest after the first
        // for a short one.
        for (const QString &line : std::as_const(lines))
            help += indent + line + u'\n';
    }
    return help;
}

bool isAdminCommand(const QStringList &arguments)
{
    // Only the first argument decides; the options after it play no part.
    return !arguments.isEmpty() && findCommand(arguments.first());
}

// Runs the command named by the first argument against store. Messages go to err and results to
// out, and the return value is the process exit code.
int runAdminCommand(Store &store, const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // An empty list finds no command, and value(0) then prints an empty name.
    const AdminCommand *command = arguments.isEmpty() ? nullptr : findCommand(arguments.first());
    if (!command) {
        err << "Bilinmeyen komut: " << arguments.value(0) << "\n";
        return 2;
    }
    const QString name = arguments.first();
    // The command is found before the options are parsed, so an unknown command is reported ahead
    // of any option error.
    const CommandLine line = parse(arguments);
    if (!line.error.isEmpty()) {
        err << line.error << "\n";
        return 2;
    }
    // A StoreError from any command becomes its text and exit code 1; other exceptions are not
    // caught here.
    try {
        return command->run({store, name, line, out, err});
    } catch (const StoreError &error) {
        err << error.text() << "\n";
        return 1;
    }
}

} // namespace Mervak::Server
