// SPDX-License-Identifier: LicenseRef-Mervak
#include "common/messagedialog.h"

#include "common/uithread.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Mervak {

namespace {

// Pairs each program button with the Qt standard button that plays it and the caption put on it; a
// null caption leaves the text Qt gives that button.
struct ButtonInfo
{
    MessageButton button;
    QMessageBox::StandardButton standard;
    const char *caption;
};

// The Turkish captions by button; All and Close keep the platform's own.
const ButtonInfo kButtons[] = {
    {ButtonYes, QMessageBox::Yes, "Evet"},
    {ButtonNo, QMessageBox::No, "Hayır"},
    {ButtonOk, QMessageBox::Ok, "Tamam"},
    {ButtonCancel, QMessageBox::Cancel, "Vazgeç"},
    {ButtonAbort, QMessageBox::Abort, "İptal"},
    {ButtonRetry, QMessageBox::Retry, "Tekrar"},
    {ButtonIgnore, QMessageBox::Ignore, "Atla"},
    {ButtonAll, QMessageBox::YesToAll, nullptr}, // no plain "All" in Qt; mapped below
    {ButtonNoToAll, QMessageBox::NoToAll, "Tümüne Hayır"},
    {ButtonYesToAll, QMessageBox::YesToAll, "Tümüne Evet"},
    {ButtonHelp, QMessageBox::Help, "Yardım"},
    {ButtonClose, QMessageBox::Close, nullptr},
};

// The button and result numberings differ, so a plain cast would give wrong results. For example,
// ButtonYes (0) must become ResultYes (6), and ButtonOk (2) becomes ResultOk (1). ResultNone comes
// back only for a value outside the enum.
int resultOf(MessageButton b)
{
    switch (b) {
    case ButtonYes:
        return ResultYes;
    case ButtonNo:
        return ResultNo;
    case ButtonOk:
        return ResultOk;
    case ButtonCancel:
        return ResultCancel;
    case ButtonAbort:
        return ResultAbort;
    case ButtonRetry:
        return ResultRetry;
    case ButtonIgnore:
        return ResultIgnore;
    case ButtonAll:
        return ResultAll;
    case ButtonNoToAll:
        return ResultNoToAll;
    case ButtonYesToAll:
        return ResultYesToAll;
    case ButtonHelp:
        return ResultHelp;
    case ButtonClose:
        return ResultClose;
    }
    return ResultNone;
}

// Window title by type; MessageCustom breaks out of the switch and gets the application title.
QString captionOf(MessageType type)
{
    switch (type) {
    case MessageWarning:
        return QStringLiteral("Uyarı");
    case MessageError:
        return QStringLiteral("Hata");
    case MessageInformation:
        return QStringLiteral("Bilgi");
    case MessageConfirmation:
        return QStringLiteral("Soru");
    case MessageCustom:
        break;
    }
    return applicationTitle();
}

// Gives the text recorded in ShownMessage.buttonCaptions. All and Close have no Turkish caption in
// the table, so they get English text here before the table is searched. An index not in the table
// gives an empty string.
QString buttonCaption(MessageButton b)
{
    if (b == ButtonAll)
        return QStringLiteral("All");
    if (b == ButtonClose)
        return QStringLiteral("Close");
    for (const ButtonInfo &info : kButtons) {
        if (info.button == b)
            return QString::fromUtf8(info.caption);
    }
    return {};
}

// On Windows each typed dialog plays the system sound of its kind through MessageBeep. Elsewhere
// all typed dialogs share the one bell.
void beep(MessageType type)
{
#ifdef Q_OS_WIN
    switch (type) {
    case MessageWarning:
        MessageBeep(MB_ICONEXCLAMATION);
        break;
    case MessageError:
        MessageBeep(MB_ICONHAND);
        break;
    case MessageInformation:
        MessageBeep(MB_ICONASTERISK);
        break;
    case MessageConfirmation:
        MessageBeep(MB_ICONQUESTION);
        break;
    case MessageCustom:
        break;
    }
#else
    // One system bell for every typed dialog; a custom one is silent.
    if (type != MessageCustom)
        QApplication::beep();
#endif
}

// Qt's details button is captioned "Show Details..." / "Hide Details..."; ours says
// "Ayrıntılar" whether open or not. Qt sets its caption on every press through a connection
// it makes when the box is shown, so ours is made after that one and runs after it.
class DetailsMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    // The base showEvent runs first so that Qt's own caption connection exists before ours.
    // m_captioned keeps a second show from adding another connection. The details button is found
    // by its ActionRole, and none of the buttons runDialog adds has that role.
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        if (detailedText().isEmpty() || m_captioned)
            return;
        m_captioned = true;
        for (QAbstractButton *button : buttons()) {
            if (buttonRole(button) != QMessageBox::ActionRole)
                continue;
            button->setIcon(QIcon());
            button->setText(QStringLiteral("Ayrıntılar"));
            // The button is the context object, so the connection goes with the button. Being made
            // later, it runs after Qt's handler and puts the caption back.
            connect(button, &QAbstractButton::clicked, button,
                    [button] { button->setText(QStringLiteral("Ayrıntılar")); });
        }
    }

