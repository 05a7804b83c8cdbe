// SPDX-License-Identifier: LicenseRef-Mervak
#include "widgets/gridcolumn.h"

namespace Mervak {

// Looks the value up in byValue; a value that is not listed falls back to otherValues, which is
// None unless set, so 7 under stockStatus shows nothing.
GridPicture PictureMap::pictureFor(qint64 value) const
{
    const auto found = byValue.constFind(value);
    return found != byValue.constEnd() ? *found : otherValues;
}

PictureMap PictureMap::stockStatus()
{
    PictureMap map;
    // Each code becomes the GridPicture with the same underlying value, so this mapping follows
    // the order of GridPicture's first six values.
    for (int code = 0; code <= 5; ++code)
        map.byValue.insert(code, GridPicture(code));
    return map;
}

PictureMap PictureMap::yesNo()
{
    PictureMap map;
    map.byValue.insert(0, GridPicture::No);
    map.byValue.insert(1, GridPicture::Yes);
    return map;
}

PictureMap PictureMap::yesOnly()
{
    PictureMap map;
    map.byValue.insert(1, GridPicture::Yes);
    return map;
}

PictureMap PictureMap::mark()
{
    PictureMap map;
    map.byValue.insert(1, GridPicture::HasPicture);
    return map;
}

bool GridRow::isValid() const
{
    // A row counts as valid only while it lies inside the data set's current row count, so a
    // GridRow kept after the data set shrank reads as invalid.
    return m_dataSet && m_row >= 0 && m_row < m_dataSet->rowCount();
}

int GridRow::fieldOf(const QString &field) const
{
    // Every accessor goes through this check, so an invalid row or an unknown field gives -1 and
    // the accessor returns its empty default.
    if (!isValid())
        return -1;
    return m_dataSet->fieldIndex(field);
}

bool GridRow::has(const QString &field) const
{
    return fieldOf(field) >= 0;
}

QVariant GridRow::value(const QString &field) const
{
    const int f = fieldOf(field);
    return f < 0 ? QVariant() : m_dataSet->value(m_row, f);
}

QString GridRow::text(const QString &field) const
{
    const int f = fieldOf(field);
    return f < 0 ? QString() : m_dataSet->displayText(m_row, f);
}

qint64 GridRow::intValue(const QString &field) const
{
    const int f = fieldOf(field);
    // A missing field and a stored 0 both give 0 here; use has() or value() to tell them apart.
    return f < 0 ? 0 : m_dataSet->intAt(m_row, f);
}

double GridRow::doubleValue(const QString &field) const
{
    const int f = fieldOf(field);
    return f < 0 ? 0.0 : m_dataSet->doubleAt(m_row, f);
}

QByteArray GridRow::blob(const QString &field) const
{
    const int f = fieldOf(field);
    return f < 0 ? QByteArray() : m_dataSet->blobAt(m_row, f);
}

QString GridColumn::chooserText() const
{
    if (!caption.isEmpty())
        return caption;
    return field.isEmpty() ? key() : field;
}

bool GridColumn::isPicture() const
{
    switch (kind) {
    case ColumnKind::StatusPicture:
    case ColumnKind::PictureMark:
    case ColumnKind::YesNoPicture:
        return true;
    default:
        return false;
    }
}

PictureMap GridColumn::effectivePictures() const
{
    // isEmpty also checks otherValues, so a map that only sets otherValues still replaces the
    // kind's own mapping.
    if (!pictures.isEmpty())
        return pictures;
    switch (kind) {
    case ColumnKind::StatusPicture:
        return PictureMap::stockStatus();
    case ColumnKind::PictureMark:
        return PictureMap::mark();
    case ColumnKind::YesNoPicture:
        return PictureMap::yesNo();
    default:
        // Kinds that are not picture kinds get an empty map, so pictureFor gives None for any
        // value.
        return {};
    }
}

} // namespace Mervak
