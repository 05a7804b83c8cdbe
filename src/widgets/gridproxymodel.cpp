// SPDX-License-Identifier: LicenseRef-Mervak
#include "widgets/gridproxymodel.h"

#include "widgets/datasetmodel.h"

#include <QCollator>

#include <algorithm>

namespace Mervak {

GridProxyModel::GridProxyModel(QObject *parent)
    : QAbstractProxyModel(parent)
{}

// Only a DataSetModel is used. qobject_cast gives null for any other model, and the proxy then has
// no source and no columns. Signals from the previous source are disconnected first, and the new
// layout is computed inside the reset bracket.
void GridProxyModel::setSourceModel(QAbstractItemModel *model)
{
    beginResetModel();
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = qobject_cast<DataSetModel *>(model);
    QAbstractProxyModel::setSourceModel(m_model);
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
                &GridProxyModel::onSourceAboutToBeReset);
        connect(m_model, &QAbstractItemModel::modelReset, this, &GridProxyModel::onSourceReset);
        connect(m_model, &QAbstractItemModel::dataChanged, this,
                &GridProxyModel::onSourceDataChanged);
    }
    m_layout = computeLayout();
    endResetModel();
    Q_EMIT contentChanged();
}

// --- the model interface

QModelIndex GridProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    // The model is a flat table whose rows are m_layout.view, group header and footer rows
    // included.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GridProxyModel::parent(const QModelIndex &) const
{
    return {};
}

QModelIndex GridProxyModel::sibling(int row, int column, const QModelIndex &idx) const
{
    return idx.isValid() ? index(row, column) : QModelIndex();
}

int GridProxyModel::rowCount(const QModelIndex &parent) const
{
    // Counts the view, so group header and footer rows are included and collapsed or filtered-out
    // rows are not.
    return parent.isValid() ? 0 : int(m_layout.view.size());
}

int GridProxyModel::columnCount(const QModelIndex &parent) const
{
    return (parent.isValid() || !m_model) ? 0 : m_model->columnCount();
}

bool GridProxyModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QModelIndex GridProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !m_model)
        return {};
    // A group header or footer row maps to an invalid source index.
    const int row = sourceRow(proxyIndex.row());
    return row < 0 ? QModelIndex() : m_model->index(row, proxyIndex.column());
}

QModelIndex GridProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // A source row that is filtered out or inside a collapsed group has view row -1, so it maps to
    // an invalid index.
    const int row = viewRowOf(sourceIndex.row());
    return row < 0 ? QModelIndex() : createIndex(row, sourceIndex.column());
}

QVariant GridProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_model)
        return {};
    // RowKindRole is answered for every row. Data rows forward all other roles to the source.
    const RowKind kind = rowKind(index.row());
    if (role == RowKindRole)
        return int(kind);
    if (kind == DataRow)
        return m_model->data(mapToSource(index), role);

    const int g = groupOf(index.row());
    const Group &grp = group(g);
    switch (role) {
    case GroupRole:
        return g;
    case GroupCollapsedRole:
        return grp.collapsed;
    case Qt::DisplayRole:
    case DataSetModel::CellTextRole:
        // A header row shows the grouping column's chooser caption, ": " and the group's cell
        // text. Footer text comes from the m_footerText callback, called with the group and
        // column, or is empty when no callback is set.
        if (kind == GroupHeaderRow) {
            const GridColumn &c = m_model->column(m_groupColumn);
            const QString caption = c.chooserText();
            return caption + QStringLiteral(": ") + grp.value;
        }
        return m_footerText ? m_footerText(g, index.column()) : QString();
    case Qt::TextAlignmentRole:
        // A footer cell follows its column's alignment, so totals line up with the data. A header
        // row is left-aligned.
        if (kind == GroupFooterRow)
            return int(m_model->alignment(index.column()));
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant GridProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    return m_model ? m_model->headerData(section, orientation, role) : QVariant();
}