private:
    bool m_captioned = false;
};

// A QPointer reads as null once the main window is destroyed, so dialogs then fall back to
// centring on the primary screen.
QPointer<QWidget> g_owner;
// Zero or less keeps the style's font size.
int g_fontPointSize = 0;

// Lists the captions with the default first, then the rest in index order. For example,
// YesNoButtons with default ButtonNo gives ["Hayır", "Evet"]. A default that is not in the set is
// not listed at all.
ShownMessage describe(const QString &text, MessageType type, MessageButtons buttons,
                      MessageButton defaultButton, const QString &caption,
                      const QString &details = QString())
{
    ShownMessage shown;
    shown.text = text;
    shown.details = details;
    shown.type = type;
    shown.buttons = buttons;
    shown.defaultButton = defaultButton;
    shown.caption = caption;
    if (buttons & buttonBit(defaultButton))
        shown.buttonCaptions << buttonCaption(defaultButton);
    for (int i = 0; i <= int(ButtonClose); ++i) {
        const auto b = MessageButton(i);
        if ((buttons & buttonBit(b)) && b != defaultButton)
            shown.buttonCaptions << buttonCaption(b);
    }
    return shown;
}

// Builds, runs and destroys the box in one go; showOnUiThread brings it to the user-interface
// thread. Plain text format shows any markup in the message literally.
int runDialog(const ShownMessage &shown)
{
    QWidget *owner = g_owner.data();
    DetailsMessageBox box(owner);
    box.setObjectName(QStringLiteral("messageDialog"));
    setDialogFrame(&box);
    box.setWindowTitle(shown.caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(bindLonePunctuation(shown.text));
    if (!shown.details.isEmpty())
        box.setDetailedText(shown.details);
    switch (shown.type) {
    case MessageWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageError:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageConfirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageCustom:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    if (g_fontPointSize > 0) {
        QFont f = box.font();
        f.setPointSize(g_fontPointSize);
        box.setFont(f);
    }
    // Maps each added widget back to its program button, so the clicked widget can be turned into
    // a result.
    QHash<QAbstractButton *, MessageButton> byButton;
    QAbstractButton *defaultWidget = nullptr;
    for (int i = 0; i <= int(ButtonClose); ++i) {
        const auto b = MessageButton(i);
        if (!(shown.buttons & buttonBit(b)))
            continue;
        QAbstractButton *w = nullptr;
        // Qt has no plain "All" standard button, so All is added as a text button that accepts the
        // dialog.
        if (b == ButtonAll)
            w = box.addButton(buttonCaption(b), QMessageBox::AcceptRole);
        else {
            for (const ButtonInfo &info : kButtons) {
                if (info.button == b) {
                    w = box.addButton(info.standard);
                    if (info.caption)
                        w->setText(QString::fromUtf8(info.caption));
                }
            }
        }
        if (!w)
            continue;
        // The caption says it all; the style's generic button icons only add noise.
        w->setIcon(QIcon());
        byButton.insert(w, b);
        if (b == shown.defaultButton)
            defaultWidget = w;
    }
    // The default is set only when the default button was among those shown; otherwise Qt picks
    // one.
    if (auto *push = qobject_cast<QPushButton *>(defaultWidget)) {
        box.setDefaultButton(push);
        push->setFocus();
    }
    beep(shown.type);
    // adjustSize comes first so that rect() already has the final size when the box is centred on
    // the screen.
    if (!owner) {
        box.adjustSize();
        if (QScreen *screen = QGuiApplication::primaryScreen())
            box.move(screen->availableGeometry().center() - box.rect().center());
    }
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    // No clicked button, or one not in the map (for example when the window is closed), reads as
    // Cancel when Cancel was offered, else as ResultNone.
    if (!clicked || !byButton.contains(clicked))
        return shown.buttons & buttonBit(ButtonCancel) ? ResultCancel : ResultNone;
    return resultOf(byButton.value(clicked));
}

// Points at the m_kept list of the MessageDeferral alive on this thread; it is null when there is
// none.
thread_local QList<ShownMessage> *t_deferred = nullptr;

int showOnUiThread(const ShownMessage &shown)
{
    // Only a message with exactly the OK button alone, raised on a worker under a deferral, is
    // kept, and it reports ResultOk as if pressed. A message with OK plus another button still
    // runs its dialog.
    if (t_deferred && !isUiThread() && shown.buttons == OkButtonOnly) {
        t_deferred->append(shown);
        return ResultOk;
    }
    // A worker waits here until the user has answered on the user-interface thread.
    int result = ResultNone;
    // Capturing result and shown by reference relies on this call waiting until the dialog is
    // done.
    runOnUiThreadAndWait([&] { result = runDialog(shown); });
    return result;
}

} // namespace

int showMessageDialog(const QString &text, MessageType type, MessageButtons buttons,
                      MessageButton defaultButton)
{
    return showOnUiThread(describe(text, type, buttons, defaultButton, captionOf(type)));
}

int showMessageDialog(const QString &text, MessageType type, MessageButtons buttons,
                      MessageButton defaultButton, const QString &details)
{
    return showOnUiThread(describe(text, type, buttons, defaultButton, captionOf(type), details));
}

// Q_ASSERT guards against nesting in debug builds only. The deferral registers its list for the
// thread that constructs it, so it must be constructed and destroyed on that worker.
MessageDeferral::MessageDeferral()
{
    Q_ASSERT(!t_deferred);
    t_deferred = &m_kept;
}

MessageDeferral::~MessageDeferral()
{
    // Messages not taken by then are dropped together with m_kept.
    t_deferred = nullptr;
}

QList<ShownMessage> MessageDeferral::take()
{
    // The list is left empty, so a second take returns nothing.
    return std::exchange(m_kept, {});
}

void showMessages(const QList<ShownMessage> &messages)
{
    // The results are discarded. Called on a thread that has a live deferral, OK-only messages
    // would be kept again instead of shown.
    for (const ShownMessage &shown : messages)
        showOnUiThread(shown);
}

void setDialogFrame(QWidget *dialog)
{
    // CustomizeWindowHint turns off the default decorations, so only the listed title, system menu
    // and close button remain.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void fitToScreen(QWidget *window, QSize preferred)
{
    const QWidget *over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(preferred);
        return;
    }
    const QRect area = screen->availableGeometry();
    // Room for the window manager's frame and title bar.
    const QSize room = area.size() - QSize(40, 60);
    window->resize(preferred.boundedTo(room).expandedTo(window->minimumSizeHint().boundedTo(room)));
    window->move(area.center() - window->rect().center());
}

// For example, 60 characters at an average width of 7 px give 420 px, and 20 lines at a spacing of
// 16 px give 320 px; each is rounded to the nearest pixel.
QSize textSize(const QWidget *widget, double characters, double lines)
{
    const QFontMetrics metrics = widget->fontMetrics();
    return QSize(qRound(characters * metrics.averageCharWidth()),
                 qRound(lines * metrics.lineSpacing()));
}

QString applicationTitle()
{
    return QStringLiteral("Mervak B2B");
}

// Starts at 1 so that a previous character always exists. Only the single space just before the
// mark becomes a no-break space (U+00A0), so "Devam mi ?" keeps its length with the last space
// bound; of two spaces, only the second is bound.
QString bindLonePunctuation(const QString &text)
{
    QString bound = text;
    for (qsizetype i = 1; i < bound.size(); ++i) {
        const QChar c = bound.at(i);
        if ((c == QLatin1Char('?') || c == QLatin1Char('!')) && bound.at(i - 1) == QLatin1Char(' '))
            bound[i - 1] = QChar(0x00A0);
    }
    return bound;
}

void showPlainMessage(const QString &text)
{
    // MessageCustom gives the dialog no icon and plays no sound.
    showOnUiThread(describe(text, MessageCustom, OkButtonOnly, ButtonOk, applicationTitle()));
}

void setMessageDialogOwner(QWidget *mainWindow)
{
    g_owner = mainWindow;
}

void setMessageFontPointSize(int pointSize)
{
    g_fontPointSize = pointSize;
}

} // namespace Mervak
