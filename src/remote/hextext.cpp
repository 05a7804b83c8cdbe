// SPDX-License-Identifier: LicenseRef-Mervak
#include "remote/hextext.h"

namespace Mervak {

std::optional<QByteArray> hexToBytes(const QString &hex)
{
    QByteArray out;
    // Reserves one byte per pair of characters, plus one for a possible odd last digit.
    out.reserve(hex.size() / 2 + 1);
    auto digit = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    };
    const int n = int(hex.size());
    for (int i = 0; i < n; i += 2) {
        const int hi = digit(hex.at(i));
        if (hi < 0)
            return std::nullopt;
        // An odd length ends with a lone digit, stored as a byte of its own value: "ABC" gives
        // 0xAB then 0x0C.
        if (i + 1 == n) {
            out.append(char(hi));
            break;
        }
        const int lo = digit(hex.at(i + 1));
        if (lo < 0)
            return std::nullopt;
        out.append(char(hi * 16 + lo));
    }
    // Empty text yields an empty array, not nullopt.
    return out;
}

QString bytesToHex(const QByteArray &bytes)
{
    // toHex writes lower-case digits; upper-casing gives the two upper-case digits per byte.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

} // namespace Mervak
