// SPDX-License-Identifier: LicenseRef-Mervak
#include "remote/jsonwriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Mervak {

// Runs before every key, value and opening bracket. A value right after its key takes no comma;
// otherwise every member but the first of the innermost open container gets one. With nothing
// open, no comma is written, so top-level values run together.
void JsonWriter::separator()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.empty()) {
        if (!m_first.back())
            m_out += ',';
        m_first.back() = false;
    }
}

void JsonWriter::beginObject()
{
    separator();
    m_out += '{';
    // Each begin pushes a mark that the matching end pops, so begin and end calls must nest in
    // pairs.
    m_first.push_back(true);
}

void JsonWriter::endObject()
{
    m_out += '}';
    m_first.pop_back();
}

void JsonWriter::beginArray()
{
    separator();
    m_out += '[';
    m_first.push_back(true);
}

void JsonWriter::endArray()
{
    m_out += ']';
    m_first.pop_back();
}

void JsonWriter::key(QStringView name)
{
    separator();
    appendString(m_out, name);
    m_out += ':';
    // The value or container that follows belongs to this key and so skips its comma.
    m_afterKey = true;
}

void JsonWriter::value(const QString &text)
{
    value(QStringView(text));
}

void JsonWriter::value(QStringView text)
{
    separator();
    appendString(m_out, text);
}

void JsonWriter::value(qint64 number)
{
    separator();
    appendInteger(m_out, number);
}

void JsonWriter::appendInteger(QByteArray &out, qint64 number)
{
    char buf[24];
    // 24 bytes hold the 20 characters of the most negative 64-bit integer, sign included.
    const auto res = std::to_chars(buf, buf + sizeof buf, number);
    out.append(buf, qsizetype(res.ptr - buf));
}

void JsonWriter::value(double number)
{
    separator();
    appendNumber(m_out, number);
}

void JsonWriter::appendNumber(QByteArray &out, double number)
{
    char buf[40];
    out.append(buf, numberText(buf, number));
}

qsizetype JsonWriter::numberText(char *buf, double number)
{
    // NaN and the infinities have no JSON form and are written as null.
    if (!std::isfinite(number)) {
        std::memcpy(buf, "null", 4);
        return 4;
    }
    // Rates, counts and round prices: a whole number below 10000 is written in the same
    // digits as the shortest form below, only sooner.
    if (std::fabs(number) < 10000 && number == std::trunc(number)
        && !(number == 0 && std::signbit(number))) {
        // Negative zero is kept out of this path: through qint64 it would print "0", while the
        // general path below keeps "-0".
        const auto res = std::to_chars(buf, buf + 40, qint64(number));
        return qsizetype(res.ptr - buf);
    }
    // Shortest text that reads back to the same double.
    const auto res = std::to_chars(buf, buf + 40, number);
    return qsizetype(res.ptr - buf);
}

void JsonWriter::value(bool flag)
{
    separator();
    m_out += flag ? "true" : "false";
}

void JsonWriter::null()
{
    separator();
    m_out += "null";
}

void JsonWriter::raw(const QByteArray &json)
{
    separator();
    m_out += json;
}

QByteArray JsonWriter::take()
{
    // Resets the writer for a new document; nesting state is dropped even if containers were left
    // open.
    m_first.clear();
    m_afterKey = false;
    return std::exchange(m_out, QByteArray());
}

void JsonWriter::appendString(QByteArray &out, QStringView text)
{
    out += '"';
    // Most texts of long tables need no escape: ASCII goes in byte by byte without a
    // temporary, other text as its UTF-8 in one piece.
    bool ascii = true;
    bool plain = true;
    // One pass chooses the path: any control character, quote or backslash sends the text to
    // escaping; otherwise it notes whether every unit is below 0x80.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == u'"' || u == u'\\') {
            plain = false;
            break;
        }
        if (u >= 0x80)
            ascii = false;
    }
    if (plain && ascii) {
        const qsizetype start = out.size();
        out.resize(start + text.size());
        char *p = out.data() + start;
        // Each UTF-16 unit below 0x80 is its own byte, so the copy writes straight into the
        // resized buffer.
        for (const QChar c : text)
            *p++ = char(c.unicode());
        out += '"';
        return;
    }
    if (plain) {
        out += text.toUtf8();
        out += '"';
        return;
    }
    // Escaping works on UTF-8 bytes: bytes of multi-byte sequences are all 0x80 or above, so only
    // ASCII quotes, backslashes and controls are rewritten.
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

namespace {

// Length of the well-formed UTF-8 sequence at p (1 to 4), or 0 when it is not one.
int utf8SequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char b = p[0];
    // A continuation byte must lie inside the buffer and have the bit form 10xxxxxx.
    auto continuation = [&](int i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    if (b < 0x80)
        return 1;
    // Leads C0 and C1 could only encode ASCII in two bytes, so two-byte sequences start at C2.
    if (b >= 0xC2 && b <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return 0;
        if (b == 0xE0 && p[1] < 0xA0)
            return 0; // overlong
        if (b == 0xED && p[1] >= 0xA0)
            return 0; // a surrogate
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] >= 0x90))
            return 0; // overlong, or beyond U+10FFFF
        return 4;
    }
    return 0;
}

} // namespace

bool JsonWriter::isPlainUtf8(const char *utf8, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8);
    const auto *end = p + size;
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    // True when some byte of v is zero; XOR with a repeated quote or backslash turns each matching
    // byte into zero.
    auto hasZeroByte = [](quint64 v) { return ((v - ones) & ~v & highs) != 0; };
    while (p < end) {
        // Eight plain ASCII letters at a time: no high bit, no control, no quote, no backslash.
        if (end - p >= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            // The second test flags any byte below 0x20: subtracting 0x20 from every byte borrows
            // into the high bit exactly where a byte is smaller.
            if ((w & highs) == 0 && ((w - ones * 0x20) & ~w & highs) == 0
                && !hasZeroByte(w ^ (ones * '"')) && !hasZeroByte(w ^ (ones * '\\'))) {
                p += 8;
                continue;
            }
        }
        // A word that failed, or a tail shorter than eight bytes, is checked one byte at a time.
        if (*p < 0x20 || *p == '"' || *p == '\\')
            return false;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int length = utf8SequenceLength(p, end);
        // Malformed UTF-8, an overlong form, a surrogate or a code point beyond U+10FFFF makes the
        // text not plain.
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

} // namespace Mervak
