// SPDX-License-Identifier: LicenseRef-Mervak
#include "widgets/statuslegend.h"

#include "widgets/gridpictures.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace Mervak {

namespace {

// The captions carry their own blanks: the strip is set without spacing.
struct LegendEntry
{
    int status;
    const char *caption;
};
// The array order is the on-screen order, not the order of status codes: 5 comes before 4, and 0
// is last.
const LegendEntry Legend[] = {
    {1, " Stok mevcut  "},      {2, " Telefon Açınız  "}, {3, " Yolda  "},
    {5, " Tedarik Sürecinde "}, {4, " Özel Sipariş  "},   {0, " Yok  "},
};

} // namespace

QFrame *createStatusLegend(QWidget *parent)
{
    auto strip = new QFrame(parent);
    strip->setObjectName(QStringLiteral("legendPanel"));
    // A fixed height of 27 with zero top and bottom margins holds the 24-pixel pictures.
    strip->setFixedHeight(27);
    auto row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);
    auto caption = new QLabel(QString::fromUtf8("Durum Açıklaması:    "), strip);
    caption->setObjectName(QStringLiteral("legendCaption"));
    row->addWidget(caption);
    for (const LegendEntry &e : Legend) {
        const QString text = QString::fromUtf8(e.caption);
        auto picture = new QLabel(strip);
        // Each picture is named after its status code, for example legend5 for the entry with
        // status 5.
        picture->setObjectName(QStringLiteral("legend%1").arg(e.status));
        picture->setFixedWidth(24);
        picture->setPixmap(statusPixmap(e.status, 24));
        // The picture label carries no text, so its accessible name is the caption without its
        // padding blanks.
        picture->setAccessibleName(text.trimmed());
        row->addWidget(picture);
        row->addWidget(new QLabel(text, strip));
    }
    // The stretch after the last entry keeps all entries packed to the left.
    row->addStretch(1);
    return strip;
}

} // namespace Mervak
