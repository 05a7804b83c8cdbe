// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/appstyle.h"
#include "appcore/deploysettings.h"
#include "appcore/endprocess.h"
#include "common/version.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

const char ProgramName[] = "mervak-b2b";

/*!
    --help and --version are answered before the user interface starts, so that they work
    where there is no display (a terminal on a server, an installer's check). Answers the
    exit code when the program ends here.
*/
std::optional<int> answerWithoutDisplay(int &argc, char **argv)
{
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(ProgramName));
    const QStringList arguments = QCoreApplication::arguments();
    const auto given = [&arguments](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (arguments.contains(QLatin1String(name)))
                return true;
        }
        return false;
    };
    if (given({"--version", "-v"})) {
        std::fprintf(stdout, "%s %s\n", ProgramName, Mervak::ClientVersionText);
        return 0;
    }
    if (given({"--help", "-h", "-?"})) {
        // Only the option list: the other arguments may belong to the display (-platform).
        Mervak::DeploySettings settings;
        QString error;
        QString help;
        Mervak::loadDeployment({arguments.first(), QStringLiteral("--help")}, &settings, &error,
                               &help);
        std::fprintf(stdout, "%s", qPrintable(help));
        return 0;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const auto code = answerWithoutDisplay(argc, argv))
        return *code;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ProgramName));
    // Wayland finds the desktop entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("tr.com.mervak.b2b"));
    QApplication::setApplicationVersion(QLatin1String(Mervak::ClientVersionText));

    Mervak::DeploySettings settings;
    QString error;
    QString help;
    if (!Mervak::loadDeployment(QApplication::arguments(), &settings, &error, &help)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    Mervak::setDeployment(settings);

    // Every way out of the program ends it here, at once, inside the call that asks for it.
    QObject::connect(Mervak::ProcessEnd::instance(), &Mervak::ProcessEnd::requested, &app,
                     &Mervak::exitAtOnce, Qt::DirectConnection);
    Mervak::applyAppStyle(app);
    Mervak::installQtTranslations(app);
    Mervak::MainWindow window;
    if (!window.start())
        return 0;
    // Where the user left it; else maximised, and also where no window manager maximises (a
    // bare X server) it fills the screen.
    QScreen *screen = QGuiApplication::primaryScreen();
    if (window.restoreUserGeometry()) {
        window.show();
    } else {
        if (screen)
            window.setGeometry(screen->availableGeometry());
        window.showMaximized();
    }
    // Showing applies the minimum size the pages ask for before their layouts have settled
    // (taller than a 720-pixel screen); once they have, the window is brought back inside
    // the screen, where no window manager does it.
    if (screen) {
        QTimer::singleShot(0, &window, [&window, screen] {
            const QRect available = screen->availableGeometry();
            if (!available.contains(window.geometry()))
                window.setGeometry(available);
        });
    }
    // Without a window manager nobody else hands it the keyboard after the login closes,
    // and the window's shortcuts (Ctrl+Tab, Ctrl+1 ...) wait for an active window.
    window.activateWindow();
    return app.exec();
}
