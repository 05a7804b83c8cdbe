// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace Mervak::Server {

/*!
    Writes pictures as a GIF89a file through giflib (Qt reads GIF but cannot write it). Each
    frame gets its own 256-colour palette by giflib's median cut; several frames make an
    endlessly looping animation, each frame shown for delayCs hundredths of a second. All
    frames take the size of the first. Empty when there is nothing to write or giflib fails.
*/
QByteArray writeGif(const QList<QImage> &frames, int delayCs = 150);

} // namespace Mervak::Server
