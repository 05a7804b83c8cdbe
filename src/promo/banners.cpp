// SPDX-License-Identifier: LicenseRef-Mervak
#include "promo/banners.h"

#include "common/remotecall.h"
#include "promo/marquee.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/streamreading.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPixmap>

#include <exception>

namespace Mervak {

namespace {

// Ten bytes or less cannot be a bitmap worth showing.
constexpr qint64 LowerBannerMinimumBytes = 11;

// A movie over its own copy of the bytes; null when they are not an animation Qt reads.
QMovie *movieOf(const QByteArray &bytes, QObject *owner)
{
    // The buffer is a child of the movie, and the movie a child of owner. Jumping to frame 0 and
    // checking its image forces a decode, so unreadable bytes are rejected here and the movie is
    // deleted along with its buffer.
    auto movie = new QMovie(owner);
    auto buffer = new QBuffer(movie);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    movie->setDevice(buffer);
    movie->setCacheMode(QMovie::CacheAll);
    if (!movie->isValid() || !movie->jumpToFrame(0) || movie->currentImage().isNull()) {
        delete movie;
        return nullptr;
    }
    return movie;
}

// The old movie is detached and deleted later rather than at once. clear also removes any pixmap
// or text left in the label.
void dropMovie(QLabel *place)
{
    if (QMovie *old = place->movie()) {
        place->setMovie(nullptr);
        old->deleteLater();
    }
    place->clear();
}

void showMovie(QLabel *place, QMovie *movie)
{
    // The previous movie is released before the new one is set and started.
    dropMovie(place);
    place->setMovie(movie);
    movie->start();
}

} // namespace

BannerDownload downloadBanner(ServerConnection &connection, Banner banner)
{
    BannerDownload download;
    try {
        download.connected = RemoteCall::run(
            connection, nullptr, 1,
            [&](ServerMethodsClient &client, SessionCopy &) {
                qint64 size = 0;
                QIODevice *stream = nullptr;
                // The banner slot picks the server method. Each method reports the announced size,
                // and readAnnouncedStream decides whether picture is filled.
                switch (banner) {
                case Banner::Header:
                    stream = client.BannerResimVer(size);
                    break;
                case Banner::Upper:
                    stream = client.BannerResimVer2(size);
                    break;
                case Banner::Lower:
                    stream = client.BannerResimVer3(size);
                    break;
                }
                download.announced = size;
                download.picture = readAnnouncedStream(stream, size);
            },
            RemoteCall::Use::Itself);
    } catch (const std::exception &) {
        // A banner that cannot be had is simply not shown.
        download.connected = true;
        download.announced = -1;
        download.picture.reset();
    }
    return download;
}

bool showHeaderBanner(QLabel *place, const BannerDownload &download)
{
    // Size 0, size -1 or missing bytes keep whatever movie the place already has. The answer is
    // true only while a movie is shown.
    if (!download.picture || download.announced <= 0)
        return place->movie() != nullptr;
    QMovie *movie = movieOf(*download.picture, place);
    if (!movie)
        return place->movie() != nullptr;
    place->setScaledContents(true);
    place->setAlignment(Qt::AlignCenter);
    showMovie(place, movie);
    place->show();
    return true;
}

bool showUpperBanner(QLabel *place, const BannerDownload &download)
{
    // Only an announced size of exactly 0 removes the banner; -1 from a failed call falls through
    // and keeps the earlier one.
    if (download.announced == 0) {
        dropMovie(place);
        place->setFixedHeight(0);
        return false;
    }
    if (!download.picture)
        return place->movie() != nullptr;
    QMovie *movie = movieOf(*download.picture, place);
    if (!movie)
        return place->movie() != nullptr;
    // Across the whole width at the picture's own size, not stretched.
    place->setScaledContents(false);
    place->setAlignment(Qt::AlignCenter);
    // The strip takes the first frame's height: a 60-pixel GIF makes it 60 high.
    place->setFixedHeight(movie->currentImage().height());
    showMovie(place, movie);
    place->show();
    return true;
}

bool showLowerBanner(Marquee *strip, QWidget *footer, const BannerDownload &download)
{
    // Size 0 shrinks the footer back to the news line alone, but the strip itself is not hidden;
    // its current visibility is the answer.
    if (download.announced == 0) {
        footer->setFixedHeight(NewsLineHeight);
        return strip->isVisible();
    }
    // Missing bytes, or 10 bytes or fewer, keep the former state.
    if (!download.picture || download.picture->size() < LowerBannerMinimumBytes)
        return strip->isVisible();
    QImage bitmap;
    if (!bitmap.loadFromData(*download.picture))
        return strip->isVisible();
    strip->setPixmap(QPixmap::fromImage(bitmap));
    strip->setFixedHeight(bitmap.height());
    strip->show();
    strip->setActive(true);
    // The footer holds both strips: a 30-pixel bitmap gives 30 + 40 = 70.
    footer->setFixedHeight(bitmap.height() + NewsLineHeight);
    return true;
}

std::optional<QString> fetchScrollingText(ServerConnection &connection)
{
    QString text;
    // There is no try here, so a failing call throws to the caller.
    const bool connected = RemoteCall::run(
        connection, nullptr, 1,
        [&](ServerMethodsClient &client, SessionCopy &) { text = client.KayanYaziGetir(); },
        RemoteCall::Use::Itself);
    if (!connected)
        return std::nullopt;
    return text;
}

void showScrollingText(Marquee *marquee, const QString &text)
{
    // The strip is stopped and cleared, which resets its travel offset, before the new text is
    // set. A whitespace-only text leaves no item, so restarting it runs no timer.
    marquee->setActive(false);
    marquee->clear();
    if (!text.trimmed().isEmpty())
        marquee->setHtml(text);
    marquee->setActive(true);
}

} // namespace Mervak
