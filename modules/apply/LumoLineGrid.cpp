/*
 * Assembles a lines grid from one list of column declarations: the table, the model over it, the
 * grid and the cell editors. A typed value enters through the model, which runs the column's check
 * first and passes the value to the base class only when the check accepts it. Column positions
 * serve as field indexes throughout, so declaration order must match table order.
 */
#include "modules/apply/LumoLineGrid.h"

#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/frames/LumoConnect.h"

using LumoApplyLines::TLumoLineColumn;

TLumoLineModel::TLumoLineModel(platform::TMemTableEh* ATable, QObject* AParent)
    : TLumoDisplayModel(ATable, AParent), FTable(ATable) {}

// Checks apply to the edit role alone; other roles and unchecked columns go straight to the base
// class. The row is mapped to the table's own row because the check works on the table, not on the
// view's order.
bool TLumoLineModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role == Qt::EditRole) {
        const auto check = FChecks.constFind(index.column());
        if (check != FChecks.constEnd()) {
            // The view calls this while it saves the cell: a refusal raised by a check goes to the
            // application-wide handler as any action's would, and refuses the value; nothing
            // unwinds into the view, so it finishes its save and keeps taking edits.
            try {
                if (!(*check)(*FTable, mapToSource(index).row(), index.column(), value))
                    return false;
            } catch (const std::exception& e) {
                HandleLumoBoundaryException(e);
                return false;
            } catch (...) {
                HandleLumoUnknownBoundaryException();
                return false;
            }
        }
    }
    return TLumoDisplayModel::setData(index, value, role);
}

TLumoLineGrid::TLumoLineGrid(QWidget* AOwner, const char* ATableName, const char* AGridName,
                             const QList<TLumoLineColumn>& AColumns) {
    Table = LumoApplyLines::NewLineTable(AOwner, ATableName, AColumns);
    View = new TLumoLineModel(Table, AOwner);
    // The lambdas below capture this pointer rather than the struct itself: a TLumoLineGrid is
    // copied by value, so a captured "this" could outlive the object it points to.
    platform::TMemTableEh* table = Table;
    for (int column = 0; column < AColumns.size(); ++column) {
        const TLumoLineColumn& declared = AColumns.at(column);
        if (declared.Text)
            View->SetColumnText(column, [table, text = declared.Text](const QModelIndex& i) {
                return text(*table, i.row(), i.column());
            });
        if (declared.Color)
            View->SetColumnColor(
                column, [table, color = declared.Color](const QModelIndex& i) { return color(*table, i.row()); });
        if (declared.Check)
            View->SetCellCheck(column, declared.Check);
        // Remembered in FEditable so that SetEditable(true) can restore exactly the declared
        // columns after SetEditable(false) has emptied the model's list.
        if (declared.Editable)
            FEditable << column;
    }
    View->SetEditableColumns(FEditable);
    Grid = new TLumoDBGrid(AOwner);
    Grid->setObjectName(QString::fromLatin1(AGridName));
    Grid->setModel(View);
    Editors = new TLumoGridEditorDelegate(Grid);
    for (int column = 0; column < AColumns.size(); ++column) {
        const TLumoLineColumn& declared = AColumns.at(column);
        if (declared.Hidden)
            Grid->setColumnHidden(column, true);
        // A plain text editor without a background is the default, so such a column needs no entry
        // in the delegate.
        if (declared.Editor.Kind != TLumoCellEditor::ceText || declared.Editor.Background)
            Editors->SetColumnEditor(column, declared.Editor);
    }
}

void TLumoLineGrid::SetEditable(bool AEditable) { View->SetEditableColumns(AEditable ? FEditable : QList<int>{}); }

void TLumoLineGrid::HideCheckColumn() {
    Grid->SetShowChecked(false);
    Grid->setColumnHidden(Table->FieldByName(QStringLiteral("selected")), true);
}
