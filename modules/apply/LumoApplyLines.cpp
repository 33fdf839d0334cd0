#include "modules/apply/LumoApplyLines.h"
#include "shell/frames/LumoConnect.h"

#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPromptUtils.h"

namespace LumoApplyLines {

namespace {
const QString fSelected = QStringLiteral("selected");
}

platform::TMemTableEh* NewLineTable(QObject* AOwner, const char* AName,
                                    std::initializer_list<TLumoLineColumn> AColumns) {
    auto* table = new platform::TMemTableEh(AOwner);
    table->setObjectName(QString::fromLatin1(AName));
    for (const TLumoLineColumn& column : AColumns)
        table->AddField(QString::fromLatin1(column.Field), column.Type,
                        column.Type == platform::ftString ? 255 : 0);
    int field = 0;
    for (const TLumoLineColumn& column : AColumns) {
        if (column.Title)
            table->SetDisplayLabel(field, QString::fromUtf8(column.Title));
        ++field;
    }
    return table;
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

bool DeleteCheckedRows(platform::TMemTableEh& ATable) {
    if (LumoPromptUtils::ShowConfirm(QStringLiteral("确认删除？")) != IDYES)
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

void Renumber(platform::TMemTableEh& ATable) {
    const int num = ATable.FieldByName(QStringLiteral("num"));
    for (int row = 0; row < ATable.RecordCount(); ++row)
        ATable.SetInteger(row, num, row + 1);
}

} // namespace LumoApplyLines