Qt::ItemFlags GridProxyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (rowKind(index.row()) == DataRow)
        return m_model->flags(mapToSource(index));
    // Group rows can be selected but never take the source's flags, so they are not editable.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void GridProxyModel::sort(int column, Qt::SortOrder order)
{
    // A column past the last one becomes -1, which computeLayout() treats as no sort.
    if (column >= columnCount())
        column = -1;
    m_sortColumn = column;
    m_sortOrder = order;
    relayout();
}

// --- filters

void GridProxyModel::setFilter(int column, const QSet<QString> &texts)
{
    // Replaces any earlier set for the column. A row passes only if its cell text is in the set,
    // so an empty set hides every row.
    m_filters.insert(column, texts);
    relayout();
}

void GridProxyModel::clearFilter(int column)
{
    // Relayout happens only when a filter was actually removed.
    if (m_filters.remove(column))
        relayout();
}

void GridProxyModel::clearFilters()
{
    if (m_filters.isEmpty())
        return;
    m_filters.clear();
    relayout();
}

bool GridProxyModel::passesFilters(int row, int skipColumn) const
{
    for (auto it = m_filters.constBegin(); it != m_filters.constEnd(); ++it) {
        // skipColumn lets distinctTexts() list a column's choices as the other filters leave them,
        // without the column's own filter narrowing them.
        if (it.key() == skipColumn)
            continue;
        if (!it.value().contains(m_model->cellText(row, it.key())))
            return false;
    }
    return true;
}

QStringList GridProxyModel::distinctTexts(int column) const
{
    if (!m_model || !m_model->dataSet())
        return {};
    QHash<QString, int> firstRow;
    const int rows = m_model->rowCount();
    for (int r = 0; r < rows; ++r) {
        if (!passesFilters(r, column))
            continue;
        const QString text = m_model->cellText(r, column);
        // Keeps the first row that shows each text. That row stands for the text when sorting by
        // the data set's typed comparison.
        if (!firstRow.contains(text))
            firstRow.insert(text, r);
    }
    std::vector<std::pair<QString, int>> values(firstRow.constKeyValueBegin(),
                                                firstRow.constKeyValueEnd());
    const DataSet *ds = m_model->dataSet();
    const int f = m_model->fieldColumn(column);
    QCollator collator;
    collator.setNumericMode(true);
    // Values sort first by the field's own comparison of their first rows. Ties, and columns with
    // no field, fall back to numeric collation, so "2" comes before "10".
    std::sort(values.begin(), values.end(), [&](const auto &a, const auto &b) {
        if (f >= 0) {
            const int c = ds->compare(a.second, b.second, f);
            if (c != 0)
                return c < 0;
        }
        return collator.compare(a.first, b.first) < 0;
    });
    QStringList texts;
    texts.reserve(qsizetype(values.size()));
    for (const auto &v : values)
        texts << v.first;
    return texts;
}

// --- groups

void GridProxyModel::setGroupColumn(int column)
{
    // A column past the last one becomes -1, meaning no grouping. Any change adds or removes
    // header and footer rows, so the model is reset.
    if (column >= columnCount())
        column = -1;
    if (column == m_groupColumn)
        return;
    m_groupColumn = column;
    beginResetModel();
    m_layout = computeLayout();
    endResetModel();
    Q_EMIT contentChanged();
}

void GridProxyModel::setGroupCollapsed(int g, bool collapsed)
{
    // Does nothing for an out-of-range group or one already in the requested state. The value is
    // recorded in m_collapsedValues, so the state survives later relayouts.
    if (g < 0 || g >= groupCount() || group(g).collapsed == collapsed)
        return;
    Group &grp = m_layout.groups[std::size_t(g)];
    const int header = headerRowOf(g);
    if (collapsed) {
        m_collapsedValues.insert(grp.value);
        // Only the data rows between the header and footer are removed or inserted. For example, a
        // header at row 5 with 3 rows affects rows 6 to 8. The footer stays.
        beginRemoveRows(QModelIndex(), header + 1, header + grp.count);
        grp.collapsed = true;
        buildView(m_layout);
        endRemoveRows();
    } else {
        m_collapsedValues.remove(grp.value);
        beginInsertRows(QModelIndex(), header + 1, header + grp.count);
        grp.collapsed = false;
        buildView(m_layout);
        endInsertRows();
    }
    Q_EMIT contentChanged();
}

