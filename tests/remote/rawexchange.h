// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace Mervak::Test {

// One raw exchange on a connection of its own: sends bytes, reads until the peer closes
// or a whole frame arrived; the payload of that frame, or empty.
QByteArray rawExchange(quint16 port, const QByteArray &bytes, bool *closedByServer = nullptr);
QByteArray frame(const QByteArray &payload);

} // namespace Mervak::Test
