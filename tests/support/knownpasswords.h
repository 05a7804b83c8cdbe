// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

namespace Mervak::Test {

/*!
    The server never tells a password, so the tests sign in with the ones they gave: the
    fixture's dealers "B<n>" have "S<n>", every other user of the fixtures and of the demo
    (DEMO, TEMSILCI, YONETICI, BAYI3, BAYI4) his own name, unless a test said otherwise with
    rememberPassword(). Safe from every thread.
*/
QString knownPassword(const QString &userName);
void rememberPassword(const QString &userName, const QString &password);

} // namespace Mervak::Test
