/*
 * Creates batch operations for query frames; the QObject parent, the frame, owns each.
 */
#include "modules/query/batch/CardBatchFramesRegistration.h"

#include "modules/query/CardQueryFram.h"
#include "modules/query/batch/CardBatchOperations.h"

void RegisterCardBatchFrames() {
    TCardQueryFrame::SetFrameExtension([](TCardQueryFrame& frame) { new TCardBatchOperations(frame); });
}
