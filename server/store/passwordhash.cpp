// SPDX-License-Identifier: LicenseRef-Mervak
#include "store/passwordhash.h"

#include <sodium.h>

#include <stdexcept>

namespace Mervak::Server::PasswordHash {

namespace {

void initialise()
{
    // sodium_init runs once, on the first call from any thread, through the static's
    // initialisation; its result is kept, so after a failure every later call throws again instead
    // of retrying. A return of 1 (already initialised) counts as ready like 0.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

const char kPrefix[] = "$argon2id$";

} // namespace

QString hash(const QString &password)
{
    initialise();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The output is libsodium's NUL-terminated ASCII string form holding algorithm, costs and
    // salt; any non-zero return is reported as lack of memory.
    if (crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), OpsLimit, MemLimit,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verify(const QString &stored, const QString &password)
{
    // Stored text that is not a hash is refused even when it equals the password, after the same
    // time a real check takes.
    if (!isHash(stored)) {
        verifyNothing(password);
        return false;
    }
    initialise();
    const QByteArray hashText = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), utf8.constData(), quint64(utf8.size()))
           == 0;
}

bool needsRehash(const QString &stored)
{
    if (!isHash(stored))
        return true;
    initialise();
    const QByteArray hashText = stored.toLatin1();
    // A non-zero result covers both a hash made with other costs and one libsodium cannot read;
    // either way the caller is told to hash again.
    return crypto_pwhash_str_needs_rehash(hashText.constData(), OpsLimit, MemLimit) != 0;
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String(kPrefix)) && stored.size() < crypto_pwhash_STRBYTES;
}

void verifyNothing(const QString &password)
{
    static const QString dummy = hash(QStringLiteral("yok"));
    initialise();
    const QByteArray hashText = dummy.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    // Only the time spent counts: an unknown name takes as long as a known one.
    [[maybe_unused]] const int ignored = crypto_pwhash_str_verify(hashText.constData(),
                                                                  utf8.constData(),
                                                                  quint64(utf8.size()));
}

QString readable(int length)
{
    initialise();
    // 31 characters: sizeof counts the terminating NUL, which the index range excludes, and
    // randombytes_uniform draws evenly from 0 to 30.
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return text;
}

} // namespace Mervak::Server::PasswordHash
