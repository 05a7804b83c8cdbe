// SPDX-License-Identifier: LicenseRef-Mervak
#include "widgets/gridfilterpopup.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Mervak {

namespace {

// Holds each item's raw value apart from its shown text, because an empty value is listed under
// emptyText(). accept() reads this role, so an empty value comes back as an empty string.
constexpr int kValueRole = Qt::UserRole + 1;

} // namespace

QString GridFilterPopup::emptyText()
{
    return QStringLiteral("(Boş)");
}

GridFilterPopup::GridFilterPopup(const QStringList &values, const QSet<QString> &chosen,
                                 bool filtered, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_list(new QListWidget(this))
    , m_find(new QLineEdit(this))
{
    // With WA_DeleteOnClose the popup is deleted whenever it closes: through accept(), through the
    // cancel button, or when a click outside the Qt::Popup frame closes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    m_find->setPlaceholderText(QStringLiteral("Ara..."));
    m_find->setClearButtonEnabled(true);
    m_list->setUniformItemSizes(true);

    m_updating = true;
    auto *all = new QListWidgetItem(QStringLiteral("(Tümü)"), m_list);
    all->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    for (const QString &value : values) {
        auto *item = new QListWidgetItem(value.isEmpty() ? emptyText() : value, m_list);
        item->setData(kValueRole, value);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // On a column without a filter every value starts ticked. On a filtered column only the
        // values found in chosen start ticked.
        item->setCheckState(!filtered || chosen.contains(value) ? Qt::Checked : Qt::Unchecked);
    }
    m_updating = false;
    // "(Tümü)" takes its state from the values. For example, 5 values with 2 ticked make it
    // PartiallyChecked.
    updateAllItem();

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("Tamam"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("İptal"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(m_find);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(260, 320);

    connect(m_list, &QListWidget::itemChanged, this, &GridFilterPopup::onItemChanged);
    connect(m_find, &QLineEdit::textChanged, this, &GridFilterPopup::applyFind);
    connect(ok, &QPushButton::clicked, this, &GridFilterPopup::accept);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    m_find->setFocus();
}

void GridFilterPopup::updateAllItem()
{
    // Setting row 0 fires itemChanged. The flag makes onItemChanged() return early for that change
    // instead of re-entering this method.
    m_updating = true;
    int checked = 0;
    // Row 0 is "(Tümü)", so there are count - 1 values. With no values both counts are 0, and the
    // item shows Checked.
    const int values = m_list->count() - 1;
    for (int i = 1; i < m_list->count(); ++i)
        checked += m_list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    m_list->item(0)->setCheckState(checked == values ? Qt::Checked
                                   : checked == 0    ? Qt::Unchecked
                                                     : Qt::PartiallyChecked);
    m_updating = false;
}

void GridFilterPopup::onItemChanged(QListWidgetItem *item)
{
    if (m_updating)
        return;
    if (item == m_list->item(0)) {
        // "(Tümü)" ticks or unticks every value shown.
        const bool on = item->checkState() != Qt::Unchecked;
        m_updating = true;
        for (int i = 1; i < m_list->count(); ++i) {
            // Only rows left visible by the search change. After a search, "(Tümü)" ticks just the
            // matches. updateAllItem() still counts hidden rows, so the result can show as
            // partial.
            if (!m_list->item(i)->isHidden())
                m_list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
        m_updating = false;
    }
    updateAllItem();
}

void GridFilterPopup::applyFind(const QString &text)
{
    for (int i = 1; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        // Matches against the shown text, ignoring case, so an empty value is found through its
        // placeholder caption. An empty search shows every row.
        item->setHidden(!text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive));
    }
}

void GridFilterPopup::accept()
{
    QSet<QString> values;
    // all stays true only when every value is ticked, hidden ones included.
    bool all = true;
    for (int i = 1; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (item->checkState() == Qt::Checked)
            values.insert(item->data(kValueRole).toString());
        else
            all = false;
    }
    // Emitted before close(), which deletes the popup.
    Q_EMIT applied(values, all);
    close();
}

} // namespace Mervak
