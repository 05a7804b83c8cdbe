// SPDX-License-Identifier: LicenseRef-Mervak
#include "account/receiptfile.h"

#include "account/accounttexts.h"
#include "remote/streamreading.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace Mervak {

QString receiptFileName(const QString &folder, int lineNo)
{
    return QDir(folder).filePath(QString::fromLatin1(AccountTexts::ReceiptFilePrefix)
                                 + QString::number(lineNo) + QStringLiteral(".pdf"));
}

bool saveReceipt(QIODevice *stream, qint64 announcedSize, const QString &path)
{
    // A missing stream or a size of zero or less is refused before anything is read or any folder
    // is made.
    if (!stream || announcedSize <= 0)
        return false;
    const std::optional<QByteArray> bytes = readAnnouncedStream(stream, announcedSize);
    if (!bytes)
        return false;
    // A new user profile may not have its documents folder yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write cancels the QSaveFile, so its temporary file is discarded and a receipt
    // already at path stays.
    if (file.write(*bytes) != bytes->size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace Mervak
