// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "appcore/shellwindow.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace Mervak {

class DataSet;
class ServerConnection;
class TSonucBilgisi;

// One tab caption a balloon row sets ("count=title").
struct TabCount
{
    TabPage page = TabPage::Basket;
    QString caption;
    QString toolTip = {}; // empty: none
    friend bool operator==(const TabCount &, const TabCount &) = default;
};

/*!
    The captions of one balloon row, read by position: 0 the basket, 1 the new products,
    2 the campaign items (integers), 3 not shown (the announcements tab shows the advert
    count), 4 the quantity still to be delivered on open orders and 5 the number of those
    lines. The balances tab counts lines like the other tabs, the quantity goes to its tooltip;
    a row without the line count leaves the tab without a count. Positions the row does not
    have are left out.
*/
QList<TabCount> balloonCaptions(const QVariantList &row);
QVariantList rowValues(const DataSet &table, int row);

/*!
    Fetches the balloon rows (BalonGetir) on \a connection (the caller's own: a worker's
    clone) with a copy of \a session and hands the captions of each row, in order, to
    \a setCaptions. False when the connection could not be opened (connectCheck reported it);
    a failing call throws.
*/
bool loadBalloons(ServerConnection &connection, const TSonucBilgisi &session,
                  const std::function<void(const QList<TabCount> &captions)> &setCaptions);

// The advert count caption of the announcements tab.
QString announcementsCaption(int advertCount);

/*!
    The number of opening adverts, on \a connection (the caller's own); nothing when the
    connection could not be opened (connectCheck reported it) or the call failed.
*/
std::optional<int> fetchAdvertCount(ServerConnection &connection);

} // namespace Mervak
