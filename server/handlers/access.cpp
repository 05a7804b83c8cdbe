// SPDX-License-Identifier: LicenseRef-Mervak
#include "handlers/access.h"

#include "handlers/business.h"
#include "handlers/methodargs.h"
#include "remote/remoteerror.h"
#include "store/passwordhash.h"

#include <QSet>

namespace Mervak::Server {

namespace {

// The refusal shown when the signed-in user does not reach the customer, with the customer's
// number.
QString noAccessText(int carino)
{
    return QStringLiteral("Bu cari hesaba erişim yetkiniz yok (Cari No: %1).").arg(carino);
}

} // namespace

// Decided by the method name alone; the set is built once, on the first call.
bool BusinessAccess::isPublic(const MethodInfo &method) const
{
    // The sign-in's own look-ups, the installer of the self-update (offered before the
    // sign-in when the versions differ) and the framework's echo methods.
    static const QSet<QString> open{QStringLiteral("BuyukGetir"),
                                    QStringLiteral("SifremiUnuttum"),
                                    QStringLiteral("DosyaIndir"),
                                    QStringLiteral("EchoString"),
                                    QStringLiteral("ReverseString"),
                                    QStringLiteral("DSServerModuleCreate")};
    return open.contains(method.name);
}

bool BusinessAccess::endsSession(const MethodInfo &method) const
{
    // Only this name ends the session.
    return method.name == QLatin1String("CikisGonder");
}

void BusinessAccess::noteRefusedSignIn(const QString &address)
{
    // An address that is already blocked gets the waiting error here, and no further failure is
    // recorded for it.
    checkAttemptsLeft(m_business, address);
    m_business.failedAttempts().noteFailure(address);
}

bool BusinessAccess::stillAllowed(const Wire::Caller &caller)
{
    // A caller with user 0 has no signed-in user and is always allowed; for anyone else the store
    // decides whether that user and computer are still allowed.
    return caller.userId == 0
           || m_business.store().signedInStillAllowed(caller.userId, caller.computerId);
}

void checkAttemptsLeft(Business &business, const QString &address)
{
    // The wait is rounded up to whole minutes: 61 seconds gives (61 + 59) / 60 = 2, and 1 second
    // gives 1.
    if (const int seconds = business.failedAttempts().blockedSeconds(address)) {
        throw RemoteError(QStringLiteral("Çok fazla hatalı giriş denemesi yapıldı. Lütfen %1 "
                                         "dakika sonra tekrar deneyiniz.")
                              .arg((seconds + 59) / 60));
    }
}

int BusinessAccess::signIn(const Wire::SignIn &signIn, const QString &address)
{
    // Checked before any look-up, so a blocked address gets no password check at all.
    checkAttemptsLeft(m_business, address);
    // The same look-up as the client's: in demo mode an unknown computer becomes the demo
    // dealer's here too.
    const TSonucBilgisi record = m_business.store().lookupComputer(signIn.computerId,
                                                                   m_business.clientVersion(),
                                                                   m_business.demoUserId());
    // Known only when the computer's record exists, is active (FAKTIF 1) and carries exactly the
    // given user name.
    const bool known = record.FVarmi && record.FAKTIF == 1 && record.FADI == signIn.userName;
    bool accepted = false;
    if (known)
        accepted = m_business.store().checkPassword(record.FSirano, signIn.password);
    else
        PasswordHash::verifyNothing(
            signIn.password); // a wrong name costs what a wrong password does
    // An unknown computer, an inactive record, another name and a wrong password all give the same
    // message, and each counts as one failure of the address.
    if (!accepted) {
        m_business.failedAttempts().noteFailure(address);
        throw RemoteError(
            QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !"));
    }
    return record.FSirano;
}

Scope::Scope(Business &business, const MethodArgs &args)
    : m_business(business)
{
    const int userId = args.caller().userId;
    // Without a session the call is refused when sign-in is required; otherwise it runs
    // unrestricted as a sales manager.
    if (userId == 0) {
        if (business.signInRequired())
            throw RemoteError(QStringLiteral("Oturum açılmamış; lütfen yeniden giriş yapınız."));
        m_unrestricted = true;
        m_user.type = SalesManagerUser;
        return;
    }
    const std::optional<UserInfo> user = business.store().userById(userId);
    // A user deactivated since the sign-in is turned away at his next call.
    if (!user || !user->active)
        throw RemoteError(QStringLiteral("Kullanıcı bulunamadı veya pasif."));
    m_user = *user;
}

void Scope::requireStaff() const
{
    if (!m_unrestricted && !isStaff(m_user.type))
        throw RemoteError(
            QStringLiteral("Bu işlem için yetkiniz yok: yalnızca satış personeli yapabilir."));
}

bool Scope::reaches(int carino) const
{
    // Unrestricted callers, sales managers and the user's own customer always pass; beyond that,
    // only a sales rep with a non-zero repId reaches customers whose rep is that repId.
    if (m_unrestricted || m_user.type == SalesManagerUser || carino == m_user.carino)
        return true;
    if (m_user.type != SalesRepUser || m_user.repId == 0)
        return false;
    const std::optional<int> rep = m_business.store().customerRep(carino);
    return rep && *rep == m_user.repId;
}

void Scope::requireCustomer(int carino) const
{
    if (!reaches(carino))
        throw RemoteError(noAccessText(carino));
}

void Scope::requireRecord(CustomerRecord kind, int number) const
{
    // Managers skip the look-up; a record for which customerOf gives no customer passes, and any
    // other is checked like its customer.
    if (m_unrestricted || m_user.type == SalesManagerUser)
        return;
    const std::optional<int> carino = m_business.store().customerOf(kind, number);
    if (carino && !reaches(*carino)) {
        QString what;
        switch (kind) {
        case CustomerRecord::BasketLine:
            what = QStringLiteral("sepet satırına");
            break;
        case CustomerRecord::Order:
            what = QStringLiteral("siparişe");
            break;
        case CustomerRecord::Movement:
            what = QStringLiteral("cari harekete");
            break;
        case CustomerRecord::CardPayment:
            what = QStringLiteral("sanal pos ödemesine");
            break;
        }
        throw RemoteError(
            QStringLiteral("Bu %1 erişim yetkiniz yok (No: %2).").arg(what).arg(number));
    }
}

// A restricted caller may act only as himself: a claimed user 7 with a session of user 5 is
// refused. Unrestricted callers get the claim back unchecked.
int Scope::actingUser(int claimed) const
{
    if (m_unrestricted)
        return claimed;
    if (claimed != m_user.id)
        throw RemoteError(QStringLiteral("İşlem yalnızca oturum açan kullanıcı adına yapılabilir "
                                         "(Kullanıcı No: %1).")
                              .arg(claimed));
    return m_user.id;
}

int Scope::sessionCustomer(const TSonucBilgisi &session) const
{
    // Both checks throw before the customer number is returned.
    actingUser(session.FSirano);
    requireCustomer(session.FCARINO);
    return session.FCARINO;
}

// A restricted caller always gets his own user, whatever is claimed; an unrestricted one must name
// an existing, active user, and a null claim is refused.
UserInfo Scope::listUser(const TSonucBilgisi *claimed) const
{
    if (!m_unrestricted)
        return m_user;
    const std::optional<UserInfo> user = claimed ? m_business.store().userById(claimed->FSirano)
                                                 : std::nullopt;
    if (!user || !user->active)
        throw RemoteError(QStringLiteral("Kullanıcı bulunamadı veya pasif."));
    return *user;
}

} // namespace Mervak::Server
