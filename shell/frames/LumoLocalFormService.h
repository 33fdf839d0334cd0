#pragma once

#include "shell/frames/LumoFormService.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

// A complete frame service over one host widget: modal frames run in TModalFrame over the host,
// detail frames are created and kept, events and the busy indicator are counted. Tools and tests
// register it where the main form is not there:
//
//   TLumoLocalFormService service(&hostWidget); // registers itself, unregisters when destroyed
//   frame->UpdateUI();
//   QCOMPARE(service.ProgressDepth(), 0);
class TLumoLocalFormService : public ILumoFormService {
public:
    explicit TLumoLocalFormService(QWidget* host = nullptr, bool registerService = true);
    ~TLumoLocalFormService() override;

    int ShowModalFrame(const TBaseFrameClass& frameClass, const QString& title, TBaseFrameContext* context) override;
    void LeaveModalFrame(TBaseFrame* frame, int result) override;
    void EnterDetailFrame(const TBaseFrameClass& frameClass, const QString& title, TBaseFrameContext* context) override;
    void NotifyEvent(QObject* sender, int event, int message) override;
    void BeginProgress(const QString& message) override;
    void EndProgress() override;
    using ILumoFormService::EnterDetailFrame;
    using ILumoFormService::ShowModalFrame;

    QWidget* Host() const { return FHost; }

    struct TDetailRequest {
        TBaseFrameClass FrameClass;
        QString Title;
        QPointer<TBaseFrame> Frame; // created with the context, owned by the service
    };
    const QList<TDetailRequest>& DetailRequests() const { return FDetailRequests; }

    struct TNotifyRecord {
        QObject* Sender;
        int Event;
        int Message;
    };
    const QList<TNotifyRecord>& Notifications() const { return FNotifications; }

    int ProgressDepth() const { return FProgressDepth; }
    int ProgressCalls() const { return FProgressCalls; }
    const QStringList& ProgressMessages() const { return FProgressMessages; }

private:
    QPointer<QWidget> FHost;
    bool FRegistered = false;
    QList<TDetailRequest> FDetailRequests;
    QList<TNotifyRecord> FNotifications;
    int FProgressDepth = 0;
    int FProgressCalls = 0;
    QStringList FProgressMessages;
};
