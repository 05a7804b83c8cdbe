// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

#include <functional>

namespace Mervak {

// Dialog types, button indexes and results keep the numbering the callers were written
// against (types 0-4; buttons by index; results OK 1 ... No 7).
enum MsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

enum MsgDlgBtn {
    mbYes = 0,
    mbNo = 1,
    mbOK = 2,
    mbCancel = 3,
    mbAbort = 4,
    mbRetry = 5,
    mbIgnore = 6,
    mbAll = 7,
    mbNoToAll = 8,
    mbYesToAll = 9,
    mbHelp = 10,
    mbClose = 11
};
using MsgDlgButtons = unsigned; // bit set: 1u << MsgDlgBtn
constexpr MsgDlgButtons buttonBit(MsgDlgBtn b)
{
    return 1u << unsigned(b);
}
inline constexpr MsgDlgButtons mbOKOnly = 1u << mbOK;
inline constexpr MsgDlgButtons mbYesNo = (1u << mbYes) | (1u << mbNo);

enum ModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11,
    mrHelp = 12
};

// What a message dialog showed; handed to the test hook instead of a person.
struct ShownMessage
{
    QString text;
    MsgDlgType type = mtWarning;
    MsgDlgButtons buttons = mbOKOnly;
    MsgDlgBtn defaultButton = mbOK;
    QString caption;            // "Uyarı", "Hata", "Bilgi", "Soru", or the application title
    QStringList buttonCaptions; // in tab order, the default first
    QString details;            // the technical text behind "Ayrıntılar"; empty: no such button
};

// What the dealer reads when the server cannot be reached or stays silent during a call.
inline const QString ServerUnreachableMessage = QStringLiteral(
    "Sunucuya ulaşılamıyor. İnternet bağlantınızı kontrol edip tekrar deneyin.");

/*!
    Shows a modal message and returns the modal result of the pressed button. Every message
    of the program goes through here. Callable from any thread: from a worker it runs the
    dialog on the user-interface thread and waits for it.
*/
int ShowMessageDialog(const QString &text, MsgDlgType type, MsgDlgButtons buttons,
                      MsgDlgBtn defaultButton);
// The same with a technical text the user opens with the "Ayrıntılar" button of the dialog.
int ShowMessageDialog(const QString &text, MsgDlgType type, MsgDlgButtons buttons,
                      MsgDlgBtn defaultButton, const QString &details);

// The text as the dialog shows it: a "?" or "!" standing alone after a space is bound to the
// word before it, so that a line break never leaves it on a line of its own.
QString bindLonePunctuation(const QString &text);

/*!
    The program's title, the caption of plain messages. Not handed to Qt as the application's
    display name: the platform would append that to every window title ("Giriş — Mervak B2B").
*/
QString ApplicationTitle();

// Plain message box with the application title as caption and one OK button.
void ShowPlainMessage(const QString &text);

/*!
    Gives a dialog window the frame of a dialog: a title and a close button, no minimise or
    maximise buttons (window managers add those unless told otherwise). Call in the dialog's
    constructor, before it is shown.
*/
void setDialogFrame(QWidget *dialog);

/*!
    Sizes a window to \a preferred, but never beyond the screen it opens on (less a margin
    for the frame), and centres it there: a large dialog stays whole on a small screen.
*/
void fitToScreen(QWidget *window, QSize preferred);

// The window dialogs centre over; none (during the login) centres them on the screen.
void setMessageDialogOwner(QWidget *mainWindow);
// Point size of the message font; the main window sets 15 at start, 0 keeps the default.
void setMessageFontPointSize(int pointSize);

using MessageDialogHook = std::function<int(const ShownMessage &)>;
// Tests answer dialogs through this hook (called on the user-interface thread); pass an
// empty function to show real dialogs again.
void setMessageDialogHook(MessageDialogHook hook);

} // namespace Mervak
