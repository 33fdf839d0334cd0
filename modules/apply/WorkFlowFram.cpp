/*
 * Shows the approval chain of one application as a drawn row of nodes above a grid of steps.
 * Execute puts the application's identity into a context, and InitUI uses it to load the rows, the
 * number of the next step and the names expected to approve it. The same table feeds both views:
 * the step list for the drawing is copied from all rows first, then the table is cut down to what
 * the grid lists. The paint box reads that step list on every paint, so the drawing is refreshed
 * by changing the list and asking for an update.
 */
#include "modules/apply/WorkFlowFram.h"

#include "core/transport/apply/LumoFormApplyManagerNew.h"
#include "modules/apply/LumoApplyFram.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace LumoModuleWidgets;

const QColor TWorkFlowFrame::NotProcessedColor = QColor(187, 178, 13);
const QColor TWorkFlowFrame::ResultOneColor = QColor(14, 186, 163);
const QColor TWorkFlowFrame::OtherResultColor = QColor(255, 0, 0);
// Used for grid text only; the drawn nodes take their colour from StepColor, which never returns
// this one.
const QColor TWorkFlowFrame::PendingRowColor = QColor(189, 178, 8);

namespace {

constexpr int NodeSize = 50;

// The paint box: draws the frame's steps whenever it paints.
class TFlowPaintBox : public QWidget {
public:
    TFlowPaintBox(const TWorkFlowFrame* frame, QWidget* parent) : QWidget(parent), FFrame(frame) {
        setObjectName(QStringLiteral("pbFlow"));
        // Nodes start at y 50 and are 50 high, and their names start at y 110, so this height
        // leaves 40 pixels for the name.
        setMinimumHeight(150);
        // With auto fill on, Qt paints the Window colour before paintEvent runs, so PaintFlow
        // starts from a white surface and need not erase old nodes.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        TWorkFlowFrame::PaintFlow(painter, FFrame->StepDatas());
    }

private:
    const TWorkFlowFrame* FFrame;
};

// Splits like a delimited string list: at ";" and, outside double quotes, at blanks.
QStringList SplitNames(const QString& AText) {
    QStringList parts;
    QString current;
    bool quoted = false;
    bool any = false;
    for (QChar c : AText) {
        // The quote itself is dropped, but it marks the part as begun, so an empty pair of quotes
        // still yields an empty part.
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c == QLatin1Char(';') || (!quoted && c.isSpace())) {
            // A blank ends only a part that has begun, while a semicolon always ends one: "a; b"
            // gives two parts, and "a;;b" gives three with an empty one in the middle.
            if (any || !current.isEmpty() || c == QLatin1Char(';'))
                parts << current;
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    // Adds the last part, which has no delimiter after it; a trailing semicolon therefore adds no
    // empty part.
    if (any || !current.isEmpty())
        parts << current;
    return parts;
}

QFont NodeFont(int ASize) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(int(std::trunc(0.2 * ASize)));
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

// The context belongs to this call and is destroyed when it returns, while the frame keeps only a
// raw pointer, so the frame must not use it after that.
void TWorkFlowFrame::Execute(TLumoApplyType AApplyType, const QString& AApplyId, TLumoWorkFlowType AWorkFlowType) {
    auto context = std::make_unique<TWorkFlowContext>();
    context->SetApplyType(AApplyType);
    context->SetApplyId(AApplyId);
    context->SetWorkFlowType(AWorkFlowType);
    GetFormService()->ShowModalFrame<TWorkFlowFrame>(QStringLiteral("工作流查看"), context.get());
}

TWorkFlowFrame::TWorkFlowFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacConfirm = NewAction(FacMain, "acConfirm", QStringLiteral("确定"));
    FacCancel = NewAction(FacMain, "acCancel", QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    FpbFlow = new TFlowPaintBox(this, this);
    layout->addWidget(FpbFlow);

    FmtWorkFlow = new platform::TMemTableEh(this);
    FmtWorkFlow->setObjectName(QStringLiteral("mtWorkFlow"));
    // The field order is relied on by position: labels go to 0 to 5, column 2 gets the computed
    // user text, column 5 opens the remark, columns 6 to 8 are hidden and InitUI sorts by column
    // 0. Moving a field means changing all of these.
    AddFields(*FmtWorkFlow, {{QStringLiteral("num"), platform::ftInteger},
                             {QStringLiteral("role_name"), platform::ftString},
                             {QStringLiteral("user_name"), platform::ftString},
                             {QStringLiteral("action_name"), platform::ftString},
                             {QStringLiteral("process_time"), platform::ftString},
                             {QStringLiteral("remark"), platform::ftString},
                             {QStringLiteral("user_id"), platform::ftInteger},
                             {QStringLiteral("node_flag"), platform::ftInteger},
                             {QStringLiteral("action_result"), platform::ftInteger}});
    const QStringList labels = {QStringLiteral("序号"),     QStringLiteral("审批角色"), QStringLiteral("审批人"),
                                QStringLiteral("审批动作"), QStringLiteral("审批时间"), QStringLiteral("备注")};
    for (int i = 0; i < labels.size(); ++i)
        FmtWorkFlow->SetDisplayLabel(i, labels.at(i));
    FmtWorkFlow->SetReadOnly(true);
    auto* display = new TLumoDisplayModel(FmtWorkFlow, this);
    display->SetColumnText(2, [this](const QModelIndex& i) { return ExtendUserName(i.row()); });
    // Compares the one-based row position, not the num field, with the next step: if that is 3,
    // the rows from index 2 on are coloured. With -1 no row is.
    display->SetRowColor([this](const QModelIndex& i) {
        return FNextApprovalNum != -1 && i.row() + 1 >= FNextApprovalNum ? PendingRowColor : QColor();
    });
    FdgWorkFlow = new TLumoDBGrid(this);
    FdgWorkFlow->setObjectName(QStringLiteral("dgWorkFlow"));
    FdgWorkFlow->setModel(display);
    for (int hidden : {6, 7, 8})
        FdgWorkFlow->setColumnHidden(hidden, true);
    layout->addWidget(FdgWorkFlow, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FbtnConfirm = new QPushButton(FacConfirm->text(), this);
    FbtnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    FbtnConfirm->setDefault(true);
    auto* btnCancel = new QPushButton(FacCancel->text(), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(FbtnConfirm);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(700, 450);

    LumoConnect(FbtnConfirm, &QPushButton::clicked, FacConfirm, &QAction::trigger);
    LumoConnect(btnCancel, &QPushButton::clicked, FacCancel, &QAction::trigger);
    LumoConnect(FacConfirm, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrOk); });
    LumoConnect(FacCancel, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrCancel); });
    // A click in the remark column shows the whole text in a message box, and an empty remark does
    // nothing. The view's row number is used directly on the table, so both must keep the same row
    // order.
    LumoConnect(FdgWorkFlow, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != 5)
            return;
        const QString remark = FmtWorkFlow->AsString(index.row(), 5);
        if (!remark.isEmpty())
            RunMessageBox(remark, QStringLiteral("提示"), MB_OK);
    });
}

