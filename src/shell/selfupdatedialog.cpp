// SPDX-License-Identifier: LicenseRef-Mervak
#include "shell/selfupdatedialog.h"

#include "appcore/deploysettings.h"
#include "appcore/endprocess.h"
#include "common/messagedialog.h"
#include "common/version.h"
#include "remote/tlstrust.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProgressBar>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

#ifdef Q_OS_WIN
#include <shellapi.h>
#include <windows.h>
#endif

namespace Mervak {

namespace {

// Passed to the network manager as its transfer timeout: a download that moves no data for 60
// seconds is aborted and reaches saveAndStart through the reply's error path.
constexpr int TimeoutMs = 60000;

// Starts the saved installer apart from this process and answers whether it started. On Windows it
// goes through the shell's open verb, whose return value counts as success only above 32.
// Elsewhere the file first gets execute and read permission added, so that the start does not fail
// on a file written without them.
bool startInstaller(const QString &program, const QStringList &arguments)
{
#ifdef Q_OS_WIN
    const std::wstring file = QDir::toNativeSeparators(program).toStdWString();
    // Arguments are joined with single spaces and not quoted, so each must be free of spaces; the
    // only one passed is /silent.
    const std::wstring params = arguments.join(QLatin1Char(' ')).toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", file.c_str(), params.c_str(), nullptr, SW_SHOWNORMAL));
    return result > 32;
#else
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner
                                       | QFileDevice::ExeGroup | QFileDevice::ReadOwner);
    return QProcess::startDetached(program, arguments);
#endif
}

} // namespace

// Lays out the large message, with the server's and this client's version numbers, above a status
// panel holding the progress line and bar. The download itself starts only once the dialog is
// shown.
SelfUpdateDialog::SelfUpdateDialog(int serverVersion, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("selfUpdateDialog"));
    setWindowTitle(QStringLiteral("Dosya İndir"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_messageLabel = new QLabel(this);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    QFont big(QStringLiteral("Tahoma"));
    big.setPixelSize(27);
    m_messageLabel->setFont(big);
    m_messageLabel->setStyleSheet(QStringLiteral("color: rgb(67,76,88);"));
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setText(
        QStringLiteral("Mervak B2B Programının\r\nYeni versiyonu indirilecektir\r\n"
                       "Lütfen Bekleyiniz...!\r\nVersion: %1-%2")
            .arg(serverVersion)
            .arg(ClientVersion));
    // The message whole in its own large font, with room round it.
    m_messageLabel->setMinimumSize(m_messageLabel->fontMetrics().size(0, m_messageLabel->text())
                                   + textSize(m_messageLabel, 4, 2));
    layout->addWidget(m_messageLabel, 1);

    auto panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("statusPanel"));
    panel->setStyleSheet(
        QStringLiteral("QFrame#statusPanel { background: #ece6f2; border: none; }"));
    auto pl = new QVBoxLayout(panel);
    pl->setContentsMargins(8, 4, 8, 6);
    pl->setSpacing(4);
    m_statusLine = new QLabel(panel);
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(13);
    small.setBold(true);
    m_statusLine->setFont(small);
    pl->addWidget(m_statusLine);
    m_progressBar = new QProgressBar(panel);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setTextVisible(false);
    m_progressBar->setValue(0);
    pl->addWidget(m_progressBar);
    layout->addWidget(panel);

    // The installer always comes from the deployment's download host at a fixed path;
    // serverVersion appears only in the message.
    m_url = QUrl(Deployment().downloadHost + QStringLiteral("/exe/MervakSetup.exe"));
    // Cleared so that the first show or activation starts the download. download() sets it and
    // nothing here clears it, so at most one request is made per dialog.
    basladi = false;

    fitToScreen(this, textSize(this, 78, 21));
}

QString SelfUpdateDialog::localFilePath()
{
#ifdef Q_OS_WIN
    QString base = qEnvironmentVariable("LOCALAPPDATA");
#else
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    // mkpath creates the folder and any missing parents before the file is saved into it; an
    // existing folder is left as it is.
    QDir().mkpath(base);
    return QDir(base).filePath(QStringLiteral("MervakSetup.exe"));
}

QString SelfUpdateDialog::progressText(qint64 received, qint64 total)
{
    // A total of zero or below means the size is not known; returning early also avoids dividing
    // by zero.
    if (total <= 0)
        return {};
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // For example, 5,242,880 of 10,485,760 bytes gives "Bilgi: %50.00  İndirilen: 5.00/10.00 Mb",
    // written with the default locale's decimal mark and no group separators.
    const double percent = double(received) / double(total) * 100.0;
    const double mb = 1024.0 * 1024.0;
    return QStringLiteral("Bilgi: %") + locale.toString(percent, 'f', 2)
           + QStringLiteral("  İndirilen: ") + locale.toString(double(received) / mb, 'f', 2)
           + QLatin1Char('/') + locale.toString(double(total) / mb, 'f', 2) + QStringLiteral(" Mb");
}

void SelfUpdateDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // After the window is on the screen, as on its activation.
    QTimer::singleShot(0, this, &SelfUpdateDialog::download);
}

bool SelfUpdateDialog::event(QEvent *event)
{
    // Activation can come many times. Each one queues download(), but only the first call gets
    // past its basladi check.
    if (event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, &SelfUpdateDialog::download);
    return QDialog::event(event);
}

