// SPDX-License-Identifier: LicenseRef-Mervak
#include "common/systempaths.h"

#include "common/machineidentity.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Mervak {

QString settingsFolder()
{
#ifdef Q_OS_WIN
    const QString base = qEnvironmentVariable("APPDATA"); // the roaming application data
#else
    // When both XDG_CONFIG_HOME and the home path are empty, base stays empty and the result is a
    // top-level "/mervak".
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() && !QDir::homePath().isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
#endif
    // QDir::separator() is the native separator, a backslash on Windows and "/" elsewhere.
    const QString folder = base + QDir::separator() + QStringLiteral("mervak");
    QDir().mkpath(folder);
    return folder;
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString findChromePath()
{
#ifdef Q_OS_WIN
    // Candidates are probed in this order and the first that is an existing regular file wins; the
    // last one is a per-user install path built from localUserName().
    const QStringList candidates = {
        QStringLiteral("C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe"),
        QStringLiteral("C:\\Program Files (x86)\\Google\\Application\\chrome.exe"),
        QStringLiteral("C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"),
        QStringLiteral("C:\\Program Files\\Google\\Chrome\\chrome.exe"),
        QStringLiteral("C:\\Users\\") + localUserName()
            + QStringLiteral("\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe"),
    };
    for (const QString &path : candidates) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
#else
    // Elsewhere each name is looked up on PATH with findExecutable, in this order, so the
    // google-chrome names are preferred over the chromium ones.
    for (const char *name :
         {"google-chrome", "google-chrome-stable", "chromium", "chromium-browser"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
#endif
}

int internetExplorerVersion()
{
#ifdef Q_OS_WIN
    // The path under "Program Files (x86)" is tried first, then the one under "Program Files";
    // when neither file exists the result is 0.
    QString path = QStringLiteral("C:\\Program Files (x86)\\Internet Explorer\\IEXPLORE.EXE");
    if (!QFileInfo::exists(path))
        path = QStringLiteral("C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE");
    if (!QFileInfo::exists(path))
        return 0;
    const std::wstring wpath = path.toStdWString();
    DWORD handle = 0;
    // GetFileVersionInfoSizeW gives the buffer size the version resource needs; 0 means the file
    // has no resource or could not be read, and that also yields 0.
    const DWORD size = GetFileVersionInfoSizeW(wpath.c_str(), &handle);
    if (size == 0)
        return 0;
    QByteArray data(int(size), '\0');
    if (!GetFileVersionInfoW(wpath.c_str(), 0, size, data.data()))
        return 0;
    VS_FIXEDFILEINFO *info = nullptr;
    UINT len = 0;
    // In C++ L"\\" is a single backslash, the query for the root block, which is the
    // VS_FIXEDFILEINFO structure.
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&info), &len) || !info)
        return 0;
    // The major version is the high word of dwFileVersionMS: file version 11.0.x.y has
    // dwFileVersionMS 0x000B0000 and gives 11.
    return int(HIWORD(info->dwFileVersionMS));
#else
    return 0;
#endif
}

} // namespace Mervak