void GridProxyModel::setAllGroupsCollapsed(bool collapsed)
{
    // Without grouping there are no groups and nothing changes.
    if (m_groupColumn < 0)
        return;
    for (const Group &g : m_layout.groups) {
        if (collapsed)
            m_collapsedValues.insert(g.value);
        else
            m_collapsedValues.remove(g.value);
    }
    // Expanding clears the whole set, including values of groups not present in the current
    // layout.
    if (!collapsed)
        m_collapsedValues.clear();
    relayout();
}

// --- rows

void GridProxyModel::decode(int code, int *g, bool *footer)
{
    // Header and footer codes are negative. k = -1 - code, so -1 gives group 0 header, -2 gives
    // group 0 footer, and -3 gives group 1 header.
    const int k = -1 - code;
    *g = k / 2;
    *footer = (k % 2) == 1;
}

GridProxyModel::RowKind GridProxyModel::rowKind(int viewRow) const
{
    // An out-of-range row is reported as a data row.
    if (viewRow < 0 || viewRow >= int(m_layout.view.size()))
        return DataRow;
    const int code = m_layout.view[std::size_t(viewRow)];
    if (code >= 0)
        return DataRow;
    int g = 0;
    bool footer = false;
    decode(code, &g, &footer);
    return footer ? GroupFooterRow : GroupHeaderRow;
}

int GridProxyModel::sourceRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= int(m_layout.view.size()))
        return -1;
    const int code = m_layout.view[std::size_t(viewRow)];
    // Header and footer codes are negative and give -1.
    return code >= 0 ? code : -1;
}

int GridProxyModel::groupOf(int viewRow) const
{
    // Gives -1 when there is no grouping or the row is out of range.
    if (m_groupColumn < 0 || viewRow < 0 || viewRow >= int(m_layout.view.size()))
        return -1;
    const int code = m_layout.view[std::size_t(viewRow)];
    if (code < 0) {
        int g = 0;
        bool footer = false;
        decode(code, &g, &footer);
        return g;
    }
    // The last group header at or above the row.
    const auto &headers = m_layout.groupHeaders;
    // groupHeaders rises, because buildView() appends in view order. For headers [0, 5, 9], row 7
    // stops upper_bound at 9 (position 2), which gives group 1.
    const auto it = std::upper_bound(headers.begin(), headers.end(), viewRow);
    return it == headers.begin() ? -1 : int(it - headers.begin()) - 1;
}

int GridProxyModel::viewRowOf(int sourceRow) const
{
    if (sourceRow < 0 || sourceRow >= int(m_layout.sourceToView.size()))
        return -1;
    // Gives -1 for a source row that is out of range, filtered out, or inside a collapsed group.
    return m_layout.sourceToView[std::size_t(sourceRow)];
}

int GridProxyModel::headerRowOf(int g) const
{
    if (g < 0 || g >= int(m_layout.groupHeaders.size()))
        return -1;
    return m_layout.groupHeaders[std::size_t(g)];
}

// --- building

