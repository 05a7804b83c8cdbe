// SPDX-License-Identifier: LicenseRef-Mervak
#include "widgets/datasetmodel.h"

#include "remote/displayformat.h"

namespace Mervak {

// The parent only sets Qt ownership; the model starts with no columns, no data set and attached,
// so it has zero rows and zero columns until setColumns and setDataSet are called.
DataSetModel::DataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

DataSetModel::~DataSetModel()
{
    // Signals from a data set that outlives the model must not reach it once it is gone, so every
    // stored connection is dropped here.
    disconnectDataSet();
}

void DataSetModel::setColumns(const QList<GridColumn> &columns)
{
    // Changing the columns changes the column count and the field map, so views must see a full
    // reset rather than a data change.
    beginResetModel();
    m_columns = columns;
    resolveFields();
    endResetModel();
}

int DataSetModel::columnOfKey(const QString &key) const
{
    // The first match wins, so with two columns whose keys differ only in case, the later one is
    // never found.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).key().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void DataSetModel::setDataSet(DataSet *dataSet)
{
    // The reset must start before the old data set's connections are dropped and the field map is
    // rebuilt; views read nothing in between.
    beginResetModel();
    disconnectDataSet();
    m_dataSet = dataSet;
    // A detached model keeps the new pointer but does not listen to it until setAttached(true).
    if (m_attached)
        connectDataSet();
    // resolveFields goes through dataSet(), so while detached this leaves zero rows and -1 for
    // every field.
    resolveFields();
    endResetModel();
}

void DataSetModel::setAttached(bool attached)
{
    // Setting the same state again returns early, so it costs no model reset.
    if (attached == m_attached)
        return;
    beginResetModel();
    m_attached = attached;
    if (attached)
        connectDataSet();
    else
        disconnectDataSet();
    // Attaching re-reads the row count and field indexes, because the data set may have been
    // filled while nothing listened to it.
    resolveFields();
    endResetModel();
}

const DataSet *DataSetModel::dataSet() const
{
    // Readers outside the model get nullptr while detached, which is what lets a background task
    // fill the data set unobserved.
    return m_attached ? m_dataSet.data() : nullptr;
}

void DataSetModel::connectDataSet()
{
    // Dropping earlier connections first means calling this twice never delivers each signal
    // twice.
    disconnectDataSet();
    if (!m_dataSet)
        return;
    m_connections << connect(m_dataSet, &DataSet::reset, this, &DataSetModel::onDataSetReset);
    m_connections << connect(m_dataSet, &DataSet::rowChanged, this, &DataSetModel::onRowChanged);
    // When the data set is destroyed the guarded pointer is already null, so the lambda only
    // clears state. Every column maps to -1 and there are zero rows, which makes readable() false
    // and fieldColumn() -1 until a new data set is set.
    m_connections << connect(m_dataSet, &QObject::destroyed, this, [this] {
        beginResetModel();
        disconnectDataSet();
        m_fields.assign(std::size_t(m_columns.size()), -1);
        m_rowCount = 0;
        endResetModel();
    });
}

void DataSetModel::disconnectDataSet()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
}

void DataSetModel::resolveFields()
{
    // Columns with an empty field name keep -1; for example, columns {DURUM, drawn block} give
    // {index of DURUM, -1}.
    m_fields.assign(std::size_t(m_columns.size()), -1);
    const DataSet *ds = dataSet();
    // The row count is cached here and changes only on a reset, so rowCount() stays consistent
    // with what views were told.
    m_rowCount = ds ? ds->rowCount() : 0;
    if (!ds)
        return;
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString &field = m_columns.at(i).field;
        if (!field.isEmpty())
            m_fields[std::size_t(i)] = ds->fieldIndex(field);
    }
}

void DataSetModel::onDataSetReset()
{
    beginResetModel();
    resolveFields();
    endResetModel();
}