void TWorkFlowFrame::DoCreate() { FContext = ContextAs<TWorkFlowContext>(); }

// The manager fills the table and both next-step fields, and is freed once they are set. Without a
// context nothing is fetched, and the remaining steps work on the table as it stands.
void TWorkFlowFrame::InitUI() {
    FNextApprovalNames.clear();
    if (FContext) {
        auto manager = std::make_unique<LumoFormApplyManagerNew::TLumoFormApplyNewManager>();
        manager->GetWorkFlowStatus(FContext->ApplyType(), FContext->ApplyId(), FContext->WorkFlowType(), *FmtWorkFlow,
                                   FNextApprovalNames, FNextApprovalNum);
    }
    FmtWorkFlow->Sort(0);
    // Must come after the sort, which gives the nodes their order, and before the filter, which
    // deletes rows the drawing still needs. With step 3 next, steps 4 and 5 are drawn but leave
    // the grid.
    FStepDatas = BuildStepData(*FmtWorkFlow);
    FilterWorkFlowRows(*FmtWorkFlow, FNextApprovalNum);
    FpbFlow->update();
}

QList<TStepData> TWorkFlowFrame::BuildStepData(const platform::TMemTableEh& AWorkFlow) {
    QList<TStepData> steps;
    for (int row = 0; row < AWorkFlow.RecordCount(); ++row) {
        TStepData step;
        step.NodeFlag = TLumoNodeFlag(AWorkFlow.AsInteger(row, QStringLiteral("node_flag")));
        // Only 1 counts as the good result. For a row without an action name the value has no
        // effect on colour, because StepColor tests IsProcessed first.
        step.ActionResult = AWorkFlow.AsInteger(row, QStringLiteral("action_result")) == 1;
        step.Num = int(AWorkFlow.AsInteger(row, QStringLiteral("num")));
        const QString action = AWorkFlow.AsString(row, QStringLiteral("action_name"));
        step.IsProcessed = !action.isEmpty();
        if (step.IsProcessed)
            step.ActionName = action;
        const QString role = AWorkFlow.AsString(row, QStringLiteral("role_name"));
        if (!role.isEmpty())
            step.NodeName = role;
        steps.append(step);
    }
    return steps;
}

