// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/opendocument.h"

#include <QDesktopServices>
#include <QUrl>

namespace Mervak {

namespace {

// Function-local static, made on first use and empty until setOpenDocumentHook fills it.
OpenDocumentHook &hook()
{
    static OpenDocumentHook h;
    return h;
}

} // namespace

bool openDocument(const QString &path)
{
    // A set hook answers in place of the desktop viewer.
    if (hook())
        return hook()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setOpenDocumentHook(OpenDocumentHook h)
{
    hook() = std::move(h);
}

} // namespace Mervak
