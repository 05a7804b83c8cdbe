// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "remote/servermethodsclient.h"
#include "remote/sessionrecords.h"

#include <functional>
#include <optional>

namespace Mervak {

class ServerConnection;

/*!
    The remote call sequence, the one way the program calls the server:
    1. copy the session record with copyFrom (when a session is given);
    2. pick the connection: the given one itself, or a clone of it that belongs to this
       call alone (Auto: a clone on worker threads, the connection itself on the
       user-interface thread);
    3. check-open it with connectCheck (run) or open it directly (runDirect);
    4. create a ServerMethodsClient on it;
    5. run the body, which calls the method(s) and consumes the results at once;
    6. free the client, close the connection, free the clone and an unused session copy,
       on every path.

    The body gets the client and the session copy (empty without a session). The copy is
    for one call: it is moved into the method that takes the session. A body that calls two
    such methods makes the second copy with copySession(). Failures of the call leave as
    RemoteError carrying the server's text, after everything was released.

    When the server refuses the body because the session lapsed (SessionExpiredError) on the
    user-interface thread, the session renewal set with setSessionRenewal() is asked for a new
    session token; with one, the body runs once more on the same connection, otherwise the
    refusal leaves as it came. On a worker the refusal always leaves as it came: a worker never
    waits for the user. The background load that ran it renews and runs its work again
    (loadInBackground).
*/
class RemoteCall
{
public:
    enum class Use { Auto, Itself, Clone };
    using Body = std::function<void(ServerMethodsClient &client, SessionCopy &sessionCopy)>;

    // False when connectCheck could not open the connection; nothing was called then.
    static bool run(ServerConnection &connection, const TSonucBilgisi *session, int reportFlag,
                    const Body &body, Use use = Use::Auto);
    // For the dialogs that open their connection without retries: a failure to open
    // throws like a failed call.
    static void runDirect(ServerConnection &connection, const TSonucBilgisi *session,
                          const Body &body, Use use = Use::Auto);

    static SessionCopy copySession(const TSonucBilgisi &session);

    /*!
        What renews a lapsed session: given the token the server refused, it hands \a answer
        the token to use from now on (a new one, or the one another call renewed meanwhile),
        or nothing when the user did not sign in again. The answer may come within the call,
        or later when another renewal is being asked for at the time. User-interface thread
        only; none set: no renewal.
    */
    using Answer = std::function<void(std::optional<QString> token)>;
    using SessionRenewal = std::function<void(const QString &refusedToken, Answer answer)>;
    static void setSessionRenewal(SessionRenewal renewal);
    // Asks the renewal set; false (and \a answer is not called) when there is none.
    static bool renewSession(const QString &refusedToken, Answer answer);
};

} // namespace Mervak
