// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace Mervak {

/*!
    Announcement and advert pictures travel as hexadecimal text, two digits per byte; a last
    single digit is one byte of its own value. These answer the picture's bytes only when the
    text is hexadecimal and the bytes are a picture Qt can read; otherwise nothing (an empty
    array, a null image), so that a broken picture leaves an empty place and nothing else.
*/
QByteArray pictureBytesFromText(const QString &hex);
QImage pictureFromText(const QString &hex);

} // namespace Mervak
