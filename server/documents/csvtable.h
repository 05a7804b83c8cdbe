// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QByteArray>
#include <QString>

namespace Mervak {
class DataSet;
}

namespace Mervak::Server {

// One cell of a ";"-separated file: quoted, inner quotes doubled, when it holds the
// separator, a quote or a line break, so that a spreadsheet reads it back as one cell.
QString csvCell(const QString &text);

// A data set as a ";"-separated file for spreadsheet programs: UTF-8 with a byte order mark,
// a header of the field names, lines ended by CR LF, amounts with the Turkish decimal comma.
QByteArray csvTable(const DataSet &table);

} // namespace Mervak::Server
