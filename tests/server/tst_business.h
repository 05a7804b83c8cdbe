// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "servercalls.h"
#include "support/testserver.h"

#include <QObject>
#include <QTemporaryDir>

// Qt Test case for the server's business calls. Qt Test runs the private slots in the order they
// are declared, with initTestCase first and cleanupTestCase last. Each slot ending in _data fills
// a table, and its namesake runs once for each row of that table. The directory, database path and
// both TestServer members are shared by every slot for the whole run.
class TestBusiness : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void everyMethodHasAHandler();
    void pricesAndDiscounts_data();
    void pricesAndDiscounts();
    void fieldClasses_data();
    void fieldClasses();
    void basketAmounts();
    void staffDiscountsByMethod_data();
    void staffDiscountsByMethod();
    void orderMovesExactlyTheTickedLines();
    void failedOrderStoresNothing();
    void balanceChanges();
    void statementAndDocuments();
    void userLookup_data();
    void userLookup();
    void reportsArePdfs_data();
    void reportsArePdfs();
    void tabularReports();
    void concurrentBasketsLoseNothing();
    void badInputIsRefused_data();
    void badInputIsRefused();
    void mailGoesToTheOutbox();
    void logHoldsNoPassword();
    void customersByState();
    void administrationCommands();
    void generatedKeysFollowGivenOnes();

private:
    // QTemporaryDir removes itself and everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_db;
    Mervak::Test::TestServer m_server;
    Mervak::Test::TestServer m_demoServer;
};
