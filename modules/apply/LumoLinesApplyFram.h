#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "modules/apply/LumoApplyFram.h"
#include "modules/apply/LumoLineGrid.h"

#include <QList>

#include <functional>
#include <initializer_list>
#include <utility>

class QHBoxLayout;
class QLabel;
class TLumoButtonedEdit;
class TMemo;

// The approval manager a kind asks for beside the department manager: the chief executive or the
// sales-service manager, by role, until the user picks another one.
struct TLumoApprovalManager {
    TLumoUserRoleType Role = urCEO;
    int Id = 0;
    QString Name;

    // The role a form asks for: the sales-service manager for a branch applicant, else the chief
    // executive.
    static TLumoUserRoleType RoleFor(bool AIsBranch) { return AIsBranch ? urSalesServiceManager : urCEO; }
    // The role a new form asks for, by the session user. True for a branch user.
    bool RoleForSessionUser();
    // Another applicant: the role for them and no manager yet, since one chosen for the previous
    // applicant belongs to another chain.
    void ChangeApplicant(bool AIsBranch) {
        Role = RoleFor(AIsBranch);
        Id = 0;
        Name.clear();
    }
    // The manager in the edit, or "(无)" where the form asks for none.
    void ShowIn(TLumoButtonedEdit* AEdit, bool AAsked) const;
    // The edit takes a pick only where the form asks for a manager, and shows it as ShowIn does.
    void EnableIn(TLumoButtonedEdit* AEdit, bool AAsked) const;
    // The user picker for the role; the picked user goes to the edit and becomes the manager.
    bool Pick(TLumoButtonedEdit* AEdit);
    // The manager of a loaded form, from its chief-executive or sales-service members.
    template <class TContext> void LoadFrom(const TContext& AContext, TLumoUserRoleType ARole) {
        Role = ARole;
        Id = ARole == urCEO ? AContext.CEOId : AContext.SalesServiceManagerId;
        Name = ARole == urCEO ? AContext.CEOName : AContext.SalesServiceManagerName;
    }
    // The manager into the form's members of its role.
    template <class TContext> void StoreInto(TContext& AContext) const {
        if (Role == urCEO) {
            AContext.CEOId = Id;
            AContext.CEOName = Name;
        } else {
            AContext.SalesServiceManagerId = Id;
            AContext.SalesServiceManagerName = Name;
        }
    }
};

// An application kind with a lines grid: the applicant and department header fields, the tool bar
// over the lines, the grid made from the kind's declared columns with its check column, and the
// reason and approval remark memos. A kind declares its columns and builds its form in this order:
//
//   BodyLayout()->addLayout(NewLinesBar(this, {{"btnAdd", acAdd()}, {"btnDel", acDel()}}));
//   CreateLines("mtCards", "dgCards", Columns().Columns());
//   AddReasonMemos("mmoReasonContent", "pnlRemark", "memReasonRemark");
class TLumoLinesApplyFrame : public TLumoApplyFrame {
    Q_OBJECT

public:
    QLineEdit* edtApplicant() const { return FedtApplicant; }

    // The user picker for the roles (none: any user); the picked user's name and id go to the edit.
    static bool PickUser(TLumoButtonedEdit* AEdit, TLumoUserRoleTypeSet ARoles, TLumoUserInfo* APicked = nullptr);

protected:
    TLumoLinesApplyFrame(QWidget* owner, TBaseFrameContext* context, TLumoApplyKind AKind);

    // The memos' text hints and the grid's check column.
    void InitKindUI() override;
    // A new form is the session user's.
    void InitNewUI() override;
    QString ApprovalRemark() const override;

    // A row of tool buttons for the lines, left-aligned.
    static QHBoxLayout* NewLinesBar(QWidget* AParent, std::initializer_list<std::pair<const char*, QAction*>> AButtons);
    // The lines grid from its columns, added to the body.
    void CreateLines(const char* ATableName, const char* AGridName,
                     const QList<LumoApplyLines::TLumoLineColumn>& AColumns);
    // The reason memo under its caption, then the approval remark's panel, added to the body.
    void AddReasonMemos(const char* AReasonName, const char* APanelName, const char* ARemarkName,
                        QLabel** ACaption = nullptr);
    // Runs AUpdate whenever lines are added or removed.
    void OnLineCountChanged(std::function<void()> AUpdate);
    // The check column and the delete action follow the lines while the form takes edits.
    void UpdateLineActions();
    // The loaded form's header.
    void ShowApplyHeader(const QString& AFormNumber, const QString& ATopic, platform::TDateTime AApplyTime,
                         const QString& AApplicant, int AApplicantId, const QString& ADepartment);
    // The header into the form's members.
    void TakeApplyHeader(QString& AFormNumber, QString& ATopic, platform::TDateTime& AApplyTime, QString& AApplicant,
                         int& AApplicantId, QString& ADepartment) const;
    // The apply time the header shows.
    platform::TDateTime HeaderApplyTime() const;

    platform::TMemTableEh* Lines() const { return FLines.Table; }
    TLumoDBGrid* LinesGrid() const { return FLines.Grid; }

    QLineEdit* FedtApplicant;
    TLumoLineGrid FLines;
    TMemo* FReasonMemo = nullptr;
    TMemo* FRemarkMemo = nullptr;
    QWidget* FpnlRemark = nullptr;
};
