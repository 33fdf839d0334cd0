/*
 * Holds the data and widgets of the card application form and overrides the steps of the shared
 * apply frame: building the screen, loading, gathering, validating, filing and approval. One class
 * serves the three kinds of application, told apart by a TLumoCardApplyType that arrives in a
 * context or as a constructor argument. The application itself is kept in FCardApplyContext, the
 * cards given out in FDistributedCards and the products chosen per line in FSelectedProducts. The
 * three small classes at the end are the menu entries and override nothing but DoCreate.
 */
#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/transport/query/LumoDataQueryManagerNew.h"
#include "modules/apply/LumoApplyFram.h"
#include "modules/apply/LumoLinesApplyFram.h"

#include <QColor>
#include <QList>

#include <memory>

// Pointers are the sole use made of these types here, so the names are enough. A source file that
// calls into one of these widgets has to include its header itself.
class QComboBox;
class QDateEdit;
class QLabel;
class QWidget;
class TLumoButtonedEdit;
class TLumoDBGrid;
class TMemo;
namespace platform {
class TMemTableEh;
}

// Adds the sub-kind to the base context, so that one registered frame class can open a stored form
// of whichever kind. The registration creates it and sets the kind before handing it on.
class TCardApplyFrameContext : public TBaseApplyFrameContext {
public:
    using TBaseApplyFrameContext::TBaseApplyFrameContext;

    TLumoCardApplyType CardApplyType() const { return FCardApplyType; }
    void SetCardApplyType(TLumoCardApplyType value) { FCardApplyType = value; }

private:
    // A context on which SetCardApplyType() was not called describes a branch application.
    TLumoCardApplyType FCardApplyType = catOrgCardApply;
};

// The products chosen for one line, by the line's key ("item_id").
struct TSelectProducts {
    QString ID;
    QList<TLumoProductInfo> Products;
};

// The application for new cards of a branch, for personal sales use or for personal non-sales
// use, from filing through approval, where the manufacturing step distributes stock cards to the
// lines and sends them with its consent.
class TCardApplyFrame : public TLumoApplyFrame {
    Q_OBJECT

public:
    using TLumoCardApplyContext = LumoFormApplyManagerNew::TLumoCardApplyContext;
    using TLumoCardApplyCardsContext = LumoFormApplyManagerNew::TLumoCardApplyCardsContext;

    TLumoCardApplyType CardApplyType() const { return FCardApplyType; }
    // This and the next two accessors return references to the frame's own members, not copies. A
    // caller that keeps one sees later changes and must not use it after the frame is gone.
    const TLumoCardApplyContext& CardApplyContext() const { return FCardApplyContext; }
    const TLumoCardApplyCardsContext& DistributedCards() const { return FDistributedCards; }
    const QList<TSelectProducts>& SelectedProducts() const { return FSelectedProducts; }
    int CardSelectedCount() const;
    // Text colour of a line's distributed-card count (invalid: the default).
    QColor DeviceNumColor(int ARow) const;
    // ApplyWorkFlowType() forwards here, so the base frame and outside callers get the same
    // workflow for the form.
    TLumoWorkFlowType GetCardWorkFlowType() const;

    // The accessors from here on are const but give out the live widgets, so a caller can change
    // what the form shows through them. The pointers have no initial value in this class and mean
    // something only after the form has been built.
    QAction* acBatchProduct() const { return FacBatchProduct; }
    TLumoButtonedEdit* btnApplicant() const { return FbtnApplicant; }
    QLineEdit* edtCreator() const { return FedtCreator; }
    TLumoButtonedEdit* bedtDepManager() const { return FbedtDepManager; }
    TLumoButtonedEdit* bedtManager() const { return FbedtManager; }
    QLabel* lblManager() const { return FlblManager; }
    TLumoButtonedEdit* btndtCustomer() const { return FbtndtCustomer; }
    QComboBox* cbCardUse() const { return FcbCardUse; }
    QDateEdit* edtReturnTime() const { return FedtReturnTime; }
    QComboBox* cbCostAttribution() const { return FcbCostAttribution; }
    QLineEdit* edtCostAttribution() const { return FedtCostAttribution; }
    QComboBox* cbCardFlag() const { return FcbCardFlag; }
    TMemo* memApplyReason() const { return FmemApplyReason; }
    TMemo* memApplyRemark() const { return FmemApplyRemark; }
    QWidget* pnlMemApplyReason() const { return FpnlMemApplyReason; }
    QWidget* pnlMemApplyRemark() const { return FpnlMemApplyRemark; }
    QWidget* pnlLblApplyReason() const { return FpnlLblApplyReason; }
    QWidget* pnlLblApplyRemark() const { return FpnlLblApplyRemark; }
    QLabel* lblApplyReason() const { return FlblApplyReason; }
    TLumoDBGrid* dgCardApply() const { return FdgCardApply; }
    platform::TMemTableEh* mtCardApply() const { return FmtCardApply; }

