// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QString>
#include <QStringList>

namespace Mervak {

/*!
    Lines joined into one text with "," between them, the form the distributor's mail
    software reads a message body in. A line holding a blank (or any character at or below
    it), a comma or a double quote, and an empty line, is enclosed in double quotes with its
    double quotes doubled; any other line is written as it is.
*/
QString toCommaText(const QStringList &lines);

} // namespace Mervak
