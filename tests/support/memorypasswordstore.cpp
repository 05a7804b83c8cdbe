// SPDX-License-Identifier: LicenseRef-Mervak
#include "support/memorypasswordstore.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace Mervak::Test {

namespace {

// Delivers the result through the event loop, after the call has returned, as an asynchronous
// keyring would. With no context the application object carries the call, and with an empty
// callback nothing is sent.
void answer(QObject *context, const PasswordStore::Done &done, const PasswordStore::Result &result)
{
    if (!done)
        return;
    QMetaObject::invokeMethod(
        context ? context : QCoreApplication::instance(), [done, result] { done(result); },
        Qt::QueuedConnection);
}

PasswordStore::Result unavailable()
{
    PasswordStore::Result r;
    r.status = PasswordStore::Status::Unavailable;
    r.error = QStringLiteral("No keychain service available");
    return r;
}

} // namespace

void MemoryPasswordStore::read(const QString &key, QObject *context, Done done)
{
    if (!available)
        return answer(context, done, unavailable());
    Result r;
    // A missing key gives NotFound with an empty password, because value() of an absent key
    // returns a default-constructed string.
    r.status = entries.contains(key) ? Status::Ok : Status::NotFound;
    r.password = entries.value(key);
    answer(context, done, r);
}

void MemoryPasswordStore::write(const QString &key, const QString &password, QObject *context,
                                Done done)
{
    if (!available)
        return answer(context, done, unavailable());
    entries.insert(key, password);
    answer(context, done, Result{Status::Ok, {}, {}});
}

void MemoryPasswordStore::remove(const QString &key, QObject *context, Done done)
{
    if (!available)
        return answer(context, done, unavailable());
    Result r;
    // QMap::remove returns how many entries it removed, so removing an absent key reports
    // NotFound.
    r.status = entries.remove(key) > 0 ? Status::Ok : Status::NotFound;
    answer(context, done, r);
}

} // namespace Mervak::Test