    // The steps behind the buttons (public so tests drive them like a click).
    void PickApplicant();
    void PickDepManager();
    void PickManager();
    void PickCustomer();
    void AddLine();
    void DeleteCheckedLines();
    void EditLineProducts(int ARow);
    void BatchProducts();
    // The edit button of a line's "card_devicenum": distribute stock cards, or show them.
    void OpenDistributedCards(int ARow);
    // Whether the row's button of the distributed cards picks or shows any.
    bool OffersDistributedCards(int ARow) const;
    void CostAttributionTyped(const QString& AText);

protected:
    // Protected, so outside code goes through the frame registration instead of constructing a
    // frame directly. Leaving out the type gives the branch kind, the same value that
    // FCardApplyType and the context start with.
    TCardApplyFrame(QWidget* owner, TBaseFrameContext* context, TLumoCardApplyType ADefaultType = catOrgCardApply);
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
    TLumoWorkFlowType ApplyWorkFlowType() const override { return GetCardWorkFlowType(); }
    // The owner is the creator named in the application data, so the answer depends on
    // FCardApplyContext having been filled first.
    int OwnerId() const override { return FCardApplyContext.CreatorId; }
    // The kind leaves as a plain number, and the registration casts such a number back to
    // TLumoCardApplyType. The values of that enum must therefore keep their meaning, or stored
    // forms would open as another kind.
    int ApplyChildType() const override { return FCardApplyType; }
    std::unique_ptr<TLumoWireObject> NewExtendData(TLumoActionType AAction) override;
    void CopyKindParams(TBaseApplyFrameContext& AContext) const override;
    QString ApprovalRemark() const override;
    void LockApprovalActions() override;
    void LockSubmittedForm() override;
    void Revoke() override;
    void ApplyApprovalDecision() override;
    void ApplyViewDecision() override;

    TLumoCardApplyType FCardApplyType = catOrgCardApply;
    // Protected like the type above, so that the derived frames can reach it as well.
    bool FForceNew = false;

private:
    // The lines model can reach the private members below, so renaming or changing one of them may
    // affect it too.
    friend class TCardLinesModel;
    // Enabled in the editable colour, or disabled in the read-only one with grey text.
    static void SetComboReadOnly(QComboBox* ACombo, bool AReadOnly);
    void BuildHeader();
    void BuildLines();
    void Agree();
    bool IsStepRole(TLumoUserRoleType ARole) const;
    // The row takes cards from stock at this step.
    bool DistributesTo(int ARow) const;
    void LoadCostAttributions();
    void LoadManagerField();
    bool GetApplicantIsBranch(int AUserId) const;
    void FillFromForm();
    void FillCardRows();
    // Returns the list itself, not a copy, so edits made through the reference stay. Do not hold
    // on to it while entries are added to or removed from the list that contains it, because a
    // QList may move its elements.
    QList<TLumoProductInfo>& RowProducts(int ARow);
    void SetReturnDate(platform::TDateTime AValue);
    void CardUseChanged();
    void ReturnTimeChanged();
    void RenumberRows();
    void LockEditorsForReview();
    void SelectCostAttribution(const QString& ACode);
    void acMainUpdate();
    platform::TDateTime ApplyTime() const;
    // A returned use cannot say that nothing was picked, which is why the optional flag exists.
    // The validation rules also take the two facts separately, as CardUse and CardUseChosen.
    // AChosen may be null, so test it before writing.
    TLumoDeviceUse ChosenCardUse(bool* AChosen = nullptr) const;

    // Owned by the frame and destroyed with it.
    std::unique_ptr<TLumoDataQueryManagerNew> FDataManager;
    TLumoCardApplyContext FCardApplyContext;
    TLumoCardApplyCardsContext FDistributedCards;
    QList<TSelectProducts> FSelectedProducts;
    QList<TLumoCostAttributionInfo> FCostAttributionInfos;
    bool FCostAttributionInited = false;
    TLumoApprovalManager FManager;
    bool FIsAppliantBranch = false;

    QAction* FacBatchProduct;
    TLumoButtonedEdit* FbtnApplicant;
    QLineEdit* FedtCreator;
    TLumoButtonedEdit* FbedtDepManager;
    QLabel* FlblDepManager;
    TLumoButtonedEdit* FbedtManager;
    QLabel* FlblManager;
    TLumoButtonedEdit* FbtndtCustomer;
    QLabel* FlblCustomer;
    QComboBox* FcbCardUse;
    QLabel* FlblCardUse;
    QDateEdit* FedtReturnTime;
    QLabel* FlblReturnTime;
    QComboBox* FcbCostAttribution;
    QLineEdit* FedtCostAttribution;
    QComboBox* FcbCardFlag;
    TMemo* FmemApplyReason;
    TMemo* FmemApplyRemark;
    QWidget* FpnlMemApplyReason;
    QWidget* FpnlMemApplyRemark;
    QWidget* FpnlLblApplyReason;
    QWidget* FpnlLblApplyRemark;
    QLabel* FlblApplyReason;
    TLumoDBGrid* FdgCardApply;
    platform::TMemTableEh* FmtCardApply;
};

// Menu entry for the branch application. Its constructor takes no type, so the kind is settled
// inside the class.
class TOrgCardApplyFrame : public TCardApplyFrame {
    Q_OBJECT
protected:
    TOrgCardApplyFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
};

// Menu entry for personal sales use, the kind whose lines must not be due back later than the
// form's own return date and may not repeat a use and card type.
class TPersonCardApplyFrame : public TCardApplyFrame {
    Q_OBJECT
protected:
    TPersonCardApplyFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
};

// Menu entry for personal non-sales use, where the card use is chosen once for the form and also
// decides the workflow.
class TPersonCardProductsApplyFrame : public TCardApplyFrame {
    Q_OBJECT
protected:
    TPersonCardProductsApplyFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
};
