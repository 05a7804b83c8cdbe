// SPDX-License-Identifier: LicenseRef-Mervak
// Transfer records from JSON: anything is either refused with a message or read, and a
// record read writes out as JSON that reads back to the same record.
#include "fuzzsupport.h"

#include "remote/transferrecord.h"

#include <QJsonDocument>

using namespace Mervak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Qt's text and JSON work runs under the one application object of the run.
    Fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Text that is not JSON ends the run quietly, because only the record reader is under test
    // here.
    if (parseError.error != QJsonParseError::NoError)
        return 0;
    // The document is handed on as a value, either its array or its object, the way the record
    // reader takes it.
    const QJsonValue value = document.isArray() ? QJsonValue(document.array())
                                                : QJsonValue(document.object());
    QString error;
    const std::unique_ptr<TransferRecord> record = recordFromJson(value, &error);
    if (!record) {
        // When no record comes back there must be a message, unless the value itself was null.
        Fuzz::check(!error.isEmpty() || value.isNull(), "a refusal says why");
        return 0;
    }
    // The round trip writes the record, parses the output, reads it again and then compares the
    // second writing byte for byte with the first, so a field lost or changed on the way shows up
    // as different JSON.
    const QByteArray written = recordToJson(record.get());
    const QJsonDocument again = QJsonDocument::fromJson(written, &parseError);
    Fuzz::check(parseError.error == QJsonParseError::NoError, "written record is JSON");
    const std::unique_ptr<TransferRecord> reread = recordFromJson(again.isArray()
                                                                      ? QJsonValue(again.array())
                                                                      : QJsonValue(again.object()),
                                                                  &error);
    Fuzz::check(reread != nullptr, "written record reads back");
    Fuzz::check(recordToJson(reread.get()) == written, "and is the same record");
    return 0;
}
