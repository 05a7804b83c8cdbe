// SPDX-License-Identifier: LicenseRef-Mervak
#include "documents/gifwriter.h"

#include <QPainter>

#include <gif_lib.h>

#include <vector>

namespace Mervak::Server {

namespace {

// giflib output callback: UserData is the QByteArray given to EGifOpen. The bytes are appended,
// and the full length is reported as written.
int appendToArray(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// The frame on a canvas of the first frame's size, as 24-bit colour.
QImage canvasOf(const QImage &frame, const QSize &size)
{
    // RGB888 guarantees three bytes per pixel in R, G, B order, which is the layout writeFrame
    // reads. A frame of a different size is painted at the top-left of a white canvas, and any
    // part beyond the canvas is cut off.
    QImage image = frame.convertToFormat(QImage::Format_RGB888);
    if (image.size() == size)
        return image;
    QImage canvas(size, QImage::Format_RGB888);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, image);
    return canvas;
}

// The pixels are split into three colour planes because GifQuantizeBuffer takes them separately.
// It then fills both the palette and the per-pixel indexes.
bool writeFrame(GifFileType *gif, const QImage &image, int delayCs, bool animated)
{
    const int width = image.width();
    const int height = image.height();
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    std::vector<GifByteType> red(pixels), green(pixels), blue(pixels), indexes(pixels);
    for (int y = 0; y < height; ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            // Each scan line is indexed in steps of 3 bytes, and padding past width * 3 is never
            // read.
            red[i] = line[3 * x];
            green[i] = line[3 * x + 1];
            blue[i] = line[3 * x + 2];
        }
    }
    ColorMapObject *map = GifMakeMapObject(256, nullptr);
    if (!map)
        return false;
    // GifQuantizeBuffer takes mapSize as the largest palette allowed and may lower it.
    int mapSize = 256;
    bool ok = GifQuantizeBuffer(unsigned(width), unsigned(height), &mapSize, red.data(),
                                green.data(), blue.data(), indexes.data(), map->Colors)
              == GIF_OK;
    // The graphics control extension carries the delay and has to come before the image descriptor
    // it applies to. It is written only for animations.
    if (ok && animated) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = delayCs;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
    }
    // Each frame is placed at 0,0, without interlacing, with its own local palette.
    ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, map) == GIF_OK;
    // One row per call; the loop stops at the first failure.
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, indexes.data() + std::size_t(y) * std::size_t(width), width)
             == GIF_OK;
    // The palette is freed on every path once it has been made, including after a failure.
    GifFreeMapObject(map);
    return ok;
}

} // namespace

QByteArray writeGif(const QList<QImage> &frames, int delayCs)
{
    if (frames.isEmpty() || frames.first().isNull())
        return {};
    const QSize size = frames.first().size();
    QByteArray out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, appendToArray, &error);
    if (!gif)
        return {};
    // Selecting GIF89 is needed for the extension blocks written below.
    EGifSetGifVersion(gif, true);
    const bool animated = frames.size() > 1;
    // The screen takes the first frame's size. No global colour map is written, because every
    // frame carries its own.
    bool ok = EGifPutScreenDesc(gif, size.width(), size.height(), 8, 0, nullptr) == GIF_OK;
    if (ok && animated) {
        // NETSCAPE2.0 application block: loop for ever.
        static const char application[] = "NETSCAPE2.0";
        static const GifByteType loop[] = {1, 0, 0};
        // 11 and 3 are the byte lengths of the two sub-blocks that follow.
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
             && EGifPutExtensionBlock(gif, 11, application) == GIF_OK
             && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK
             && EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    for (const QImage &frame : frames) {
        if (!ok)
            break;
        ok = writeFrame(gif, canvasOf(frame, size), delayCs, animated);
    }
    // The file is closed even after a failure, so giflib's state is released. A failed close also
    // discards the output.
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    return ok ? out : QByteArray();
}

} // namespace Mervak::Server
