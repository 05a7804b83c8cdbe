// SPDX-License-Identifier: LicenseRef-Mervak
#include "staff/reportdownload.h"

#include "appcore/webbrowser.h"
#include "common/systempaths.h"
#include "common/textrules.h"
#include "remote/streamreading.h"
#include "staff/staffcall.h"
#include "staff/stafftexts.h"

#include <QDir>
#include <QSaveFile>

#include <QUrl>
#include <memory>
#include <optional>

namespace Mervak {

// Falls back to the home folder when no documents folder is known. The number in the name is the
// enum's value, so SalesTable for customer 12 becomes rapor7_12.pdf.
QString reportFilePath(PdfReport report, int customerNo)
{
    QString folder = documentsFolder();
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("rapor%1_%2.pdf").arg(int(report)).arg(customerNo));
}

void downloadReport(ServerConnection &connection, const ReportRequest &request, QObject *context,
                    std::function<void(const QString &openedPath)> done)
{
    // The path is worked out on the calling thread before the call starts; both the worker and the
    // completion capture their own copy of it.
    const QString path = reportFilePath(request.report, request.customerNo);
    runStaffCall(
        CallSource(&connection), context,
        [request, path](ServerMethodsClient &client, SessionCopy &) {
            const int report = int(request.report);
            qint64 size = 0;
            // The report number goes in both of the first two arguments. The dates are sent as day
            // counts, and size receives the byte count the server announces.
            QIODevice *stream = client.RaporGetir(report, report, request.userNo,
                                                  request.customerNo, request.representative,
                                                  toDayCount(request.from), toDayCount(request.to),
                                                  size);
            // A zero size or a missing stream counts as nothing having come: the worker returns
            // false and nothing is written.
            if (size == 0 || !stream)
                return false;
            const std::optional<QByteArray> bytes = readAnnouncedStream(stream, size);
            // An empty result from the read also ends the worker with false, before any file is
            // touched.
            if (!bytes)
                return false;
            // Written beside the old file and put in its place only when complete: an
            // interrupted download never leaves half a report, nor removes the last good one.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size())
                return false;
            return file.commit();
        },
        [path, done = std::move(done)](std::optional<bool> saved) {
            // The viewer is opened only when the worker returned true. A call with no result, or a
            // false one, skips it, and done then receives an empty text.
            const bool opened = saved.value_or(false)
                                && openSavedDocument(path, uiText(StaffTexts::ReportNoViewer));
            if (done)
                done(opened ? path : QString());
        });
}

} // namespace Mervak
