// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace Mervak::Server {

class Store;

// The words and "--name value" options of one administration command.
struct FeedCommandArgs
{
    Store &store;
    const QHash<QString, QString> &options;
    const QStringList &words;
    QTextStream &out;
    QTextStream &err;
};

// orders-export, apikey-add, apikey-list and apikey-revoke; exit codes as runAdminCommand.
int ordersExport(const FeedCommandArgs &args);
int apiKeyAdd(const FeedCommandArgs &args);
int apiKeyList(const FeedCommandArgs &args);
int apiKeyRevoke(const FeedCommandArgs &args);

// The scopes a key may have.
QStringList apiKeyScopes();

} // namespace Mervak::Server
