// SPDX-License-Identifier: LicenseRef-Mervak
#include "store/orderfeed.h"

#include <QJsonArray>

namespace Mervak::Server {

namespace {

// Gives ISO 8601 text without fractional seconds, or an empty string for an invalid moment such as
// a null QDateTime; the caller decides whether empty text or JSON null stands for a missing
// moment.
QString stamp(const QDateTime &at)
{
    return at.isValid() ? at.toString(Qt::ISODate) : QString();
}

} // namespace

// Maps the stored state numbers to fixed English words for other systems, apart from the display
// text of orderStateText; a number outside the nine cases yields an empty string, which then goes
// out as an empty "status".
QString orderStateName(int state)
{
    switch (state) {
    case OrderReceived:
        return QStringLiteral("received");
    case OrderApproved:
        return QStringLiteral("approved");
    case OrderSeen:
        return QStringLiteral("seen");
    case OrderPartlyPrepared:
        return QStringLiteral("partlyPrepared");
    case OrderPrepared:
        return QStringLiteral("prepared");
    case OrderShipped:
        return QStringLiteral("shipped");
    case OrderPreparing:
        return QStringLiteral("preparing");
    case OrderDelivered:
        return QStringLiteral("delivered");
    case OrderCancelled:
        return QStringLiteral("cancelled");
    default:
        return QString();
    }
}

int reportableOrderState(const QString &name)
{
    // Compares against orderStateName of only these four states, so the match is exact and
    // case-sensitive: "shipped" gives OrderShipped, while "Shipped", "received" or an empty name
    // fall through to 0.
    for (const int state : {OrderPreparing, OrderShipped, OrderDelivered, OrderCancelled}) {
        if (name == orderStateName(state))
            return state;
    }
    return 0;
}

QJsonObject feedOrderJson(const FeedOrder &order)
{
    QJsonArray lines;
    // Lines keep the order of order.lines; the four discount rates always go out as a four-element
    // array in chain order, zeros included.
    for (const FeedOrderLine &l : order.lines) {
        lines.append(QJsonObject{
            {QStringLiteral("lineNo"), l.lineNo},
            {QStringLiteral("stokno"), l.stokno},
            {QStringLiteral("itemCode"), l.itemCode},
            {QStringLiteral("itemName"), l.itemName},
            {QStringLiteral("unit"), l.unit},
            {QStringLiteral("quantity"), l.quantity},
            {QStringLiteral("delivered"), l.delivered},
            {QStringLiteral("unitPrice"), l.unitPrice},
            {QStringLiteral("vatRate"), l.vatRate},
            {QStringLiteral("discounts"),
             QJsonArray{l.discounts[0], l.discounts[1], l.discounts[2], l.discounts[3]}},
            {QStringLiteral("amount"), l.amount},
            {QStringLiteral("netAmount"), l.netAmount},
            {QStringLiteral("vatAmount"), l.vatAmount},
        });
    }
    // The customer's identity and address, and below them the delivery choices, are nested
    // objects, so the top level holds only the order's own fields.
    const QJsonObject customer{
        {QStringLiteral("carino"), order.carino},
        {QStringLiteral("code"), order.customerCode},
        {QStringLiteral("name"), order.customerName},
        {QStringLiteral("taxOffice"), order.taxOffice},
        {QStringLiteral("taxNo"), order.taxNo},
        {QStringLiteral("address1"), order.address1},
        {QStringLiteral("address2"), order.address2},
        {QStringLiteral("district"), order.district},
        {QStringLiteral("city"), order.city},
        {QStringLiteral("phone"), order.phone},
        {QStringLiteral("email"), order.email},
    };
    const QJsonObject delivery{
        {QStringLiteral("type"), order.deliveryType},
        {QStringLiteral("cargoType"), order.cargoType},
        {QStringLiteral("cargoCompany"), order.cargoCompany},
        {QStringLiteral("tracking"), order.tracking},
    };
    // createdAt is always a string, empty when the moment is invalid, while takenOverAt is JSON
    // null until the order has been taken over, so a reader can test it for null; status carries
    // the stable name and statusText the text from orderStateText.
    return QJsonObject{
        {QStringLiteral("position"), order.position},
        {QStringLiteral("orderNo"), order.orderNo},
        {QStringLiteral("createdAt"), stamp(order.createdAt)},
        {QStringLiteral("status"), orderStateName(order.state)},
        {QStringLiteral("statusText"), orderStateText(order.state)},
        {QStringLiteral("takenOverAt"),
         order.takenOverAt.isValid() ? QJsonValue(stamp(order.takenOverAt)) : QJsonValue()},
        {QStringLiteral("message"), order.message},
        {QStringLiteral("placedBy"), order.placedBy},
        {QStringLiteral("currency"), order.currency},
        {QStringLiteral("amount"), order.amount},
        {QStringLiteral("netAmount"), order.netAmount},
        {QStringLiteral("vatAmount"), order.vatAmount},
        {QStringLiteral("customer"), customer},
        {QStringLiteral("delivery"), delivery},
        {QStringLiteral("lines"), lines},
    };
}

} // namespace Mervak::Server
