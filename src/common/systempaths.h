// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

namespace Mervak {

QString settingsFolder();      // per-user configuration folder + "mervak", created when missing
QString documentsFolder();     // "" when unknown
QString findChromePath();      // an installed Chrome or Chromium, or ""
int internetExplorerVersion(); // 0 where there is none

} // namespace Mervak
