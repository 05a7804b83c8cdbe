// SPDX-License-Identifier: LicenseRef-Mervak
#include "promo/balloons.h"

#include "common/remotecall.h"
#include "promo/promotexts.h"
#include "remote/dataset.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"

#include <QLocale>

#include <exception>

namespace Mervak {

namespace {

// Fills the %1 of a UTF-8 pattern with the given count text.
QString caption(const char *pattern, const QString &count)
{
    return QString::fromUtf8(pattern).arg(count);
}

} // namespace

// Copies every field of one row in field order, so list positions match column positions;
// balloonCaptions reads them by that position.
QVariantList rowValues(const DataSet &table, int row)
{
    QVariantList values;
    for (int c = 0; c < table.fieldCount(); ++c)
        values << table.value(row, c);
    return values;
}

QList<TabCount> balloonCaptions(const QVariantList &row)
{
    QList<TabCount> captions;
    // A value that does not convert to an integer gives 0, so its caption shows "0".
    auto integer = [&row](int position) { return QString::number(row.at(position).toLongLong()); };
    if (row.size() > 0)
        captions << TabCount{.page = TabPage::Basket,
                             .caption = caption(PromoTexts::BasketCount, integer(0))};
    if (row.size() > 1)
        captions << TabCount{.page = TabPage::NewItems,
                             .caption = caption(PromoTexts::NewProductsCount, integer(1))};
    if (row.size() > 2)
        captions << TabCount{.page = TabPage::CampaignItems,
                             .caption = caption(PromoTexts::CampaignCount, integer(2))};
    // Position 3 is skipped. The balances tab needs at least five values; with exactly five its
    // caption is the bare title. For example, the row {2, 5, 1, x, 12.5, 3} gives four captions,
    // and balances gets count "3" with tooltip quantity "12,5".
    if (row.size() > 4) {
        // In Turkish notation with the Turkish words, on any machine; ten digits: a sum of
        // pieces, without the noise of binary fractions.
        const QString quantity = QLocale(QLocale::Turkish, QLocale::Turkey)
                                     .toString(row.at(4).toDouble(), 'g', 10);
        const QString title = QString::fromUtf8(PromoTexts::BalancesTitle);
        captions << TabCount{.page = TabPage::Balances,
                             .caption = row.size() > 5
                                            ? caption(PromoTexts::BalancesCount, integer(5))
                                            : title,
                             .toolTip = caption(PromoTexts::BalancesQuantityTip, quantity)};
    }
    return captions;
}

// Rows are copied out inside the remote call, and captions are handed to setCaptions only after
// run returns. When the connection cannot be opened, no rows arrive, nothing is set, and the
// answer is false.
bool loadBalloons(ServerConnection &connection, const TSonucBilgisi &session,
                  const std::function<void(const QList<TabCount> &captions)> &setCaptions)
{
    QList<QVariantList> rows;
    const bool connected = RemoteCall::run(
        connection, &session, 1,
        [&](ServerMethodsClient &client, SessionCopy &copy) {
            DataSet table;
            client.BalonGetir(std::move(copy), &table);
            for (int r = 0; r < table.rowCount(); ++r)
                rows << rowValues(table, r);
        },
        RemoteCall::Use::Itself);
    // A later row overwrites the captions of an earlier one.
    for (const QVariantList &row : std::as_const(rows))
        setCaptions(balloonCaptions(row));
    return connected;
}

QString announcementsCaption(int advertCount)
{
    return QString::fromUtf8(PromoTexts::AnnouncementsCount).arg(advertCount);
}

std::optional<int> fetchAdvertCount(ServerConnection &connection)
{
    // Unlike loadBalloons, any std::exception from the call is caught here and turned into
    // nullopt.
    try {
        int count = 0;
        const bool connected = RemoteCall::run(
            connection, nullptr, 1,
            [&](ServerMethodsClient &client, SessionCopy &) { count = client.AcilisReklamAdet(); },
            RemoteCall::Use::Itself);
        if (!connected)
            return std::nullopt;
        return count;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace Mervak
