// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Mervak {

// Pictures travel as hexadecimal text, two upper-case digits per byte.
QString bytesToHex(const QByteArray &bytes);
// The reverse; a last single digit is one byte of its own value. Text that is not
// hexadecimal gives no bytes.
std::optional<QByteArray> hexToBytes(const QString &hex);

} // namespace Mervak
