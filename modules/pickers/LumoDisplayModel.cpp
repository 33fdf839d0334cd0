/*
 * Answers the view's requests for text and colour from per-column functions and passes other roles
 * to the source table, whose values stay unchanged.
 */
#include "modules/pickers/LumoDisplayModel.h"

TLumoDisplayModel::TLumoDisplayModel(QAbstractItemModel* source, QObject* parent) : QIdentityProxyModel(parent) {
    setSourceModel(source);
}

QVariant TLumoDisplayModel::data(const QModelIndex& index, int role) const {
    // The column functions receive a source index, so they can read the table directly.
    const QModelIndex source = mapToSource(index);
    if (role == Qt::DisplayRole) {
        auto text = FTexts.constFind(index.column());
        if (text != FTexts.constEnd())
            return (*text)(source);
    }
    if (role == Qt::ForegroundRole) {
        auto color = FColors.constFind(index.column());
        // A column's colour goes before the row's; an invalid colour falls through to the next
        // choice, and finally to the source.
        if (color != FColors.constEnd()) {
            const QColor c = (*color)(source);
            if (c.isValid())
                return c;
        }
        if (FRowColor) {
            const QColor c = FRowColor(source);
            if (c.isValid())
                return c;
        }
    }
    // What the identity proxy would give, without mapping the index a second time.
    return sourceModel() ? sourceModel()->data(source, role) : QVariant();
}

Qt::ItemFlags TLumoDisplayModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    // The flag is removed, never added, so a read-only source column stays read-only.
    if (FEditableSet && !FEditableColumns.contains(index.column()))
        flags &= ~Qt::ItemIsEditable;
    return flags;
}
