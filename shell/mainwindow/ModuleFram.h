#pragma once

#include "shell/frames/BaseFram.h"
#include "shell/frames/LumoFrameRegisterCenter.h"

#include <QMenu>
#include <QPointer>

class QLabel;

// What a module tab is opened with: the module's frame class and registration, and the inner
// frame's own context (not owned here: the inner frame frees it when its FreeOnRelease is set).
class TModuleContext : public TBaseFrameContext {
public:
    TModuleContext(const TBaseFrameClass& frameClass, const TLumoFrameClassInfo& frameClassInfo)
        : FFrameClass(frameClass), FFrameClassInfo(frameClassInfo) {}

    const TBaseFrameClass& FrameClass() const { return FFrameClass; }
    const TLumoFrameClassInfo& FrameClassInfo() const { return FFrameClassInfo; }
    TBaseFrameContext* FrameContext() const { return FFrameContext; }
    void SetFrameContext(TBaseFrameContext* value) { FFrameContext = value; }
    QMenu* FrameTitlePopupMenu() const { return FFrameTitlePopupMenu; }
    void SetFrameTitlePopupMenu(QMenu* value) { FFrameTitlePopupMenu = value; }

private:
    TBaseFrameClass FFrameClass;
    TLumoFrameClassInfo FFrameClassInfo;
    TBaseFrameContext* FFrameContext = nullptr;
    QPointer<QMenu> FFrameTitlePopupMenu;
};

// The wrapper of every tab: a location line above the module's own frame. It answers for its
// inner frame: identity, close query and updates.
class TModuleFrame : public TBaseFrame {
    Q_OBJECT

public:
    TBaseFrame* Frame() const { return FFrame; }
    QLabel* lblTitle() const { return FTitle; }

protected:
    TModuleFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void InitUI() override;
    void DoUpdateUI() override;
    void DoCloseQuery(bool& canClose) override;
    QString CalcFrameHashCode() const override;

private:
    void ShowTitleMenu(const QPoint& position);

    QWidget* FTop;
    QWidget* FTitlePanel;
    QLabel* FTitle;
    TBaseFrame* FFrame = nullptr;
    TBaseFrameClass FFrameClass;
    TLumoFrameClassInfo FFrameClassInfo;
    TBaseFrameContext* FFrameContext = nullptr;
};
