// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace Mervak {

/*!
    Where "Beni hatırla" keeps the password: the desktop's keyring (the Secret Service on
    Linux, the credential store on Windows), never a file. Every answer comes later, on the
    user-interface thread, never inside the call itself; it is dropped when \\a context is
    gone (no context: it always comes). Use it on the user-interface thread.
*/
class PasswordStore
{
public:
    enum class Status {
        Ok,
        NotFound,    // nothing kept under the key
        Unavailable, // no keyring service runs on this desktop
        Failed       // the keyring refused or broke; error says why
    };
    struct Result
    {
        Status status = Status::Failed;
        QString password; // read: what was kept
        QString error;    // the keyring's own text, for "Ayrıntılar"
    };
    using Done = std::function<void(const Result &)>;

    virtual ~PasswordStore() = default;
    virtual void read(const QString &key, QObject *context, Done done) = 0;
    virtual void write(const QString &key, const QString &password, QObject *context, Done done) = 0;
    virtual void remove(const QString &key, QObject *context, Done done) = 0;
};

// The desktop's keyring through QtKeychain; without QtKeychain in the build, a store that
// answers Unavailable to everything.
std::unique_ptr<PasswordStore> createKeyringPasswordStore();

// The store the program uses: the keyring unless a test put another in.
PasswordStore &passwordStore();
// The key under which "Beni hatırla" keeps the signed-in user's password.
inline constexpr char SignInPasswordKey[] = "sifre";
// Tests put a store of their own in; nullptr brings the keyring back.
void setPasswordStore(std::unique_ptr<PasswordStore> store);

} // namespace Mervak
