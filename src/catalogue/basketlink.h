// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <functional>

class QObject;

namespace Mervak {

class DataSet;

/*!
    What the item entry needs of the basket page: its data set and its load. The basket page
    implements it, so the catalogue does not depend on the orders folder.
*/
class BasketLink
{
public:
    virtual ~BasketLink() = default;

    // Runs \a then with the basket data set `basket` once no load is filling it: at once when
    // none runs, else when the running load (and one queued behind it) has finished. Dropped
    // when \a context is gone by then.
    virtual void whenBasketSettled(QObject *context, std::function<void(DataSet *basket)> then) = 0;
    // Loads the basket from the server; \a then runs once it has settled, with false when it
    // could not be loaded.
    virtual void loadBasket(QObject *context, std::function<void(bool loaded)> then = {}) = 0;
};

} // namespace Mervak
