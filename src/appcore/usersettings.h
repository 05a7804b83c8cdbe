// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class QWidget;

namespace Mervak {

class DataGrid;

/*!
    What the program remembers for the signed-in user between sessions: the grids' layouts,
    the main window's place, the last delivery and cargo choice, the compact view. One INI
    file per user, settingsFolder()/users/<user>.ini (the name percent-encoded); the login's
    "ayar.ini" and the deployment files are apart. User-interface thread only.

    Until a user has signed in, reads answer the default and writes are dropped. Each write
    reaches the file at once: the program may end without unwinding.
*/
class UserSettings : public QObject
{
    Q_OBJECT

public:
    static UserSettings *instance();

    // Opens the file of \a userName (empty: none) and tells what remembers something
    // (signedIn) so that it takes its settings up.
    static void signIn(const QString &userName);
    static QString userName();
    static QString filePath(const QString &userName);

    static QVariant value(const QString &key, const QVariant &defaultValue = {});
    static void setValue(const QString &key, const QVariant &value);
    static void remove(const QString &key);
    static bool contains(const QString &key);

    // Writes what is still waiting (a grid's layout saves a moment after the last change);
    // the main window calls it when it closes.
    static void saveNow();

Q_SIGNALS:
    void signedIn();
    void saveRequested();

private:
    UserSettings() = default;
};

/*!
    Remembers \a grid's layout (DataGrid::saveState) for the user under \a key, for example
    "stockListPage/stockGrid": restored now when a user has signed in and at each sign-in,
    saved a moment after each change the user makes and at UserSettings::saveNow.
*/
void rememberGridLayout(DataGrid *grid, const QString &key);

/*!
    Puts \a window where the user left it (restoreGeometry, kept inside the available
    screen); false when nothing is stored, so the caller places it by default.
*/
bool restoreWindowGeometry(QWidget *window, const QString &key);
void saveWindowGeometry(const QWidget *window, const QString &key);

/*!
    The checked state of \a window's action named \a actionName: set from the stored value
    when there is one, stored whenever the user toggles it (not when code sets it, so the
    action's own default holds until then). Nothing without such an action.
*/
void rememberActionChecked(QWidget *window, const QString &actionName, const QString &key);

} // namespace Mervak
