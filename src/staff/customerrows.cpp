// SPDX-License-Identifier: LicenseRef-Mervak
#include "staff/customerrows.h"

#include "widgets/gridcolumn.h"

namespace Mervak {

// Copies one customer-list grid row into a CustomerRow, field by field, using the server's column
// names from CustomerField. The customer number is read as an integer and narrowed to int, and the
// balance is read as a double. Every other field is taken as its displayed text, due days and
// discount included.
CustomerRow readCustomerRow(const GridRow &row)
{
    using namespace CustomerField;
    CustomerRow c;
    c.customerNo = int(row.intValue(CustomerNo));
    c.code = row.text(Code);
    c.name = row.text(Name);
    c.representative = row.text(Representative);
    c.contact = row.text(Contact);
    c.specialCode = row.text(SpecialCode);
    c.mainGroup = row.text(MainGroup);
    c.subGroup = row.text(SubGroup);
    c.address1 = row.text(Address1);
    c.address2 = row.text(Address2);
    c.district = row.text(District);
    c.city = row.text(City);
    c.taxOffice = row.text(TaxOffice);
    c.taxNo = row.text(TaxNo);
    c.phone1 = row.text(Phone1);
    c.phone2 = row.text(Phone2);
    c.fax1 = row.text(Fax1);
    c.fax2 = row.text(Fax2);
    c.mobile = row.text(Mobile);
    c.email = row.text(Email);
    c.balance = row.doubleValue(Balance);
    c.balanceSide = row.text(BalanceSide);
    c.dueDays = row.text(DueDays);
    c.discount = row.text(Discount);
    return c;
}

} // namespace Mervak
