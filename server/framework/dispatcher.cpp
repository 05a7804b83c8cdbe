// SPDX-License-Identifier: LicenseRef-Mervak
#include "framework/dispatcher.h"

#include "remote/remoteerror.h"
#include "remote/turkishtext.h"
#include "remote/wireframe.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

namespace Mervak::Server {

namespace {

// What one parameter may take in a request, written by any client. The envelope (method
// name, session token, numbers, booleans and nulls) fits in the base. A text holds at most 250
// characters, a long text (a mail's body, an order's message) 20,000: both even with every
// character escaped as \uXXXX (6 bytes). A record is the session record: 20 fields, 13 of them
// texts. No method takes a table, a stream or an array.
constexpr quint32 kBase = 2 * 1024;
constexpr quint32 kText = 2 * 1024;
constexpr quint32 kLongText = 128 * 1024;
constexpr quint32 kRecord = 32 * 1024;

// The parameters the business takes 20,000 characters in (store: MaxLongText).
bool isLongText(const MethodInfo &method, const ParamInfo &param)
{
    return (method.name == u"MailGonserCariNormal" && param.name == u"konu")
           || (method.name == u"SiparisKaydet" && param.name == u"_aciklama");
}

quint32 limitOf(const MethodInfo &method)
{
    quint32 limit = kBase;
    for (const ParamInfo &param : method.params) {
        if (param.isOut())
            continue;
        if (param.kind == ParamKind::String)
            limit += isLongText(method, param) ? kLongText : kText;
        else if (param.kind == ParamKind::Record)
            limit += kRecord;
    }
    return std::min(limit, Wire::MaxRequestSize);
}

} // namespace

quint32 Dispatcher::requestLimit(const MethodInfo &method)
{
    static const std::vector<quint32> limits = [] {
        std::vector<quint32> all;
        for (const MethodInfo &m : ServerMethods::all())
            all.push_back(limitOf(m));
        return all;
    }();
    return limits[std::size_t(method.index)];
}

quint32 Dispatcher::signInLimit()
{
    return kBase + 3 * kText; // computer ID, user name, password
}

QString Dispatcher::notImplementedText(const MethodInfo &method)
{
    return QStringLiteral("%1: bu yöntem bu sunucuda uygulanmamış").arg(method.command);
}

QString Dispatcher::noSessionText(const MethodInfo &method)
{
    return QStringLiteral("%1: oturum açılmamış veya oturumun süresi dolmuş; lütfen yeniden "
                          "giriş yapınız")
        .arg(method.command);
}

Dispatcher::Outcome Dispatcher::signIn(const Wire::Request &request) const
{
    const Wire::SignIn &in = *request.signIn;
    Outcome out;
    // The log names who tried, never the password.
    out.command = QStringLiteral("Oturum açma (%1 / %2)").arg(in.computerId, in.userName);
    AccessControl *access = m_registry.accessControl();
    if (!access) {
        out.error = QStringLiteral("Bu sunucuda oturum açılmaz: yöntemler oturumsuz çağrılır");
        out.reply = Wire::errorReply(out.error);
        return out;
    }
    // Such a name is never a real computer or user, and it could forge lines of the logs
    // and listings it reaches; refused as a wrong password is, without asking the business.
    if (hasControlCharacter(in.computerId) || hasControlCharacter(in.userName)) {
        out.error = QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !");
        try {
            access->noteRefusedSignIn(request.caller.address);
        } catch (const RemoteError &e) {
            out.error = e.message(); // the address has to wait
        }
        out.reply = Wire::errorReply(out.error);
        return out;
    }
    try {
        const int userId = access->signIn(in, request.caller.address);
        out.reply = Wire::signInReply(m_sessions.open(userId, in.computerId),
                                      m_sessions.idleMs() / 1000);
        return out;
    } catch (const RemoteError &e) {
        out.error = e.message();
    } catch (const std::exception &e) {
        out.error = QStringLiteral("Oturum açılamadı: %1").arg(QString::fromUtf8(e.what()));
    }
    out.reply = Wire::errorReply(out.error);
    return out;
}

Dispatcher::Outcome Dispatcher::handle(const QByteArray &payload, const QString &address) const
{
    Outcome out;
    Wire::Request request;
    request.caller.address = address;
    QString error;
    switch (Wire::readRequest(payload, &request, &error)) {
    case Wire::RequestError::Frame:
        out.closeConnection = true;
        [[fallthrough]];
    case Wire::RequestError::Call:
        out.error = error;
        if (request.method)
            out.command = request.method->command;
        out.reply = Wire::errorReply(error);
        return out;
    case Wire::RequestError::None:
        break;
    }

    // The frame is read whole, so the connection goes on; its contents go no further.
    if (request.signIn && quint64(payload.size()) > signInLimit()) {
        out.command = QStringLiteral("Oturum açma");
        out.error = QStringLiteral(
                        "Geçersiz oturum açma isteği: %1 bayt, en fazla %2 bayt olabilir")
                        .arg(payload.size())
                        .arg(signInLimit());
        out.reply = Wire::errorReply(out.error);
        return out;
    }
    if (request.method && quint64(payload.size()) > requestLimit(*request.method)) {
        out.command = request.method->command;
        out.error = QStringLiteral("%1: istek %2 bayt, bu yöntem için en fazla %3 bayt olabilir")
                        .arg(request.method->command)
                        .arg(payload.size())
                        .arg(requestLimit(*request.method));
        out.reply = Wire::errorReply(out.error);
        return out;
    }

    if (request.signIn)
        return signIn(request);

    const MethodInfo &method = *request.method;
    out.command = method.command;
    AccessControl *access = m_registry.accessControl();
    bool signedIn = true;
    try {
        signedIn = !access || access->isPublic(method)
                   || m_sessions.use(request.sessionToken, &request.caller);
        // A computer or user deactivated since the sign-in ends its session at once.
        if (signedIn && access && !access->isPublic(method)
            && !access->stillAllowed(request.caller)) {
            m_sessions.close(request.sessionToken);
            signedIn = false;
        }
    } catch (const std::exception &e) {
        // Shared sessions live in the database: when it cannot be asked, the caller is not
        // told that the session ended.
        out.error = QStringLiteral("%1: oturum denetlenemedi (%2)")
                        .arg(method.command, QString::fromUtf8(e.what()));
        out.reply = Wire::errorReply(out.error);
        return out;
    }
    if (!signedIn) {
        out.error = noSessionText(method);
        out.reply = Wire::noSessionReply(out.error);
        return out;
    }
    const Handler *handler = m_registry.handler(method);
    if (!handler) {
        out.error = notImplementedText(method);
        out.reply = Wire::errorReply(out.error);
        return out;
    }
    try {
        Wire::ReplyWriter reply(method);
        (*handler)(request, reply);
        out.reply = reply.finish();
        if (access && access->endsSession(method))
            m_sessions.close(request.sessionToken);
        if (quint64(out.reply.size()) <= Wire::MaxFrameSize)
            return out;
        // Too large for one frame: say so rather than leave the client with a cut connection.
        out.error = QStringLiteral("%1: yanıt %2 baytlık çerçeve sınırını aşıyor")
                        .arg(method.command)
                        .arg(Wire::MaxFrameSize);
    } catch (const RemoteError &e) {
        out.error = e.message();
    } catch (const std::logic_error &e) {
        // A handler that misuses the reply is a fault of this server, not of the caller.
        out.error = QStringLiteral("%1: sunucu iç hatası (%2)")
                        .arg(method.command, QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        out.error = QStringLiteral("%1: %2").arg(method.command, QString::fromUtf8(e.what()));
    } catch (...) {
        out.error = QStringLiteral("%1: sunucu iç hatası").arg(method.command);
    }
    out.reply = Wire::errorReply(out.error);
    return out;
}

} // namespace Mervak::Server
