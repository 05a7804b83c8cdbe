// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/usersettings.h"

#include "common/systempaths.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace Mervak {

namespace {

// The open settings file of the signed-in user, kept in a function-local static so it exists from
// first use. It stays null before any sign-in and after a sign-in with an empty name, and that
// null is what makes value answer the default, contains answer false, and setValue and remove do
// nothing.
std::unique_ptr<QSettings> &settings()
{
    static std::unique_ptr<QSettings> current;
    return current;
}

// The trimmed name given to the last signIn; empty until then. GridMemory reads it through
// userName before it schedules a save.
QString &currentUser()
{
    static QString name;
    return name;
}

// A moment after the last drag of a column's edge, not at each step of it.
constexpr int GridSaveDelayMs = 400;

// Puts every grid layout under one "grids" group of the file: the key "stockListPage/stockGrid" is
// stored as "grids/stockListPage/stockGrid".
QString gridKey(const QString &key)
{
    return QStringLiteral("grids/") + key;
}

/*!
    The link of one grid to the user's settings; a child of the grid, so it goes with it.
*/
class GridMemory : public QObject
{
public:
    // Parented to the grid, so it is destroyed along with it and never needs deleting by hand.
    GridMemory(DataGrid *grid, const QString &key)
        : QObject(grid)
        , m_grid(grid)
        , m_key(gridKey(key))
    {
        // A single-shot timer that start() restarts: a burst of layoutChangedByUser signals while
        // a column edge is dragged ends in one save, 400 ms after the last of them.
        m_timer.setSingleShot(true);
        m_timer.setInterval(GridSaveDelayMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { save(); });
        connect(grid, &DataGrid::layoutChangedByUser, this, [this] {
            // With nobody signed in, setValue would drop the write anyway, so no save is
            // scheduled.
            if (!UserSettings::userName().isEmpty())
                m_timer.start();
        });
        // Each sign-in reloads the layout from the new user's file.
        connect(UserSettings::instance(), &UserSettings::signedIn, this, [this] { restore(); });
        // Only a waiting save is written; without one, the stored layout already matches the grid.
        connect(UserSettings::instance(), &UserSettings::saveRequested, this, [this] {
            if (m_timer.isActive())
                save();
        });
        // Restores at once, so a grid created after sign-in takes the stored layout without
        // waiting for the next signedIn.
        restore();
    }
    ~GridMemory() override
    {
        if (m_timer.isActive())
            save();
    }

private:
    void save()
    {
        // Stopping the timer first keeps a save forced by saveRequested from running a second time
        // when the timer fires.
        m_timer.stop();
        // The grid's state map is stored as one compact JSON string in the INI value.
        const QJsonDocument state(QJsonObject::fromVariantMap(m_grid->saveState()));
        UserSettings::setValue(m_key, QString::fromUtf8(state.toJson(QJsonDocument::Compact)));
    }
    void restore()
    {
        // A save still waiting here would write the grid's current layout into the file that is
        // now open, over what is about to be read, so it is dropped.
        m_timer.stop();
        const QByteArray stored = UserSettings::value(m_key).toString().toUtf8();
        // Nothing stored, or nobody signed in (value answers an empty QVariant): the grid keeps
        // the layout it has.
        if (stored.isEmpty())
            return;
        const QJsonDocument state = QJsonDocument::fromJson(stored);
        // Text that does not parse as a JSON object leaves the grid unchanged.
        if (state.isObject())
            m_grid->restoreState(state.object().toVariantMap());
    }

    DataGrid *m_grid;
    QString m_key;
    QTimer m_timer;
};

} // namespace

// Created on first call and never deleted; it only carries the signals.
UserSettings *UserSettings::instance()
{
    static UserSettings *notifier = new UserSettings;
    return notifier;
}

// Example: " Ali " becomes "ali". "../x" percent-encodes to "..%2Fx" (the slash is encoded, the
// dots are not), then gets "_" in front because it starts with a dot. An empty name gives "_", so
// "_.ini".
QString UserSettings::filePath(const QString &userName)
{
    // Any name gives a file name of its own that every system accepts; names differing only
    // in case (as the server compares them) share it.
    QString name = QString::fromLatin1(QUrl::toPercentEncoding(userName.trimmed().toLower()));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    return QDir(settingsFolder()).filePath(QStringLiteral("users/") + name + QStringLiteral(".ini"));
}

