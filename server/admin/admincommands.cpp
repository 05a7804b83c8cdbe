// SPDX-License-Identifier: LicenseRef-Mervak
#include "admin/admincommands.h"

#include "demo/demogenerator.h"
#include "documents/gifwriter.h"
#include "framework/calllog.h"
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

const QStringList kCommands = {QStringLiteral("user-add"),
                               QStringLiteral("user-list"),
                               QStringLiteral("user-deactivate"),
                               QStringLiteral("user-activate"),
                               QStringLiteral("user-password"),
                               QStringLiteral("password-requests"),
                               QStringLiteral("password-approve"),
                               QStringLiteral("password-reject"),
                               QStringLiteral("computer-add"),
                               QStringLiteral("computer-list"),
                               QStringLiteral("computer-deactivate"),
                               QStringLiteral("computer-activate"),
                               QStringLiteral("outbox-list"),
                               QStringLiteral("setting-set"),
                               QStringLiteral("announcement-add"),
                               QStringLiteral("advert-add"),
                               QStringLiteral("announcement-list"),
                               QStringLiteral("announcement-remove"),
                               QStringLiteral("banner-set"),
                               QStringLiteral("banner-remove"),
                               QStringLiteral("news-set"),
                               QStringLiteral("demo-generate")};

// "--name value" pairs after the command, and the words that are not options.
struct CommandLine
{
    QHash<QString, QString> options;
    QStringList words;
    QString error;
};

