// SPDX-License-Identifier: LicenseRef-Mervak
#include "catalogue/quantitybox.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace Mervak {

namespace {

// Nine digits stay inside a 32-bit integer, far above any quantity the box allows.
constexpr int MaxDigits = 9;

} // namespace

// Rounds up by adding what is missing to the next multiple: quantity 7 with box 5 leaves rest 2,
// so 7 - 2 + 5 = 10, while 10 stays 10. A quantity of 0 or below gives a rest of 0 or less and
// comes back unchanged.
int roundUpToBox(int quantity, int box)
{
    if (box <= 0)
        box = 1;
    const int rest = quantity % box;
    if (rest > 0)
        quantity = quantity - rest + box;
    return quantity;
}

QuantityBox::QuantityBox(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setKeyboardTracking(true);
    showValue(1);
    // textEdited fires only on the user's typing, not on setText, so each keystroke is reported
    // here (0 for an empty or unreadable text), while setValue emits on its own.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (const auto q = quantity())
            Q_EMIT valueChanged(*q);
        else
            Q_EMIT valueChanged(0);
    });
}

// The typed text is read as it stands, with no range applied, so a quantity above the maximum can
// be returned until the box is settled.
std::optional<int> QuantityBox::quantity() const
{
    const QString text = lineEdit()->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

int QuantityBox::limited(int value) const
{
    return qBound(m_minimum, value, m_maximum);
}

void QuantityBox::showValue(int value)
{
    const QString text = QString::number(value);
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

// The value before the change is compared with the limited one, so the signal fires only when the
// shown quantity really moves: with the range 1..10000, setValue(20000) shows 10000 and emits only
// if 10000 was not already typed.
void QuantityBox::setValue(int value)
{
    const auto before = quantity();
    value = limited(value);
    showValue(value);
    if (before != value)
        Q_EMIT valueChanged(value);
}

void QuantityBox::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // The maximum is never allowed below the minimum, so setRange(5, 2) gives the range 5..5.
    m_maximum = qMax(minimum, maximum);
}

void QuantityBox::setMinimum(int minimum)
{
    // A minimum above the maximum would lift the maximum with it; the maximum is the box's
    // hard limit, so the minimum stops there.
    m_minimum = qMin(minimum, m_maximum);
    // A quantity already typed below the new minimum is raised to it at once, not at the next
    // settling.
    if (const auto q = quantity(); q && *q < m_minimum)
        setValue(m_minimum);
}

void QuantityBox::setSingleStep(int step)
{
    m_step = qMax(1, step);
}

void QuantityBox::settle(int box)
{
    if (const auto q = settled(box); q && q != quantity())
        setValue(*q);
}

// With box 6, a typed 14 becomes 18 and is then held inside the range; an empty box, 0 and
// negative quantities come back as typed.
std::optional<int> QuantityBox::settled(int box) const
{
    const auto q = quantity();
    if (!q || *q <= 0)
        return q;
    return limited(roundUpToBox(*q, box));
}

void QuantityBox::stepBy(int steps)
{
    // The sum is taken in 64 bits so that many steps cannot overflow before the bound; an empty
    // box steps from the minimum, so with minimum 1 and step 6 one step up gives 7.
    const qint64 next = qint64(quantity().value_or(m_minimum)) + qint64(steps) * m_step;
    setValue(int(qBound(qint64(m_minimum), next, qint64(m_maximum))));
    selectAll();
}

// Only digits are accepted, at most MaxDigits of them, and an empty text passes, so the user can
// clear the box while typing; a sign or a blank inside the text is refused.
QValidator::State QuantityBox::validate(QString &input, int &) const
{
    const QString text = input.trimmed();
    if (text.size() > MaxDigits)
        return QValidator::Invalid;
    for (const QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

void QuantityBox::fixup(QString &) const
{
    // Settling is done by settle(); an empty box is left for the dialog to refuse.
}

QAbstractSpinBox::StepEnabled QuantityBox::stepEnabled() const
{
    const int q = quantity().value_or(m_minimum);
    StepEnabled enabled = StepNone;
    if (q < m_maximum)
        enabled |= StepUpEnabled;
    if (q > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

void QuantityBox::keyPressEvent(QKeyEvent *event)
{
    // Enter is taken here and turned into returnPressed instead of going to the spin box's own
    // handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Q_EMIT returnPressed();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void QuantityBox::focusOutEvent(QFocusEvent *event)
{
    // Settling comes before the base handling, rounding to the box last given by setBox.
    settle(m_box);
    QAbstractSpinBox::focusOutEvent(event);
}

} // namespace Mervak
