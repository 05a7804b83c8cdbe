// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/changebalancedialog.h"

#include "common/messagedialog.h"
#include "common/textrules.h"
#include "orders/orderhistorytexts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Mervak {

namespace {

QString number(double value)
{
    return QLocale().toString(value, 'g', 15);
}

} // namespace

// Builds the window in this order: a grid of bold captions beside selectable value labels, one row
// per fact, then the balance box, then the two buttons. It opens as a Qt::Tool window.
ChangeBalanceDialog::ChangeBalanceDialog(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    using namespace OrderHistoryTexts;
    setObjectName(QStringLiteral("changeBalanceDialog"));
    setWindowTitle(uiText(ChangeBalanceCaption));
    setDialogFrame(this);
    setAccessibleName(uiText(ChangeBalanceCaption));
    setMinimumSize(545, 320);

    auto layout = new QVBoxLayout(this);
    auto grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    int row = 0;
    // Each caption becomes the buddy of its value and also gives the value its accessible name.
    // The label is returned so that the on-hand caption can later be hidden together with its
    // value.
    auto addRow = [&](const char *caption, QWidget *value) {
        auto label = new QLabel(uiText(caption), this);
        label->setBuddy(value);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, row, 1);
        value->setAccessibleName(uiText(caption));
        ++row;
        return label;
    };
    auto valueLabel = [this](const char *name) {
        auto label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    // The object names let tests and screenshots find each value label.
    m_barcodeLabel = valueLabel("barcodeLabel");
    m_nameLabel = valueLabel("nameLabel");
    m_finishCodeLabel = valueLabel("finishCodeLabel");
    m_brandLabel = valueLabel("brandLabel");
    m_modelLabel = valueLabel("modelLabel");
    m_orderedLabel = valueLabel("orderedLabel");
    m_deliveredLabel = valueLabel("deliveredLabel");
    m_onHandLabel = valueLabel("onHandLabel");
    m_oldBalanceLabel = valueLabel("oldBalanceLabel");
    addRow(BarcodeCaption, m_barcodeLabel);
    addRow(NameCaption, m_nameLabel);
    addRow(FinishCodeCaption, m_finishCodeLabel);
    addRow(BrandCaption, m_brandLabel);
    addRow(ModelCaption, m_modelLabel);
    addRow(OrderedCaption, m_orderedLabel);
    addRow(DeliveredCaption, m_deliveredLabel);
    m_onHandCaption = addRow(OnHandCaption, m_onHandLabel);
    addRow(OldBalanceCaption, m_oldBalanceLabel);

    m_newBalanceBox = new QSpinBox(this);
    m_newBalanceBox->setObjectName(QStringLiteral("newBalanceBox"));
    // The range keeps value() between 1 and 1000, so newBalance() cannot return 0 or anything
    // above 1000.
    m_newBalanceBox->setRange(1, 1000);
    m_newBalanceBox->setValue(1);
    m_newBalanceBox->setMinimumWidth(120);
    // The filter routes key presses in the box through eventFilter first, so Enter is decided
    // there before the spin box or the dialog sees it.
    m_newBalanceBox->installEventFilter(this);
    addRow(NewBalanceCaption, m_newBalanceBox);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);

    auto buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    // Not the accept role: the box would make "Değiştir" the default button, and Enter
    // changes the balance only from the balance box, once it holds one.
    m_changeButton = buttons->addButton(uiText(ChangeButton), QDialogButtonBox::ActionRole);
    m_changeButton->setObjectName(QStringLiteral("changeButton"));
    m_cancelButton = buttons->addButton(uiText(CancelButton), QDialogButtonBox::RejectRole);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton *b : {m_changeButton, m_cancelButton}) {
        b->setAccessibleName(b->text());
        // With autoDefault off, neither button becomes the default when it takes focus. Enter
        // typed in the box is therefore handled only by eventFilter's rule.
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
    }
    layout->addWidget(buttons);
    connect(m_changeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Focus starts in the box with its "1" selected, so the first digit typed replaces it.
    m_newBalanceBox->setFocus();
    m_newBalanceBox->selectAll();
}

// Quantities go through number(). The on-hand value arrives as text and is shown exactly as given.
void ChangeBalanceDialog::setFacts(const BalanceLineFacts &facts)
{
    m_barcodeLabel->setText(facts.barkod);
    m_nameLabel->setText(facts.name);
    m_finishCodeLabel->setText(facts.finishCode);
    m_brandLabel->setText(facts.brand);
    m_modelLabel->setText(facts.model);
    m_orderedLabel->setText(number(facts.ordered));
    m_deliveredLabel->setText(number(facts.delivered));
    m_onHandLabel->setText(facts.onHand);
    m_oldBalanceLabel->setText(number(facts.oldBalance));
}

// Hides the caption along with the value, so no caption is left standing over an empty row.
void ChangeBalanceDialog::setOnHandVisible(bool visible)
{
    m_onHandCaption->setVisible(visible);
    m_onHandLabel->setVisible(visible);
}

int ChangeBalanceDialog::newBalance() const
{
    return m_newBalanceBox->value();
}

// Reads the box's text without its prefix or suffix, trimmed. "25" passes. "", "0", "abc" and
// "1500" all fail, the last because it is above the box's maximum of 1000.
bool ChangeBalanceDialog::typedBalanceIsAboveZero() const
{
    bool ok = false;
    const int typed = m_newBalanceBox->cleanText().trimmed().toInt(&ok);
    return ok && typed > 0 && typed <= m_newBalanceBox->maximum();
}

bool ChangeBalanceDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_newBalanceBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A box emptied or holding 0 is not a new balance: Enter does nothing then.
            if (typedBalanceIsAboveZero()) {
                // interpretText commits the typed text into value() before the dialog closes.
                // newBalance() then returns what was typed, not the box's last committed value.
                m_newBalanceBox->interpretText();
                accept();
            }
            // Enter is consumed in both cases, so an unusable entry neither confirms nor lets the
            // key reach the dialog.
            return true;
        }
    }
    // Every other event, and every other watched object, takes the normal path.
    return QDialog::eventFilter(watched, event);
}

} // namespace Mervak
