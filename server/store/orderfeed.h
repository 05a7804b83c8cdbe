// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "store/store.h"

#include <QJsonObject>
#include <QString>

namespace Mervak::Server {

// An order state's name for other systems ("received", "shipped", ...); empty for none.
QString orderStateName(int state);
// The state a distributor's system may report by name: preparing, shipped, delivered,
// cancelled; 0 for any other name.
int reportableOrderState(const QString &name);

// One order of the feed as the export and the HTTP API hand it on.
QJsonObject feedOrderJson(const FeedOrder &order);

} // namespace Mervak::Server