CommandLine parse(const QStringList &arguments)
{
    CommandLine line;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a.startsWith(QLatin1String("--"))) {
            const int eq = a.indexOf(u'=');
            if (eq > 0) {
                line.options.insert(a.mid(2, eq - 2), a.mid(eq + 1));
            } else if (i + 1 < arguments.size()) {
                line.options.insert(a.mid(2), arguments[++i]);
            } else {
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
    file.bytes = f.readAll();
    QBuffer buffer(&file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    file.format = reader.format().toLower();
    file.image = reader.read();
    if (file.image.isNull())
        file.error = QStringLiteral("Resim dosyası değil: %1").arg(path);
    return file;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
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
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        err << prompt << Qt::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
#else
    err << prompt << Qt::flush;
#endif
    QTextStream in(stdin);
    in.setEncoding(QStringConverter::Utf8);
    QString line = in.readLine();
#ifdef Q_OS_UNIX
    if (terminal) {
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
    switch (r.state) {
    case PasswordRequestState::Approved:
        return QStringLiteral("onaylandı %1").arg(r.decidedAt.toString(stamp));
    case PasswordRequestState::Rejected:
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
    if (m.attempts == 0)
        return QStringLiteral("bekliyor");
    return QStringLiteral("bekliyor (%1 deneme başarısız, sonraki %2): %3")
        .arg(m.attempts)
        .arg(m.nextAttemptAt.toString(stamp), m.lastError);
}

} // namespace

QString adminCommandsHelp()
{
    return QStringLiteral(
        "Yönetim komutları (--db ile verilen veritabanında çalışır, sunucuyu başlatmaz):\n"
        "  user-add --name AD --password SIFRE --type 0..4 [--carino N] [--rep N] [--email E]\n"
        "      Kullanıcı ekler. Tip: 0 bayi, 1 satış temsilcisi, 2 satış yöneticisi,\n"
        "      3 durum sütunlarını görmeyen bayi, 4 kampanyaları görmeyen bayi.\n"
        "      İstemci adı ve şifreyi büyük harfe çevirerek karşılaştırır: büyük harf yazın.\n"
        "  user-list                         Kullanıcıları listeler.\n"
        "  user-deactivate AD | user-activate AD\n"
        "      Pasif kullanıcının açık oturumları hemen kapanır.\n"
        "  user-password AD                  Kullanıcının şifresini değiştirir; yeni şifre\n"
        "      standart girdiden okunur (terminalde iki kez, ekranda görünmeden sorulur).\n"
        "  password-requests                 Şifre değiştirme isteklerini listeler.\n"
        "  password-approve NO               İstenen şifreyi uygular; kullanıcıya mail gider.\n"
        "  password-reject NO [--reason NEDEN]\n"
        "      İsteği reddeder; kullanıcıya nedeniyle birlikte mail gider.\n"
        "  computer-add BILGISAYARID KULLANICI [--note ACIKLAMA]\n"
        "      Bilgisayarı kullanıcıya kaydeder (kayıtlıysa o kullanıcıya taşır).\n"
        "  computer-list                     Kayıtlı bilgisayarları listeler.\n"
        "  computer-deactivate ID | computer-activate ID\n"
        "      Pasif bilgisayarın açık oturumları hemen kapanır.\n"
        "  outbox-list                       Giden kutusundaki mailleri durumlarıyla listeler\n"
        "      (bekliyor, gönderildi, gönderilemedi ve nedeni).\n"
        "  setting-set ANAHTAR DEGER         Ayar yazar: istemci_surumu (beklenen istemci\n"
        "      sürümü, 2), firma_adi, yeni_urun_gun (yeni sayılan gün, 60), kayan_yazi (HTML),\n"
        "      dagitici_mail (maillerin ve isteklerin gittiği dağıtıcı adresi).\n"
        "  announcement-add DOSYA --title BASLIK [--action EYLEM]\n"
        "      \"Duyurular\" sekmesine resim dosyasından duyuru ekler. EYLEM: #KAMPANYA#\n"
        "      (kampanyalı ürünler), #YENİ# (yeni ürünler) ya da stokta aranacak metin.\n"
        "  advert-add DOSYA --title BASLIK [--action EYLEM]\n"
        "      Girişte gösterilen açılış reklamı ekler (resim JPEG olarak saklanır).\n"
        "  announcement-list                 Duyuruları ve açılış reklamlarını listeler.\n"
        "  announcement-remove SIRANO        Duyuruyu ya da reklamı siler.\n"
        "  banner-set header|upper|lower DOSYA\n"
        "      Banner koyar: header (üst bilgi, 409x100) ve upper (pencere boyu) GIF olarak\n"
        "      (hareketli GIF olduğu gibi), lower (kayan alt banner) BMP olarak saklanır.\n"
        "  banner-remove header|upper|lower  Banner'ı kaldırır.\n"
        "  news-set METIN                    Kayan yazıyı yazar (basit HTML: <b>, <i>, <u>,\n"
        "      <font color=.. size=..>, <br>).\n"
        "  demo-generate [--items N]         Boş veritabanına demo verisi yazar.\n");
}

bool isAdminCommand(const QStringList &arguments)
{
    return !arguments.isEmpty() && kCommands.contains(arguments.first());
}

int runAdminCommand(Store &store, const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    if (!isAdminCommand(arguments)) {
        err << "Bilinmeyen komut: " << arguments.value(0) << "\n";
        return 2;
    }
    const QString command = arguments.first();
    const CommandLine line = parse(arguments);
    if (!line.error.isEmpty()) {
        err << line.error << "\n";
        return 2;
    }
    auto needWords = [&](int count) {
        if (line.words.size() == count)
            return true;
        err << command << ": " << count << " değer bekleniyordu\n";
        return false;
    };
    try {
        if (command == QLatin1String("user-add")) {
            UserInfo user;
            user.name = line.options.value(QStringLiteral("name"));
            user.password = line.options.value(QStringLiteral("password"));
            bool ok = false;
            user.type = line.options.value(QStringLiteral("type")).toInt(&ok);
            if (user.name.isEmpty() || user.password.isEmpty() || !ok) {
                err << "user-add: --name, --password ve --type gerekli\n";
                return 2;
            }
            user.carino = line.options.value(QStringLiteral("carino")).toInt();
            user.repId = line.options.value(QStringLiteral("rep")).toInt();
            user.email = line.options.value(QStringLiteral("email"));
            const int id = store.addUser(user);
            out << "Kullanıcı eklendi: " << user.name << " (no " << id << ")\n";
        } else if (command == QLatin1String("user-list")) {
            out << "NO\tAD\tTIP\tCARINO\tTEMSILCI\tAKTIF\tEMAIL\n";
            for (const UserInfo &u : store.users()) {
                out << u.id << '\t' << escapedForLog(u.name) << '\t' << u.type << '\t'
                    << u.carino << '\t' << u.repId << '\t' << yesNo(u.active) << '\t'
                    << escapedForLog(u.email) << '\n';
            }
        } else if (command == QLatin1String("user-deactivate")
                   || command == QLatin1String("user-activate")) {
            if (!needWords(1))
                return 2;
            store.setUserActive(line.words[0], command == QLatin1String("user-activate"));
            out << "Kullanıcı " << line.words[0] << ": "
                << (command == QLatin1String("user-activate") ? "aktif" : "pasif") << "\n";
        } else if (command == QLatin1String("user-password")) {
            if (!needWords(1))
                return 2;
            if (!store.userByName(line.words[0])) {
                err << "Kullanıcı bulunamadı: " << escapedForLog(line.words[0]) << "\n";
                return 1;
            }
            const QString password = readSecretLine(QStringLiteral("Yeni şifre: "), err);
#ifdef Q_OS_UNIX
            if (isatty(STDIN_FILENO)
                && readSecretLine(QStringLiteral("Yeni şifre (tekrar): "), err) != password) {
                err << "Şifreler aynı değil; şifre değiştirilmedi.\n";
                return 1;
            }
#endif
            store.setUserPassword(line.words[0], password);
            out << "Şifre değiştirildi: " << line.words[0] << "\n";
        } else if (command == QLatin1String("password-requests")) {
            out << "NO\tTARIH\tKULLANICI\tBILGISAYARID\tDURUM\n";
            for (const PasswordRequest &r : store.passwordRequests()) {
                out << r.id << '\t' << r.createdAt.toString(Qt::ISODate) << '\t'
                    << escapedForLog(r.userName) << '\t' << escapedForLog(r.computerId) << '\t'
                    << escapedForLog(requestStateText(r)) << '\n';
            }
        } else if (command == QLatin1String("password-approve")
                   || command == QLatin1String("password-reject")) {
            if (!needWords(1))
                return 2;
            bool ok = false;
            const int id = line.words[0].toInt(&ok);
            if (!ok) {
                err << command << ": istek no bir sayı olmalı\n";
                return 2;
            }
            const bool approve = command == QLatin1String("password-approve");
            store.decidePasswordRequest(id, approve, line.options.value(QStringLiteral("reason")));
            out << "Şifre isteği " << id << ": " << (approve ? "onaylandı" : "reddedildi") << "\n";
        } else if (command == QLatin1String("computer-add")) {
            if (!needWords(2))
                return 2;
            const std::optional<UserInfo> user = store.userByName(line.words[1]);
            if (!user) {
                err << "Kullanıcı bulunamadı: " << line.words[1] << "\n";
                return 1;
            }
            store.registerComputer(line.words[0], user->id,
                                   line.options.value(QStringLiteral("note")), false);
            out << "Bilgisayar " << line.words[0] << " kullanıcı " << user->name
                << " için kaydedildi\n";
        } else if (command == QLatin1String("computer-list")) {
            out << "BILGISAYARID\tKULLANICI\tAKTIF\tDEMO\tKAYIT\tSON GIRIS\tACIKLAMA\n";
            for (const ComputerInfo &c : store.computers()) {
                out << escapedForLog(c.computerId) << '\t' << escapedForLog(c.userName) << '\t'
                    << yesNo(c.active) << '\t' << yesNo(c.demo) << '\t'
                    << c.registeredAt.toString(Qt::ISODate) << '\t'
                    << c.lastSeenAt.toString(Qt::ISODate) << '\t' << escapedForLog(c.note)
                    << '\n';
            }
        } else if (command == QLatin1String("computer-deactivate")
                   || command == QLatin1String("computer-activate")) {
            if (!needWords(1))
                return 2;
            store.setComputerActive(line.words[0], command == QLatin1String("computer-activate"));
            out << "Bilgisayar " << line.words[0] << ": "
                << (command == QLatin1String("computer-activate") ? "aktif" : "pasif") << "\n";
        } else if (command == QLatin1String("outbox-list")) {
            // What a caller wrote is shown escaped: a line break in it cannot make a line of
            // its own in the listing.
            auto text = [](const QString &value) { return escapedForLog(value); };
            for (const QueuedMail &m : store.outbox()) {
                out << "#" << m.id << " " << m.createdAt.toString(Qt::ISODate) << " "
                    << text(m.mail.kind) << " bilgisayar " << text(m.mail.computerId) << " cari "
                    << m.mail.carino << "\n  Başlık: " << text(m.mail.subject)
                    << "\n  Firma: " << text(m.mail.firm) << ", " << text(m.mail.city) << ", "
                    << text(m.mail.phone) << "\n  Yetkili: " << text(m.mail.contact)
                    << ", kullanıcı: " << text(m.mail.userName) << ", mail: " << text(m.mail.mail)
                    << "\n";
                // A one-time password is nobody's business but its user's.
                if (m.mail.kind == QLatin1String(OneTimePasswordMailKind))
                    out << "  Metin: (tek kullanımlık şifre maili; metni gösterilmez)\n";
                else if (!m.mail.body.isEmpty())
                    out << "  Metin: " << text(m.mail.body) << "\n";
                out << "  Durum: " << text(mailStateText(m)) << "\n";
            }
        } else if (command == QLatin1String("setting-set")) {
            if (!needWords(2))
                return 2;
            store.setSetting(line.words[0], line.words[1]);
            out << line.words[0] << " = " << line.words[1] << "\n";
        } else if (command == QLatin1String("announcement-add")
                   || command == QLatin1String("advert-add")) {
            if (!needWords(1))
                return 2;
            const QString title = line.options.value(QStringLiteral("title"));
            if (title.isEmpty()) {
                err << command << ": --title gerekli\n";
                return 2;
            }
            const PictureFile picture = readPictureFile(line.words[0]);
            if (!picture.error.isEmpty()) {
                err << picture.error << "\n";
                return 1;
            }
            const bool advert = command == QLatin1String("advert-add");
            // Adverts are JPEG pictures; announcements keep the file as it is.
            const QByteArray bytes = advert && picture.format != "jpeg"
                                         ? encoded(picture.image, "JPEG")
                                         : picture.bytes;
            const int sirano = store.addAnnouncement(advert, title,
                                                     line.options.value(QStringLiteral("action")),
                                                     bytes);
            out << (advert ? "Reklam" : "Duyuru") << " eklendi: " << title << " (sıra no " << sirano
                << ", " << picture.image.width() << "x" << picture.image.height() << ")\n";
        } else if (command == QLatin1String("announcement-list")) {
            out << "SIRANO\tTUR\tBASLIK\tEYLEM\tRESIM (bayt)\n";
            for (const AnnouncementInfo &a : store.announcementList()) {
                out << a.sirano << '\t' << (a.advert ? "reklam" : "duyuru") << '\t' << a.title
                    << '\t' << a.action << '\t' << a.pictureBytes << '\n';
            }
        } else if (command == QLatin1String("announcement-remove")) {
            if (!needWords(1))
                return 2;
            bool ok = false;
            const int sirano = line.words[0].toInt(&ok);
            if (!ok) {
                err << "announcement-remove: sıra no bir sayı olmalı\n";
                return 2;
            }
            if (!store.removeAnnouncement(sirano)) {
                err << "Duyuru bulunamadı: " << sirano << "\n";
                return 1;
            }
            out << "Silindi: " << sirano << "\n";
        } else if (command == QLatin1String("banner-set")
                   || command == QLatin1String("banner-remove")) {
            const bool set = command == QLatin1String("banner-set");
            if (!needWords(set ? 2 : 1))
                return 2;
            const int slot = bannerSlot(line.words[0]);
            if (slot == 0) {
                err << command << ": yer header, upper ya da lower olmalı\n";
                return 2;
            }
            if (!set) {
                store.removeBanner(slot);
                out << "Banner kaldırıldı: " << line.words[0] << "\n";
                return 0;
            }
            const PictureFile picture = readPictureFile(line.words[1]);
            if (!picture.error.isEmpty()) {
                err << picture.error << "\n";
                return 1;
            }
            QByteArray bytes;
            if (slot == 3)
                bytes = picture.format == "bmp" ? picture.bytes : encoded(picture.image, "BMP");
            else
                bytes = picture.format == "gif" ? picture.bytes : writeGif({picture.image});
            if (bytes.isEmpty()) {
                err << "Resim yazılamadı: " << line.words[1] << "\n";
                return 1;
            }
            store.setBanner(slot, bytes);
            out << "Banner " << line.words[0] << ": " << picture.image.width() << "x"
                << picture.image.height() << ", " << bytes.size() << " bayt\n";
        } else if (command == QLatin1String("news-set")) {
            if (!needWords(1))
                return 2;
            store.setSetting(QStringLiteral("kayan_yazi"), line.words[0]);
            out << "Kayan yazı: " << line.words[0] << "\n";
        } else if (command == QLatin1String("demo-generate")) {
            DemoOptions options;
            if (line.options.contains(QStringLiteral("items"))) {
                bool ok = false;
                options.items = line.options.value(QStringLiteral("items")).toInt(&ok);
                if (!ok || options.items < 1) {
                    err << "demo-generate: --items pozitif bir sayı olmalı\n";
                    return 2;
                }
            }
            DemoGenerator(store, options).run();
            out << "Demo verisi yazıldı (" << options.items << " stok)\n";
        }
    } catch (const StoreError &error) {
        err << error.text() << "\n";
        return 1;
    }
    return 0;
}

} // namespace Mervak::Server
