// SPDX-License-Identifier: LicenseRef-Mervak
#include "support/installerruns.h"

#include <QFile>

namespace Mervak::Test {

namespace {
const char *const LogVariable = "MERVAK_DEMO_INSTALLER_LOG";
}

InstallerRuns::InstallerRuns(const QString &logPath)
    : m_logPath(logPath)
{
    // Set before clear so installers started from now on inherit the variable and write to this
    // log.
    qputenv(LogVariable, QFile::encodeName(logPath));
    clear();
}

InstallerRuns::~InstallerRuns()
{
    qunsetenv(LogVariable);
}

void InstallerRuns::clear()
{
    // Removing the file empties runs(), since an absent log reads as no runs.
    QFile::remove(m_logPath);
}

QList<QStringList> InstallerRuns::runs() const
{
    QFile log(m_logPath);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = log.readAll().split('\n');
    // Example: "a\tb\nc" becomes the single run a, b; the unfinished c is dropped.
    lines.removeLast(); // after the last line end: nothing, or a line still being written
    QList<QStringList> runs;
    for (const QByteArray &line : std::as_const(lines)) {
        if (!line.isEmpty())
            runs << QString::fromLocal8Bit(line).split(QLatin1Char('\t'));
    }
    return runs;
}

} // namespace Mervak::Test
