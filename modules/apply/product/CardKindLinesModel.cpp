/*
 * Puts a check per column in front of a display model's edits, and supplies the texts and small
 * widgets the card forms share. An edit looks up its column in FChecks: a true answer lets the
 * base model store the value, while false or an exception ends the edit there. A check may also
 * write to the table itself before it refuses, as the remark check does.
 */
#include "modules/apply/product/CardKindLinesModel.h"

#include "core/vocabulary/LumoConsts.h"
#include "modules/apply/LumoApplyLines.h"
#include "platform/memtable/MemTableEh.h"
#include "platform/rtl/Exception.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"

#include <QLabel>
#include <QVBoxLayout>

bool TCardKindLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role == Qt::EditRole) {
        const auto check = FChecks.constFind(index.column());
        if (check != FChecks.constEnd()) {
            // The view calls this while it saves the cell: a refusal raised by a check is shown and
            // refuses the value, so the view finishes its save and keeps taking edits.
            try {
                // Checks address the table by its own row, so the view's row is mapped first: if
                // view row 0 shows table row 4, the check gets 4.
                if (!(*check)(mapToSource(index).row(), value))
                    return false;
            } catch (const std::exception& e) {
                // The platform's exception carries its message as a QString; the text of another
                // standard exception is read as UTF-8.
                const auto* own = dynamic_cast<const platform::Exception*>(&e);
                LumoPromptUtils::ShowInfo(own ? own->Message() : QString::fromUtf8(e.what()));
                return false;
            }
        }
    }
    return TLumoDisplayModel::setData(index, value, role);
}

void TCardKindLinesModel::SetRemarkColumn(platform::TMemTableEh* ATable, int AColumn) {
    // The two outcomes store the remark differently. Up to 25 characters the check answers true
    // and the base model stores the text. Above that the check stores the cut text itself and
    // answers false, since going on would write the long value over it.
    SetCellCheck(AColumn, [ATable, AColumn](int row, const QVariant& value) {
        QString remark = value.toString();
        if (CardApplyTexts::CheckCardRemark(remark))
            return true;
        ATable->SetText(row, AColumn, remark);
        return false;
    });
}

void TCardKindLinesModel::SetCardTypeColumn(platform::TMemTableEh* ATable, int AColumn) {
    SetColumnText(AColumn, [ATable](const QModelIndex& i) {
        const int type = int(ATable->AsInteger(i.row(), i.column()));
        // The index is forced into the table: with four names, both -1 and 4 show entry 0.
        return DeviceTypeNames()[type >= 0 && type < DeviceTypeNames().Size() ? type : 0];
    });
}

// Position n of the answer belongs to row n, so the list has to be fetched again after rows are
// added, removed or moved. An empty table gives an empty list.
QStringList TCardKindLinesModel::RenumberCards(platform::TMemTableEh& ATable, int ACardIdColumn) {
    LumoApplyLines::Renumber(ATable);
    QStringList ids;
    for (int row = 0; row < ATable.RecordCount(); ++row)
        ids << QString::number(ATable.AsInteger(row, ACardIdColumn));
    return ids;
}

namespace CardApplyTexts {

QString Incomplete(const QString& AField) { return QStringLiteral("表单[%1]不完整").arg(AField); }

QString ManagerFieldName(bool AIsUserBranch) {
    return AIsUserBranch ? QStringLiteral("销服运作支持部经理") : QStringLiteral("分管领导");
}

QString ManagerCaption(int ARoleType) {
    return UserRoleTypeNames()[TLumoUserRoleType(ARoleType)] + QStringLiteral("：");
}

// ARemark is changed in place when it is too long, so the caller must store it from the same
// variable afterwards.
bool CheckCardRemark(QString& ARemark) {
    if (ARemark.length() <= CardRemarkMaxLength)
        return true;
    LumoPromptUtils::ShowInfo(QStringLiteral("备注内容长度不能超过%1个字").arg(CardRemarkMaxLength));
    ARemark = ARemark.left(CardRemarkMaxLength);
    return false;
}

TMemo* NewMemo(QWidget* AParent, const char* AName) {
    auto* memo = new TMemo(AParent);
    memo->setObjectName(QString::fromLatin1(AName));
    memo->setMaximumHeight(80);
    LumoModuleWidgets::SetEditorReadOnly(memo, false);
    return memo;
}

} // namespace CardApplyTexts

// The panel belongs to AParent and the memo to the panel, so the pointer handed out in AMemo is
// valid only as long as the panel lives. ACaption may be null when the caller has no need of the
// label.
QWidget* CardApplyTexts::NewRemarkPanel(QWidget* AParent, const char* APanelName, const char* AMemoName, TMemo*& AMemo,
                                        QLabel** ACaption) {
    auto* panel = new QWidget(AParent);
    panel->setObjectName(QString::fromLatin1(APanelName));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* caption = LumoModuleWidgets::NewLabel(panel, QStringLiteral("审批意见："));
    AMemo = NewMemo(panel, AMemoName);
    layout->addWidget(caption);
    layout->addWidget(AMemo);
    if (ACaption)
        *ACaption = caption;
    return panel;
}
