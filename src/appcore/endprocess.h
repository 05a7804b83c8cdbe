// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QObject>

namespace Mervak {

/*!
    Asks for the end of the program with \a code: ProcessEnd::requested is emitted. Every way
    out of the program (the exit question, a cancelled or refused login, the started
    installer, the request form of an unknown computer) comes here.

    The program's main connects the request to exitAtOnce, directly, so that the program
    ends inside this call. Where nothing ends it (a test watching the requests) the call
    returns; callers therefore return right after it, so that the program unwinds as if it
    had ended.
*/
void endProcess(int code);

// Where the requests to end the program are told.
class ProcessEnd : public QObject
{
    Q_OBJECT

public:
    static ProcessEnd *instance();

Q_SIGNALS:
    void requested(int code);
};

/*!
    Ends the program at once with \a code: no window is closed in order and nothing is sent
    to the server.
*/
[[noreturn]] void exitAtOnce(int code);

} // namespace Mervak
