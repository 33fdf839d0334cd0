/*
 * Builds and maintains the in-memory table behind a lines grid. Column declarations become table
 * fields in the same order, and that shared order lets a clicked grid column be compared directly
 * with a field index. Checking, deleting and numbering all work on the table's "selected" and
 * "num" fields, so a table passed to them needs those fields.
 */
#include "modules/apply/LumoApplyLines.h"

#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/frames/LumoConnect.h"

namespace LumoApplyLines {

namespace {
const QString fSelected = QStringLiteral("selected");
}

TLumoLineColumn SelectedColumn() { return {.Field = "selected", .Type = platform::ftBoolean, .Title = ""}; }

TLumoLineColumn NumColumn() { return {.Field = "num", .Type = platform::ftInteger, .Title = "序号"}; }

platform::TMemTableEh* NewLineTable(QObject* AOwner, const char* AName, const QList<TLumoLineColumn>& AColumns) {
    auto* table = new platform::TMemTableEh(AOwner);
    table->setObjectName(QString::fromLatin1(AName));
    for (const TLumoLineColumn& column : AColumns)
        table->AddField(QString::fromLatin1(column.Field), column.Type, column.Type == platform::ftString ? 255 : 0);
    int field = 0;
    // The index advances for untitled columns too, keeping labels aligned with fields. A null
    // title keeps the field's name, while the empty title of the "selected" column is still
    // applied.
    for (const TLumoLineColumn& column : AColumns) {
        if (column.Title)
            table->SetDisplayLabel(field, QString::fromUtf8(column.Title));
        ++field;
    }
    return table;
}

// Surrounding spaces are trimmed before parsing. With limits 1 and 100, " 25 " passes, while
// "2.5", "abc", an empty text and "101" show the message. The refused cell gets 0 even when 0 lies
// below the minimum, so later code can still meet a 0 there.
TCellCheck WholeNumberIn(qint64 AMinimum, qint64 AMaximum, const QString& AMessage) {
    return [AMinimum, AMaximum, AMessage](platform::TMemTableEh& table, int row, int field, const QVariant& value) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok && number >= AMinimum && number <= AMaximum)
            return true;
        LumoPromptUtils::ShowInfo(AMessage);
        table.SetInteger(row, field, 0);
        return false;
    };
}

void BindCheckColumn(TLumoDBGrid* AGrid, platform::TMemTableEh* ATable) {
    const int selected = ATable->FieldByName(fSelected);
    ATable->SetDisplayLabel(selected, QString());
    AGrid->SetShowChecked(true);
    AGrid->SetChecked(false);
    LumoConnect(AGrid, &TLumoDBGrid::TitleBtnClick, AGrid, [AGrid, ATable, selected](int column) {
        if (column != selected)
            return;
        ATable->BeginUpdate();
        for (int row = 0; row < ATable->RecordCount(); ++row)
            ATable->SetBoolean(row, selected, AGrid->Checked());
        ATable->EndUpdate();
    });
}

// Runs from the last row up because a deletion shifts the rows below it. With rows 1 and 2 of
// three checked, row 2 goes first and index 1 stays valid. Renumbering comes last, closing the
// gaps in "num".
bool DeleteCheckedRows(platform::TMemTableEh& ATable) {
    if (LumoPromptUtils::ShowConfirm(DeleteQuestion) != IDYES)
        return false;
    const int selected = ATable.FieldByName(fSelected);
    ATable.BeginUpdate();
    for (int row = ATable.RecordCount() - 1; row >= 0; --row)
        if (ATable.AsBoolean(row, selected))
            ATable.DeleteRow(row);
    ATable.EndUpdate();
    Renumber(ATable);
    return true;
}

QList<int> CheckedRows(const platform::TMemTableEh& ATable) {
    const int selected = ATable.FieldByName(fSelected);
    QList<int> rows;
    for (int row = 0; row < ATable.RecordCount(); ++row)
        if (ATable.AsBoolean(row, selected))
            rows << row;
    return rows;
}

void Renumber(platform::TMemTableEh& ATable) {
    const int num = ATable.FieldByName(QStringLiteral("num"));
    for (int row = 0; row < ATable.RecordCount(); ++row)
        ATable.SetInteger(row, num, row + 1);
}

} // namespace LumoApplyLines
