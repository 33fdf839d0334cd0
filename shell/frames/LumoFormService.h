#pragma once

#include "shell/frames/BaseFram.h"

#include <QString>

class QObject;

// Modal results of frames run in the modal overlay.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// NotifyEvent event: the number of forms awaiting the user's approval (message = the count).
constexpr int LumoEventUnApprovalCount = 1;

// What frames reach the main window through, so that a frame runs in a tab or in the modal overlay
// without knowing either. The main form registers itself with RegisterFormService.
class ILumoFormService {
public:
    virtual ~ILumoFormService() = default;

    // Runs the frame (owner: the overlay) modally over the main window; returns its modal result
    // (mrCancel when the overlay is closed or the application terminates). The frame is destroyed
    // before the call returns, and with it a context whose FreeOnRelease is set.
    virtual int ShowModalFrame(const TBaseFrameClass& frameClass, const QString& title, TBaseFrameContext* context) = 0;
    // Ends the modal overlay that contains the frame with the result.
    virtual void LeaveModalFrame(TBaseFrame* frame, int result) = 0;
    // Opens the frame in a closable tab, or activates an open tab with the same title and identity.
    virtual void EnterDetailFrame(const TBaseFrameClass& frameClass, const QString& title,
                                  TBaseFrameContext* context) = 0;
    virtual void NotifyEvent(QObject* sender, int event, int message) = 0;
    // Counted busy indicator.
    virtual void BeginProgress(const QString& message) = 0;
    virtual void EndProgress() = 0;

    template <class T> int ShowModalFrame(const QString& title, TBaseFrameContext* context) {
        return ShowModalFrame(TBaseFrameClass::Of<T>(), title, context);
    }
    template <class T> void EnterDetailFrame(const QString& title, TBaseFrameContext* context) {
        EnterDetailFrame(TBaseFrameClass::Of<T>(), title, context);
    }
};

// The registered service; raises ELumoException "未注册窗体实例" when none is registered.
ILumoFormService* GetFormService();
// Stores the service, replacing any earlier one; nullptr clears it.
void RegisterFormService(ILumoFormService* service);
// The registered service or nullptr, for code that must not raise (destructors).
ILumoFormService* FindFormService();
