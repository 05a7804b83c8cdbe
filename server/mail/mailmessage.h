// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "store/store.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Mervak::Server {

// The lines of a text in comma-text form (lines joined by ",", a line in double quotes when
// it holds a blank, a comma or a quote, its quotes doubled), the way the client sends a mail
// body.
QStringList fromCommaText(const QString &text);

// Mails about a user's password (a one-time password, the answer to a change request) go to
// the user's own address.
bool isMailToUser(const OutgoingMail &mail);

// Who gets a queued mail: the user's own address for a mail about his password, the
// distributor for everything else. Empty when the distributor has no address.
QString mailRecipient(const QueuedMail &mail, const QString &distributorAddress);

// What the distributor reads: the sender's facts, then the message.
QString mailText(const QueuedMail &mail);

/*!
    The whole e-mail (headers and body) as SMTP carries it: UTF-8 throughout, the subject
    as an encoded word, the body in base64 so that no line is too long and no byte is
    changed on the way.
*/
QByteArray composeMail(const QueuedMail &mail, const QString &from, const QString &to,
                       const QDateTime &date);

} // namespace Mervak::Server
