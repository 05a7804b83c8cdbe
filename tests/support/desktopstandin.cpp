// SPDX-License-Identifier: LicenseRef-Mervak
#include "support/desktopstandin.h"

#include <QDesktopServices>
#include <QGuiApplication>

namespace Mervak::Test {

namespace {

// Handlers are installed and removed for exactly these schemes; other schemes never reach open.
const char *const Schemes[] = {"file", "http", "https"};

void unsetHandlers()
{
    for (const char *scheme : Schemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

} // namespace

DesktopStandIn::DesktopStandIn()
{
    setOpens(true);
}

DesktopStandIn::~DesktopStandIn()
{
    // Removing the handlers keeps QDesktopServices from calling a destroyed object.
    unsetHandlers();
}

void DesktopStandIn::setOpens(bool opens)
{
    // Elsewhere the platform itself would start a real browser or viewer.
    if (!opens && QGuiApplication::platformName() != QLatin1String("offscreen"))
        qFatal("DesktopStandIn: a desktop that opens nothing needs the offscreen platform");
    if (!opens) {
        unsetHandlers();
        return;
    }
    // The slot is found by its name "open", so renaming it breaks routing without a compile error.
    for (const char *scheme : Schemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
}

void DesktopStandIn::open(const QUrl &url)
{
    // Kept in call order; nothing here clears it.
    opened << url;
}

} // namespace Mervak::Test
