#pragma once

#include "modules/apply/LumoApplyLines.h"
#include "modules/pickers/LumoDisplayModel.h"

#include <QHash>
#include <QList>

class QWidget;
class TLumoDBGrid;
class TLumoGridEditorDelegate;
namespace platform {
class TMemTableEh;
}

// The view of a lines table: the columns' texts and colours, their typed values checked before
// they reach the table, so that a value the kind refuses is never stored.
class TLumoLineModel : public TLumoDisplayModel {
public:
    TLumoLineModel(platform::TMemTableEh* ATable, QObject* AParent);

    void SetCellCheck(int AColumn, LumoApplyLines::TCellCheck ACheck) { FChecks.insert(AColumn, std::move(ACheck)); }
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    platform::TMemTableEh* FTable;
    QHash<int, LumoApplyLines::TCellCheck> FChecks;
};

// A lines grid made from its columns: the table, its view, the grid with the hidden columns and
// the cell editors.
struct TLumoLineGrid {
    platform::TMemTableEh* Table = nullptr;
    TLumoLineModel* View = nullptr;
    TLumoDBGrid* Grid = nullptr;
    TLumoGridEditorDelegate* Editors = nullptr;

    TLumoLineGrid() = default;
    TLumoLineGrid(QWidget* AOwner, const char* ATableName, const char* AGridName,
                  const QList<LumoApplyLines::TLumoLineColumn>& AColumns);

    // The columns that take typed values (none: the lines are read-only in the grid).
    void SetEditable(bool AEditable);
    // The check column hidden with its select-all box (a form that no longer takes edits).
    void HideCheckColumn();

private:
    QList<int> FEditable;
};
