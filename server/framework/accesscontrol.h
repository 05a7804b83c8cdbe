// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "remote/servermethods.h"
#include "remote/wirecodec.h"

#include <QString>

namespace Mervak::Server {

/*!
    Who may call: the business's answer to the framework. With an access control in the
    registry every call but the public ones must carry the token of a session that a
    successful sign-in opened; the handlers then find the proven user in the request's
    caller and decide what it may touch.
*/
class AccessControl
{
public:
    virtual ~AccessControl() = default;

    // Methods answered without a session: those the sign-in needs before the password is
    // checked, and those that do not touch anyone's data.
    virtual bool isPublic(const MethodInfo &method) const = 0;
    // Checks the computer ID, the user bound to it and the password; returns the user's
    // number or throws RemoteError with the Turkish reason. address: the caller's, for the
    // limit on failed attempts.
    virtual int signIn(const Wire::SignIn &signIn, const QString &address) = 0;
    // A sign-in the framework refused before asking signIn() (a name no computer or user
    // can have) counts as a failed attempt of the address; throws RemoteError with the
    // waiting time when the address has failed too often.
    virtual void noteRefusedSignIn(const QString &address) = 0;
    // A successful call of this method ends the caller's session (the sign-out).
    virtual bool endsSession(const MethodInfo &method) const = 0;
    // Whether the computer and user a session was opened for may still call: false once
    // either was deactivated (or the computer moved to another user) since the sign-in.
    virtual bool stillAllowed(const Wire::Caller &caller) = 0;
};

} // namespace Mervak::Server
