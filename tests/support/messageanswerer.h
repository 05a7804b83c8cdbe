// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "common/messagedialog.h"

#include <functional>

namespace Mervak::Test {

// Given what a message dialog shows, the result of the button to press (ResultYes, ...).
using MessageAnswer = std::function<int(const ShownMessage &)>;

/*!
    Answers the program's real message dialogs as a person would: every one shown from now on
    is read back (title, text, icon as the message type, buttons, default button, details)
    and handed to \a answer, then the button of the result it returns is clicked. A result
    without a button on the dialog closes it with Escape. An empty \a answer stops answering:
    a dialog shown then waits for a person. Runs on the user-interface thread, where the
    dialogs run, also for messages raised on a worker.
*/
void answerMessages(MessageAnswer answer);

} // namespace Mervak::Test
