#pragma once

#include "modules/pickers/LumoDisplayModel.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QWidget;
class TMemo;
namespace platform {
class TMemTableEh;
}

// The card grid of the product, lost-card and return-card applications: the display model of the
// lines with a check on typed cells, so that a value the kind refuses never reaches the table.
class TCardKindLinesModel : public TLumoDisplayModel {
public:
    // Answers whether the typed value may be stored in that row; it may change the row itself.
    using TCellCheck = std::function<bool(int ARow, const QVariant& AValue)>;

    using TLumoDisplayModel::TLumoDisplayModel;

    void SetCellCheck(int AColumn, TCellCheck ACheck) { FChecks.insert(AColumn, std::move(ACheck)); }
    // The card remark column: more than 25 characters shows the message and keeps the first 25.
    void SetRemarkColumn(platform::TMemTableEh* ATable, int AColumn);
    // A card type column by its display name (a value outside the table shows the first entry).
    void SetCardTypeColumn(platform::TMemTableEh* ATable, int AColumn);
    // Renumbers the rows and answers their card ids as decimal texts, in grid order.
    static QStringList RenumberCards(platform::TMemTableEh& ATable, int ACardIdColumn);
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
// An editable memo.
TMemo* NewMemo(QWidget* AParent, const char* AName);
// The approval remark's panel with its caption and memo, added to the parent's body layout by the caller.
QWidget* NewRemarkPanel(QWidget* AParent, const char* APanelName, const char* AMemoName, TMemo*& AMemo,
                        QLabel** ACaption = nullptr);
} // namespace CardApplyTexts
