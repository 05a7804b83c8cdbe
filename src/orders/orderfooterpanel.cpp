// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/orderfooterpanel.h"

#include "common/textrules.h"
#include "orders/orderhistorytexts.h"
#include "remote/sessionrecords.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace Mervak {

namespace {

// Makes a selectable value label. The bold flag is always written, so a value inside the bold
// facts group is reset to normal weight instead of inheriting the group's font. Only the grand
// total passes true.
QLabel *valueLabel(const char *name, const char *accessibleName, QWidget *parent, bool bold = false)
{
    auto label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(uiText(accessibleName));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QLabel *captionLabel(const char *text, QWidget *buddy, QWidget *parent)
{
    auto label = new QLabel(uiText(text), parent);
    label->setBuddy(buddy);
    return label;
}

// Read-only, and tabChangesFocus makes Tab move on to the next widget instead of being taken by
// the editor.
QPlainTextEdit *messageEdit(const char *name, const char *accessibleName, QWidget *parent)
{
    auto edit = new QPlainTextEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(uiText(accessibleName));
    edit->setReadOnly(true);
    edit->setTabChangesFocus(true);
    return edit;
}

} // namespace

OrderFooterPanel::OrderFooterPanel(QWidget *parent)
    : QWidget(parent)
{
    using namespace OrderHistoryTexts;
    auto row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    // The facts group is bold so its title and the five captions, which inherit its font, stand
    // out. valueLabel sets the values back to normal weight.
    auto info = new QGroupBox(uiText(OrderInfoGroup), this);
    info->setObjectName(QStringLiteral("orderInfoGroup"));
    QFont bold = info->font();
    bold.setBold(true);
    info->setFont(bold);
    auto form = new QFormLayout(info);
    form->setContentsMargins(8, 4, 8, 4);
    form->setVerticalSpacing(2);
    m_stateLabel = valueLabel("stateLabel", StateCaption, info);
    m_deliveryLabel = valueLabel("deliveryLabel", DeliveryCaption, info);
    m_cargoTypeLabel = valueLabel("cargoTypeLabel", CargoTypeCaption, info);
    m_cargoLabel = valueLabel("cargoLabel", CargoCaption, info);
    m_placedByLabel = valueLabel("placedByLabel", PlacedByCaption, info);
    // Each caption is paired with its value once, so the accessible name passed to valueLabel, the
    // form row's caption and its buddy all come from the same entry.
    const std::pair<const char *, QLabel *> facts[] = {{StateCaption, m_stateLabel},
                                                       {DeliveryCaption, m_deliveryLabel},
                                                       {CargoTypeCaption, m_cargoTypeLabel},
                                                       {CargoCaption, m_cargoLabel},
                                                       {PlacedByCaption, m_placedByLabel}};
    for (const auto &[caption, value] : facts) {
        value->setMinimumWidth(160);
        form->addRow(captionLabel(caption, value, info), value);
    }
    row->addWidget(info);

    auto yours = new QGroupBox(uiText(YourMessageGroup), this);
    auto yl = new QVBoxLayout(yours);
    yl->setContentsMargins(4, 2, 4, 4);
    m_yourMessageEdit = messageEdit("yourMessageEdit", YourMessageGroup, yours);
    yl->addWidget(m_yourMessageEdit);
    // Only the two message groups get a stretch factor, so they take whatever width the facts and
    // totals leave over.
    row->addWidget(yours, 1);

    auto theirs = new QGroupBox(uiText(TheirNoteGroup), this);
    auto tl = new QVBoxLayout(theirs);
    tl->setContentsMargins(4, 2, 4, 4);
    m_theirNoteEdit = messageEdit("theirNoteEdit", TheirNoteGroup, theirs);
    tl->addWidget(m_theirNoteEdit);
    row->addWidget(theirs, 1);

    auto totals = new QGroupBox(uiText(TotalsGroup), this);
    totals->setObjectName(QStringLiteral("totalsGroup"));
    auto grid = new QGridLayout(totals);
    grid->setContentsMargins(10, 4, 10, 4);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(1);
    // These captions are literal text passed through uiText, unlike the named captions of the
    // facts group. Only the grand total is bold.
    m_grossLabel = valueLabel("grossLabel", "Toplam:", totals);
    m_discountLabel = valueLabel("discountLabel", "İndirim Toplam:", totals);
    m_netLabel = valueLabel("netLabel", "Ara Toplam:", totals);
    m_taxLabel = valueLabel("taxLabel", "Vergi:", totals);
    m_grandLabel = valueLabel("grandLabel", "Genel Toplam:", totals, true);
    const std::pair<const char *, QLabel *> sums[] = {{"Toplam:", m_grossLabel},
                                                      {"İndirim Toplam:", m_discountLabel},
                                                      {"Ara Toplam:", m_netLabel},
                                                      {"Vergi:", m_taxLabel},
                                                      {"Genel Toplam:", m_grandLabel}};
    int r = 0;
    // The totals group itself is not bold, so each caption is made bold here. Captions go in
    // column 0 and values in column 1, one row per sum in array order.
    for (const auto &[caption, value] : sums) {
        QLabel *c = captionLabel(caption, value, totals);
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = c->font();
        f.setBold(true);
        c->setFont(f);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(120);
        grid->addWidget(c, r, 0);
        grid->addWidget(value, r, 1);
        ++r;
    }
    row->addWidget(totals);
    // Fills the labels with the formatted empty totals and applies the full-view height. The panel
    // is complete before any order arrives.
    showTotals(OrderTotals());
    setCompact(false);
}

void OrderFooterPanel::setCompact(bool on)
{
    // Only remembered for isCompact. The visible effect is the minimum height set below: 90 in
    // full view, 0 when compact.
    m_compact = on;
    for (QPlainTextEdit *edit : {m_yourMessageEdit, m_theirNoteEdit}) {
        // The edits scroll: their own wish for height does not count against the grid above,
        // they take the height of the facts and totals beside them.
        edit->setMinimumHeight(on ? 0 : 90);
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    }
}

void OrderFooterPanel::showFooter(const TSiparisDipAyrinti &footer, bool withSellerNote)
{
    // Every field is written on each call, so an empty field in the record clears what a previous
    // order showed.
    m_stateLabel->setText(footer.FDurumu);
    m_deliveryLabel->setText(footer.FTeslimCinsi);
    m_cargoTypeLabel->setText(footer.FKargoCinsi);
    m_cargoLabel->setText(footer.FKargo);
    m_placedByLabel->setText(footer.FVeren);
    m_yourMessageEdit->setPlainText(footer.FSizinMesaj);
    // For example, FBizimMesaj "A" with a seller note "B" gives the lines A, the separator text,
    // the caption text and B. With an empty FBizimMesaj the text starts at the separator. A seller
    // note of only spaces counts as blank, while FBizimMesaj is used untrimmed.
    QString note = footer.FBizimMesaj;
    if (withSellerNote && !footer.FSaticiNotu.trimmed().isEmpty()) {
        QStringList lines;
        if (!note.isEmpty())
            lines << note;
        lines << uiText(OrderHistoryTexts::SellerNoteSeparator)
              << uiText(OrderHistoryTexts::SellerNoteCaption) << footer.FSaticiNotu;
        note = lines.join(QLatin1Char('\n'));
    }
    m_theirNoteEdit->setPlainText(note);
}

void OrderFooterPanel::showTotals(const OrderTotals &totals)
{
    // Each of the five sums goes through formatTotal into its own label. No total is derived from
    // another here.
    m_grossLabel->setText(formatTotal(totals.gross));
    m_discountLabel->setText(formatTotal(totals.discount));
    m_netLabel->setText(formatTotal(totals.net));
    m_taxLabel->setText(formatTotal(totals.tax));
    m_grandLabel->setText(formatTotal(totals.grand));
}

} // namespace Mervak
