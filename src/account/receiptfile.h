// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>

class QIODevice;

namespace Mervak {

// Where the receipt of card payment \a lineNo is kept: "sanalposodeme<lineNo>.pdf" in \a folder.
QString receiptFileName(const QString &folder, int lineNo);

/*!
    Reads a receipt stream by the stream reading rule (the announced size, whole or nothing)
    and saves it under \a path through a temporary file in the same folder. An earlier file
    of that name is replaced only when the new receipt arrived whole; otherwise it stays as
    it was and no other file is left behind. True when the new receipt was saved.
*/
bool saveReceipt(QIODevice *stream, qint64 announcedSize, const QString &path);

} // namespace Mervak
