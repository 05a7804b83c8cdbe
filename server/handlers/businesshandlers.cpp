// SPDX-License-Identifier: LicenseRef-Mervak
#include "handlers/handlers_p.h"

#include "remote/servermethods.h"

namespace Mervak::Server {

int reachableCustomer(Business &business, const MethodArgs &args, QStringView name)
{
    // requireCustomer throws when the customer is out of reach, so the number is returned only
    // after the check has passed.
    const int carino = args.integer(name);
    Scope(business, args).requireCustomer(carino);
    return carino;
}

std::vector<NamedHandler> businessHandlers(Business &business)
{
    std::vector<NamedHandler> handlers;
    // All four tables are walked in order, and every entry becomes one named handler.
    for (const auto tableOf : {catalogueMethods, orderMethods, accountMethods, promotionMethods}) {
        for (const MethodEntry &entry : tableOf()) {
            // The assertion only fires in debug builds; a release build registers any name.
            Q_ASSERT_X(ServerMethods::find(QString::fromLatin1(entry.method)), "businessHandlers",
                       entry.method);
            // Refusals of the store become error replies.
            handlers.push_back({QString::fromLatin1(entry.method),
                                [&business, function = entry.function](const Wire::Request &request,
                                                                       Wire::ReplyWriter &reply) {
                                    try {
                                        function(business, MethodArgs(request), reply);
                                    } catch (const StoreError &error) {
                                        // Only StoreError is converted, keeping its text for the
                                        // client. Other exceptions pass through unchanged.
                                        throw RemoteError(error.text());
                                    }
                                }});
        }
    }
    return handlers;
}

} // namespace Mervak::Server
