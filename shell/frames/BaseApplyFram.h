/*
 * Carries an application form's parameters from whoever opens it to the frame, which can read them
 * through ContextAs. The setters only store: they check nothing and notify nobody, so a value has
 * to be set before the frame reads it.
 */
#pragma once

#include "core/vocabulary/LumoTypes.h"
#include "shell/frames/BaseFram.h"

#include <QString>

// Parameters of an application frame: which form, in which mode, at which approval step.
class TBaseApplyFrameContext : public TBaseFrameContext {
public:
    // Starts as a new form: empty id, amNew, approval step 0, aemNew.
    TBaseApplyFrameContext() = default;
    TBaseApplyFrameContext(const QString& applyId, TLumoApplyMode applyMode, int approvalNum,
                           TLumoApplyEidtMode applyEditMode);

    const QString& ApplyId() const { return FApplyId; }
    void SetApplyId(const QString& value) { FApplyId = value; }
    TLumoApplyMode ApplyMode() const { return FApplyMode; }
    void SetApplyMode(TLumoApplyMode value) { FApplyMode = value; }
    int ApprovalNum() const { return FApprovalNum; }
    void SetApprovalNum(int value) { FApprovalNum = value; }
    TLumoApplyEidtMode ApplyEditMode() const { return FApplyEditMode; }
    void SetApplyEditMode(TLumoApplyEidtMode value) { FApplyEditMode = value; }

private:
    QString FApplyId;
    TLumoApplyMode FApplyMode = amNew;
    int FApprovalNum = 0;
    TLumoApplyEidtMode FApplyEditMode = aemNew;
};
