// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>
#include <QStringView>

namespace Mervak::Server {

// One line per call on standard error: time, peer, method ("-" when the frame could not be
// read), duration and the error text when there was one, each escaped (escapedForLog): the
// method text names the caller's computer and user, errors may quote what he sent. Safe
// from every thread.
void logCall(const QString &peer, const QString &method, double milliseconds,
             const QString &error = QString());

// A caller's text made safe for one line of a log or a listing: control characters (C0,
// DEL, C1, the line and paragraph separators) written as \r, \n, \t, \xNN or \uNNNN and
// the backslash doubled, so no text can start a line of its own or pass for an escape.
QString escapedForLog(QStringView text);

// Turns the log off (tests of the framework in-process) or on.
void setCallLogEnabled(bool enabled);

} // namespace Mervak::Server
