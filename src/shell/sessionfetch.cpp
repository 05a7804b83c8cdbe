// SPDX-License-Identifier: LicenseRef-Mervak
#include "shell/sessionfetch.h"

#include "common/machineidentity.h"
#include "common/remotecall.h"
#include "common/version.h"
#include "remote/remoteerror.h"

namespace Mervak {

SessionFetchResult fetchSession(ServerConnection *connection, const SessionFetchInput &input)
{
    SessionFetchResult result;
    if (!connection)
        return result;
    try {
        bool found = false;
        const bool opened = RemoteCall::run(
            *connection, nullptr, 0,
            [&](ServerMethodsClient &client, SessionCopy &) {
                if (const std::unique_ptr<TSonucBilgisi> record = client.BuyukGetir(
                        input.computerId)) {
                    result.session.copyFrom(*record);
                    found = true;
                }
                const TSonucBilgisi &s = result.session;
                // An unknown computer gets the request form, another version the update:
                // neither has anything to sign in to.
                if (!found || !s.Varmi() || s.Version() != ClientVersion)
                    return;
                connection->signIn(input.computerId, input.userName, input.password);
                result.sessionToken = connection->sessionToken();
            },
            RemoteCall::Use::Itself);
        result.identityRefused = !opened && connection->identityRefused();
        if (!opened || !found)
            return result;
    } catch (const TransportError &) {
        return result;
    } catch (const RemoteError &e) {
        // The look-up is refused too once this address has failed too often.
        result.refusal = e.message();
        return result;
    } catch (const std::exception &) {
        return result;
    }

    TSonucBilgisi &s = result.session;
    s.setBilgiSayarAdi(localComputerName());
    s.setBilgisayarKullanici(localUserName());
    s.setIcip(localIpAddress());
    s.setBILGISAYARID(thisComputerId());
    // The address is asked once more; when the service does not answer this time, the one
    // found a moment ago stands, so that a signed-in user is not turned away for an empty
    // address.
    const QString again = fetchPublicAddress(input.addressRequest).trimmed();
    s.setDisip(again.isEmpty() ? input.publicAddress : again);
    result.ok = true;
    return result;
}

} // namespace Mervak
