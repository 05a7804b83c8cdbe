// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "servercalls.h"
#include "support/testserver.h"

#include <QObject>
#include <QTemporaryDir>

// One QTest suite whose cases all talk to the single server in m_server. initTestCase starts it on
// a database created inside m_dir, and cleanupTestCase stops it, so every case sees the changes of
// those run before it.
class TestCredentials : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void noAnswerCarriesAPassword_data();
    void noAnswerCarriesAPassword();
    void signInAfterEachChange_data();
    void signInAfterEachChange();
    void oneTimePasswordsAreLimited();
    void migrationHashesClearPasswords();
    void deactivationEndsOpenSessions_data();
    void deactivationEndsOpenSessions();

private:
    // Runs the server executable on m_db as an administrator command, with input fed to it, and
    // returns its output. A nonzero exit code only logs a warning, so each caller checks the
    // output itself.
    QString admin(const QStringList &arguments, const QByteArray &input = {});

    QTemporaryDir m_dir;
    QString m_db;
    Mervak::Test::TestServer m_server;
};
