#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "shell/frames/BaseFram.h"

#include <QList>
#include <QString>

class QAction;
class QActionGroup;
class QLineEdit;
class TLumoDBGrid;
class TLumoDataQueryManager;
namespace platform {
class TMemTableEh;
}

class TSelectAccountContext : public TBaseFrameContext {
public:
    int UserId() const { return FUserId; }
    void SetUserId(int value) { FUserId = value; }
    const QString& MemberStateCondition() const { return FMemberStateCondition; }
    void SetMemberStateCondition(const QString& value) { FMemberStateCondition = value; }
    QList<TLumoAccountInfo>& SelectedAccount() { return FSelectedAccount; }
    const QList<TLumoAccountInfo>& SelectedAccount() const { return FSelectedAccount; }
    void SetSelectedAccount(const QList<TLumoAccountInfo>& value) { FSelectedAccount = value; }
    const QList<TLumoAccountInfo>& AccountInfos() const { return FAccountInfos; }
    void SetAccountInfos(const QList<TLumoAccountInfo>& value) { FAccountInfos = value; }

private:
    int FUserId = 0;
    QString FMemberStateCondition;
    QList<TLumoAccountInfo> FSelectedAccount;
    QList<TLumoAccountInfo> FAccountInfos;
};

// Ticks customer licence accounts in use that are registered to one user, narrowed by a customer
// name; accounts the caller has already chosen are never offered.
class TAccountSelectFrame : public TBaseFrame {
    Q_OBJECT

public:
    // Runs the picker titled "选择客户". True on OK with the accounts passed in, in their order,
    // followed by the newly ticked ones in list order; otherwise False and AAccountInfos empty.
    static bool Execute(int AUserId, const QString& AmemberStateCondition,
                        const QList<TLumoAccountInfo>& ASelectedAccount, QList<TLumoAccountInfo>& AAccountInfos);

    const TLumoAuthAccount& SearchAccountConditionRecord() const { return FSearchAccountConditionRecord; }

    QLineEdit* edtSearch() const { return FedtSearch; }
    TLumoDBGrid* dgAccount() const { return FdgAccount; }
    platform::TMemTableEh* mtAccount() const { return FmtAccount; }
    QActionGroup* acSelectAccount() const { return FacSelectAccount; }
    QAction* acSearch() const { return FacSearch; }
    QAction* acClear() const { return FacClear; }
    QAction* acConfirm() const { return FacConfirm; }
    QAction* acCancel() const { return FacCancel; }

protected:
    TAccountSelectFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;

private:
    void acSearchExecute();
    void acClearExecute();
    void acConfirmExecute();
    void TickAll(int AColumn);

    TSelectAccountContext* FContext = nullptr;
    TLumoDataQueryManager* FDataManager = nullptr;
    TLumoAuthAccount FSearchAccountConditionRecord;

    QActionGroup* FacSelectAccount;
    QAction* FacSearch;
    QAction* FacClear;
    QAction* FacConfirm;
    QAction* FacCancel;
    QLineEdit* FedtSearch;
    TLumoDBGrid* FdgAccount;
    platform::TMemTableEh* FmtAccount;
};
