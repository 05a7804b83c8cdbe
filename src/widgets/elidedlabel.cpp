// SPDX-License-Identifier: LicenseRef-Mervak
#include "widgets/elidedlabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace Mervak {

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    // The Preferred horizontal policy lets a layout give the label less than its size hint, down
    // to the width that minimumSizeHint below returns.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

bool ElidedLabel::isElided() const
{
    // The label is elided when the whole text's advance in the current font is wider than the area
    // inside the frame and margins; the whole string is measured as one line.
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize full = QLabel::minimumSizeHint();
    // The smaller of QLabel's own minimum and the width of "M…" wins, so a short text keeps its
    // natural minimum and a long one may shrink to about one letter plus the ellipsis.
    return QSize(qMin(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("M…"))),
                 full.height());
}

bool ElidedLabel::event(QEvent *event)
{
    // An explicitly set tooltip takes priority and goes through QLabel's usual handling.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        // The whole text, only when it does not fit.
        auto *help = static_cast<QHelpEvent *>(event);
        if (isElided())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // Returning true marks the event handled, so no other tooltip is shown after this one.
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect();
    // elidedText cuts the text at the right to fit the content width and appends "…"; text()
    // itself stays whole.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    // The shortened string is drawn with the label's alignment, palette, enabled state and
    // foreground role, inside the frame drawn above.
    style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

} // namespace Mervak