GridProxyModel::Layout GridProxyModel::computeLayout() const
{
    // Steps: keep the rows that pass every filter, stable-sort them, split them into groups, then
    // build the view. Without a data set the layout is empty.
    Layout layout;
    const DataSet *ds = m_model ? m_model->dataSet() : nullptr;
    if (!ds) {
        buildView(layout);
        return layout;
    }
    const int rows = m_model->rowCount();
    layout.order.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        if (m_filters.isEmpty() || passesFilters(r, -1))
            layout.order.push_back(r);
    }

    const int groupField = m_groupColumn >= 0 ? m_model->fieldColumn(m_groupColumn) : -1;
    const int sortField = m_sortColumn >= 0 ? m_model->fieldColumn(m_sortColumn) : -1;
    // Groups run in descending order only when the sort column is the grouping column and the
    // order is descending; otherwise they run in ascending order.
    const bool groupDescending = m_sortColumn == m_groupColumn
                                 && m_sortOrder == Qt::DescendingOrder;
    if (groupField >= 0 || sortField >= 0) {
        // Sorts by group field, then by sort field. A stable sort keeps source order for equal
        // keys. A column whose fieldColumn is negative adds no key.
        std::stable_sort(layout.order.begin(), layout.order.end(), [&](int a, int b) {
            if (groupField >= 0) {
                const int c = ds->compare(a, b, groupField);
                if (c != 0)
                    return groupDescending ? c > 0 : c < 0;
            }
            if (sortField >= 0 && sortField != groupField) {
                const int c = ds->compare(a, b, sortField);
                return m_sortOrder == Qt::DescendingOrder ? c > 0 : c < 0;
            }
            return false;
        });
    }

    if (m_groupColumn >= 0) {
        const int n = int(layout.order.size());
        for (int i = 0; i < n; ++i) {
            const int row = layout.order[std::size_t(i)];
            // When the grouping column has no field, same is always true after the first row, so
            // every row falls into one group.
            const bool same = i > 0
                              && (groupField >= 0 ? ds->compare(layout.order[std::size_t(i - 1)],
                                                                row, groupField)
                                                        == 0
                                                  : true);
            // Each new group starts at position i in order. Its value is the first row's cell
            // text, and its collapsed state is restored from m_collapsedValues.
            if (i == 0 || !same) {
                Group g;
                g.first = i;
                g.value = m_model->cellText(row, m_groupColumn);
                g.collapsed = m_collapsedValues.contains(g.value);
                layout.groups.push_back(g);
            }
            // The row counts in the last group, whether it was just opened or continues.
            ++layout.groups.back().count;
        }
    }
    buildView(layout);
    return layout;
}

void GridProxyModel::buildView(Layout &layout) const
{
    const int sourceRows = m_model ? m_model->rowCount() : 0;
    // Every source row starts at -1. Only rows placed in the view get a position.
    layout.sourceToView.assign(std::size_t(sourceRows), -1);
    layout.view.clear();
    layout.groupHeaders.clear();
    if (m_groupColumn < 0) {
        layout.view = layout.order;
        for (std::size_t i = 0; i < layout.view.size(); ++i)
            layout.sourceToView[std::size_t(layout.view[i])] = int(i);
        return;
    }
    layout.view.reserve(layout.order.size() + 2 * layout.groups.size());
    // Each group adds its header, then its rows unless collapsed, then its footer. For example,
    // groups of 2 and 3 with the second collapsed give H0 r r F0 H1 F1, with groupHeaders [0, 4].
    for (int g = 0; g < int(layout.groups.size()); ++g) {
        const Group &grp = layout.groups[std::size_t(g)];
        layout.groupHeaders.push_back(int(layout.view.size()));
        layout.view.push_back(headerCode(g));
        if (!grp.collapsed) {
            for (int i = grp.first; i < grp.first + grp.count; ++i) {
                const int row = layout.order[std::size_t(i)];
                layout.sourceToView[std::size_t(row)] = int(layout.view.size());
                layout.view.push_back(row);
            }
        }
        layout.view.push_back(footerCode(g));
    }
}

