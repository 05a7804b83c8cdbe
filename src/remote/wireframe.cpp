// SPDX-License-Identifier: LicenseRef-Mervak
#include "remote/wireframe.h"

#include <QTcpSocket>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace Mervak::Wire {

namespace {

// Waits are cut into slices of at most this length, so the cancel test is asked between them and a
// short deadline is not overshot.
constexpr int SliceMs = 250;

// What waitForData saw; readExactly turns each into a ReadStatus that depends on whether the frame
// had already started.
enum class Wait { Data, Closed, TimedOut, Overdue, Cancelled };

qint64 remainingMs(const QDeadlineTimer &timer)
{
    // QDeadlineTimer gives -1 for a forever timer, which would win every std::min below; the
    // largest qint64 lets such a timer drop out of the comparison instead.
    return timer.isForever() ? std::numeric_limits<qint64>::max() : timer.remainingTime();
}

// Waits until bytes are available; a silent peer is given timeoutMs in total, a frame that
// has started no more than its deadline. Bytes already there are read whatever the clock says.
Wait waitForData(QTcpSocket &socket, int timeoutMs, const QDeadlineTimer &frameDeadline,
                 const ReadOptions &options)
{
    if (socket.bytesAvailable() > 0)
        return Wait::Data;
    // Started on every call, so the silence time-out measures the pause since the last bytes were
    // read, not the whole frame.
    const QDeadlineTimer silence(timeoutMs);
    for (;;) {
        if (options.cancelled && options.cancelled())
            return Wait::Cancelled;
        // A socket that is no longer connected may still hold bytes it received; those are read
        // before the end is reported.
        if (socket.state() != QAbstractSocket::ConnectedState)
            return socket.bytesAvailable() > 0 ? Wait::Data : Wait::Closed;
        if (frameDeadline.hasExpired())
            return Wait::Overdue;
        // For example, with 1000 ms of silence left and 120 ms of the frame's deadline left, the
        // slice is 120 ms.
        const qint64 slice = std::min(
            {qint64(SliceMs), remainingMs(silence), remainingMs(frameDeadline)});
        // waitForReadyRead can return false while bytes are already buffered, so bytesAvailable is
        // checked as well.
        if (socket.waitForReadyRead(int(std::max<qint64>(slice, 0))) || socket.bytesAvailable() > 0)
            return Wait::Data;
        // A time-out or an unknown error only means that nothing arrived in this slice; any other
        // error ends the wait as a closed connection.
        if (socket.error() != QAbstractSocket::SocketTimeoutError
            && socket.error() != QAbstractSocket::UnknownSocketError)
            return socket.bytesAvailable() > 0 ? Wait::Data : Wait::Closed;
        if (silence.hasExpired())
            return Wait::TimedOut;
    }
}

} // namespace

// Reads exactly size bytes into out; first says whether this is the header of a frame,
// whose first byte starts the frame's deadline.
ReadStatus FrameReader::readExactly(char *out, qint64 size, bool first)
{
    qint64 done = 0;
    while (done < size) {
        // Only the header's first byte waits under the first-byte time-out with no frame deadline;
        // every later byte waits under the silence time-out and m_deadline.
        const bool starting = first && done == 0;
        const Wait wait = waitForData(m_socket,
                                      starting ? m_options.firstByteTimeoutMs
                                               : m_options.silenceTimeoutMs,
                                      starting ? QDeadlineTimer(QDeadlineTimer::Forever)
                                               : m_deadline,
                                      m_options);
        switch (wait) {
        case Wait::Data:
            break;
        case Wait::Closed:
            // A close before any byte is the normal end of a sequence; a close after some bytes
            // leaves a frame cut short.
            return starting ? ReadStatus::Closed : ReadStatus::Broken;
        case Wait::TimedOut:
            return starting ? ReadStatus::Idle : ReadStatus::Stalled;
        case Wait::Overdue:
            return ReadStatus::Overdue;
        case Wait::Cancelled:
            return ReadStatus::Cancelled;
        }
        // The deadline starts when the first byte has arrived, not when the wait began; readHeader
        // then adds the part that depends on the length.
        if (starting && m_options.frameDeadlineMs > 0)
            m_deadline = QDeadlineTimer(m_options.frameDeadlineMs);
        // read may return fewer bytes than asked for, so the loop waits again for the rest.
        const qint64 n = m_socket.read(out + done, size - done);
        if (n < 0)
            return ReadStatus::Broken;
        done += n;
    }
    return ReadStatus::Ok;
}

