/*
 * Builds the shared messages, captions and small editors of the card application forms.
 * NewRemarkPanel is put together from NewPanel and NewMemo, and the widgets get object names from
 * the caller.
 */
#include "modules/apply/CardApplyTexts.h"

#include "core/vocabulary/LumoConsts.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"

#include <QLabel>
#include <QVBoxLayout>

namespace CardApplyTexts {

QString Incomplete(const QString& AField) { return QStringLiteral("表单[%1]不完整").arg(AField); }

QString ManagerFieldName(bool AIsUserBranch) {
    return AIsUserBranch ? QStringLiteral("销服运作支持部经理") : QStringLiteral("分管领导");
}

// The cast checks nothing, so ARoleType has to be a value of TLumoUserRoleType.
QString ManagerCaption(int ARoleType) {
    return UserRoleTypeNames()[TLumoUserRoleType(ARoleType)] + QStringLiteral("：");
}

// The limit itself passes: 25 characters answer true and stay untouched, while 26 show the
// message, lose the last one and answer false.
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

QWidget* NewPanel(QWidget* AParent, const char* AName) {
    auto* panel = new QWidget(AParent);
    panel->setObjectName(QString::fromLatin1(AName));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    return panel;
}

} // namespace CardApplyTexts

QWidget* CardApplyTexts::NewRemarkPanel(QWidget* AParent, const char* APanelName, const char* AMemoName, TMemo*& AMemo,
                                        QLabel** ACaption) {
    QWidget* panel = NewPanel(AParent, APanelName);
    // The cast relies on NewPanel installing a QVBoxLayout; another layout type there would break
    // this line.
    auto* layout = static_cast<QVBoxLayout*>(panel->layout());
    QLabel* caption = LumoModuleWidgets::NewLabel(panel, QStringLiteral("审批意见："));
    AMemo = NewMemo(panel, AMemoName);
    layout->addWidget(caption);
    layout->addWidget(AMemo);
    // The caption label is handed out only to callers that ask for it.
    if (ACaption)
        *ACaption = caption;
    return panel;
}