void TWorkFlowFrame::FilterWorkFlowRows(platform::TMemTableEh& AWorkFlow, int ANextApprovalNum) {
    AWorkFlow.BeginUpdate();
    // Runs from the last row up, so deleting a row does not shift the ones still to be checked.
    for (int row = AWorkFlow.RecordCount() - 1; row >= 0; --row) {
        const bool noUser = AWorkFlow.AsString(row, QStringLiteral("user_name")).isEmpty();
        const bool afterNext = ANextApprovalNum != -1 &&
                               AWorkFlow.AsInteger(row, QStringLiteral("num")) > ANextApprovalNum;
        const bool noRole = AWorkFlow.AsString(row, QStringLiteral("role_name")).isEmpty();
        // With step 3 next, row 3 stays even without a user name, so that ExtendUserName can show
        // the expected approvers there. With -1 no step is awaited, and a row without a user has
        // nothing to show.
        if ((ANextApprovalNum == -1 && noUser) || afterNext || noRole)
            AWorkFlow.DeleteRow(row);
    }
    AWorkFlow.EndUpdate();
}

// One or two names come back unchanged; from three on only the first two are kept, so "a;b;c"
// becomes "a;b等". Both names go into one arg call, so a percent marker inside the first is not
// replaced by the second.
QString TWorkFlowFrame::FormatNextApprovers(const QString& ANextApprovalNames) {
    const QStringList parts = SplitNames(ANextApprovalNames);
    if (parts.size() < 3)
        return ANextApprovalNames;
    return QStringLiteral("%1;%2等").arg(parts.at(0), parts.at(1));
}

// A recorded user name always wins. The expected names stand in only on the row whose num is the
// next step; other rows without a user stay blank.
QString TWorkFlowFrame::ExtendUserName(int ARow) const {
    const QString user = FmtWorkFlow->AsString(ARow, QStringLiteral("user_name"));
    if (user.isEmpty() && FmtWorkFlow->AsInteger(ARow, QStringLiteral("num")) == FNextApprovalNum)
        return FormatNextApprovers(FNextApprovalNames);
    return user;
}

QColor TWorkFlowFrame::StepColor(const TStepData& AStep) {
    if (!AStep.IsProcessed)
        return NotProcessedColor;
    return AStep.ActionResult ? ResultOneColor : OtherResultColor;
}

// Begin and process nodes are 50 wide, and the arrow runs from x + 60 to x + 110, leaving 10 on
// both sides before the next node at x + 120. A begin, process and end chain thus has its nodes at
// 50, 170 and 290. A step with another flag draws nothing and takes no room.
void TWorkFlowFrame::PaintFlow(QPainter& APainter, const QList<TStepData>& ASteps) {
    APainter.setRenderHint(QPainter::Antialiasing, true);
    int x = 50;
    for (const TStepData& step : ASteps) {
        const QColor color = StepColor(step);
        switch (step.NodeFlag) {
        case ssBegin:
            DrawBeginNode(APainter, x, 50, step.NodeName, color, NodeSize);
            DrawArrow(APainter, x + 60, 75, 50);
            x += 120;
            break;
        case ssProcessing:
            DrawProcessNode(APainter, x, 50, color, step.NodeName, NodeSize);
            DrawArrow(APainter, x + 60, 75, 50);
            x += 120;
            break;
        case ssEnd:
            // The smaller circle starts at y 60 so that its centre, 60 + 15, lies at 75, level
            // with the arrows and the centres of the larger nodes.
            DrawEndNode(APainter, x, 60, color, 30);
            break;
        }
    }
}