void UserSettings::signIn(const QString &userName)
{
    // The previous user's file is closed first, so a sign-in with an empty name leaves no file
    // open.
    settings().reset();
    currentUser() = userName.trimmed();
    if (!currentUser().isEmpty()) {
        const QString path = filePath(currentUser());
        // Creates the users folder on the first sign-in.
        QDir().mkpath(QFileInfo(path).absolutePath());
        settings() = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    // Emitted even when the name is empty, so listeners always hear of the change of user.
    Q_EMIT instance()->signedIn();
}

QString UserSettings::userName()
{
    return currentUser();
}

QVariant UserSettings::value(const QString &key, const QVariant &defaultValue)
{
    return settings() ? settings()->value(key, defaultValue) : defaultValue;
}

void UserSettings::setValue(const QString &key, const QVariant &value)
{
    if (!settings())
        return;
    settings()->setValue(key, value);
    settings()->sync();
}

void UserSettings::remove(const QString &key)
{
    if (!settings())
        return;
    settings()->remove(key);
    settings()->sync();
}

bool UserSettings::contains(const QString &key)
{
    return settings() && settings()->contains(key);
}

void UserSettings::saveNow()
{
    Q_EMIT instance()->saveRequested();
}

void rememberGridLayout(DataGrid *grid, const QString &key)
{
    if (grid)
        new GridMemory(grid, key);
}

bool restoreWindowGeometry(QWidget *window, const QString &key)
{
    const QByteArray stored = UserSettings::value(key).toByteArray();
    // restoreGeometry answers false for bytes it cannot read; the caller then places the window
    // itself.
    if (stored.isEmpty() || !window->restoreGeometry(stored))
        return false;
    // A maximized or full-screen window fills a screen already, so no clamping is needed.
    if (window->isMaximized() || window->isFullScreen())
        return true;
    // A screen taken away or made smaller since: the window comes back inside the one
    // nearest to where it was.
    const QScreen *screen = QGuiApplication::screenAt(window->geometry().center());
    // When the window's centre lies on no screen, the primary screen is used.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return true;
    const QRect available = screen->availableGeometry();
    QRect place = window->geometry();
    // Example: available 0,0 1920×1040 and a window 2000×800 at x 500. The width shrinks to 1920,
    // and the left edge is bounded between 0 and 1919 − 1920 + 1 = 0, so it becomes 0.
    place.setWidth(qMin(place.width(), available.width()));
    place.setHeight(qMin(place.height(), available.height()));
    place.moveLeft(qBound(available.left(), place.left(), available.right() - place.width() + 1));
    place.moveTop(qBound(available.top(), place.top(), available.bottom() - place.height() + 1));
    // The window is moved only when clamping changed something.
    if (place != window->geometry())
        window->setGeometry(place);
    return true;
}

void saveWindowGeometry(const QWidget *window, const QString &key)
{
    UserSettings::setValue(key, window->saveGeometry());
}

void rememberActionChecked(QWidget *window, const QString &actionName, const QString &key)
{
    // findChild searches all descendants, not only direct children.
    QAction *action = window->findChild<QAction *>(actionName);
    if (!action || !action->isCheckable())
        return;
    // Without a stored value, the action keeps whatever checked state it already has.
    if (UserSettings::contains(key))
        action->setChecked(UserSettings::value(key).toBool());
    // Once per action, however often the user signs in again.
    if (action->property("mervakRemembered").toBool())
        return;
    // The dynamic property marks the action, so later calls connect no second handler. The key
    // captured is the one from the first call.
    action->setProperty("mervakRemembered", true);
    // The action is the context object, so the connection ends when the action is destroyed.
    QObject::connect(action, &QAction::triggered, action,
                     [key](bool checked) { UserSettings::setValue(key, checked); });
}

} // namespace Mervak
