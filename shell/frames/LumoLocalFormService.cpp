/*
 * Implements the form service over one host widget: modal calls go to TModalFrame, while detail
 * frames, notifications and progress calls are recorded for reading back.
 */
#include "shell/frames/LumoLocalFormService.h"

#include "shell/frames/ModalFram.h"

TLumoLocalFormService::TLumoLocalFormService(QWidget* host, bool registerService) : FHost(host) {
    if (registerService) {
        RegisterFormService(this);
        FRegistered = true;
    }
}

TLumoLocalFormService::~TLumoLocalFormService() {
    // Detail frames are created without a parent, so they are deleted here; one already destroyed
    // elsewhere reads as null, and deleting null does nothing. This precedes the unregistering, so
    // their destructors can still find the service.
    for (const TDetailRequest& request : FDetailRequests)
        delete request.Frame.data();
    // Clears the registration only while it points here, so that a service registered later stays
    // in place.
    if (FRegistered && FindFormService() == this)
        RegisterFormService(nullptr);
}

int TLumoLocalFormService::ShowModalFrame(const TBaseFrameClass& frameClass, const QString& title,
                                          TBaseFrameContext* context) {
    return TModalFrame::Execute(FHost, frameClass, title, context);
}

void TLumoLocalFormService::LeaveModalFrame(TBaseFrame* frame, int result) { TModalFrame::Leave(frame, result); }

void TLumoLocalFormService::EnterDetailFrame(const TBaseFrameClass& frameClass, const QString& title,
                                             TBaseFrameContext* context) {
    TBaseFrame* frame = frameClass.Create(nullptr, context);
    FDetailRequests.append({frameClass, title, frame});
}

void TLumoLocalFormService::NotifyEvent(QObject* sender, int event, int message) {
    FNotifications.append({sender, event, message});
}

void TLumoLocalFormService::BeginProgress(const QString& message) {
    ++FProgressDepth;
    ++FProgressCalls;
    FProgressMessages.append(message);
}

void TLumoLocalFormService::EndProgress() {
    // An unmatched EndProgress leaves the depth at 0.
    if (FProgressDepth > 0)
        --FProgressDepth;
}
