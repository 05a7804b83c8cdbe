// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

namespace Mervak {

class GridRow;

// The fields of the customer lists that the program reads (the server's names; the list's
// grid shows more).
namespace CustomerField {
inline constexpr QLatin1StringView CustomerNo{"CARINO"};
inline constexpr QLatin1StringView Code{"CARIKOD"};
inline constexpr QLatin1StringView Name{"CARIADI"};
inline constexpr QLatin1StringView Representative{"SATICISI"};
inline constexpr QLatin1StringView Contact{"YETKILI"};
inline constexpr QLatin1StringView SpecialCode{"OZELKOD"};
inline constexpr QLatin1StringView MainGroup{"ANAGRUP"};
inline constexpr QLatin1StringView SubGroup{"ALTGRUP"};
inline constexpr QLatin1StringView Address1{"ADRES1"};
inline constexpr QLatin1StringView Address2{"ADRES2"};
inline constexpr QLatin1StringView District{"ILCE"};
inline constexpr QLatin1StringView City{"IL"};
inline constexpr QLatin1StringView TaxOffice{"VERGIDAIRESI"};
inline constexpr QLatin1StringView TaxNo{"VERGINO"};
inline constexpr QLatin1StringView Phone1{"TEL1"};
inline constexpr QLatin1StringView Phone2{"TEL2"};
inline constexpr QLatin1StringView Fax1{"FAX1"};
inline constexpr QLatin1StringView Fax2{"FAX2"};
inline constexpr QLatin1StringView Mobile{"GSM"};
inline constexpr QLatin1StringView Email{"EMAIL"};
inline constexpr QLatin1StringView Balance{"TLBAKIYE"};
inline constexpr QLatin1StringView BalanceSide{"DURUM"};
inline constexpr QLatin1StringView DueDays{"VADE"};
inline constexpr QLatin1StringView Discount{"INDIRIM"};
} // namespace CustomerField

// A customer as a row of the customer lists shows it: the texts as displayed.
struct CustomerRow
{
    int customerNo = 0;
    QString code;
    QString name;
    QString representative;
    QString contact;
    QString specialCode;
    QString mainGroup;
    QString subGroup;
    QString address1;
    QString address2;
    QString district;
    QString city;
    QString taxOffice;
    QString taxNo;
    QString phone1;
    QString phone2;
    QString fax1;
    QString fax2;
    QString mobile;
    QString email;
    double balance = 0.0;
    QString balanceSide;
    QString dueDays;
    QString discount;
};

// Zeros and empty texts for no row or a missing field.
CustomerRow readCustomerRow(const GridRow &row);

} // namespace Mervak
