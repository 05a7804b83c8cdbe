// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "servercalls.h"
#include "support/testserver.h"

#include <QObject>
#include <QTemporaryDir>

class TestAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void callsNeedASession_data();
    void callsNeedASession();
    void signInChecksEverything_data();
    void signInChecksEverything();
    void forgedNumbersAreRefused_data();
    void forgedNumbersAreRefused();
    void ownDataStaysReachable();
    void representativeSeesOnlyHisCustomers();
    void signOutEndsTheSession();
    void failedAttemptsAreLimitedByAddress();
    void idleSessionsExpire();

private:
    // Everything the server keeps of the victim customer, read as the sales manager.
    QString victimState();

    QTemporaryDir m_dir;
    QString m_db;
    Mervak::Test::TestServer m_server;
    QString m_managerToken;
    int m_managerId = 0;
    int m_victimUserId = 0;
    int m_repId = 0;
    // Records of customer 2002 (representative 2), the victim of the forged calls.
    int m_basketLine = 0;
    int m_order = 0;
    int m_balanceBasketLine = 0;
    int m_balanceOrderLine = 0;
    int m_invoice = 0;
    int m_cardMovement = 0;
    int m_receipt = 0;
};
