// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/changepricedialog.h"

#include "common/messagedialog.h"
#include "common/textrules.h"
#include "orders/orderhistorytexts.h"
#include "orders/ordertotals.h"
#include "remote/displayformat.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace Mervak {

namespace {

// Appends " TL" after the money format. readAmount strips that suffix again, so the text a box
// shows reads back to the same number.
QString amountText(double value)
{
    return formatFloat(QString::fromLatin1(MoneyFormat), value) + QStringLiteral(" TL");
}

// Turkish writes the sign before the number: %15,00.
QString rateText(double value)
{
    return u'%' + formatFloat(QString::fromLatin1(MoneyFormat), value);
}

// An empty result, 0 or a negative price is refused; "0,00 TL" fails.
bool validPrice(const std::optional<double> &price)
{
    return price && *price > 0;
}

// 0 is allowed and 100 is not. For example, 99.99 passes, while 100 and -1 fail.
bool validRate(const std::optional<double> &rate)
{
    return rate && *rate >= 0 && *rate < ChangePriceDialog::MaxRate;
}

} // namespace

// Works in steps: trim, drop a trailing "TL" in any letter case, trim again, remove the locale's
// group separators, then parse with the locale. Infinite or NaN results count as unreadable.
std::optional<double> readAmount(const QString &text)
{
    const QLocale locale;
    QString t = text.trimmed();
    if (t.endsWith(QLatin1String("TL"), Qt::CaseInsensitive))
        t.chop(2);
    t = t.trimmed();
    t.remove(locale.groupSeparator());
    bool ok = false;
    const double value = locale.toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Strips one percent sign, checking the front first and the back only when the front has none,
// then parses the rest as an amount. "%15" and "15%" therefore read the same.
std::optional<double> readRate(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(u'%'))
        t.remove(0, 1);
    else if (t.endsWith(u'%'))
        t.chop(1);
    return readAmount(t);
}

// A resizable Qt::Tool window sized from the text metrics and fitted to the screen.
ChangePriceDialog::ChangePriceDialog(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    using namespace OrderHistoryTexts;
    setObjectName(QStringLiteral("changePriceDialog"));
    setWindowTitle(uiText(ChangePriceCaption));
    setDialogFrame(this);
    setAccessibleName(uiText(ChangePriceCaption));
    fitToScreen(this, textSize(this, 62, 16));
    setSizeGripEnabled(true);

    auto layout = new QVBoxLayout(this);
    auto form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(8);
    auto edit = [this](const char *name, const char *caption) {
        auto e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAccessibleName(uiText(caption));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    };
    m_priceEdit = edit("priceEdit", PriceCaption);
    m_rateEdit = edit("rateEdit", DiscountRateCaption);
    auto result = [this](const char *name, const char *caption) {
        auto l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAccessibleName(uiText(caption));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        return l;
    };
    m_netLabel = result("netLabel", NetPriceCaption);
    m_vatIncludedLabel = result("vatIncludedLabel", VatIncludedCaption);
    m_itemLabel = new QLabel(this);
    m_itemLabel->setObjectName(QStringLiteral("itemLabel"));
    m_itemLabel->setWordWrap(true);
    m_itemLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_itemLabel);
    // The caption order here fixes the row order. Each caption is the buddy of its field, so its
    // mnemonic moves focus to that field.
    const std::pair<const char *, QWidget *> rows[] = {{PriceCaption, m_priceEdit},
                                                       {DiscountRateCaption, m_rateEdit},
                                                       {NetPriceCaption, m_netLabel},
                                                       {VatIncludedCaption, m_vatIncludedLabel}};
    for (const auto &[caption, field] : rows) {
        auto label = new QLabel(uiText(caption), this);
        label->setBuddy(field);
        form->addRow(label, field);
    }
    layout->addLayout(form);
    layout->addStretch(1);

    auto buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    m_changeButton = buttons->addButton(uiText(ChangeButton), QDialogButtonBox::AcceptRole);
    m_changeButton->setObjectName(QStringLiteral("changeButton"));
    m_cancelButton = buttons->addButton(uiText(CancelButton), QDialogButtonBox::RejectRole);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton *b : {m_changeButton, m_cancelButton}) {
        b->setAccessibleName(b->text());
        b->setMinimumWidth(110);
    }
    // With "Değiştir" as the default button, Enter in either box runs tryAccept.
    m_changeButton->setDefault(true);
    layout->addWidget(buttons);

    // Clicked goes to tryAccept, not accept, so an invalid entry keeps the dialog open; the button
    // box's own accepted signal is not connected.
    connect(m_changeButton, &QPushButton::clicked, this, &ChangePriceDialog::tryAccept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit *e : {m_priceEdit, m_rateEdit}) {
        // textEdited fires only for user edits, not for setText. setPrice and setRate therefore
        // recompute themselves.
        connect(e, &QLineEdit::textEdited, this, [this] { recalcNetPrice(); });
        // Leaving a box shows its amount in the display format again; what cannot be read
        // stays as typed, to be told on "Değiştir".
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            // A readable price is reformatted even when it is 0 or negative. A rate is reformatted
            // only when it is valid, so 150 stays as typed instead of being clamped by setRate.
            if (e == m_priceEdit) {
                if (const auto value = readAmount(e->text()))
                    setPrice(*value);
            } else if (const auto value = readRate(e->text()); validRate(value)) {
                setRate(*value);
            }
        });
    }
    // Fills both boxes and both result labels before the caller supplies the line's real values.
    setPrice(0.0);
    setRate(0.0);
}