void DataSetModel::onRowChanged(int row)
{
    // Rows beyond the count cached at the last reset are ignored, and with no columns
    // columnCount()-1 would be -1 and give an invalid index.
    if (row < 0 || row >= m_rowCount || m_columns.isEmpty())
        return;
    // The whole row from column 0 to the last is reported, since any grid column may depend on the
    // changed row.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool DataSetModel::readable(int row) const
{
    // The data set may have been changed with its controls disabled since the last reset;
    // never read past what it holds now.
    const DataSet *ds = dataSet();
    // Both the cached count and the live count are checked; the smaller one bounds the row.
    return ds && row >= 0 && row < m_rowCount && row < ds->rowCount();
}

int DataSetModel::fieldColumn(int column) const
{
    // Columns outside the field map, and unresolved ones stored as -1, both come back as -1.
    if (column < 0 || column >= int(m_fields.size()))
        return -1;
    const int f = m_fields[std::size_t(column)];
    const DataSet *ds = dataSet();
    // A cached index at or past the current field count is treated as unresolved rather than read.
    return (ds && f < ds->fieldCount()) ? f : -1;
}

bool DataSetModel::isNumeric(int column) const
{
    const int f = fieldColumn(column);
    if (f < 0)
        return false;
    // fieldColumn returned 0 or more only with an attached data set, so dataSet() is not null
    // here.
    switch (dataSet()->field(f).type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        return true;
    default:
        return false;
    }
}

Qt::Alignment DataSetModel::alignment(int column) const
{
    const GridColumn &c = m_columns.at(column);
    // Only the horizontal bits of the column's alignment decide this part; when they are unset,
    // centred labels, pictures and check boxes centre, numeric fields go right and everything else
    // goes left.
    Qt::Alignment horizontal = c.alignment & Qt::AlignHorizontal_Mask;
    if (!horizontal) {
        if (c.kind == ColumnKind::CentredLabel || c.isPicture() || c.kind == ColumnKind::CheckBox
            || c.kind == ColumnKind::Picture)
            horizontal = Qt::AlignHCenter;
        else if (isNumeric(column))
            horizontal = Qt::AlignRight;
        else
            horizontal = Qt::AlignLeft;
    }
    // The vertical part is resolved separately, so a column that sets only a horizontal alignment
    // still gets vertical centring.
    Qt::Alignment vertical = c.alignment & Qt::AlignVertical_Mask;
    if (!vertical)
        vertical = Qt::AlignVCenter;
    return horizontal | vertical;
}

QString DataSetModel::cellText(int row, int column) const
{
    if (!readable(row) || column < 0 || column >= m_columns.size())
        return {};
    const GridColumn &c = m_columns.at(column);
    // Drawn columns and columns without a field take their text from the column's callback, given
    // a GridRow for this row, and give an empty string when the column has none.
    if (c.kind == ColumnKind::Drawn || c.field.isEmpty())
        return c.text ? c.text(gridRow(row, column)) : QString();
    if (c.kind == ColumnKind::Picture)
        return {};
    const int f = fieldColumn(column);
    if (f < 0)
        return {};
    // A non-null Boolean turns into one of two fixed words; a null Boolean falls through to
    // displayText.
    if (dataSet()->field(f).type == FieldType::Boolean && !dataSet()->isNull(row, f))
        return dataSet()->boolAt(row, f) ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    // A column format is applied only to non-null numeric fields, integers included, by reading
    // the value as a double; other types ignore the format.
    if (!c.format.isEmpty() && !dataSet()->isNull(row, f)) {
        switch (dataSet()->field(f).type) {
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::Bcd:
        case FieldType::Integer:
        case FieldType::LargeInt:
            return formatFloat(c.format, dataSet()->doubleAt(row, f));
        default:
            break;
        }
    }
    return dataSet()->displayText(row, f);
}

GridRow DataSetModel::gridRow(int row, int column) const
{
    if (!readable(row))
        return {};
    // An out-of-range column, such as the default -1, gives a GridRow with an empty key.
    const QString key = (column >= 0 && column < m_columns.size()) ? m_columns.at(column).key()
                                                                   : QString();
    return GridRow(dataSet(), row, key);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // This is a flat table: only the invisible root has rows, and any valid parent reports none.
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // An index that is valid for the view but past the data set's current rows gives no data.
    if (!index.isValid() || !readable(index.row()))
        return {};
    const int row = index.row();
    const int column = index.column();
    const GridColumn &c = m_columns.at(column);
    const int f = fieldColumn(column);

    switch (role) {
    case Qt::DisplayRole:
        // Picture and check box columns return no display text, so the view draws no text over
        // them. CellTextRole below still returns their text for filters and search.
        if (c.isPicture() || c.kind == ColumnKind::CheckBox || c.kind == ColumnKind::Picture)
            return {};
        return cellText(row, column);
    case CellTextRole:
        return cellText(row, column);
    case Qt::EditRole:
        return f < 0 ? QVariant() : dataSet()->value(row, f);
    case Qt::TextAlignmentRole:
        return int(alignment(column));
    case Qt::CheckStateRole:
        if (c.kind != ColumnKind::CheckBox || f < 0)
            return {};
        // Only the stored value 1 counts as checked; 0, 2 or any other integer shows unchecked.
        return dataSet()->intAt(row, f) == 1 ? Qt::Checked : Qt::Unchecked;
    case DataSetRowRole:
        return row;
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_columns.at(section).headerText();
    case Qt::TextAlignmentRole:
        return int(m_columns.at(section).headerAlignment);
    default:
        return {};
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Only check box columns are user-checkable.
    if (m_columns.at(index.column()).kind == ColumnKind::CheckBox)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

} // namespace Mervak
