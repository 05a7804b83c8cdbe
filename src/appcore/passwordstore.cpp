// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/passwordstore.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#ifdef MERVAK_HAVE_QTKEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace Mervak {

namespace {

#ifdef MERVAK_HAVE_QTKEYCHAIN

// The entries of this program in the keyring are filed under this service name.
const char ServiceName[] = "Mervak B2B";

// The job's error decides the status. Only a job without error carries the password, and its error
// text is cleared. Any error other than not-found, no-backend or not-implemented counts as Failed
// and keeps the keyring's text.
PasswordStore::Result resultOf(const QKeychain::Job &job, const QString &password)
{
    PasswordStore::Result result;
    result.error = job.errorString();
    switch (job.error()) {
    case QKeychain::NoError:
        result.status = PasswordStore::Status::Ok;
        result.password = password;
        result.error.clear();
        break;
    case QKeychain::EntryNotFound:
        result.status = PasswordStore::Status::NotFound;
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        result.status = PasswordStore::Status::Unavailable;
        break;
    default:
        result.status = PasswordStore::Status::Failed;
        break;
    }
    return result;
}

// Each call builds a fresh QtKeychain job under the program's service name.
class KeyringPasswordStore final : public PasswordStore
{
public:
    void read(const QString &key, QObject *context, Done done) override
    {
        auto *job = new QKeychain::ReadPasswordJob(QString::fromLatin1(ServiceName));
        run(job, key, context, std::move(done), true);
    }

    void write(const QString &key, const QString &password, QObject *context, Done done) override
    {
        auto *job = new QKeychain::WritePasswordJob(QString::fromLatin1(ServiceName));
        job->setTextData(password);
        run(job, key, context, std::move(done), false);
    }

    void remove(const QString &key, QObject *context, Done done) override
    {
        auto *job = new QKeychain::DeletePasswordJob(QString::fromLatin1(ServiceName));
        run(job, key, context, std::move(done), false);
    }

private:
    // reads tells the finished handler to take the password text from the read job; write and
    // remove answer with an empty password.
    static void run(QKeychain::Job *job, const QString &key, QObject *context, Done done, bool reads)
    {
        // Never a plain-text file in place of the keyring.
        job->setInsecureFallback(false);
        // The job deletes itself once it has finished.
        job->setAutoDelete(true);
        job->setKey(key);
        // The job's signal goes to context when one is given, so destroying context first drops
        // the answer. Without one, the job itself receives it. An empty done is ignored.
        QObject::connect(job, &QKeychain::Job::finished, context ? context : job,
                         [done = std::move(done), reads](QKeychain::Job *finished) {
                             if (!done)
                                 return;
                             const QString password
                                 = reads ? static_cast<QKeychain::ReadPasswordJob *>(finished)
                                               ->textData()
                                         : QString();
                             done(resultOf(*finished, password));
                         });
        // Started only after the connection is made, so the finished signal cannot be missed.
        job->start();
    }
};

#else

// Used when the build has no QtKeychain: every call answers Unavailable.
class NoKeyringPasswordStore final : public PasswordStore
{
public:
    void read(const QString &, QObject *context, Done done) override { answer(context, done); }
    void write(const QString &, const QString &, QObject *context, Done done) override
    {
        answer(context, done);
    }
    void remove(const QString &, QObject *context, Done done) override { answer(context, done); }

private:
    // The queued invocation sends the answer after the call returns, through context or, without
    // one, the application object. An empty done sends nothing.
    static void answer(QObject *context, const Done &done)
    {
        if (!done)
            return;
        QMetaObject::invokeMethod(
            context ? context : QCoreApplication::instance(),
            [done] {
                PasswordStore::Result result;
                result.status = PasswordStore::Status::Unavailable;
                result.error = QStringLiteral("Bu derlemede anahtarlık desteği yok");
                done(result);
            },
            Qt::QueuedConnection);
    }
};

#endif

// Holds the program's store for the whole run; empty until first use or a test's setPasswordStore.
std::unique_ptr<PasswordStore> &installed()
{
    static std::unique_ptr<PasswordStore> store;
    return store;
}

} // namespace

std::unique_ptr<PasswordStore> createKeyringPasswordStore()
{
#ifdef MERVAK_HAVE_QTKEYCHAIN
    return std::make_unique<KeyringPasswordStore>();
#else
    return std::make_unique<NoKeyringPasswordStore>();
#endif
}

PasswordStore &passwordStore()
{
    std::unique_ptr<PasswordStore> &store = installed();
    // Made lazily, so after setPasswordStore(nullptr) the next call builds the keyring store
    // again.
    if (!store)
        store = createKeyringPasswordStore();
    return *store;
}

void setPasswordStore(std::unique_ptr<PasswordStore> store)
{
    // The store held before is destroyed by this assignment.
    installed() = std::move(store);
}

} // namespace Mervak
