// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Mervak::Test {

/*!
    The runs of the reference server's demo installer, which the self-update really starts:
    while one lives, every run writes its program path and arguments to a log the test
    reads here (through MERVAK_DEMO_INSTALLER_LOG, which the started installer inherits).
*/
class InstallerRuns
{
public:
    explicit InstallerRuns(const QString &logPath);
    ~InstallerRuns();
    InstallerRuns(const InstallerRuns &) = delete;
    InstallerRuns &operator=(const InstallerRuns &) = delete;

    // Forgets the runs so far.
    void clear();
    // One entry a run: the program, then its arguments.
    QList<QStringList> runs() const;

private:
    QString m_logPath;
};

} // namespace Mervak::Test