qint64 FrameReader::deadlineMs(quint32 length) const
{
    if (m_options.frameDeadlineMs <= 0)
        return 0;
    // For example, 50,000 bytes at 10,000 bytes per second adds 5000 ms, so a 5000 ms
    // frameDeadlineMs gives 10,000 ms in total.
    const qint64 forLength = m_options.minBytesPerSecond > 0
                                 ? qint64(length) * 1000 / m_options.minBytesPerSecond
                                 : 0;
    return m_options.frameDeadlineMs + forLength;
}

ReadStatus FrameReader::readHeader(quint32 *length)
{
    // Reset so that, with frameDeadlineMs at 0, no deadline left over from an earlier frame
    // applies.
    m_deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    char header[4];
    const ReadStatus status = readExactly(header, 4, true);
    if (status != ReadStatus::Ok)
        return status;
    *length = qFromBigEndian<quint32>(header);
    // The announced length buys its time at the minimum rate.
    if (m_options.frameDeadlineMs > 0)
        m_deadline += deadlineMs(*length) - m_options.frameDeadlineMs;
    return ReadStatus::Ok;
}

ReadStatus FrameReader::readBody(quint32 length, QByteArray *payload)
{
    // Room for the parser's read-ahead; resize keeps the capacity.
    QByteArray body(qsizetype(length) + PayloadPadding, Qt::Uninitialized);
    // The padding is zeroed so that the parser's read-ahead past the payload finds zeros.
    std::memset(body.data() + length, 0, std::size_t(PayloadPadding));
    body.resize(qsizetype(length));
    // On failure payload is left untouched, because body is moved into it only after a full read.
    const ReadStatus status = readExactly(body.data(), qint64(length), false);
    if (status != ReadStatus::Ok)
        return status;
    *payload = std::move(body);
    return ReadStatus::Ok;
}

QByteArray frameHeader(quint32 length)
{
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(length, header.data());
    return header;
}

ReadStatus readFrame(QTcpSocket &socket, const ReadOptions &options, QByteArray *payload,
                     quint32 *announced)
{
    FrameReader reader(socket, options);
    quint32 length = 0;
    const ReadStatus status = reader.readHeader(&length);
    if (status != ReadStatus::Ok)
        return status;
    if (announced)
        *announced = length;
    // announced is set before this check, so the caller learns N even for BadLength; the unread
    // body is then still waiting in the socket.
    if (length == 0 || length > options.maxLength)
        return ReadStatus::BadLength;
    return reader.readBody(length, payload);
}

bool writeFrame(QTcpSocket &socket, const QByteArray &payload, int timeoutMs)
{
    // A frame of zero bytes or one above MaxFrameSize is refused before anything is written.
    if (payload.size() <= 0 || quint64(payload.size()) > MaxFrameSize)
        return false;
    if (socket.write(frameHeader(quint32(payload.size()))) != 4
        || socket.write(payload) != payload.size())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (socket.bytesToWrite() > 0) {
        if (socket.state() != QAbstractSocket::ConnectedState)
            return false;
        const int left = int(std::max<qint64>(deadline.remainingTime(), 0));
        // A false return before the deadline has expired only means that this slice ended; the
        // loop goes on until bytesToWrite reaches zero.
        if (!socket.waitForBytesWritten(std::min(left, SliceMs)) && deadline.hasExpired())
            return false;
    }
    return true;
}

} // namespace Mervak::Wire