void ChangePriceDialog::setPrice(double price)
{
    m_priceEdit->setText(amountText(price));
    recalcNetPrice();
}

void ChangePriceDialog::setItem(const QString &barcode, const QString &name)
{
    // Gives "barcode – name", or the name alone when the barcode is blank.
    const QString text = barcode.trimmed().isEmpty()
                             ? name.trimmed()
                             : barcode.trimmed() + QStringLiteral(" – ") + name.trimmed();
    m_itemLabel->setText(text);
    m_itemLabel->setAccessibleName(text);
}

void ChangePriceDialog::setRate(double rate)
{
    // The value is clamped to 0..MaxRate before display, so a rate of -5 is shown as 0.
    m_rateEdit->setText(rateText(qBound(0.0, rate, MaxRate)));
    recalcNetPrice();
}

void ChangePriceDialog::setVatRate(double vatRate)
{
    m_vatRate = vatRate;
    recalcNetPrice();
}

double ChangePriceDialog::price() const
{
    // Text that cannot be read counts as 0, and the net labels are then computed from 0.
    return readAmount(m_priceEdit->text()).value_or(0.0);
}

double ChangePriceDialog::rate() const
{
    // The clamp keeps the net price from ever using a rate outside 0..100, even while the box
    // holds something else.
    return qBound(0.0, readRate(m_rateEdit->text()).value_or(0.0), MaxRate);
}

void ChangePriceDialog::tryAccept()
{
    using namespace OrderHistoryTexts;
    // Warns, then focuses and selects the bad box, so retyping replaces the text while it is still
    // kept for correction.
    const auto refuse = [](QLineEdit *edit, const char *text) {
        showMessageDialog(uiText(text), MessageWarning, OkButtonOnly, ButtonOk);
        edit->setFocus();
        edit->selectAll();
    };
    // The price is checked first, so when both boxes are wrong only the price is reported.
    if (!validPrice(readAmount(m_priceEdit->text())))
        return refuse(m_priceEdit, InvalidPrice);
    if (!validRate(readRate(m_rateEdit->text())))
        return refuse(m_rateEdit, InvalidRate);
    accept();
}

void ChangePriceDialog::recalcNetPrice()
{
    // Uses the boxes as they read right now, with unreadable text counted as 0, together with the
    // line's VAT rate from setVatRate.
    const DiscountedPrice p = discountPrice(price(), rate(), m_vatRate);
    m_netLabel->setText(formatTotal(p.net));
    m_vatIncludedLabel->setText(formatTotal(p.withVat));
}

} // namespace Mervak
