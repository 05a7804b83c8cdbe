// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "appcore/passwordstore.h"

#include <QMap>
#include <QString>

namespace Mervak::Test {

/*!
    The keyring as the tests have it: entries in memory, answers on the next turn of the
    event loop like a real keyring's. With available false it behaves as a desktop where no
    keyring service runs.
*/
class MemoryPasswordStore final : public PasswordStore
{
public:
    void read(const QString &key, QObject *context, Done done) override;
    void write(const QString &key, const QString &password, QObject *context, Done done) override;
    void remove(const QString &key, QObject *context, Done done) override;

    bool available = true;
    QMap<QString, QString> entries;
};

} // namespace Mervak::Test
