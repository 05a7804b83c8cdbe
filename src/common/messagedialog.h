// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace Mervak {

// Dialog types, button indexes and results keep the numbering the callers were written
// against (types 0-4; buttons by index; results OK 1 ... No 7).
enum MessageType {
    MessageWarning = 0,
    MessageError = 1,
    MessageInformation = 2,
    MessageConfirmation = 3,
    MessageCustom = 4
};

enum MessageButton {
    ButtonYes = 0,
    ButtonNo = 1,
    ButtonOk = 2,
    ButtonCancel = 3,
    ButtonAbort = 4,
    ButtonRetry = 5,
    ButtonIgnore = 6,
    ButtonAll = 7,
    ButtonNoToAll = 8,
    ButtonYesToAll = 9,
    ButtonHelp = 10,
    ButtonClose = 11
};
using MessageButtons = unsigned; // bit set: 1u << MessageButton
constexpr MessageButtons buttonBit(MessageButton b)
{
    return 1u << unsigned(b);
}
inline constexpr MessageButtons OkButtonOnly = 1u << ButtonOk;
inline constexpr MessageButtons YesNoButtons = (1u << ButtonYes) | (1u << ButtonNo);

enum MessageResult {
    ResultNone = 0,
    ResultOk = 1,
    ResultCancel = 2,
    ResultAbort = 3,
    ResultRetry = 4,
    ResultIgnore = 5,
    ResultYes = 6,
    ResultNo = 7,
    ResultAll = 8,
    ResultNoToAll = 9,
    ResultYesToAll = 10,
    ResultClose = 11,
    ResultHelp = 12
};

// What a message dialog shows; kept by a MessageDeferral until it can be shown.
struct ShownMessage
{
    QString text;
    MessageType type = MessageWarning;
    MessageButtons buttons = OkButtonOnly;
    MessageButton defaultButton = ButtonOk;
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
    dialog on the user-interface thread and waits for it, unless a MessageDeferral keeps the
    worker's messages (see there).
*/
int showMessageDialog(const QString &text, MessageType type, MessageButtons buttons,
                      MessageButton defaultButton);
// The same with a technical text the user opens with the "Ayrıntılar" button of the dialog.
int showMessageDialog(const QString &text, MessageType type, MessageButtons buttons,
                      MessageButton defaultButton, const QString &details);

// The text as the dialog shows it: a "?" or "!" standing alone after a space is bound to the
// word before it, so that a line break never leaves it on a line of its own.
QString bindLonePunctuation(const QString &text);

/*!
    The program's title, the caption of plain messages. Not handed to Qt as the application's
    display name: the platform would append that to every window title ("Giriş — Mervak B2B").
*/
QString applicationTitle();

// Plain message box with the application title as caption and one OK button.
void showPlainMessage(const QString &text);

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

/*!
    A size in the units of \a widget's font: \a characters average character widths by \a
    lines line spacings. Windows ask for their size this way, so that they grow with the font
    the desktop gives them instead of keeping pixels that suit one font.
*/
QSize textSize(const QWidget *widget, double characters, double lines);

// The window dialogs centre over; none (during the login) centres them on the screen.
void setMessageDialogOwner(QWidget *mainWindow);
// Point size of the message font; the main window sets 15 at start, 0 keeps the default.
void setMessageFontPointSize(int pointSize);

/*!
    While one lives on a worker thread, the messages that only inform (an OK button alone)
    raised on that thread are kept instead of being shown: the worker goes on at once (as if
    OK had been pressed) and never waits for the user-interface thread. Whoever ran the
    worker shows them there afterwards with showMessages(take()). A question still waits for
    its answer. Deferrals do not nest.
*/
class MessageDeferral
{
public:
    MessageDeferral();
    ~MessageDeferral();
    MessageDeferral(const MessageDeferral &) = delete;
    MessageDeferral &operator=(const MessageDeferral &) = delete;

    QList<ShownMessage> take();

private:
    QList<ShownMessage> m_kept;
};

// Shows messages kept by a MessageDeferral, one after the other, on the user-interface thread.
void showMessages(const QList<ShownMessage> &messages);

} // namespace Mervak
