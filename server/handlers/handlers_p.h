// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

// Shared by the handler source files only.

#include "handlers/access.h"
#include "handlers/business.h"
#include "handlers/businesshandlers.h"
#include "handlers/methodargs.h"
#include "remote/remoteerror.h"
#include "store/store.h"

#include <span>

namespace Mervak::Server {

// The handler of one method: decodes the call, asks the store and writes the reply.
using MethodFunction = void (*)(Business &business, const MethodArgs &args,
                                Wire::ReplyWriter &reply);

// One line of a handler table; variants of a method have a line each, with one function.
struct MethodEntry
{
    const char *method;
    MethodFunction function;
};

std::span<const MethodEntry> catalogueMethods();
std::span<const MethodEntry> orderMethods();
std::span<const MethodEntry> accountMethods();
std::span<const MethodEntry> promotionMethods();

// A customer number of a call, which must be within the caller's reach.
int reachableCustomer(Business &business, const MethodArgs &args, QStringView name);

} // namespace Mervak::Server
