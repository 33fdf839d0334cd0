#pragma once

#include "modules/pickers/LumoDisplayModel.h"

#include <QHash>
#include <QString>

#include <functional>

class TMemo;
class QWidget;

// The card grid of the product, lost-card and return-card applications: the display model of the
// lines with a check on typed cells, so that a value the kind refuses never reaches the table.
class TCardLinesModel : public TLumoDisplayModel {
public:
    // Answers whether the typed value may be stored in that row; it may change the row itself.
    using TCellCheck = std::function<bool(int ARow, const QVariant& AValue)>;

    using TLumoDisplayModel::TLumoDisplayModel;

    void SetCellCheck(int AColumn, TCellCheck ACheck) { FChecks.insert(AColumn, std::move(ACheck)); }
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QHash<int, TCellCheck> FChecks;
};

// Texts and values the three card kinds share.
namespace CardApplyTexts {
inline const QString NoManager = QStringLiteral("(无)");
inline const QString MemoHint = QStringLiteral("请输入少于200字的内容");
inline const QString RemarkTooLong = QStringLiteral("备注最大限制为500字以内，请减少备注内容！");
inline constexpr int ReasonMaxLength = 500;
inline constexpr int CardRemarkMaxLength = 25;
inline constexpr double UnsetReturnTime = 43830.99999; // 2019-12-31 23:59:59

QString Incomplete(const QString& AField);
// "销服运作支持部经理" for a branch user, "分管领导" otherwise.
QString ManagerFieldName(bool AIsUserBranch);
// "%s：" of the role's display name.
QString ManagerCaption(int ARoleType);
// A remark of a card line above 25 characters: the message, and the remark cut to 25.
bool CheckCardRemark(QString& ARemark);
// A memo with the text hint, editable or read-only.
TMemo* NewMemo(QWidget* AParent, const char* AName);
} // namespace CardApplyTexts