void GridProxyModel::applyLayout(Layout &&layout)
{
    // A different row count resets the model, so views drop their selection and current row.
    if (layout.view.size() != m_layout.view.size()) {
        beginResetModel();
        m_layout = std::move(layout);
        endResetModel();
        Q_EMIT contentChanged();
        return;
    }

    // Same number of rows: move the rows, so the focused row and the selection follow.
    Q_EMIT layoutAboutToBeChanged();
    // Old codes are read before m_layout is replaced, since they are valid only in the old layout.
    // Data rows are known by source row, and group rows by group value and header or footer.
    const QModelIndexList before = persistentIndexList();
    struct Identity
    {
        int source;
        QString group;
        bool footer;
    };
    std::vector<Identity> ids;
    ids.reserve(std::size_t(before.size()));
    for (const QModelIndex &idx : before) {
        const int code = m_layout.view[std::size_t(idx.row())];
        if (code >= 0) {
            ids.push_back({code, {}, false});
        } else {
            int g = 0;
            bool footer = false;
            decode(code, &g, &footer);
            ids.push_back({-1, group(g).value, footer});
        }
    }
    m_layout = std::move(layout);
    QHash<QString, int> groupByValue;
    // Groups are found again by value. If two groups share a value, the later one wins.
    for (int g = 0; g < groupCount(); ++g)
        groupByValue.insert(group(g).value, g);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const Identity &id = ids[std::size_t(i)];
        int row = -1;
        if (id.source >= 0) {
            row = viewRowOf(id.source);
        } else if (groupByValue.contains(id.group)) {
            const int g = groupByValue.value(id.group);
            row = headerRowOf(g);
            // The footer sits one row past the header plus the group's rows, or right after the
            // header when collapsed.
            if (id.footer && row >= 0)
                row += 1 + (group(g).collapsed ? 0 : group(g).count);
        }
        // A row gone from the new view gets an invalid index, which drops it from the persistent
        // indexes.
        after << (row >= 0 ? createIndex(row, before.at(i).column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
    Q_EMIT contentChanged();
}

void GridProxyModel::relayout()
{
    applyLayout(computeLayout());
}

// Source resets are bracketed: the proxy reset begins here and ends in onSourceReset() after the
// layout is rebuilt.
void GridProxyModel::onSourceAboutToBeReset()
{
    beginResetModel();
}

void GridProxyModel::onSourceReset()
{
    m_layout = computeLayout();
    endResetModel();
    Q_EMIT contentChanged();
}

void GridProxyModel::onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    auto touches = [&](int column) {
        return column >= topLeft.column() && column <= bottomRight.column();
    };
    // A change in the sort, grouping or a filtered column can move rows or change which rows
    // appear, so the whole layout is rebuilt.
    bool structural = (m_sortColumn >= 0 && touches(m_sortColumn))
                      || (m_groupColumn >= 0 && touches(m_groupColumn));
    for (auto it = m_filters.constBegin(); !structural && it != m_filters.constEnd(); ++it)
        structural = touches(it.key());
    if (structural) {
        relayout();
        return;
    }
    const int last = columnCount() - 1;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const int viewRow = viewRowOf(row);
        if (viewRow >= 0)
            Q_EMIT dataChanged(index(viewRow, topLeft.column()),
                               index(viewRow, bottomRight.column()));
        // A visible row belongs to an expanded group, so its footer is header + 1 + count. For
        // example, a header at 5 with 3 rows gives a footer at 9.
        const int g = m_groupColumn >= 0 && viewRow >= 0 ? groupOf(viewRow) : -1;
        if (g >= 0) {
            const int footer = headerRowOf(g) + 1 + group(g).count;
            Q_EMIT dataChanged(index(footer, 0), index(footer, last));
        }
    }
    // A row hidden by a collapsed group still counts in its group's footer.
    if (m_groupColumn >= 0) {
        for (int g = 0; g < groupCount(); ++g) {
            if (!group(g).collapsed)
                continue;
            // A collapsed group's footer sits right after its header. Its hidden rows have no view
            // row, so the loop above never reaches it.
            const int footer = headerRowOf(g) + 1;
            Q_EMIT dataChanged(index(footer, 0), index(footer, last));
        }
    }
    Q_EMIT contentChanged();
}

} // namespace Mervak
