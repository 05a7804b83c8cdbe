// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

namespace Mervak::Server {

/*!
    Passwords are kept only as Argon2id hashes (libsodium's string form, which carries its own
    salt and cost). The cost is chosen so that one sign-in costs well under 100 ms of one core
    (bench_signin measures it): slow enough to make a stolen table expensive to guess, fast
    enough for a morning when every dealer signs in at once.
*/
namespace PasswordHash {

inline constexpr unsigned long long OpsLimit = 3;
inline constexpr std::size_t MemLimit = 19u * 1024u * 1024u; // 19 MiB

// A new hash of \a password with a fresh salt; throws std::runtime_error when the memory for
// the hash cannot be had.
QString hash(const QString &password);
// Whether \a password is the one \a stored was made of. Takes as long for a wrong password as
// for the right one; a stored text that is not a hash never matches.
bool verify(const QString &stored, const QString &password);
// The stored hash was made with a lower cost than today's (or another algorithm).
bool needsRehash(const QString &stored);
// The stored text is a hash of this kind, not a password left in clear by an older version.
bool isHash(const QString &stored);
// Burns the time of one verification: a sign-in for a name that does not exist must not be
// told apart by how fast it is refused.
void verifyNothing(const QString &password);

// A new random password that reads and types well: \a length characters from lower-case
// letters and digits without the ones easily mistaken for another (0/o, 1/l/i).
QString readable(int length = 12);

} // namespace PasswordHash

} // namespace Mervak::Server
