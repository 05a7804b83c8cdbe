// SPDX-License-Identifier: LicenseRef-Mervak
#include "widgets/gridpictures.h"

#include <QGuiApplication>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Mervak {

namespace {

// All shapes are drawn in a 1 x 1 box scaled to the pixmap, so every size stays sharp.

void drawBadgeCircle(QPainter &p, const QColor &colour)
{
    // The gradient runs from the top to the bottom of the unit box: lighter(125) at the top and
    // the base colour at the bottom. The pen width of 0.04 is in box units, about one pixel at the
    // default size of 24.
    QLinearGradient fill(0, 0, 0, 1);
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(130), 0.04));
    p.setBrush(fill);
    // The circle is inset 0.06 on each side, so the outline stays inside the pixmap.
    p.drawEllipse(QRectF(0.06, 0.06, 0.88, 0.88));
}

void drawBadgeSquare(QPainter &p, const QColor &colour, const QColor &border)
{
    p.setPen(QPen(border, 0.05));
    p.setBrush(colour);
    // The square spans 0.76 of the box, with corners rounded by 0.16.
    p.drawRoundedRect(QRectF(0.12, 0.12, 0.76, 0.76), 0.16, 0.16);
}

QPen whitePen(double width)
{
    // Round caps and joins soften line ends. The check and cross drawers replace the white with
    // their own colour.
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawCheck(QPainter &p, const QColor &colour, double width)
{
    QPen pen = whitePen(width);
    pen.setColor(colour);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // Three points make the check: down-right to the lowest point at (0.44, 0.67), then up to the
    // right.
    path.moveTo(0.29, 0.52);
    path.lineTo(0.44, 0.67);
    path.lineTo(0.72, 0.36);
    p.drawPath(path);
}

void drawCross(QPainter &p, const QColor &colour, double inset, double width)
{
    QPen pen = whitePen(width);
    pen.setColor(colour);
    p.setPen(pen);
    // inset sets the size of the cross. At 0.34 each arm runs from 0.34 to 0.66 on both axes.
    p.drawLine(QPointF(inset, inset), QPointF(1 - inset, 1 - inset));
    p.drawLine(QPointF(1 - inset, inset), QPointF(inset, 1 - inset));
}

void drawHandset(QPainter &p)
{
    // A telephone handset seen from the front: a bow with the ear and mouth pieces.
    p.setPen(whitePen(0.11));
    p.setBrush(Qt::NoBrush);
    // drawArc takes angles in sixteenths of a degree. This arc starts at 20 degrees and sweeps 140
    // degrees counterclockwise, drawing the upper bow of the rect.
    p.drawArc(QRectF(0.25, 0.32, 0.5, 0.4), 20 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0.19, 0.43, 0.17, 0.15), 0.04, 0.04);
    p.drawRoundedRect(QRectF(0.64, 0.43, 0.17, 0.15), 0.04, 0.04);
    p.drawRoundedRect(QRectF(0.36, 0.58, 0.28, 0.12), 0.04, 0.04);
}

void drawTruck(QPainter &p, const QColor &background)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.2, 0.33, 0.36, 0.27));
    QPainterPath cab;
    cab.moveTo(0.58, 0.42);
    cab.lineTo(0.72, 0.42);
    cab.lineTo(0.81, 0.52);
    cab.lineTo(0.81, 0.6);
    cab.lineTo(0.58, 0.6);
    cab.closeSubpath();
    p.drawPath(cab);
    // The wheels are outlined in the badge colour, so they look cut out of the white body.
    p.setPen(QPen(background, 0.035));
    p.drawEllipse(QPointF(0.33, 0.64), 0.075, 0.075);
    p.drawEllipse(QPointF(0.68, 0.64), 0.075, 0.075);
}

void drawStar(QPainter &p)
{
    QPainterPath star;
    // Ten vertices alternate between radius 0.31 and radius 0.13, starting at -pi/2 (straight up,
    // since y grows downward) in steps of 36 degrees. This gives five points. The centre is
    // lowered to 0.53.
    for (int i = 0; i < 10; ++i) {
        const double radius = (i % 2 == 0) ? 0.31 : 0.13;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(0.5 + radius * std::cos(angle), 0.53 + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(star);
}

void drawClock(QPainter &p)
{
    p.setPen(whitePen(0.07));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0.5, 0.5), 0.27, 0.27);
    // One hand points straight up; the other points down and to the right.
    p.drawLine(QPointF(0.5, 0.5), QPointF(0.5, 0.33));
    p.drawLine(QPointF(0.5, 0.5), QPointF(0.63, 0.58));
}

void drawPhotoMark(QPainter &p)
{
    // The picture mark uses fixed colours and no badge, unlike the status pictures.
    const QColor frame(74, 96, 140);
    p.setPen(QPen(frame, 0.05));
    p.setBrush(QColor(232, 240, 250));
    p.drawRoundedRect(QRectF(0.1, 0.2, 0.8, 0.62), 0.08, 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 180, 40));
    p.drawEllipse(QPointF(0.66, 0.37), 0.07, 0.07);
    QPainterPath hills;
    hills.moveTo(0.16, 0.76);
    hills.lineTo(0.38, 0.45);
    hills.lineTo(0.54, 0.64);
    hills.lineTo(0.64, 0.53);
    hills.lineTo(0.84, 0.76);
    hills.closeSubpath();
    p.setBrush(QColor(76, 150, 90));
    p.drawPath(hills);
}

