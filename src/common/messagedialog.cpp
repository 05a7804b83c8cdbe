// SPDX-License-Identifier: LicenseRef-Mervak
#include "common/messagedialog.h"

#include "common/uithread.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Mervak {

namespace {

struct ButtonInfo
{
    MsgDlgBtn button;
    QMessageBox::StandardButton standard;
    const char *caption;
};

// The Turkish captions by button; All and Close keep the platform's own.
const ButtonInfo kButtons[] = {
    {mbYes, QMessageBox::Yes, "Evet"},
    {mbNo, QMessageBox::No, "Hayır"},
    {mbOK, QMessageBox::Ok, "Tamam"},
    {mbCancel, QMessageBox::Cancel, "Vazgeç"},
    {mbAbort, QMessageBox::Abort, "İptal"},
    {mbRetry, QMessageBox::Retry, "Tekrar"},
    {mbIgnore, QMessageBox::Ignore, "Atla"},
    {mbAll, QMessageBox::YesToAll, nullptr}, // no plain "All" in Qt; mapped below
    {mbNoToAll, QMessageBox::NoToAll, "Tümüne Hayır"},
    {mbYesToAll, QMessageBox::YesToAll, "Tümüne Evet"},
    {mbHelp, QMessageBox::Help, "Yardım"},
    {mbClose, QMessageBox::Close, nullptr},
};

int resultOf(MsgDlgBtn b)
{
    switch (b) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        return mrHelp;
    case mbClose:
        return mrClose;
    }
    return mrNone;
}

QString captionOf(MsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStringLiteral("Uyarı");
    case mtError:
        return QStringLiteral("Hata");
    case mtInformation:
        return QStringLiteral("Bilgi");
    case mtConfirmation:
        return QStringLiteral("Soru");
    case mtCustom:
        break;
    }
    return ApplicationTitle();
}

QString buttonCaption(MsgDlgBtn b)
{
    if (b == mbAll)
        return QStringLiteral("All");
    if (b == mbClose)
        return QStringLiteral("Close");
    for (const ButtonInfo &info : kButtons) {
        if (info.button == b)
            return QString::fromUtf8(info.caption);
    }
    return {};
}

void beep(MsgDlgType type)
{
#ifdef Q_OS_WIN
    switch (type) {
    case mtWarning:
        MessageBeep(MB_ICONEXCLAMATION);
        break;
    case mtError:
        MessageBeep(MB_ICONHAND);
        break;
    case mtInformation:
        MessageBeep(MB_ICONASTERISK);
        break;
    case mtConfirmation:
        MessageBeep(MB_ICONQUESTION);
        break;
    case mtCustom:
        break;
    }
#else
    // One system bell for every typed dialog; a custom one is silent.
    if (type != mtCustom)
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
            connect(button, &QAbstractButton::clicked, button,
                    [button] { button->setText(QStringLiteral("Ayrıntılar")); });
        }
    }

private:
    bool m_captioned = false;
};

QMutex g_mutex;
MessageDialogHook g_hook;
QPointer<QWidget> g_owner;
int g_fontPointSize = 0;

MessageDialogHook currentHook()
{
    QMutexLocker lock(&g_mutex);
    return g_hook;
}

ShownMessage describe(const QString &text, MsgDlgType type, MsgDlgButtons buttons,
                      MsgDlgBtn defaultButton, const QString &caption,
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
    for (int i = 0; i <= int(mbClose); ++i) {
        const auto b = MsgDlgBtn(i);
        if ((buttons & buttonBit(b)) && b != defaultButton)
            shown.buttonCaptions << buttonCaption(b);
    }
    return shown;
}

int runDialog(const ShownMessage &shown)
{
    if (MessageDialogHook hook = currentHook())
        return hook(shown);

    QWidget *owner = g_owner.data();
    DetailsMessageBox box(owner);
    setDialogFrame(&box);
    box.setWindowTitle(shown.caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(bindLonePunctuation(shown.text));
    if (!shown.details.isEmpty())
        box.setDetailedText(shown.details);
    switch (shown.type) {
    case mtWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case mtError:
        box.setIcon(QMessageBox::Critical);
        break;
    case mtInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case mtConfirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case mtCustom:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    if (g_fontPointSize > 0) {
        QFont f = box.font();
        f.setPointSize(g_fontPointSize);
        box.setFont(f);
    }
    QHash<QAbstractButton *, MsgDlgBtn> byButton;
    QAbstractButton *defaultWidget = nullptr;
    for (int i = 0; i <= int(mbClose); ++i) {
        const auto b = MsgDlgBtn(i);
        if (!(shown.buttons & buttonBit(b)))
            continue;
        QAbstractButton *w = nullptr;
        if (b == mbAll)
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
    if (auto *push = qobject_cast<QPushButton *>(defaultWidget)) {
        box.setDefaultButton(push);
        push->setFocus();
    }
    beep(shown.type);
    if (!owner) {
        box.adjustSize();
        if (QScreen *screen = QGuiApplication::primaryScreen())
            box.move(screen->availableGeometry().center() - box.rect().center());
    }
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (!clicked || !byButton.contains(clicked))
        return shown.buttons & buttonBit(mbCancel) ? mrCancel : mrNone;
    return resultOf(byButton.value(clicked));
}

int showOnUiThread(const ShownMessage &shown)
{
    // A worker waits here until the user has answered on the user-interface thread.
    int result = mrNone;
    runOnUiThreadAndWait([&] { result = runDialog(shown); });
    return result;
}

} // namespace

int ShowMessageDialog(const QString &text, MsgDlgType type, MsgDlgButtons buttons,
                      MsgDlgBtn defaultButton)
{
    return showOnUiThread(describe(text, type, buttons, defaultButton, captionOf(type)));
}

int ShowMessageDialog(const QString &text, MsgDlgType type, MsgDlgButtons buttons,
                      MsgDlgBtn defaultButton, const QString &details)
{
    return showOnUiThread(describe(text, type, buttons, defaultButton, captionOf(type), details));
}

void setDialogFrame(QWidget *dialog)
{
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

QString ApplicationTitle()
{
    return QStringLiteral("Mervak B2B");
}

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

void ShowPlainMessage(const QString &text)
{
    showOnUiThread(describe(text, mtCustom, mbOKOnly, mbOK, ApplicationTitle()));
}

void setMessageDialogHook(MessageDialogHook hook)
{
    QMutexLocker lock(&g_mutex);
    g_hook = std::move(hook);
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
