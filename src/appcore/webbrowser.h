// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;

namespace Mervak {

/*!
    Opens a web address in the user's default browser, or a local file with its default
    program (a PDF in the PDF viewer), through QDesktopServices (and so through a handler
    set there with QDesktopServices::setUrlHandler). False when the desktop has nothing to
    open it with.
*/
bool openWithDesktop(const QUrl &url);
/*!
    Opens a file the program has just saved (a receipt, a report) with its default program.
    When the desktop has nothing to open it with, shows \a noViewerText (with %1 for the
    file's path) so the user knows the file is there; false then.
*/
bool openSavedDocument(const QString &path, const QString &noViewerText);

/*!
    A page of the distributor's web side inside a window: an embedded browser where Qt
    WebEngine is installed; otherwise the page is opened in the user's default browser and
    this widget says so, with a button to open it again.
*/
class WebBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit WebBrowser(QWidget *parent = nullptr);

    // False when the page could be shown neither inside nor in the default browser.
    bool navigate(const QUrl &url);
    QUrl url() const { return m_url; }
    static bool isEmbedded();

private:
    QUrl m_url;
    QWidget *m_view = nullptr;
    QLabel *m_address = nullptr;
};

} // namespace Mervak
