// SPDX-License-Identifier: LicenseRef-Mervak
// Draws the program's icon as PNG files in the sizes desktops look for; the same shapes as
// mervak-b2b.svg, which serves the sizes in between.
//   mervak-drawicon OUTPUT-DIR SIZE...   writes OUTPUT-DIR/<SIZE>.png
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// On the 256 x 256 canvas of the SVG.
void draw(QPainter &p)
{
    // The gradient runs top to bottom over the same span as the rounded square, y 8 to 248.
    QLinearGradient background(0, 8, 0, 248);
    background.setColorAt(0, QColor(0x1f, 0x6f, 0xb2));
    background.setColorAt(1, QColor(0x12, 0x4a, 0x7a));
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    // A 240-unit square inset 8 from each edge with corner radius 44; the image's corners outside
    // it stay transparent.
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

    QPainterPath letter;
    const QPointF points[] = {{52, 176},  {52, 84},   {78, 84},   {128, 142}, {178, 84}, {204, 84},
                              {204, 176}, {176, 176}, {176, 126}, {128, 180}, {80, 126}, {80, 176}};
    // The path starts at the first point, and the loop draws to every point, the first one
    // included, before closing the twelve-point outline.
    letter.moveTo(points[0]);
    for (const QPointF &point : points)
        letter.lineTo(point);
    letter.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(letter);

    p.setBrush(QColor(0xf2, 0x9c, 0x1f));
    // Radius 9 is half the bar's height of 18, so its ends are fully round.
    p.drawRoundedRect(QRectF(52, 196, 152, 18), 9, 9);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT-DIR SIZE...\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        // A word that is not a number reads as 0 and fails the range check, like any size outside
        // 8 to 1024.
        const int size = QByteArray(argv[i]).toInt();
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "bad size: %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Scaling maps the 256 canvas onto the image: size 32 gives a factor of 0.125, so the
        // square's edges at 8 and 248 fall at 1 and 31.
        painter.scale(size / 256.0, size / 256.0);
        draw(painter);
        painter.end();
        const QString file = out.filePath(QString::number(size) + QStringLiteral(".png"));
        // A failed write stops the run with exit code 1; files written before it stay.
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
