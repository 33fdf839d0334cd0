/*
 * Adds the rules of a product grid on top of TLumoDisplayModel. Whether a row is a package member
 * is asked of a callback on the source row each time, so flags, data and setData follow the
 * table's current content. Edits are not stored here but passed to the handler, which decides on
 * them.
 */
#include "modules/pickers/product/ProductGridModel.h"

#include <QColor>

namespace {
// The system scroll-bar colour of the classic scheme.
const QColor clScrollBar(200, 200, 200);
const QString MemberMark = QStringLiteral("└");
} // namespace

TProductGridModel::TProductGridModel(QAbstractItemModel* source, QObject* parent) : TLumoDisplayModel(source, parent) {}

void TProductGridModel::SetEditableColumns(const QList<int>& AColumns, TEditHandler AHandler) {
    FEditable = AColumns;
    FEditHandler = std::move(AHandler);
}

// Starts from the base flags and only takes rights away, so a cell the base model does not make
// editable stays that way.
Qt::ItemFlags TProductGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = TLumoDisplayModel::flags(index);
    if (!index.isValid())
        return f;
    const bool member = IsMember(index);
    if (index.column() == 0) {
        f &= ~Qt::ItemIsEditable;
        return member ? f & ~Qt::ItemIsUserCheckable : f;
    }
    if (member || !FEditable.contains(index.column()))
        f &= ~Qt::ItemIsEditable;
    return f;
}

QVariant TProductGridModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && IsMember(index)) {
        if (index.column() == 0 && role == Qt::CheckStateRole)
            return {};
        if (index.column() == 0 && role == Qt::DisplayRole)
            return MemberMark;
        if (role == Qt::BackgroundRole && FShaded.contains(index.column()))
            return clScrollBar;
    }
    // The editor opens with the text the cell displays, not the raw stored value.
    if (role == Qt::EditRole && FEditable.contains(index.column()))
        return TLumoDisplayModel::data(index, Qt::DisplayRole).toString();
    return TLumoDisplayModel::data(index, role);
}

bool TProductGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid())
        return false;
    // Repeats the limits from flags, since setData can be called without consulting them. Ticks go
    // on to the base model for column 0 of non-member rows.
    if (role == Qt::CheckStateRole)
        return !IsMember(index) && index.column() == 0 && TLumoDisplayModel::setData(index, value, role);
    // Without a handler every edit is refused, even in a column listed as editable.
    if (role != Qt::EditRole || IsMember(index) || !FEditable.contains(index.column()) || !FEditHandler)
        return false;
    return FEditHandler(mapToSource(index).row(), index.column(), value.toString());
}
