// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;
class QNetworkReply;
class QProgressBar;

namespace Mervak {

class ServerConnection;

/*!
    The self-update: downloads the installer of the version the server ships, starts it
    silently and ends the program so that the installer can replace it. Every way through
    ends the program: a failed download after its message.
*/
class SelfUpdateDialog : public QDialog
{
    Q_OBJECT

public:
    // Yeni: the window for the server's version number.
    explicit SelfUpdateDialog(int serverVersion, QWidget *parent = nullptr);

    bool basladi = false;
    ServerConnection *connection = nullptr; // the login's connection; the download does not use it

    QUrl url() const { return m_url; }

    // "MervakSetup.exe" in the user's local application-data folder.
    static QString localFilePath();
    // The progress text for \a received of \a total bytes; empty when \a total is unknown.
    static QString progressText(qint64 received, qint64 total);

    void download();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void receiveData(qint64 received, qint64 total);
    void fail(const QString &error);
    // The rest of the download once the answer is in: the installer saved and started.
    void saveAndStart(QNetworkReply &reply, const QString &path);

    QUrl m_url;
    QLabel *m_messageLabel = nullptr;
    QLabel *m_statusLine = nullptr;
    QProgressBar *m_progressBar = nullptr;
    bool m_ending = false;
};

} // namespace Mervak
