// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QByteArray>
#include <QString>

namespace Mervak::Server {

// The mail relay: "smtp://host:port" (STARTTLS when the relay offers it) or
// "smtps://host:port", with a user and password when the relay wants them.
struct SmtpSettings
{
    QString url;
    QString user;
    QString password;
    int timeoutMs = 60000;
};

/*!
    Reads the relay's user (first line) and password (second line) from a file, so that the
    password never stands on a command line. False with *error set when the file cannot be
    read or has no user.
*/
bool readSmtpCredentials(const QString &file, SmtpSettings *settings, QString *error);

// Once per process, before any thread sends.
void initSmtp();

/*!
    Hands one e-mail to the relay. Empty on success, otherwise why it failed (Turkish, with
    the relay's or the library's words); the text names no password.
*/
QString sendBySmtp(const SmtpSettings &settings, const QString &from, const QString &to,
                   const QByteArray &message);

} // namespace Mervak::Server
