#pragma once

#include "core/vocabulary/LumoTypes.h"
#include "shell/frames/BaseFram.h"

#include <QColor>
#include <QList>
#include <QString>

class QAction;
class QActionGroup;
class QPainter;
class QPushButton;
class QWidget;
class TLumoDBGrid;
namespace platform {
class TMemTableEh;
}

class TWorkFlowContext : public TBaseFrameContext {
public:
    TLumoApplyType ApplyType() const { return FApplyType; }
    void SetApplyType(TLumoApplyType value) { FApplyType = value; }
    const QString& ApplyId() const { return FApplyId; }
    void SetApplyId(const QString& value) { FApplyId = value; }
    TLumoWorkFlowType WorkFlowType() const { return FWorkFlowType; }
    void SetWorkFlowType(TLumoWorkFlowType value) { FWorkFlowType = value; }

private:
    TLumoApplyType FApplyType = atCardApply;
    QString FApplyId;
    TLumoWorkFlowType FWorkFlowType = wfBranchCardApply;
};

// One node of the drawn chain.
struct TStepData {
    TLumoNodeFlag NodeFlag = ssBegin;
    bool IsProcessed = false; // the row has an action name
    QString ActionName;
    QString NodeName;
    bool ActionResult = false; // "action_result" = 1
    int Num = 0;
};

// The approval chain of one application: a drawn row of nodes coloured by their outcome and a
// grid of the steps up to the next one. Runs in the modal overlay.
class TWorkFlowFrame : public TBaseFrame {
    Q_OBJECT

public:
    static void Execute(TLumoApplyType AApplyType, const QString& AApplyId, TLumoWorkFlowType AWorkFlowType);

    // Node colours.
    static const QColor NotProcessedColor; // $FFBBB20D
    static const QColor ResultOneColor;    // $FF0EBAA3
    static const QColor OtherResultColor;  // $FFFF0000
    // Grid text of the current and later steps (window colour 570045).
    static const QColor PendingRowColor;

    // The steps of all rows, in "num" order (the table is expected sorted).
    static QList<TStepData> BuildStepData(const platform::TMemTableEh& AWorkFlow);
    // Deletes the grid rows the list does not show: with -1 the rows without a user name,
    // otherwise the rows after the next step; rows without a role name always.
    static void FilterWorkFlowRows(platform::TMemTableEh& AWorkFlow, int ANextApprovalNum);
    // The expected approvers as the user column shows them.
    static QString FormatNextApprovers(const QString& ANextApprovalNames);
    static QColor StepColor(const TStepData& AStep);
    // Draws the chain from the left, nodes of size 50.
    static void PaintFlow(QPainter& APainter, const QList<TStepData>& ASteps);

    const QList<TStepData>& StepDatas() const { return FStepDatas; }
    int NextApprovalNum() const { return FNextApprovalNum; }
    const QString& NextApprovalNames() const { return FNextApprovalNames; }
    platform::TMemTableEh* mtWorkFlow() const { return FmtWorkFlow; }
    TLumoDBGrid* dgWorkFlow() const { return FdgWorkFlow; }
    QWidget* pbFlow() const { return FpbFlow; }
    QAction* acConfirm() const { return FacConfirm; }
    QAction* acCancel() const { return FacCancel; }
    // The text the user column shows for a grid row.
    QString ExtendUserName(int ARow) const;

protected:
    TWorkFlowFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void InitUI() override;

private:
    static void DrawBeginNode(QPainter& APainter, int x, int y, const QString& AName, const QColor& AColor, int ASize);
    static void DrawProcessNode(QPainter& APainter, int x, int y, const QColor& AColor, const QString& AName,
                                int ASize);
    static void DrawEndNode(QPainter& APainter, int x, int y, const QColor& AColor, int ASize);
    static void DrawArrow(QPainter& APainter, int x, int y, int ASize);
    static void DrawNodeName(QPainter& APainter, int x, int y, const QString& AName, const QColor& AColor, int ASize);

    TWorkFlowContext* FContext = nullptr;
    QList<TStepData> FStepDatas;
    QString FNextApprovalNames;
    int FNextApprovalNum = -1;

    QActionGroup* FacMain;
    QAction* FacConfirm;
    QAction* FacCancel;
    QPushButton* FbtnConfirm;
    platform::TMemTableEh* FmtWorkFlow;
    TLumoDBGrid* FdgWorkFlow;
    QWidget* FpbFlow;
};
