// SPDX-License-Identifier: LicenseRef-Mervak
// The server's side of a request: decoding, the checks against the method table and the
// test handlers behind them. Every input is answered with a reply frame the client can read.
#include "fuzzsupport.h"

#include "framework/builtinhandlers.h"
#include "framework/dispatcher.h"
#include "remote/wireframe.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

using namespace Mervak;

namespace {

const Server::HandlerRegistry &registry()
{
    static const Server::HandlerRegistry r = [] {
        Server::HandlerRegistry made;
        Server::registerBuiltinHandlers(made);
        Server::registerTestHandlers(made);
        // Not for fuzzing: one sleeps as long as asked, one keeps every session it is sent.
        const auto nothing = [](const Wire::Request &, Wire::ReplyWriter &) {};
        made.registerHandler(u"SepetSecimGuncelle", nothing);
        made.registerHandler(u"CikisGonder", nothing);
        return made;
    }();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    if (size == 0 || size > Wire::MaxFrameSize)
        return 0;
    // As the frame reader leaves a payload: padding for the parser after the bytes.
    QByteArray payload(qsizetype(size) + Wire::PayloadPadding, '\0');
    std::memcpy(payload.data(), data, size);
    payload.resize(qsizetype(size));

    static const Server::Dispatcher dispatcher(registry());
    const Server::Dispatcher::Outcome outcome = dispatcher.handle(payload);

    Fuzz::check(!outcome.reply.isEmpty(), "a reply");
    Fuzz::check(quint64(outcome.reply.size()) <= Wire::MaxFrameSize, "the reply fits a frame");
    QJsonParseError error;
    const QJsonDocument reply = QJsonDocument::fromJson(outcome.reply, &error);
    Fuzz::check(error.error == QJsonParseError::NoError && reply.isObject(), "reply is JSON");
    const QJsonObject object = reply.object();
    Fuzz::check(object.contains(QLatin1String("result")) != object.contains(QLatin1String("error")),
                "a result or an error");
    Fuzz::check(outcome.error.isEmpty() == object.contains(QLatin1String("result")),
                "the logged error matches the reply");
    if (outcome.closeConnection)
        Fuzz::check(!outcome.error.isEmpty(), "closing only after an error");
    return 0;
}
