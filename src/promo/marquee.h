// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

namespace Mervak {

/*!
    A strip that scrolls one item from right to left: the news line (simple HTML) or a
    picture (the lower banner). The item is drawn once into a cached pixmap; a timer only
    moves its offset and the strip repaints by copying the pixmap, so scrolling costs
    little CPU. The offset follows the elapsed time, not the number of ticks, so a busy
    moment does not slow the text down.

    The news line comes from the server: only simple markup is kept (bold, italic,
    underline, colour, font size, line breaks), and nothing is ever loaded from an address
    (no images, files, style sheets); links are plain text.
*/
class Marquee : public QWidget
{
    Q_OBJECT

public:
    explicit Marquee(QWidget *parent = nullptr);

    // The item: the news line as HTML, or a picture. Either replaces the other.
    void setHtml(const QString &html);
    void setPixmap(const QPixmap &pixmap);
    void clear();
    bool hasItem() const { return !m_item.isNull(); }
    QPixmap item() const { return m_item; }

    // An inactive strip stands still; an active one without item shows nothing.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    bool isScrolling() const { return m_timer.isActive(); }

    // The ground, a vertical gradient over the strip's height, and the news line's colour.
    void setColours(const QColor &top, const QColor &bottom, const QColor &text);

    void setSpeed(int pixelsPerSecond) { m_speed = pixelsPerSecond; }
    int speed() const { return m_speed; }
    // Gap between the item's end and its next entry.
    void setSpacing(int spacing) { m_spacing = spacing; }

    // Where the item's left edge stands now, in the strip's coordinates.
    int itemPosition() const;

    // What the news line keeps of server HTML (see above).
    static QString safeHtml(const QString &html);
    // The news line drawn as the strip shows it: \a font, \a textColour, transparent ground.
    static QPixmap renderHtml(const QString &html, const QFont &font, const QColor &textColour,
                              qreal devicePixelRatio = 1.0);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateTimer();
    void rerender();

    QString m_html; // kept to render again when the font changes
    QPixmap m_item;
    QPixmap m_ground; // the strip's ground at its size
    QBasicTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_startOffset = 0;
    int m_speed = 60;
    int m_spacing = 5;
    QColor m_top;
    QColor m_bottom;
    QColor m_text;
    int m_lastPosition = 0;
    bool m_active = false;
};

} // namespace Mervak
