#pragma once

#include "modules/pickers/LumoDisplayModel.h"

#include <QList>

#include <functional>

// The view of a product table in a product grid: column 0 is the check column; chosen cells may
// be edited as text through a handler (which decides what the list takes); member rows of a
// package show a branch mark instead of a check box, cannot be ticked or edited, and their value
// cells are shaded in the scroll-bar colour.
class TProductGridModel : public TLumoDisplayModel {
public:
    using TRowTest = std::function<bool(int sourceRow)>;
    // Called with the typed text of an edited cell; answers whether the cell took it.
    using TEditHandler = std::function<bool(int sourceRow, int column, const QString& text)>;

    explicit TProductGridModel(QAbstractItemModel* source, QObject* parent = nullptr);

    void SetMemberRow(TRowTest AIsMember) { FIsMember = std::move(AIsMember); }
    void SetShadedColumns(const QList<int>& AColumns) { FShaded = AColumns; }
    void SetEditableColumns(const QList<int>& AColumns, TEditHandler AHandler);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    bool IsMember(const QModelIndex& index) const { return FIsMember && FIsMember(mapToSource(index).row()); }

    TRowTest FIsMember;
    QList<int> FShaded;
    QList<int> FEditable;
    TEditHandler FEditHandler;
};
