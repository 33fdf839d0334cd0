#pragma once

#include "modules/apply/LumoLineRecords.h"
#include "modules/apply/LumoLinesApplyFram.h"

#include <QList>

class QComboBox;
class QLabel;
class QWidget;
class TLumoButtonedEdit;
class TLumoDBGrid;
class TLumoDataQueryManager;
class TMemo;

class TProductApplyFrameContext : public TBaseApplyFrameContext {
public:
    using TBaseApplyFrameContext::TBaseApplyFrameContext;
};

// The application to add products to, or change the products of, trial and experience cards the
// applicant holds. Each card line keeps its product list between the actions; the approval
// manager follows the card use while the form is editable.
class TProductApplyFrame : public TLumoLinesApplyFrame {
    Q_OBJECT

public:
    using TLumoProductOperaterApplyContext = LumoFormApplyManagerNew::TLumoProductOperaterApplyContext;
    using TLumoCardProductsContext = LumoFormApplyManagerNew::TLumoCardProductsContext;

    // Grid columns of dgCards (the fields of mtCards in this order).
    enum TCardColumn {
        colSelected,
        colNum,
        colDeviceNum,
        colCardType,
        colReturnTime,
        colProductCount,
        colRemark,
        colCardId
    };

    // Workflow type of a submit: by card use and whether the user belongs to a branch.
    static TLumoWorkFlowType SubmitWorkFlowType(TLumoDeviceUse ACardUse, bool AIsUserBranch);
    // The server condition of the cards of that use the applicant may ask products for.
    static QString CardCondition(TLumoDeviceUse ACardUse);

    const TLumoProductOperaterApplyContext& ApplyContext() const { return FApplyContext; }
    const QList<TLumoCardProductsContext>& CardList() const { return FCardList; }
    int CardSelectedCount() const { return FCardSelectedCount; }
    TLumoUserRoleType ManagerRole() const { return FManager.Role; }

    QComboBox* cbCardUse() const { return FcbCardUse; }
    TLumoButtonedEdit* bedtDepartmentManager() const { return FbedtDepartmentManager; }
    TLumoButtonedEdit* bedtManager() const { return FbedtManager; }
    QLabel* lblManager() const { return FlblManager; }
    TMemo* memApplyReason() const { return FReasonMemo; }
    TMemo* memApplyRemark() const { return FRemarkMemo; }
    QWidget* pnlRemark() const { return FpnlRemark; }
    TLumoDBGrid* dgCards() const { return LinesGrid(); }
    platform::TMemTableEh* mtCards() const { return Lines(); }
    QAction* acBatchProduct() const { return FacBatchProduct; }

    // The chosen card use; raises ELumoException "请选择锁用途！" when none is chosen.
    TLumoDeviceUse GetCardUse() const;
    // Raises ELumoException unless the apply date <= AReturnTime <= one year later (00:00).
    void CheckReturnTime(platform::TDateTime AReturnTime) const;

    // The steps behind the buttons (public so tests drive them like a click).
    void PickCards();
    void DeleteCheckedCards();
    void BatchProduct();
    // The edit button of the products column.
    void dgCardsColumns5EditButtonDown(int ARow);
    void PickManager();
    void PickDepartmentManager();
    // What the idle update of the actions does; run after every change of the form.
    void acMainUpdate();

    ~TProductApplyFrame() override;

protected:
    TProductApplyFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;
    void InitKindUI() override;
    void InitNewUI() override;
    void InitEditUI() override;
    void InitApprovalUI() override;
    void InitViewUI() override;
    bool LoadApply() override;
    bool ReloadApplyState(TLumoApplyStateContext& AStateContext) override;
    void GatherApply() override;
    bool ValidateApply(QString& AMessage) override;
    bool FileApply(TLumoFormActionType AAction, QString& AApplyId) override;
    TLumoWorkFlowType ApplyWorkFlowType() const override { return FApplyContext.WorkFlowType; }
    int OwnerId() const override { return FApplyContext.ApplicantId; }
    void LockApprovalActions() override;
    void LockSubmittedForm() override;

private:
    void ApplyManagerFromContext();
    void RenumberCards();
    void LockEditors();
    bool CheckReturnTimeEdit(int ARow, const QVariant& AValue);
    TLumoCardProductsContext* FindCard(int ACardId);
    TLumoCardProductsContext* FindCardByDeviceNum(const QString& ADeviceNum);

    const LumoApplyLines::TLumoLineColumns<TLumoCardProductsContext> FColumns;
    TLumoProductOperaterApplyContext FApplyContext;
    QList<TLumoCardProductsContext> FCardList;
    std::unique_ptr<TLumoDataQueryManager> FDataQueryManager;
    TLumoApprovalManager FManager;
    int FCardSelectedCount = 0;

    QComboBox* FcbCardUse;
    TLumoButtonedEdit* FbedtDepartmentManager;
    TLumoButtonedEdit* FbedtManager;
    QLabel* FlblManager;
    QAction* FacBatchProduct;
};
