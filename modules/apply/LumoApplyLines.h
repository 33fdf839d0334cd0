#pragma once

#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoGridEditors.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>

class QObject;
class TLumoDBGrid;

// The lines grid of the application kinds that list cards or accounts: a check column on the
// Boolean field "selected" with the grid's select-all box, deletion of the checked rows after
// "确认删除？", and row numbers in "num" from 1.
namespace LumoApplyLines {

inline const QString DeleteQuestion = QStringLiteral("确认删除？");

// The text a cell shows for the value the table keeps.
using TTextOf = std::function<QString(const platform::TMemTableEh& ATable, int ARow, int AField)>;
// A cell's text colour (invalid: the grid's own).
using TColorOf = std::function<QColor(const platform::TMemTableEh& ATable, int ARow)>;
// Whether a typed value may be stored; a check may change the row itself (a refused amount leaves
// 0, a remark too long is cut), and a refusal it raises reaches the application-wide handler.
using TCellCheck = std::function<bool(platform::TMemTableEh& ATable, int ARow, int AField, const QVariant& AValue)>;

// One column of a lines grid, declared once: the table's field, its type and title (none: the
// field's own name stays the title), the text shown for the value (none: the value), whether the
// grid hides it and whether it takes typed values, its cell editor and the check of a typed value.
struct TLumoLineColumn {
    const char* Field;
    platform::TFieldType Type;
    const char* Title = nullptr;
    TTextOf Text = {};
    TColorOf Color = {};
    bool Hidden = false;
    bool Editable = false;
    TLumoCellEditor Editor = {};
    TCellCheck Check = {};
};

// The check column and the row number, the first two columns of every lines grid.
TLumoLineColumn SelectedColumn();
TLumoLineColumn NumColumn();

// A new empty lines table with the fields in this order (the grid's columns).
platform::TMemTableEh* NewLineTable(QObject* AOwner, const char* AName, const QList<TLumoLineColumn>& AColumns);
inline platform::TMemTableEh* NewLineTable(QObject* AOwner, const char* AName,
                                           std::initializer_list<TLumoLineColumn> AColumns) {
    return NewLineTable(AOwner, AName, QList<TLumoLineColumn>(AColumns));
}

// A typed whole number from AMinimum to AMaximum; any other text shows the message and leaves 0.
TCellCheck WholeNumberIn(qint64 AMinimum, qint64 AMaximum, const QString& AMessage);

// Shows and clears the select-all box, empties the check column's title, and lets a click on
// that title set every row's "selected" to the box's state.
void BindCheckColumn(TLumoDBGrid* AGrid, platform::TMemTableEh* ATable);
// Asks "确认删除？"; on Yes deletes every checked row and renumbers. True when it deleted.
bool DeleteCheckedRows(platform::TMemTableEh& ATable);
// The rows whose check is set, in grid order.
QList<int> CheckedRows(const platform::TMemTableEh& ATable);
void Renumber(platform::TMemTableEh& ATable);

} // namespace LumoApplyLines
