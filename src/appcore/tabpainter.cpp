// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/tabpainter.h"

#include "appcore/appstyle.h"
#include "common/textrules.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Mervak {

namespace {

constexpr int CountGap = 4;    // between the title and its count
constexpr int TextPadding = 6; // each side of the title and count group

QFont countFont(const QFont &font)
{
    QFont small = font;
    small.setPixelSize(qMax(9, font.pixelSize() > 0 ? font.pixelSize() - 2 : 11));
    return small;
}

// The width a title takes wrapped into room. The bar lays every tab out on each paint, and a
// search repaints it; shaping the titles again each time cost more than the list's cells.
int wrappedWidth(const QFont &font, int room, const QString &title)
{
    static QHash<QString, int> widths;
    const QString key = font.key() + u'\x1f' + QString::number(room) + u'\x1f' + title;
    const auto found = widths.constFind(key);
    if (found != widths.constEnd())
        return *found;
    if (widths.size() > 500)
        widths.clear(); // titles with counts that kept changing
    const int width = QFontMetrics(font)
                          .boundingRect(QRect(0, 0, room, 1000), Qt::AlignCenter | Qt::TextWordWrap,
                                        title)
                          .width();
    widths.insert(key, width);
    return width;
}

int plateWidth(const QFont &small, const QString &countText)
{
    return QFontMetrics(small).horizontalAdvance(countText) + 6;
}

} // namespace

int TabPainter::preferredWidth(const QString &caption, const QSize &pictureSize, const QFont &font,
                               int standardWidth)
{
    const Layout l = layout(QRect(0, 0, standardWidth, 45), caption, pictureSize);
    // The title wrapped as the standard tab wraps it, and the count beside it.
    const int title = wrappedWidth(font, l.titleRect.width(), l.title);
    const int count = l.count > 0 ? CountGap + plateWidth(countFont(font), l.countText) : 0;
    return l.titleRect.left() + TextPadding + title + count + TextPadding;
}

TabPainter::Placement TabPainter::placement(const QRect &tabRect, const QString &caption,
                                            const QSize &pictureSize, const QFont &font)
{
    // The title and the count stand side by side as one group, centred in the text area;
    // the title wraps into the room the count leaves.
    const Layout l = layout(tabRect, caption, pictureSize);
    const QFont small = countFont(font);
    const int countWidth = l.count > 0 ? plateWidth(small, l.countText) + CountGap : 0;
    const QRect room = l.titleRect.adjusted(0, 0, -countWidth, 0);
    const int titleWidth = qMin(room.width(), wrappedWidth(font, room.width(), l.title));
    const int left = l.titleRect.left() + (l.titleRect.width() - titleWidth - countWidth) / 2;
    Placement place;
    place.title = QRect(left, l.titleRect.top(), titleWidth, l.titleRect.height());
    if (l.count > 0) {
        QRect plate(0, 0, plateWidth(small, l.countText), QFontMetrics(small).height());
        plate.moveCenter(QPoint(0, l.titleRect.center().y()));
        plate.moveLeft(place.title.right() + 1 + CountGap);
        place.count = plate;
    }
    return place;
}

TabPainter::Layout TabPainter::layout(const QRect &tabRect, const QString &caption,
                                      const QSize &pictureSize)
{
    Layout l;
    QRect text = tabRect;
    if (!pictureSize.isEmpty()) {
        const int top = tabRect.top() + (tabRect.height() - pictureSize.height()) / 2;
        l.pictureRect = QRect(QPoint(tabRect.left() + 3, top), pictureSize);
        text.setLeft(l.pictureRect.right() + 1);
    }
    const TabCaption split = splitTabCaption(caption);
    l.title = split.title;
    l.count = split.count > 0 ? split.count : 0;
    l.titleRect = text.adjusted(0, 5, 0, -5);
    if (l.count > 0) {
        l.countText = QLatin1Char('(') + QString::number(l.count) + QLatin1Char(')');
        l.countRect = l.titleRect.adjusted(2, -3, -2, 3);
    }
    return l;
}

void TabPainter::paint(QPainter &painter, const QRect &tabRect, const QString &caption,
                       const QPixmap &picture, State state, const QFont &font)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The tab's background for its state.
    const QColor base = state == Selected ? AppColors::TabSelected
                        : state == Hot    ? AppColors::TabHot
                                          : AppColors::TabNormal;
    QLinearGradient g(tabRect.topLeft(), tabRect.bottomLeft());
    g.setColorAt(0, base.lighter(state == Selected ? 118 : 112));
    g.setColorAt(1, base);
    QPainterPath shape;
    const QRectF r = QRectF(tabRect).adjusted(0.5, 0.5, -0.5, state == Selected ? 0.5 : -0.5);
    shape.addRoundedRect(r, 5, 5);
    painter.setPen(QPen(AppColors::TabBorder, 1));
    painter.setBrush(g);
    painter.drawPath(shape);
    if (state == Selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xf5, 0xb7, 0x31));
        painter.drawRoundedRect(QRectF(tabRect.left() + 6, tabRect.top() + 1.5,
                                       tabRect.width() - 12, 3),
                                1.5, 1.5);
    }

    const Layout l = layout(tabRect, caption,
                            picture.isNull() ? QSize() : picture.deviceIndependentSize().toSize());
    if (!picture.isNull())
        painter.drawPixmap(l.pictureRect, picture);

    const Placement place = placement(tabRect, caption, l.pictureRect.size(), font);
    const QRect titleArea = place.title;
    painter.setFont(font);
    painter.setPen(AppColors::TabText);
    painter.drawText(titleArea, Qt::AlignCenter | Qt::TextWordWrap, l.title);

    if (l.count > 0) {
        painter.setFont(countFont(font));
        // A light plate under the red count keeps it readable on the purple tab.
        const QRect plate = place.count;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 235));
        painter.drawRoundedRect(QRectF(plate), 6, 6);
        painter.setPen(AppColors::TabCount);
        painter.drawText(plate, Qt::AlignCenter, l.countText);
    }
    painter.restore();
}

} // namespace Mervak