void TWorkFlowFrame::DrawNodeName(QPainter& APainter, int x, int y, const QString& AName, const QColor& AColor,
                                  int ASize) {
    if (AName.isEmpty())
        return;
    const QFont font = NodeFont(ASize);
    const int width = QFontMetrics(font).horizontalAdvance(AName);
    APainter.setFont(font);
    APainter.setPen(AColor);
    // Centres the name under the node. A name wider than the node gets a negative offset: 70 wide
    // under a node of 50 starts 10 to the left of it.
    const int textX = x + int(std::trunc((ASize - width) / 2.0));
    const int textY = int(std::trunc(y + 1.2 * ASize));
    APainter.drawText(QRect(textX, textY, width + 2, QFontMetrics(font).height()), Qt::AlignLeft | Qt::AlignTop, AName);
}

void TWorkFlowFrame::DrawBeginNode(QPainter& APainter, int x, int y, const QString& AName, const QColor& AColor,
                                   int ASize) {
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(AColor);
    APainter.drawEllipse(QRectF(x, y, ASize, ASize));
    DrawNodeName(APainter, x, y, AName, AColor, ASize);
}

// Draws a stick figure inside a square of ASize. At x 170, y 50 and size 50 the head spans 185 to
// 205 across and 50 to 70 down, the neck reaches y 75, the arms run there from 170 to 220, and the
// legs end at y 100.
void TWorkFlowFrame::DrawProcessNode(QPainter& APainter, int x, int y, const QColor& AColor, const QString& AName,
                                     int ASize) {
    const double s = ASize;
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(AColor);
    APainter.drawEllipse(QRectF(x + 0.3 * s, y, 0.4 * s, 0.4 * s));
    QPen pen(AColor);
    pen.setWidth(int(std::trunc(0.1 * s)));
    // Flat caps end the arms exactly at the sides of the square; square or round ones would reach
    // past them.
    pen.setCapStyle(Qt::FlatCap);
    APainter.setPen(pen);
    APainter.setBrush(Qt::NoBrush);
    auto t = [](double v) { return int(std::trunc(v)); };
    APainter.drawLine(t(x + 0.5 * s), t(y + 0.4 * s), t(x + 0.5 * s), t(y + 0.5 * s));
    APainter.drawLine(x, t(y + 0.5 * s), t(x + s), t(y + 0.5 * s));
    APainter.drawLine(t(x + 0.5 * s), t(y + 0.5 * s), x, t(y + s));
    APainter.drawLine(t(x + 0.5 * s), t(y + 0.5 * s), t(x + s), t(y + s));
    DrawNodeName(APainter, x, y, AName, AColor, ASize);
}

void TWorkFlowFrame::DrawEndNode(QPainter& APainter, int x, int y, const QColor& AColor, int ASize) {
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(AColor);
    APainter.drawEllipse(QRectF(x, y, ASize, ASize));
}

void TWorkFlowFrame::DrawArrow(QPainter& APainter, int x, int y, int ASize) {
    QPen pen(Qt::black);
    pen.setWidthF(0.05 * ASize);
    APainter.setPen(pen);
    APainter.setBrush(Qt::NoBrush);
    const int tipX = x + ASize;
    // The barbs start a tenth of the length behind the tip: an arrow of 50 from x 110 has its tip
    // at 160 and its barbs at 155.
    const int barbX = x + int(std::trunc(0.9 * ASize));
    APainter.drawLine(x, y, tipX, y);
    APainter.drawLine(tipX, y, barbX, int(std::trunc(y - 0.1 * y)));
    APainter.drawLine(tipX, y, barbX, int(std::trunc(y + 0.1 * y)));
}
