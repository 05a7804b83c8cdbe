// SPDX-License-Identifier: LicenseRef-Mervak
#include "widgets/enterpressesbutton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace Mervak {

namespace {

class EnterPressesButton : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        // Keys reach the focus widget of their window; a key sent elsewhere is left alone.
        if (!button || !button->isEnabled() || button->window()->focusWidget() != button)
            return false;
        // Qt's dialogs press their focused auto-default buttons themselves.
        auto *push = qobject_cast<QPushButton *>(button);
        if (push && push->autoDefault() && qobject_cast<QDialog *>(button->window()))
            return false;
        button->click();
        return true;
    }
};

} // namespace

void installEnterPressesButton()
{
    static EnterPressesButton *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new EnterPressesButton(qApp);
    qApp->installEventFilter(filter);
}

} // namespace Mervak
