// SPDX-License-Identifier: LicenseRef-Mervak
#include "promo/picturetext.h"

#include "remote/hextext.h"

#include <QBuffer>
#include <QImageReader>

namespace Mervak {

namespace {

bool isPicture(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Reading the header is not enough: a truncated file has a valid header.
    return !reader.read().isNull();
}

} // namespace

QByteArray pictureBytesFromText(const QString &hex)
{
    const std::optional<QByteArray> bytes = hexToBytes(hex);
    if (!bytes || !isPicture(*bytes))
        return {};
    return *bytes;
}

QImage pictureFromText(const QString &hex)
{
    const std::optional<QByteArray> bytes = hexToBytes(hex);
    if (!bytes || bytes->isEmpty())
        return {};
    QImage image;
    if (!image.loadFromData(*bytes))
        return {};
    return image;
}

} // namespace Mervak
