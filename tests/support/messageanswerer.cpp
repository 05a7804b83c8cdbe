// SPDX-License-Identifier: LicenseRef-Mervak
#include "support/messageanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>
#include <utility>

namespace Mervak::Test {

namespace {

const char *const AnsweredProperty = "mervakTestAnswered";

std::optional<MessageButton> buttonOf(const QMessageBox &box, QAbstractButton *widget)
{
    switch (box.standardButton(widget)) {
    case QMessageBox::Yes:
        return ButtonYes;
    case QMessageBox::No:
        return ButtonNo;
    case QMessageBox::Ok:
        return ButtonOk;
    case QMessageBox::Cancel:
        return ButtonCancel;
    case QMessageBox::Abort:
        return ButtonAbort;
    case QMessageBox::Retry:
        return ButtonRetry;
    case QMessageBox::Ignore:
        return ButtonIgnore;
    case QMessageBox::NoToAll:
        return ButtonNoToAll;
    case QMessageBox::YesToAll:
        return ButtonYesToAll;
    case QMessageBox::Help:
        return ButtonHelp;
    case QMessageBox::Close:
        return ButtonClose;
    case QMessageBox::NoButton:
        // "All" is the one button of its own; the details button has the action role.
        if (box.buttonRole(widget) == QMessageBox::AcceptRole)
            return ButtonAll;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<MessageButton> buttonFor(int result)
{
    switch (result) {
    case ResultYes:
        return ButtonYes;
    case ResultNo:
        return ButtonNo;
    case ResultOk:
        return ButtonOk;
    case ResultCancel:
        return ButtonCancel;
    case ResultAbort:
        return ButtonAbort;
    case ResultRetry:
        return ButtonRetry;
    case ResultIgnore:
        return ButtonIgnore;
    case ResultAll:
        return ButtonAll;
    case ResultNoToAll:
        return ButtonNoToAll;
    case ResultYesToAll:
        return ButtonYesToAll;
    case ResultHelp:
        return ButtonHelp;
    case ResultClose:
        return ButtonClose;
    default:
        return std::nullopt;
    }
}

MessageType typeOf(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Warning:
        return MessageWarning;
    case QMessageBox::Critical:
        return MessageError;
    case QMessageBox::Information:
        return MessageInformation;
    case QMessageBox::Question:
        return MessageConfirmation;
    case QMessageBox::NoIcon:
        break;
    }
    return MessageCustom;
}

// The dialog binds a lone "?" or "!" to its word with a no-break space; the caller's text had
// a plain one.
QString unbound(QString text)
{
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((c == QLatin1Char('?') || c == QLatin1Char('!')) && text.at(i - 1) == QChar(0x00A0))
            text[i - 1] = QLatin1Char(' ');
    }
    return text;
}

class Answerer : public QObject
{
public:
    MessageAnswer answer;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (!box || box->objectName() != QLatin1String("messageDialog")
            || box->property(AnsweredProperty).toBool())
            return false;
        box->setProperty(AnsweredProperty, true);
        QPointer<QWidget> before = QApplication::activeWindow();
        if (before == box)
            before = box->parentWidget() ? box->parentWidget()->window() : nullptr;
        // Pressed once the dialog runs its own event loop, as a person's click would come.
        QTimer::singleShot(0, box, [this, box, before] {
            // A person answers the dialog once it is in front; the activation comes through
            // the platform after the show.
            (void) QTest::qWaitForWindowActive(box, 2000);
            respond(box);
            // As the desktop does when a modal message closes, the window active before it is
            // active again (the offscreen platform of the tests leaves none active).
            if (before && before->isVisible() && QApplication::activeWindow() != before) {
                before->activateWindow();
                // Before the caller goes on, as a window manager would have it.
                (void) QTest::qWaitForWindowActive(before);
            }
        });
        return false;
    }

private:
    void respond(QMessageBox *box)
    {
        ShownMessage shown;
        shown.text = unbound(box->text());
        shown.type = typeOf(box->icon());
        shown.caption = box->windowTitle();
        shown.details = box->detailedText();
        shown.buttons = 0;
        QHash<MessageButton, QAbstractButton *> widgets;
        for (QAbstractButton *widget : box->buttons()) {
            if (const auto b = buttonOf(*box, widget)) {
                shown.buttons |= buttonBit(*b);
                widgets.insert(*b, widget);
            }
        }
        if (QAbstractButton *defaultWidget = box->defaultButton()) {
            if (const auto b = buttonOf(*box, defaultWidget)) {
                shown.defaultButton = *b;
                shown.buttonCaptions << defaultWidget->text();
            }
        }
        for (int i = 0; i <= int(ButtonClose); ++i) {
            const auto b = MessageButton(i);
            if (widgets.contains(b) && !(b == shown.defaultButton && box->defaultButton()))
                shown.buttonCaptions << widgets.value(b)->text();
        }
        // A copy: the answer may stop answering (or start anew) while it runs.
        const MessageAnswer current = answer;
        if (!current)
            return;
        const int result = current(shown);
        const auto wanted = buttonFor(result);
        if (wanted && widgets.contains(*wanted)) {
            widgets.value(*wanted)->click();
            return;
        }
        QPointer<QMessageBox> guard(box);
        QTest::keyClick(box, Qt::Key_Escape);
        if (guard && guard->isVisible())
            guard->reject();
    }
};

Answerer *g_answerer = nullptr;

} // namespace

void answerMessages(MessageAnswer answer)
{
    if (!answer) {
        if (g_answerer) {
            qApp->removeEventFilter(g_answerer);
            g_answerer->answer = {};
        }
        return;
    }
    if (!g_answerer)
        g_answerer = new Answerer; // lives as long as the test program
    g_answerer->answer = std::move(answer);
    qApp->removeEventFilter(g_answerer);
    qApp->installEventFilter(g_answerer);
}

} // namespace Mervak::Test
