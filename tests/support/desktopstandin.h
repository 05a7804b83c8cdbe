// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace Mervak::Test {

/*!
    The desktop's browser and document viewers as the tests have them: while it lives, every
    address and file the program opens through QDesktopServices comes here instead of
    starting a program. With setOpens(false) it stands aside and the desktop has nothing to
    open them with: the tests' offscreen platform offers no desktop services.
*/
class DesktopStandIn : public QObject
{
    Q_OBJECT

public:
    DesktopStandIn();
    ~DesktopStandIn() override;

    void setOpens(bool opens);
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url);
};

} // namespace Mervak::Test
