// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "framework/accesscontrol.h"
#include "store/store.h"

#include <QString>

namespace Mervak::Server {

class Business;
class MethodArgs;

/*!
    The sign-in of the business: a registered, active computer, the active user bound to it
    and that user's password. Failed attempts count by address; after too many the address
    waits, whatever it sends.
*/
class BusinessAccess final : public AccessControl
{
public:
    explicit BusinessAccess(Business &business)
        : m_business(business)
    {}

    bool isPublic(const MethodInfo &method) const override;
    int signIn(const Wire::SignIn &signIn, const QString &address) override;
    bool endsSession(const MethodInfo &method) const override;
    bool stillAllowed(const Wire::Caller &caller) override;
    void noteRefusedSignIn(const QString &address) override;

private:
    Business &m_business;
};

// Refuses an address that has failed too often (RemoteError with the waiting time).
void checkAttemptsLeft(Business &business, const QString &address);

/*!
    What one call may touch, derived from the user its session proved: a dealer only its
    own customer, a sales representative the customers assigned to his representative
    number, a sales manager all; staff-only work only for staff. Every check refuses with a
    Turkish RemoteError before anything was changed.

    On a server that takes calls without a session (the protocol's test methods) the scope
    is unrestricted and the numbers the caller claims stand.
*/
class Scope
{
public:
    Scope(Business &business, const MethodArgs &args);

    const UserInfo &user() const { return m_user; }
    bool unrestricted() const { return m_unrestricted; }

    void requireStaff() const;
    void requireCustomer(int carino) const;
    // The customer of a numbered record, which must be within reach; a number that does
    // not exist passes, for the store to answer as it does.
    void requireRecord(CustomerRecord kind, int number) const;
    // A user number the client sends (verenid, idno, FSirano) must be the caller's own;
    // returns the number to act as.
    int actingUser(int claimed) const;
    // A session record: its user must be the caller and its customer within reach;
    // returns the customer.
    int sessionCustomer(const TSonucBilgisi &session) const;
    // The user the store's staff lists and reports work for.
    UserInfo listUser(const TSonucBilgisi *claimed) const;

private:
    bool reaches(int carino) const;

    Business &m_business;
    UserInfo m_user;
    bool m_unrestricted = false;
};

} // namespace Mervak::Server
