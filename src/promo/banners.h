// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace Mervak {

class Marquee;
class ServerConnection;

// The three banner places, by the server's slot.
enum class Banner {
    Header = 1, // BannerResimVer: the header, an animated GIF
    Upper = 2,  // BannerResimVer2: across the window below the search bar, a GIF
    Lower = 3,  // BannerResimVer3: scrolled above the news line, a Windows bitmap
};

// What one banner download brought.
struct BannerDownload
{
    bool connected = false; // the connection could be opened (else connectCheck reported)
    qint64 announced = -1;  // the size the server announced; -1 when the call failed
    std::optional<QByteArray> picture; // the bytes, only when they make the announced size
};

/*!
    Downloads one banner on \a connection (the caller's own: a worker's clone) by the
    stream reading rule. A connection that cannot be opened is reported by connectCheck; a
    failing call is swallowed: a banner is decoration, never worth a message.
*/
BannerDownload downloadBanner(ServerConnection &connection, Banner banner);

/*!
    Shows a download in its place, on the user-interface thread. Header: a picture is
    shown (animated when it is a GIF), stretched over the place, which is shown then; size
    0 changes nothing. Upper: a picture takes its own height across the window; size 0
    removes an earlier banner and collapses the strip to 0. Lower: a picture of more than
    10 bytes scrolls in \a strip above the news line and the footer grows by its height;
    size 0 leaves the footer with the news line alone (\a newsLineHeight). A picture that
    does not decode changes nothing. Answers whether the place shows a banner now.
*/
bool showHeaderBanner(QLabel *place, const BannerDownload &download);
bool showUpperBanner(QLabel *place, const BannerDownload &download);
inline constexpr int NewsLineHeight = 40;
bool showLowerBanner(Marquee *strip, QWidget *footer, const BannerDownload &download);

/*!
    Fetches the news line on \a connection (the caller's own); nothing when the connection
    cannot be opened (connectCheck reported it). A failing call throws.
*/
std::optional<QString> fetchScrollingText(ServerConnection &connection);
// Puts the news line into \a marquee: no item for a blank text, and the strip runs again.
void showScrollingText(Marquee *marquee, const QString &text);

} // namespace Mervak
