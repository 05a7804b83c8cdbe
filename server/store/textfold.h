// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "remote/turkishtext.h"

#include <QString>

namespace Mervak::Server {

// Texts are searched by foldTurkishUpper (remote/turkishtext.h), the folding of the
// client's search edit.

// The folded text with everything but letters and digits removed: "04465-33 450" and
// "0446533450" give the same key, so part numbers match however they are separated.
QString compactCode(const QString &text);

// A LIKE pattern "%text%" with the LIKE metacharacters of text escaped by '\'.
QString likeContains(const QString &text);

} // namespace Mervak::Server