void SelfUpdateDialog::closeEvent(QCloseEvent *event)
{
    // The download always ends in one of its two endings; the close box does not stop it.
    if (!m_ending) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void SelfUpdateDialog::reject()
{
    // Escape, which rejects, is ignored while m_ending is false. The endings close the dialog
    // through done(), which does not pass through here.
    if (m_ending)
        QDialog::reject();
}

void SelfUpdateDialog::receiveData(qint64 received, qint64 total)
{
    // The reply reports -1 for a size it does not know; then the line and bar stay as they are.
    if (total <= 0)
        return;
    m_statusLine->setText(progressText(received, total));
    // The bar counts bytes as announced; kilobytes keep large files inside its range.
    const bool large = total > std::numeric_limits<int>::max();
    // For example, a total of 3,000,000,000 is above INT_MAX, so the maximum becomes 2,929,687 and
    // the value is received / 1024.
    m_progressBar->setMaximum(int(large ? total / 1024 : total));
    m_progressBar->setValue(int(large ? received / 1024 : received));
}

// The common failure ending: shows the error, sets m_ending so that closing is allowed again,
// calls endProcess(0) and closes as rejected. Every failure goes through here except a failed TLS
// handshake, which shows its own message.
void SelfUpdateDialog::fail(const QString &error)
{
    showMessageDialog(QStringLiteral("Hata Oluştu !\r\nHata: ") + error, MessageError, OkButtonOnly,
                      ButtonOk);
    m_ending = true;
    endProcess(0);
    done(QDialog::Rejected);
}

void SelfUpdateDialog::download()
{
    // Turns away the repeated calls queued by the show and activation events.
    if (basladi)
        return;
    basladi = true;

    const QString path = localFilePath();
    // Any earlier installer is deleted first, so a failed download does not leave an older file at
    // the path.
    if (QFile::exists(path))
        QFile::remove(path);

    // Owned by the dialog: a download still running when it closes goes with it.
    auto *manager = new QNetworkAccessManager(this);
    manager->setTransferTimeout(TimeoutMs);
    QNetworkRequest request(m_url);
    // Redirects are followed only when they do not go from HTTPS down to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // The server's certificate is checked against the deployment's CA certificates; a failed
    // handshake is handled apart in saveAndStart.
    request.setSslConfiguration(clientTlsConfiguration(Deployment().tlsCaCertificates));
    // Cookies are neither loaded from the manager's jar nor saved into it.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,"
                                   "image/webp,image/apng,*/*;q=0.8");
    // Accept-Encoding "gzip, deflate" is what the network layer sends by itself; set by hand
    // it would leave a compressed answer undecoded.
    request.setRawHeader("Accept-Language", "en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4");
    request.setRawHeader("User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) "
                                       "AppleWebKit/537.36 (KHTML, like Gecko) "
                                       "Chrome/60.0.3112.32 Safari/537.36");
    // The whole body is buffered in the reply and read in one piece when it finishes.
    QNetworkReply *reply = manager->get(request);
    connect(reply, &QNetworkReply::downloadProgress, this, &SelfUpdateDialog::receiveData);
    connect(reply, &QNetworkReply::finished, this, [this, reply, path] {
        // deleteLater takes effect only back in the event loop, so the reply stays valid while
        // saveAndStart reads it.
        reply->deleteLater();
        saveAndStart(*reply, path);
    });
}

// The checks run in order: HTTP status, TLS handshake failure, any other network error. Only then
// is the body written and the installer started.
void SelfUpdateDialog::saveAndStart(QNetworkReply &reply, const QString &path)
{
    // Status is 0 when no HTTP answer arrived, for example after a connection failure; that case
    // falls through to the error checks. A 404 with reason "Not Found" gives "HTTP 404 Not Found".
    // trimmed() drops the trailing space when the reason is empty.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error page is not an installer: only a successful answer is saved and started.
    if (status != 0 && (status < 200 || status > 299)) {
        const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        fail(QStringLiteral("HTTP %1 %2").arg(status).arg(reason).trimmed());
        return;
    }
    if (reply.error() == QNetworkReply::SslHandshakeFailedError) {
        // An installer from a server that could not prove who it is is never started.
        showMessageDialog(ServerIdentityMessage, MessageError, OkButtonOnly, ButtonOk,
                          QStringLiteral("%1: %2").arg(m_url.toDisplayString(),
                                                       reply.errorString()));
        m_ending = true;
        endProcess(0);
        done(QDialog::Rejected);
        return;
    }
    if (reply.error() != QNetworkReply::NoError) {
        const QString error = reply.errorString();
        fail(error);
        return;
    }
    const QByteArray body = reply.readAll();

    // QSaveFile writes to a temporary file and puts it at path only on commit, so a failed or
    // short write never leaves a partial installer there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
        fail(file.errorString());
        return;
    }
    if (!startInstaller(path, {QStringLiteral("/silent")})) {
        fail(QStringLiteral("%1 başlatılamadı").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // On success the program ends with the dialog accepted, while the installer runs on in its own
    // process.
    m_ending = true;
    endProcess(0);
    done(QDialog::Accepted);
}

} // namespace Mervak
