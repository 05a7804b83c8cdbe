// SPDX-License-Identifier: LicenseRef-Mervak
// Passwords: checked against their hashes, one-time passwords for a forgotten one, and the
// changes users ask for that wait for the distributor.
#include "store/passwordhash.h"
#include "store/sqlstore.h"
#include "store/sqlstore_p.h"

namespace Mervak::Server {

using Sql::Query;
using Sql::Transaction;

namespace {

constexpr int OneTimePasswordHours = 24;
constexpr int OneTimePasswordsPerDay = 3;
constexpr int OneTimePasswordLength = 12;

// Shared check for a password a user or the distributor wants to set: it refuses an empty one,
// then anything over MaxShortText (250) characters through checkText, throwing StoreError before
// anything is hashed or stored.
void checkNewPassword(const QString &password)
{
    if (password.isEmpty())
        throw StoreError(QStringLiteral("Şifre boş olamaz."));
    checkText(password, MaxShortText, QStringLiteral("Şifre"));
}

// Day-first, minute-precision form of the stamps quoted in mail bodies; seconds are left out.
QString stampText(const QDateTime &stamp)
{
    return stamp.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace

// Hashes before the transaction opens. RETURNING id both tells whether the name exists and gives
// the id needed to retire the user's pending one-time passwords, so an unknown name throws before
// anything is committed.
void SqlStore::setUserPassword(const QString &name, const QString &password)
{
    checkNewPassword(password);
    const QString passwordHash = PasswordHash::hash(password);
    QSqlDatabase d = db();
    Transaction transaction(d);
    Query q(d, QStringLiteral("UPDATE users SET password = ? WHERE name = ? RETURNING id"));
    q.bind(passwordHash).bind(name);
    const QVariant id = q.scalar();
    if (!id.isValid())
        throw StoreError(QStringLiteral("Kullanıcı bulunamadı: %1").arg(name));
    // Releases the RETURNING result before the next statement runs on the same connection.
    q.finish();
    // A password set by the distributor makes the one-time passwords on the way worthless.
    Query(d, QStringLiteral("UPDATE password_resets SET used_at = ? WHERE user_id = ? AND "
                            "used_at IS NULL"))
        .bind(nowStamp())
        .bind(id.toInt())
        .exec();
    transaction.commit();
}

// Tries the stored hash first, then any live one-time password. A match can write to the database
// (a renewed hash, or the one-time password becoming the user's own), so this is not a read-only
// check.
bool SqlStore::checkPassword(int userId, const QString &password)
{
    QSqlDatabase d = db();
    Query user(d, QStringLiteral("SELECT password FROM users WHERE id = ?"));
    user.bind(userId).exec();
    // An unknown id still hands the password to PasswordHash::verifyNothing before refusing.
    if (!user.next()) {
        PasswordHash::verifyNothing(password);
        return false;
    }
    const QString stored = user.toString(0);
    user.finish();
    if (PasswordHash::verify(stored, password)) {
        // The plaintext was just verified, so an outdated stored form can be recomputed here. The
        // password = stored guard makes a change saved meanwhile win: the update then touches no
        // row.
        if (PasswordHash::needsRehash(stored)) {
            const QString renewed = PasswordHash::hash(password);
            // A failed renewal is swallowed so a correct password still signs in.
            try {
                // Only when nobody changed it meanwhile.
                Query(d, QStringLiteral("UPDATE users SET password = ? WHERE id = ? AND "
                                        "password = ?"))
                    .bind(renewed)
                    .bind(userId)
                    .bind(stored)
                    .exec();
            } catch (const StoreError &) {
                // The old hash still works; it is renewed at a later sign-in.
            }
        }
        return true;
    }

    // A one-time password of the last day, not yet used: the first sign-in with it makes it
    // the user's password and drops the others.
    Query resets(d, QStringLiteral("SELECT id, password_hash FROM password_resets WHERE "
                                   "user_id = ? AND used_at IS NULL AND expires_at > ? "
                                   "ORDER BY id DESC"));
    // Only unused resets whose expiry is still ahead, newest first. They are read into memory and
    // the query is finished before the loop, which runs its own statements on the same connection.
    resets.bind(userId).bind(nowStamp()).exec();
    std::vector<std::pair<int, QString>> candidates;
    while (resets.next())
        candidates.emplace_back(resets.toInt(0), resets.toString(1));
    resets.finish();
    // The first hash that matches wins; with live resets 7 and 5 and a password matching 5, reset
    // 7 is checked and skipped, then reset 5 is taken.
    for (const auto &[id, hash] : candidates) {
        if (!PasswordHash::verify(hash, password))
            continue;
        // Marking the reset used, replacing the password and retiring the other resets commit
        // together; the early false below leaves without committing.
        Transaction transaction(d);
        Query used(d, QStringLiteral("UPDATE password_resets SET used_at = ? WHERE id = ? AND "
                                     "used_at IS NULL"));
        used.bind(nowStamp()).bind(id).exec();
        // Two sign-ins with the same one-time password at once: the first one takes it.
        if (used.rowsAffected() == 0)
            return false;
        // The reset's hash becomes the user's password as it is, with no rehash, so from here the
        // old password no longer opens the account.
        Query(d, QStringLiteral("UPDATE users SET password = ? WHERE id = ?"))
            .bind(hash)
            .bind(userId)
            .exec();
        // Retires every other pending reset of the user; the one just matched already has used_at
        // set and is not touched.
        Query(d, QStringLiteral("UPDATE password_resets SET used_at = ? WHERE user_id = ? AND "
                                "used_at IS NULL"))
            .bind(nowStamp())
            .bind(userId)
            .exec();
        transaction.commit();
        return true;
    }
    return false;
}

// True only when the computer is registered to this user and both are active; COUNT gives 0 rather
// than no row when nothing matches.
bool SqlStore::signedInStillAllowed(int userId, const QString &computerId)
{
    return Query(db(),
                 QStringLiteral("SELECT COUNT(*) FROM computers c JOIN users u ON u.id = c.user_id "
                                "WHERE c.computer_id = ? AND c.user_id = ? AND c.active = 1 AND "
                                "u.active = 1"))
               .bind(computerId)
               .bind(userId)
               .scalar(0)
               .toInt()
           > 0;
}

// Issues a one-time password for the active user of an active registered computer, otherwise it
// throws. It returns NoAddress with nothing written when the user has no mail address,
// LimitReached past the daily limit, and Mailed once the reset row and its mail are queued.
PasswordReset SqlStore::resetPassword(const QString &computerId)
{
    QSqlDatabase d = db();
    Query user(d, QStringLiteral(
                      "SELECT u.id, u.name, u.email, COALESCE(u.carino, 0) FROM computers c "
                      "JOIN users u ON u.id = c.user_id WHERE c.computer_id = ? AND c.active = 1 "
                      "AND u.active = 1"));
    user.bind(computerId).exec();
    if (!user.next())
        throw StoreError(QStringLiteral("Bu bilgisayar kayıtlı değil."));
    const int userId = user.toInt(0);
    const QString userName = user.toString(1);
    // Trimmed so that an address of spaces alone counts as none.
    const QString address = user.toString(2).trimmed();
    const int carino = user.toInt(3);
    user.finish();
    if (address.isEmpty())
        return PasswordReset::NoAddress;

    // Generated and hashed before the write transaction opens, so the hashing does not hold it.
    const QString password = PasswordHash::readable(OneTimePasswordLength);
    const QString passwordHash = PasswordHash::hash(password);
    const QDateTime now = nowStamp();
    Transaction transaction(d);
    // Counted inside the write transaction: requests at the same moment cannot pass the
    // limit together.
    const int today = Query(d, QStringLiteral("SELECT COUNT(*) FROM password_resets WHERE "
                                              "user_id = ? AND created_at > ?"))
                          .bind(userId)
                          .bind(now.addDays(-1))
                          .scalar(0)
                          .toInt();
    // Used and expired resets count too. With requests at hours 0, 2 and 5, a fourth is refused
    // until 24 hours after the first, and nothing is committed.
    if (today >= OneTimePasswordsPerDay)
        return PasswordReset::LimitReached;
    const QDateTime expires = now.addSecs(OneTimePasswordHours * 3600);
    // Only the hash is stored; the plaintext leaves the server solely in the mail body below.
    Query(d, QStringLiteral("INSERT INTO password_resets (user_id, computer_id, password_hash, "
                            "created_at, expires_at) VALUES (?, ?, ?, ?, ?)"))
        .bind(userId)
        .bind(computerId)
        .bind(passwordHash)
        .bind(now)
        .bind(expires)
        .exec();
    // The mail goes through queueMailIn on the same connection inside the transaction, so the
    // reset row and its mail are committed together.
    OutgoingMail m;
    m.kind = QString::fromLatin1(OneTimePasswordMailKind);
    m.computerId = computerId;
    m.carino = carino;
    m.subject = QStringLiteral("Şifre Hatırlatma");
    m.userName = userName;
    m.mail = address;
    // Arguments in order: user name, password, request time, computer id, expiry.
    m.body = QStringLiteral(
                 "Kullanıcı adınız: %1\n"
                 "Tek kullanımlık yeni şifreniz: %2\n\n"
                 "Bu şifre %3 tarihinde %4 kimlikli bilgisayardan istendi. Eski şifreniz, yeni "
                 "şifreyle ilk kez giriş yapana kadar geçerlidir. Yeni şifre %5 tarihine kadar "
                 "kullanılmazsa geçersiz olur.\n\n"
                 "Bu isteği siz yapmadıysanız bu maili dikkate almayınız; eski şifreniz "
                 "geçerliliğini korur.")
                 .arg(userName, password, stampText(now), computerId, stampText(expires));
    queueMailIn(d, m);
    transaction.commit();
    return PasswordReset::Mailed;
}

// A user's own change is not applied: it becomes a waiting password_requests row holding the hash,
// and a notice is queued in the same transaction. The return value is the queued mail's id, not
// the request's.
int SqlStore::requestPasswordChange(int userId, const QString &password, OutgoingMail mail)
{
    checkNewPassword(password);
    const QString passwordHash = PasswordHash::hash(password);
    QSqlDatabase d = db();
    Transaction transaction(d);
    const std::optional<UserInfo> user = userById(userId);
    if (!user)
        throw StoreError(StoreText::unknownUser());
    const int id = Query(d, QStringLiteral("INSERT INTO password_requests (user_id, computer_id, "
                                           "password_hash, created_at) VALUES (?, ?, ?, ?) "
                                           "RETURNING id"))
                       .bind(userId)
                       .bind(mail.computerId.trimmed())
                       .bind(passwordHash)
                       .bind(nowStamp())
                       .scalar()
                       .toInt();
    // The request id fills %1 in both the approve and the reject command the notice quotes.
    const QString notice = QStringLiteral(
                               "Şifre değiştirme isteği onay bekliyor (İstek No: %1, kullanıcı "
                               "%2). İstenen şifre bu mailde yer almaz; sunucuda saklanır. "
                               "Onaylamak için: mervak-server password-approve %1, reddetmek "
                               "için: mervak-server password-reject %1")
                               .arg(id)
                               .arg(user->name);
    // A body the caller supplied follows the notice after a blank line; an empty one leaves the
    // notice alone.
    mail.body = mail.body.isEmpty() ? notice : notice + QStringLiteral("\n\n") + mail.body;
    const int mailId = queueMailIn(d, mail);
    transaction.commit();
    return mailId;
}

// Every request in any state, in id order, with the user's name; the inner join leaves out a
// request whose user row is gone.
QList<PasswordRequest> SqlStore::passwordRequests()
{
    Query q(db(), QStringLiteral("SELECT r.id, r.user_id, u.name, r.computer_id, r.created_at, "
                                 "r.state, r.decided_at, r.reason FROM password_requests r "
                                 "JOIN users u ON u.id = r.user_id ORDER BY r.id"));
    q.exec();
    QList<PasswordRequest> list;
    while (q.next()) {
        PasswordRequest r;
        r.id = q.toInt(0);
        r.userId = q.toInt(1);
        r.userName = q.toString(2);
        r.computerId = q.toString(3);
        r.createdAt = q.toStamp(4);
        r.state = PasswordRequestState(q.toInt(5));
        r.decidedAt = q.toStamp(6);
        r.reason = q.toString(7);
        list << r;
    }
    return list;
}

// Records the decision, time and reason. Approval copies the waiting hash into users and retires
// pending one-time passwords. The user is mailed only if an address exists, and all of it commits
// at once.
void SqlStore::decidePasswordRequest(int id, bool approve, const QString &reason)
{
    // The reason may be empty; only its length is checked, before anything is read.
    checkText(reason, MaxShortText, QStringLiteral("Neden"));
    QSqlDatabase d = db();
    Transaction transaction(d);
    Query request(d, QStringLiteral(
                         "SELECT r.user_id, r.computer_id, r.password_hash, r.state, u.name, "
                         "u.email, COALESCE(u.carino, 0), r.created_at FROM password_requests r "
                         "JOIN users u ON u.id = r.user_id WHERE r.id = ?"));
    request.bind(id).exec();
    if (!request.next())
        throw StoreError(QStringLiteral("Şifre isteği bulunamadı: %1").arg(id));
    // A request already approved or rejected is refused, so a decision is never applied twice.
    if (request.toInt(3) != int(PasswordRequestState::Waiting))
        throw StoreError(QStringLiteral("Şifre isteği %1 zaten sonuçlanmış.").arg(id));
    const int userId = request.toInt(0);
    const QString computerId = request.toString(1);
    const QString passwordHash = request.toString(2);
    const QString userName = request.toString(4);
    const QString address = request.toString(5).trimmed();
    const int carino = request.toInt(6);
    const QDateTime askedAt = request.toStamp(7);
    request.finish();

    Query(d, QStringLiteral("UPDATE password_requests SET state = ?, decided_at = ?, reason = ? "
                            "WHERE id = ?"))
        .bind(int(approve ? PasswordRequestState::Approved : PasswordRequestState::Rejected))
        .bind(nowStamp())
        .bind(reason)
        .bind(id)
        .exec();
    if (approve) {
        Query(d, QStringLiteral("UPDATE users SET password = ? WHERE id = ?"))
            .bind(passwordHash)
            .bind(userId)
            .exec();
        Query(d, QStringLiteral("UPDATE password_resets SET used_at = ? WHERE user_id = ? AND "
                                "used_at IS NULL"))
            .bind(nowStamp())
            .bind(userId)
            .exec();
    }
    // Without an address the decision is still stored; only the mail is skipped.
    if (!address.isEmpty()) {
        OutgoingMail m;
        m.kind = QString::fromLatin1(PasswordDecisionMailKind);
        m.registeredOnly = false;
        // requestPasswordChange stores the computer id trimmed, so it can be empty; it is then
        // sent as "-".
        m.computerId = computerId.isEmpty() ? QStringLiteral("-") : computerId;
        m.carino = carino;
        m.subject = QStringLiteral("Şifre Değiştirme İsteği");
        m.userName = userName;
        m.mail = address;
        // For a rejection the " Neden: …" sentence is added only when the trimmed reason is not
        // empty.
        m.body = approve ? QStringLiteral("%1 tarihli şifre değiştirme isteğiniz onaylandı. "
                                          "Bundan sonra istediğiniz yeni şifreyle giriş "
                                          "yapabilirsiniz.")
                               .arg(stampText(askedAt))
                         : QStringLiteral("%1 tarihli şifre değiştirme isteğiniz reddedildi.%2 "
                                          "Eski şifreniz geçerliliğini korur.")
                               .arg(stampText(askedAt),
                                    reason.trimmed().isEmpty()
                                        ? QString()
                                        : QStringLiteral(" Neden: %1.").arg(reason.trimmed()));
        queueMailIn(d, m);
    }
    transaction.commit();
}

} // namespace Mervak::Server