void paintPicture(QPainter &p, GridPicture picture)
{
    // The six status cases draw a round badge. Yes, No, CheckOn and CheckOff draw a square badge.
    // None draws nothing; gridPixmap() never passes it.
    switch (picture) {
    case GridPicture::None:
        return;
    case GridPicture::StatusOutOfStock:
        drawBadgeCircle(p, QColor(211, 47, 47));
        drawCross(p, Qt::white, 0.34, 0.1);
        return;
    case GridPicture::StatusInStock:
        drawBadgeCircle(p, QColor(46, 160, 67));
        drawCheck(p, Qt::white, 0.11);
        return;
    case GridPicture::StatusCallUs: {
        const QColor c(239, 124, 0);
        drawBadgeCircle(p, c);
        drawHandset(p);
        return;
    }
    case GridPicture::StatusOnTheWay: {
        const QColor c(30, 115, 200);
        drawBadgeCircle(p, c);
        drawTruck(p, c);
        return;
    }
    case GridPicture::StatusSpecialOrder:
        drawBadgeCircle(p, QColor(123, 67, 173));
        drawStar(p);
        return;
    case GridPicture::StatusInSupply:
        drawBadgeCircle(p, QColor(218, 165, 0));
        drawClock(p);
        return;
    case GridPicture::HasPicture:
        drawPhotoMark(p);
        return;
    case GridPicture::Yes:
        drawBadgeSquare(p, QColor(56, 142, 60), QColor(40, 110, 45));
        drawCheck(p, Qt::white, 0.11);
        return;
    case GridPicture::No:
        drawBadgeSquare(p, QColor(214, 214, 218), QColor(180, 180, 186));
        drawCross(p, Qt::white, 0.36, 0.09);
        return;
    case GridPicture::CheckOn:
        drawBadgeSquare(p, QColor(106, 61, 154), QColor(84, 45, 125));
        drawCheck(p, Qt::white, 0.12);
        return;
    case GridPicture::CheckOff:
        // CheckOff is only an empty white square with a grey border.
        drawBadgeSquare(p, Qt::white, QColor(150, 150, 160));
        return;
    }
}

} // namespace

QPixmap gridPixmap(GridPicture picture, int size)
{
    // None or a size of zero or less gives a null pixmap, and nothing is cached.
    if (picture == GridPicture::None || size <= 0)
        return {};
    // A function-local static shared by every call. Entries are never removed, and no lock guards
    // it.
    static QHash<quint64, QPixmap> cache;
    // Packs picture + 1 into the high 32 bits and the size into the low 32 bits. For example, Yes
    // (7) at size 24 gives (8 << 32) | 24. The device pixel ratio is not part of the key.
    const quint64 key = (quint64(quint32(int(picture) + 1)) << 32) | quint32(size);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;

    // The pixel buffer is the logical size times the application's ratio, rounded up; for example,
    // size 24 at ratio 1.5 gives 36 x 36. Without an application the ratio is 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(int(std::ceil(size * ratio)), int(std::ceil(size * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Once the pixmap's devicePixelRatio is set, the painter works in logical pixels, so
        // scale(size) maps the unit box onto the size x size logical area.
        p.scale(size, size);
        paintPicture(p, picture);
    }
    // The painter's scope ends first, so painting is finished before the pixmap is stored and
    // returned.
    cache.insert(key, pixmap);
    return pixmap;
}

QPixmap statusPixmap(int code, int size)
{
    // Codes 0 to 5 equal the enum values of the six status pictures, so the code is cast directly.
    if (code < 0 || code > 5)
        return {};
    return gridPixmap(GridPicture(code), size);
}

QString gridPictureText(GridPicture picture)
{
    // CheckOff and None break out of the switch and get an empty string.
    switch (picture) {
    case GridPicture::StatusOutOfStock:
        return QStringLiteral("Yok");
    case GridPicture::StatusInStock:
        return QStringLiteral("Stok mevcut");
    case GridPicture::StatusCallUs:
        return QStringLiteral("Telefon Açınız");
    case GridPicture::StatusOnTheWay:
        return QStringLiteral("Yolda");
    case GridPicture::StatusSpecialOrder:
        return QStringLiteral("Özel Sipariş");
    case GridPicture::StatusInSupply:
        return QStringLiteral("Tedarik Sürecinde");
    case GridPicture::HasPicture:
        return QStringLiteral("Resim");
    case GridPicture::Yes:
        return QStringLiteral("Evet");
    case GridPicture::No:
        return QStringLiteral("Hayır");
    case GridPicture::CheckOn:
        return QStringLiteral("✓");
    case GridPicture::CheckOff:
    case GridPicture::None:
        break;
    }
    return {};
}

} // namespace Mervak
