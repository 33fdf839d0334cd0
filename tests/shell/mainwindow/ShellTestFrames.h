#pragma once

#include "core/vocabulary/LumoTypes.h"
#include "shell/frames/BaseApplyFram.h"
#include "shell/frames/BaseFram.h"
#include "shell/frames/LumoApplyFrameRegistry.h"

// Frames the main-window tests open as modules, detail forms and modal pickers.
class TProbeFrame : public TBaseFrame {
    Q_OBJECT

public:
    static inline bool RefuseClose = false;
    static inline int UpdateCount = 0;

protected:
    TProbeFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {}
    void DoUpdateUI() override { ++UpdateCount; }
    void DoCloseQuery(bool& canClose) override { canClose = !RefuseClose; }
    // An application form is told apart by its id, mode and step.
    QString CalcFrameHashCode() const override {
        if (const auto* apply = ContextAs<TBaseApplyFrameContext>())
            return QStringLiteral("%1/%2/%3")
                .arg(apply->ApplyId())
                .arg(int(apply->ApplyMode()))
                .arg(apply->ApprovalNum());
        return TBaseFrame::CalcFrameHashCode();
    }
};

class TOtherProbeFrame : public TProbeFrame {
    Q_OBJECT

protected:
    using TProbeFrame::TProbeFrame;
};

// A form frame whose stored form the server did not hand out.
class TUnloadableProbeFrame : public TProbeFrame {
    Q_OBJECT

protected:
    using TProbeFrame::TProbeFrame;
    void InitUI() override { setProperty(LoadFailureProperty, QStringLiteral("表单加载失败")); }
};

// A form frame whose load meets a server error.
class TFailingProbeFrame : public TProbeFrame {
    Q_OBJECT

protected:
    using TProbeFrame::TProbeFrame;
    void InitUI() override { throw ELumoException(QStringLiteral("表单不存在")); }
};
