// SPDX-License-Identifier: LicenseRef-Mervak
// The frame reader on a real socket: the input is everything the peer sends before it
// closes. Every frame read must be exactly what was sent, and the reader must end with the
// peer's close, never wait for a time-out.
#include "fuzzsupport.h"

#include "remote/wireframe.h"

#include <QTcpSocket>

#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

using namespace Mervak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    // Written whole before reading: stay inside the socket buffer.
    if (size > 64 * 1024)
        return 0;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        Fuzz::violated("socketpair");
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fds[1], data + written, size - written);
        if (n <= 0)
            Fuzz::violated("write");
        written += size_t(n);
    }
    ::shutdown(fds[1], SHUT_WR);

    QTcpSocket socket;
    if (!socket.setSocketDescriptor(fds[0]))
        Fuzz::violated("setSocketDescriptor");
    Wire::ReadOptions options;
    options.firstByteTimeoutMs = 10000;
    options.silenceTimeoutMs = 10000;

    size_t consumed = 0;
    for (;;) {
        QByteArray payload;
        quint32 announced = 0;
        const Wire::ReadStatus status = Wire::readFrame(socket, options, &payload, &announced);
        if (status == Wire::ReadStatus::Ok) {
            Fuzz::check(announced > 0 && announced <= Wire::MaxFrameSize, "length in range");
            Fuzz::check(quint32(payload.size()) == announced, "payload has the announced size");
            Fuzz::check(consumed + 4 + announced <= size, "no more than was sent");
            Fuzz::check(std::memcmp(payload.constData(), data + consumed + 4, announced) == 0,
                        "payload is what was sent");
            Fuzz::check(payload.capacity() - payload.size() >= Wire::PayloadPadding,
                        "padding kept");
            for (qsizetype i = 0; i < Wire::PayloadPadding; ++i)
                Fuzz::check(payload.constData()[payload.size() + i] == 0, "padding zeroed");
            consumed += 4 + announced;
            continue;
        }
        switch (status) {
        case Wire::ReadStatus::Closed:
            Fuzz::check(consumed == size, "closed only at a frame boundary");
            break;
        case Wire::ReadStatus::Broken:
            Fuzz::check(consumed < size, "broken only inside a frame");
            break;
        case Wire::ReadStatus::BadLength:
            Fuzz::check(announced == 0 || announced > Wire::MaxFrameSize, "bad length is bad");
            break;
        default:
            Fuzz::violated("the reader waited although the peer had closed");
        }
        break;
    }
    socket.abort();
    ::close(fds[1]);
    return 0;
}
