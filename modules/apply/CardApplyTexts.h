#pragma once

#include "core/vocabulary/LumoConsts.h"

#include <QString>

class QLabel;
class QWidget;
class TMemo;

// Texts and values the card application kinds share.
namespace CardApplyTexts {
inline const QString NoManager = QStringLiteral("(无)");
inline const QString MemoHint = QStringLiteral("请输入少于200字的内容");
inline const QString RemarkTooLong = QStringLiteral("备注最大限制为500字以内，请减少备注内容！");
inline constexpr int ReasonMaxLength = 500;
inline constexpr int CardRemarkMaxLength = 25;
using ::UnsetReturnTime;

QString Incomplete(const QString& AField);
// "销服运作支持部经理" for a branch user, "分管领导" otherwise.
QString ManagerFieldName(bool AIsUserBranch);
// "%s：" of the role's display name.
QString ManagerCaption(int ARoleType);
// A remark of a card line above 25 characters: the message, and the remark cut to 25.
bool CheckCardRemark(QString& ARemark);
// An editable memo.
TMemo* NewMemo(QWidget* AParent, const char* AName);
// An empty panel whose vertical layout has no margins.
QWidget* NewPanel(QWidget* AParent, const char* AName);
// The approval remark's panel with its caption and memo, added to the parent's body layout by the caller.
QWidget* NewRemarkPanel(QWidget* AParent, const char* APanelName, const char* AMemoName, TMemo*& AMemo,
                        QLabel** ACaption = nullptr);
} // namespace CardApplyTexts
