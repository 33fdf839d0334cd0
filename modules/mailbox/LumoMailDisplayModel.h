#pragma once

#include <QIdentityProxyModel>
#include <QString>

class TLumoImageList;
namespace platform {
class TMemTableEh;
}

// How the mail list shows its table: unread rows bold, the read state as a picture, and the
// kind, state, next approvers and process state as texts.
class TLumoMailDisplayModel : public QIdentityProxyModel {
public:
    TLumoMailDisplayModel(platform::TMemTableEh* AMails, TLumoImageList* AImportance, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The user's part in the form: 3 "未审批", 4 and 5 "已审批", 6 "他人已审批", 7 "申请人已撤回".
    static QString ProcessStateText(int AProcessState);
    // Fewer than three names as they are, else the first two followed by "等"; nothing once the
    // form is closed (state 3, 4 or 5).
    static QString NextApproversText(const QString& ANames, int AApplyState);

private:
    platform::TMemTableEh* FMails;
    TLumoImageList* FImportance;
};
