// SPDX-License-Identifier: LicenseRef-Mervak
#include "staff/datedialog.h"

#include "common/dateedit.h"
#include "common/messagedialog.h"
#include "common/textrules.h"
#include "staff/stafftexts.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Mervak {

namespace {

// Builds one of the dialog's date edits through the shared newDateEdit helper, with the given
// object name and accessible name, and gives it a minimum height of 28 so both rows keep the same
// height.
QDateEdit *dateEdit(QWidget *parent, const char *objectName, const char *accessibleName)
{
    QDateEdit *edit = newDateEdit(parent, QString::fromLatin1(objectName), uiText(accessibleName));
    edit->setMinimumHeight(28);
    return edit;
}

} // namespace

DateDialog::DateDialog(QWidget *parent)
    : QDialog(parent)
{
    using namespace StaffTexts;
    setObjectName(QStringLiteral("dateDialog"));
    setWindowTitle(uiText(DateCaption));
    setAccessibleName(uiText(DateCaption));
    setDialogFrame(this);
    setMinimumSize(366, 160);

    // The dates sit in a grid: labels in column 0 and edits in column 1, which alone stretches;
    // the button goes on row 2 under the edits, aligned right.
    auto grid = new QGridLayout(this);
    grid->setContentsMargins(24, 20, 24, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    m_first = dateEdit(this, "firstDateEdit", FirstDateName);
    m_second = dateEdit(this, "secondDateEdit", SecondDateName);
    auto firstLabel = new QLabel(uiText(FirstDateLabel), this);
    firstLabel->setBuddy(m_first);
    // Each date has its own label, so that the period's end is not read as its start.
    m_secondLabel = new QLabel(uiText(SecondDateLabel), this);
    m_secondLabel->setObjectName(QStringLiteral("secondDateLabel"));
    m_secondLabel->setBuddy(m_second);
    grid->addWidget(firstLabel, 0, 0);
    grid->addWidget(m_first, 0, 1);
    grid->addWidget(m_secondLabel, 1, 0);
    grid->addWidget(m_second, 1, 1);
    grid->setColumnStretch(1, 1);

    m_choose = new QPushButton(uiText(ChooseButton), this);
    m_choose->setObjectName(QStringLiteral("chooseButton"));
    m_choose->setAccessibleName(uiText(ChooseButton));
    // Being the default button is not enough on its own, because the date edits consume Enter; the
    // event filter below covers that case.
    m_choose->setDefault(true);
    m_choose->setMinimumSize(110, 32);
    grid->addWidget(m_choose, 2, 1, Qt::AlignRight);
    connect(m_choose, &QPushButton::clicked, this, &QDialog::accept);
    // The date edits keep Enter to themselves; here it chooses, as the dialog's one button.
    for (QDateEdit *edit : {m_first, m_second}) {
        edit->installEventFilter(this);
        // The keys may reach the edit's own line first.
        for (QLineEdit *line : edit->findChildren<QLineEdit *>())
            line->installEventFilter(this);
    }
    m_first->setFocus();
}

// Catches Return and Enter from the date edits and their inner line edits and clicks the choose
// button, which accepts the dialog. Returning true keeps the edit from handling the key. All other
// events go on to the base filter.
bool DateDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_choose->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Hides the second date and its label for a one-date report, then shrinks the dialog to fit with
// adjustSize.
void DateDialog::setSingleDate(bool single)
{
    m_single = single;
    m_secondLabel->setVisible(!single);
    m_second->setVisible(!single);
    adjustSize();
}

QDate DateDialog::firstDate() const
{
    return m_first->date();
}

QDate DateDialog::secondDate() const
{
    // In single mode the hidden second edit is ignored, so a caller can always read a from/to
    // pair; both then hold the first date.
    return m_single ? m_first->date() : m_second->date();
}

} // namespace Mervak
