// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "appcore/publicaddress.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"

#include <QString>

namespace Mervak {

struct SessionFetchInput
{
    QString computerId;
    QString publicAddress;               // found by the login's first phase
    PublicAddressRequest addressRequest; // for the second look-up
    QString userName;                    // as typed: the sign-in proves them to the server
    QString password;
};

struct SessionFetchResult
{
    bool ok = false;
    // The server's certificate was refused; the connect-check has told the user already.
    bool identityRefused = false;
    TSonucBilgisi session;
    QString sessionToken; // the server's session, when the sign-in was accepted
    // The server's reason when it refused the look-up or the sign-in: a wrong name or
    // password, an inactive user, too many failed attempts from this address.
    QString refusal;
};

/*!
    The login's session fetch, on a worker: BuyukGetir for the computer ID on \a connection,
    the worker's own clone, not open (none: nothing is fetched; silent connect-check), then the machine identity filled in.
    Any failure, a missing record included, answers ok = false; a refusal of the server
    also fills refusal.

    For a known computer on this version the same connection then signs in with the typed
    name and password. Only the server can tell whether they are right (it hands out no
    password): a session token is the answer yes, a refusal the answer no.
*/
SessionFetchResult fetchSession(ServerConnection *connection, const SessionFetchInput &input);

} // namespace Mervak
