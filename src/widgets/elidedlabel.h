// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QLabel>

namespace Mervak {

/*!
    A one-line label that gives way when its row has no room: it may shrink below its text,
    then draws the text shortened with "…" and shows the whole text as its tooltip. text()
    stays the whole text.
*/
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    bool isElided() const;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Mervak
