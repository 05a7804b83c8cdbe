// SPDX-License-Identifier: LicenseRef-Mervak
// The quick order's list reading: any bytes decode as a text file and parse into entries
// with a code and a readable positive quantity or none; the same bytes as an .xlsx file
// are read or refused, never crash.
#include "fuzzsupport.h"

#include "orders/quickorderlist.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

using namespace Mervak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString text = decodeQuickOrderText(bytes);
    for (const QuickOrderEntry &e : parseQuickOrderText(text)) {
        Fuzz::check(!e.code.isEmpty(), "every entry has a code");
        Fuzz::check(e.code == e.code.trimmed(), "codes are trimmed");
        Fuzz::check(e.sourceLine > 0, "entries know their line");
        if (e.quantity) {
            Fuzz::check(std::isfinite(*e.quantity) && *e.quantity > 0, "quantities are positive");
            Fuzz::check(wantedPieces(*e.quantity) > 0, "a quantity asks for a piece at least");
        }
    }

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("liste.xlsx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    QString error;
    const auto rows = readXlsxFirstSheet(path, &error);
    Fuzz::check(rows.has_value() || !error.isEmpty(), "a refused workbook says why");
    if (rows) {
        for (const QuickOrderEntry &e : parseQuickOrderRows(*rows))
            Fuzz::check(!e.code.isEmpty(), "every sheet entry has a code");
    }
    return 0;
}
