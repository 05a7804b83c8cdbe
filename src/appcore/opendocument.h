// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

#include <functional>

namespace Mervak {

/*!
    Opens a downloaded document (a report, a receipt) in the desktop's own viewer for its
    kind. Answers false when the desktop found no program for it.
*/
bool openDocument(const QString &path);

// Tests see the path here instead of a viewer opening; an empty function opens real viewers.
using OpenDocumentHook = std::function<bool(const QString &path)>;
void setOpenDocumentHook(OpenDocumentHook hook);

} // namespace Mervak
