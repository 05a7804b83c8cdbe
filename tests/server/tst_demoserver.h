// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "servercalls.h"
#include "support/testserver.h"

#include <QObject>
#include <QTemporaryDir>

// Qt Test runs these private slots in declaration order, calling initTestCase before all others
// and cleanupTestCase after them, and each slot ending in _data supplies the rows for the slot of
// the same name.
class TestDemoServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void demoUsersOfEveryType_data();
    void demoUsersOfEveryType();
    void numbersAgreeAcrossMethods();
    void ordersInEveryState();
    void picturesAndBanners();
    void announcementsAndAdverts();
    void webPages();
    void cardPaymentPage();
    void cardPaymentPageWithoutProvider();
    void requestForm();
    void generatorIsDeterministic();

private:
    QTemporaryDir m_dir;
    QString m_db;
    Mervak::Test::TestServer m_server;
};
