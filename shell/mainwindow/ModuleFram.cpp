/*
 * Wraps one module frame under a location line and lets it act as a tab. DoCreate takes the inner
 * frame's class, registration and context out of the TModuleContext and creates that frame; InitUI
 * then writes the location text and puts the frame below it. Close query, update and hash code are
 * passed on to the inner frame, with a fallback when there is none.
 */
#include "shell/mainwindow/ModuleFram.h"

#include "shell/frames/LumoConnect.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

TModuleFrame::TModuleFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FTop = new QWidget(this);
    FTop->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QVBoxLayout(FTop);
    top->setContentsMargins(8, 4, 8, 4);
    FTitlePanel = new QWidget(FTop);
    FTitlePanel->setObjectName(QStringLiteral("pnlTitle"));
    auto* titleLayout = new QVBoxLayout(FTitlePanel);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    FTitle = new QLabel(FTitlePanel);
    FTitle->setObjectName(QStringLiteral("lblTitle"));
    // Plain text keeps markup characters in a group or item name visible as typed.
    FTitle->setTextFormat(Qt::PlainText);
    titleLayout->addWidget(FTitle);
    top->addWidget(FTitlePanel);
    layout->addWidget(FTop);
}

void TModuleFrame::DoCreate() {
    TBaseFrame::DoCreate();
    if (auto* context = ContextAs<TModuleContext>()) {
        FFrameClass = context->FrameClass();
        FFrameClassInfo = context->FrameClassInfo();
        FFrameContext = context->FrameContext();
    }
    FFrame = FFrameClass.Create(this, FFrameContext);
}

void TModuleFrame::InitUI() {
    TBaseFrame::InitUI();
    // Both names go into one arg call, so a "%1" inside the group name is not replaced by the item
    // name.
    if (!FFrameClassInfo.GroupName.isEmpty())
        FTitle->setText(QStringLiteral("当前位置：%1->%2").arg(FFrameClassInfo.GroupName, FFrameClassInfo.ItemName));
    else
        FTitle->setText(QStringLiteral("当前位置：打开->%1").arg(FFrameClassInfo.ItemName));
    // The position arrives in the coordinates of the widget clicked, so each handler keeps its own
    // widget for mapToGlobal.
    for (QWidget* widget : {static_cast<QWidget*>(FTitle), FTitlePanel}) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        LumoConnect(widget, &QWidget::customContextMenuRequested, this,
                    [this, widget](const QPoint& position) { ShowTitleMenu(widget->mapToGlobal(position)); });
    }
    if (FFrame)
        static_cast<QVBoxLayout*>(layout())->addWidget(FFrame, 1);
}

void TModuleFrame::ShowTitleMenu(const QPoint& position) {
    auto* context = ContextAs<TModuleContext>();
    if (context && context->FrameTitlePopupMenu())
        context->FrameTitlePopupMenu()->popup(position);
}

void TModuleFrame::DoUpdateUI() {
    TBaseFrame::DoUpdateUI();
    // The inner frame runs inside this frame's busy indicator: its first call sets it up.
    if (FFrame)
        FFrame->UpdateHostedUI();
}

// Without an inner frame nothing can object, so closing is allowed.
void TModuleFrame::DoCloseQuery(bool& canClose) { canClose = !FFrame || FFrame->CloseQuery(); }

QString TModuleFrame::CalcFrameHashCode() const {
    return FFrame ? FFrame->FrameHashCode() : TBaseFrame::CalcFrameHashCode();
}
