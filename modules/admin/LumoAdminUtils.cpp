/*
 * Builds the LIKE conditions that narrow member and region queries, reads and sets the Boolean
 * tick field of grid tables, and runs server changes so that a failure ends in a message. The
 * functions keep no state: the ticks live in the caller's table and the title check box in its
 * grid. Positions from TickedRows fit DeleteRows only while the table's rows stay as they were in
 * between.
 */
#include "modules/admin/LumoAdminUtils.h"

#include "core/transport/query/LumoQueryUtils.h"
#include "modules/pickers/LumoConditionTemplate.h"
#include "platform/memtable/MemTableEh.h"
#include "platform/rtl/Exception.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/frames/LumoConnect.h"

#include <QGuiApplication>

#include <algorithm>

namespace LumoAdminUtils {

namespace {

// The outer brackets hold the three OR parts together when the condition is joined to others with
// AND. LIKE BINARY is case-sensitive, so both sides go through UPPER to let the department match
// in either case.
const QString MemberTemplate =
    QStringLiteral("(domain_name like '%[domain_name]%'  or UPPER(department) LIKE BINARY "
                   "CONCAT('%',UPPER('[department_name]'),'%') or user_name like  '%[user_name]%')");

const QString CountryTemplate = QStringLiteral(" like '%[params]%'");

} // namespace

QString MemberCondition(const QString& ASearchText) {
    const QString text = ASearchText.trimmed();
    return LumoConditionTemplate::Fill(MemberTemplate, {{QStringLiteral("[domain_name]"), text},
                                                        {QStringLiteral("[department_name]"), text},
                                                        {QStringLiteral("[user_name]"), text}});
}

QString CountryCondition(const QString& ACountryName) {
    if (ACountryName.isEmpty())
        return {};
    return QStringLiteral("t_country.country_name") +
           LumoConditionTemplate::Fill(CountryTemplate, {{QStringLiteral("[params]"), ACountryName}});
}

QString CountryText(const QString& ACode, const QString& AName) {
    return ACode.isEmpty() ? AName : QStringLiteral("%1-%2").arg(ACode, AName);
}

void TickAll(platform::TMemTableEh& ATable, int AField, bool AChecked) {
    for (int row = 0; row < ATable.RecordCount(); ++row)
        ATable.SetBoolean(row, AField, AChecked);
}

void ToggleTick(platform::TMemTableEh& ATable, int ARow, int AField) {
    if (ARow >= 0 && ARow < ATable.RecordCount())
        ATable.SetBoolean(ARow, AField, !ATable.AsBoolean(ARow, AField));
}

QList<int> TickedRows(const platform::TMemTableEh& ATable, int AField) {
    QList<int> rows;
    for (int row = 0; row < ATable.RecordCount(); ++row)
        if (ATable.AsBoolean(row, AField))
            rows << row;
    return rows;
}

void DeleteRows(platform::TMemTableEh& ATable, const QList<int>& ARows) {
    QList<int> rows = ARows;
    // Highest position first, because each deletion moves the later rows up by one: with rows 1
    // and 3, deleting 1 first would leave the old row 3 at position 2. Each position may occur
    // only once, or the row that moved into its place would go as well.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    ATable.BeginUpdate();
    for (int row : rows)
        ATable.DeleteRow(row);
    ATable.EndUpdate();
}

void SetUpTickColumn(TLumoDBGrid* AGrid, platform::TMemTableEh* ATable, int AField, bool ATitleBox) {
    ATable->SetDisplayLabel(AField, QString());
    AGrid->SetShowChecked(ATitleBox);
    AGrid->SetChecked(false);
    // The handler keeps the table's pointer, so the table must live as long as the grid can be
    // clicked.
    LumoConnect(AGrid, &TLumoDBGrid::TitleBtnClick, AGrid, [AGrid, ATable, AField](int column) {
        if (column == AField && AGrid->ShowChecked())
            TickAll(*ATable, AField, AGrid->Checked());
    });
}

void ShowRowsTicked(TLumoDBGrid* AGrid, const platform::TMemTableEh& ATable, int AField) {
    if (!AGrid->ShowChecked())
        return;
    // Starts false for an empty table, which leaves the box clear; otherwise the loop stops at the
    // first unticked row.
    bool all = ATable.RecordCount() > 0;
    for (int row = 0; all && row < ATable.RecordCount(); ++row)
        all = ATable.AsBoolean(row, AField);
    AGrid->SetChecked(all);
}

void OfferTicks(TLumoDBGrid* AGrid, const platform::TMemTableEh& ATable) {
    AGrid->SetReadOnly(ATable.IsEmpty());
    // Ticks only: no cell text is edited in these lists.
    AGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (AGrid->FrozenView())
        AGrid->FrozenView()->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

bool ServerAgreed(const std::function<bool()>& ACall, const QString& ARefusal) {
    // Only platform::Exception is turned into a message; other exception types pass on to the
    // caller.
    try {
        if (ACall())
            return true;
        LumoPromptUtils::ShowInfo(ARefusal);
    } catch (const platform::Exception& e) {
        LumoPromptUtils::ShowInfo(e.Message());
    }
    return false;
}

void ShowMessage(const QString& AMessage) { RunMessageBox(AMessage, QGuiApplication::applicationDisplayName(), MB_OK); }

} // namespace LumoAdminUtils
