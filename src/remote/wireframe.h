// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <functional>

class QTcpSocket;

namespace Mervak::Wire {

// A frame is a 4-byte big-endian length N and N bytes of UTF-8 JSON holding one object.
inline constexpr quint32 MaxFrameSize = 64u * 1024u * 1024u;
// The largest request the server reads: the largest a method of the table can need (a mail
// of 20,000 characters with its sixteen fields) with room to spare. Replies may be larger.
inline constexpr quint32 MaxRequestSize = 256u * 1024u;
// Bytes kept free after every received payload: the JSON parser reads ahead into them.
inline constexpr qsizetype PayloadPadding = 64;

enum class ReadStatus {
    Ok,
    Closed,    // the peer closed before a new frame started: the normal end of a sequence
    Idle,      // no frame started within the first-byte time-out
    Stalled,   // a frame started but stopped arriving within the silence time-out
    Overdue,   // a frame started but was not whole within its deadline (frameDeadlineMs)
    BadLength, // N was 0 or above maxLength; the body was not read
    Broken,    // the connection ended in the middle of a frame, or a socket error
    Cancelled  // the cancel test said stop while waiting
};

struct ReadOptions
{
    int firstByteTimeoutMs = 30000; // waiting for a frame to start
    int silenceTimeoutMs = 30000;   // longest pause inside a frame
    // A frame that has started must be whole within frameDeadlineMs plus N at
    // minBytesPerSecond, however steadily it trickles in. 0: no such deadline.
    int frameDeadlineMs = 0;
    qint64 minBytesPerSecond = 0;
    quint32 maxLength = MaxFrameSize;
    // Asked between waits of at most a quarter second; true stops the read.
    std::function<bool()> cancelled;
};

/*!
    Reads frames with the socket's blocking calls, so it works on any thread without an
    event loop: the header first, then, once the reader has decided it will take N bytes,
    the body. The frame's deadline runs from the first byte of its header.
*/
class FrameReader
{
public:
    FrameReader(QTcpSocket &socket, const ReadOptions &options)
        : m_socket(socket)
        , m_options(options)
    {}

    // On Ok, *length is N as announced: not yet compared with maxLength.
    ReadStatus readHeader(quint32 *length);
    // The N bytes announced, with PayloadPadding bytes of spare capacity after them.
    ReadStatus readBody(quint32 length, QByteArray *payload);
    // The whole time a frame of this length is given, header included; 0 without a deadline.
    qint64 deadlineMs(quint32 length) const;

private:
    ReadStatus readExactly(char *out, qint64 size, bool first);

    QTcpSocket &m_socket;
    const ReadOptions &m_options;
    QDeadlineTimer m_deadline = QDeadlineTimer::Forever;
};

/*!
    Reads one frame: the header, its length checked against maxLength, the body. announced
    receives N as soon as the header has arrived. On Ok, payload holds the N bytes, with
    PayloadPadding bytes of spare capacity after them.
*/
ReadStatus readFrame(QTcpSocket &socket, const ReadOptions &options, QByteArray *payload,
                     quint32 *announced = nullptr);

// Writes one frame and waits until the socket has sent it; false on failure or time-out.
bool writeFrame(QTcpSocket &socket, const QByteArray &payload, int timeoutMs);

QByteArray frameHeader(quint32 length);

} // namespace Mervak::Wire
