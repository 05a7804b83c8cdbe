// SPDX-License-Identifier: LicenseRef-Mervak
// Hex text of pictures: any text is either rejected or decoded, and decoding what was
// encoded gives the bytes back.
#include "fuzzsupport.h"

#include "remote/hextext.h"

using namespace Mervak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // The input as text, both as UTF-8 and as raw UTF-16 units.
    const QString utf8 = QString::fromUtf8(bytes);
    const QString utf16(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    for (const QString &text : {utf8, utf16}) {
        const std::optional<QByteArray> decoded = hexToBytes(text);
        if (!decoded)
            continue;
        Fuzz::check(decoded->size() == (text.size() + 1) / 2, "one byte per two digits");
        if (text.size() % 2 == 0)
            Fuzz::check(bytesToHex(*decoded) == text.toUpper(), "even text comes back");
    }

    // The input as bytes.
    const QString hex = bytesToHex(bytes);
    Fuzz::check(hex.size() == 2 * bytes.size(), "two digits a byte");
    const std::optional<QByteArray> back = hexToBytes(hex);
    Fuzz::check(back && *back == bytes, "bytes come back");
    return 0;
}
