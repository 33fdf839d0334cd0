#pragma once

#include <QList>
#include <QString>

#include <functional>

class TLumoDBGrid;
namespace platform {
class TMemTableEh;
}

// What the administration frames share: their server conditions, the ticking of grid rows and
// the standard message dialog.
namespace LumoAdminUtils {

// The member condition: the trimmed text searched in the domain account, the department and the
// name (an empty text matches everyone). The text enters the literals escaped.
QString MemberCondition(const QString& ASearchText);
// The region condition on the region's name, escaped; empty for an empty name.
QString CountryCondition(const QString& ACountryName);
// "%s-%s" of code and name, or the name alone when the code is empty.
QString CountryText(const QString& ACode, const QString& AName);

// The Boolean field behind a grid's "selected" column.
inline const QString TickField = QStringLiteral("selected");
// Sets the Boolean field of every row.
void TickAll(platform::TMemTableEh& ATable, int AField, bool AChecked);
void ToggleTick(platform::TMemTableEh& ATable, int ARow, int AField);
// Rows whose Boolean field is set, first to last.
QList<int> TickedRows(const platform::TMemTableEh& ATable, int AField);
// Drops the rows (positions as TickedRows gives them).
void DeleteRows(platform::TMemTableEh& ATable, const QList<int>& ARows);
// The grid's "selected" column: titled empty, title check box on or off and clear; a click on
// the title box ticks or unticks every row.
void SetUpTickColumn(TLumoDBGrid* AGrid, platform::TMemTableEh* ATable, int AField, bool ATitleBox);
// The title box shows the rows the grid shows now: ticked when there are rows and every one is
// ticked, clear otherwise. A grid without a title box is left alone.
void ShowRowsTicked(TLumoDBGrid* AGrid, const platform::TMemTableEh& ATable, int AField);
// The check boxes are offered only while the table holds rows.
void OfferTicks(TLumoDBGrid* AGrid, const platform::TMemTableEh& ATable);

// What the user is told when the server refuses an add or a delete.
inline const QString AddRefused = QStringLiteral("添加失败！");
inline const QString DeleteRefused = QStringLiteral("删除失败！");

// Runs a change on the server; true only when the server agreed. A refusal (false) shows
// ARefusal and a failed call its own message, so the caller leaves the screen as it was.
bool ServerAgreed(const std::function<bool()>& ACall, const QString& ARefusal);

// The component library's standard message dialog with OK.
void ShowMessage(const QString& AMessage);

} // namespace LumoAdminUtils
