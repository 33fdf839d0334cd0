/*
 * Fills the context in one step; FreeOnRelease stays false, so the creator keeps it unless it sets
 * that.
 */
#include "shell/frames/BaseApplyFram.h"

TBaseApplyFrameContext::TBaseApplyFrameContext(const QString& applyId, TLumoApplyMode applyMode, int approvalNum,
                                               TLumoApplyEidtMode applyEditMode)
    : FApplyId(applyId), FApplyMode(applyMode), FApprovalNum(approvalNum), FApplyEditMode(applyEditMode) {}
