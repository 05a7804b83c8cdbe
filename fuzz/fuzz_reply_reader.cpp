// SPDX-License-Identifier: LicenseRef-Mervak
// The client's side of a reply: the first two bytes choose the method, the rest is the
// reply. Every value is read as the generated client reads it (out parameters in order,
// then the result); anything wrong must come out as RemoteError, nothing else.
#include "fuzzsupport.h"

#include "remote/dataset.h"
#include "remote/remoteerror.h"
#include "remote/servermethods.h"
#include "remote/wirecodec.h"

using namespace Mervak;

namespace {

// Reads one value at pos with the reader call for its kind and drops the result; only whether the
// read fails, and how it fails, is checked.
void readValue(const Wire::ReplyReader &reader, int pos, ParamKind kind)
{
    switch (kind) {
    case ParamKind::String:
        reader.string(pos);
        break;
    case ParamKind::Integer:
        reader.integer(pos);
        break;
    case ParamKind::Int64:
        reader.int64(pos);
        break;
    case ParamKind::Double:
        reader.real(pos);
        break;
    case ParamKind::Boolean:
        reader.boolean(pos);
        break;
    case ParamKind::Record:
        reader.record(pos);
        break;
    case ParamKind::DataPacket:
    case ParamKind::Reader: {
        // A data set that already has one field and one row lets a failed read be checked for
        // leaving it untouched.
        DataSet table;
        table.addField(QStringLiteral("ONCEKI"), FieldType::String, 10);
        table.appendRow();
        const int fields = table.fieldCount();
        try {
            reader.table(pos, table);
        } catch (const RemoteError &) {
            Fuzz::check(table.fieldCount() == fields && table.rowCount() == 1,
                        "a failed table leaves the data set as it was");
            // Rethrown so the caller still checks the error's message.
            throw;
        }
        // After a good read, every field must be found again by its own name.
        for (int c = 0; c < table.fieldCount(); ++c)
            Fuzz::check(table.fieldIndex(table.field(c).name) >= 0, "fields found by name");
        break;
    }
    case ParamKind::Stream:
        reader.stream(pos);
        break;
    case ParamKind::JsonArray:
        reader.jsonArray(pos);
        break;
    // Nothing is read for these kinds.
    case ParamKind::None:
    case ParamKind::Callback:
    case ParamKind::Object:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    if (size < 2)
        return 0;
    // The first two bytes form a big-endian number taken modulo the method count, so any input
    // names a method: bytes 0x01 0x02 give 258, which with 100 methods would pick method 58.
    const int index = ((int(data[0]) << 8) | data[1]) % ServerMethods::MethodCount;
    const MethodInfo &method = ServerMethods::at(index);
    const QByteArray payload(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    std::unique_ptr<Wire::ReplyReader> reader;
    try {
        // The reader may refuse the payload as a whole. An exception other than RemoteError is not
        // caught, so it ends the process and libFuzzer keeps the input.
        reader = std::make_unique<Wire::ReplyReader>(method, payload);
    } catch (const RemoteError &e) {
        Fuzz::check(!e.message().isEmpty(), "an error says something");
        return 0;
    }
    // pos counts only out parameters, in declared order; the result is read at the position after
    // the last of them.
    int pos = 0;
    for (const ParamInfo &param : method.params) {
        if (!param.isOut())
            continue;
        // One failed value does not end the run, and the remaining values are still read from the
        // same reader.
        try {
            readValue(*reader, pos, param.kind);
        } catch (const RemoteError &e) {
            Fuzz::check(!e.message().isEmpty(), "an error says something");
        }
        ++pos;
    }
    if (method.hasResult()) {
        try {
            readValue(*reader, pos, method.result.kind);
        } catch (const RemoteError &e) {
            Fuzz::check(!e.message().isEmpty(), "an error says something");
        }
    }
    return 0;
}
