// SPDX-License-Identifier: LicenseRef-Mervak
#include "store/pricing.h"

#include "remote/displayformat.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace Mervak::Server {

namespace {

// Whole rates print as integers ("10"); others go through the Turkish locale with two decimals and
// lose trailing zeros, so 2.5 becomes "2,50" and then "2,5". A rate rounding to a whole number,
// such as 4.999, shows "5".
QString rateText(double rate)
{
    // Rates are whole numbers in practice; a fraction shows with the Turkish comma.
    const double rounded = roundDecimal(rate, 2);
    if (rounded == std::trunc(rounded))
        return QString::number(qint64(rounded));
    return QLocale(QLocale::Turkish, QLocale::Turkey)
        .toString(rounded, 'f', 2)
        .remove(QRegularExpression(QStringLiteral("0+$")));
}

} // namespace

double cents(double value)
{
    return roundDecimal(value, 2);
}

// The rates compound on the remaining price and only the end result is rounded: 100 with 30, 5, 0
// and 2 goes 70, 66.5, 65.17, a total of 34.83 per cent rather than 37.
double netUnitPrice(double unitPrice, const Discounts &rates)
{
    double net = unitPrice;
    for (const double rate : rates)
        net *= 1.0 - rate / 100.0;
    return cents(net);
}

QString discountText(const Discounts &rates)
{
    QStringList parts;
    for (const double rate : rates) {
        if (rate != 0)
            parts << rateText(rate);
    }
    return parts.isEmpty() ? QStringLiteral("0") : parts.join(u'+');
}

LineAmounts lineAmounts(double quantity, double unitPrice, const Discounts &rates, double vatRate)
{
    LineAmounts a;
    // The discount is the difference of two rounded amounts, so amount equals net amount plus
    // discount to the cent. For 3 at 100 with 30+5+2 and 20 per cent VAT: 300, net 195.51,
    // discount 104.49, VAT 39.10, total 234.61.
    a.amount = cents(quantity * unitPrice);
    a.netUnitPrice = netUnitPrice(unitPrice, rates);
    a.netAmount = cents(quantity * a.netUnitPrice);
    a.discountAmount = cents(a.amount - a.netAmount);
    a.vatAmount = cents(a.netAmount * vatRate / 100.0);
    a.totalWithVat = cents(a.netAmount + a.vatAmount);
    return a;
}

ItemPrice priceItem(const ItemPriceInput &item, const PriceTerms &terms)
{
    ItemPrice p = priceItemAmounts(item, terms);
    p.text = priceText(p, terms);
    return p;
}

ItemPrice priceItemAmounts(const ItemPriceInput &item, const PriceTerms &terms)
{
    ItemPrice p;
    p.listPrice = cents(item.listPrice);
    // A campaign needs both the flag and a positive price; then the customer, brand and item
    // discounts are zero and only the cash discount remains.
    p.campaign = item.campaignActive && item.campaignPrice > 0;
    if (p.campaign) {
        p.campaignPrice = cents(item.campaignPrice);
        p.unitPrice = p.campaignPrice;
        p.rates = {0, 0, 0, terms.cashDiscount};
    } else {
        p.unitPrice = p.listPrice;
        p.rates = {terms.customerDiscount, terms.brandDiscount, item.itemDiscount,
                   terms.cashDiscount};
    }
    p.netPrice = netUnitPrice(p.unitPrice, p.rates);
    p.priceWithVat = cents(p.netPrice * (1.0 + item.vatRate / 100.0));
    p.totalRate = p.listPrice > 0 ? roundDecimal((1.0 - p.netPrice / p.listPrice) * 100.0, 2) : 0.0;
    return p;
}

QString priceText(const ItemPrice &p, const PriceTerms &terms)
{
    if (!p.campaign)
        return discountText(p.rates);
    // The campaign's saving against the list price, then the cash discount if any.
    QString text = u'%' + rateText(campaignSaving(p));
    if (terms.cashDiscount != 0)
        text += u'+' + rateText(terms.cashDiscount);
    return text;
}

double campaignSaving(const ItemPrice &p)
{
    return p.listPrice > 0 ? std::round((1.0 - p.campaignPrice / p.listPrice) * 100.0) : 0.0;
}

} // namespace Mervak::Server
