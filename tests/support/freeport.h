// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QtGlobal>

namespace Mervak::Test {

// A loopback port where nothing listens at the moment of asking (taken and freed again).
quint16 freePort();

} // namespace Mervak::Test
