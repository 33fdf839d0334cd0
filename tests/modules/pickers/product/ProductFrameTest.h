#pragma once

#include "ProductTestServer.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/BaseFram.h"
#include "shell/frames/LumoFormService.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"

#include <QStringList>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>

// Runs a modal product frame: `answer` acts on the frame inside the overlay's loop and must leave
// it (confirm, cancel or LeaveModalFrame).
template <class TFrame> void OnShown(const std::function<void(TFrame*)>& AAnswer, const std::function<void()>& ARun) {
    auto previous = TModalFrame::SetShownHook([&](TModalFrame* overlay) {
        auto* frame = qobject_cast<TFrame*>(overlay->Frame());
        QVERIFY(frame);
        AAnswer(frame);
        // A failed check leaves the lambda early: end the overlay so the test does not hang.
        if (QTest::currentTestFailed())
            GetFormService()->LeaveModalFrame(frame, mrCancel);
    });
    ARun();
    TModalFrame::SetShownHook(previous);
}

// The texts of the message boxes shown, without the file dialogs.
inline QStringList BoxMessages(const TLumoPromptScript& APrompts) {
    QStringList messages;
    for (const TLumoPrompt& prompt : APrompts.Prompts())
        if (prompt.Kind != pkOpenFile && prompt.Kind != pkSaveFile)
            messages << prompt.Message;
    return messages;
}

// What every product frame test runs against: the loopback server with the managers pointed at
// it, a host widget and the frame service over it.
struct TProductFrameFixture {
    std::unique_ptr<TProductTestServer> Server;
    std::unique_ptr<QWidget> Host;
    std::unique_ptr<TLumoLocalFormService> Service;

    void Start() {
        Server = std::make_unique<TProductTestServer>();
        Server->Connect();
        Host = std::make_unique<QWidget>();
        Host->resize(1200, 800);
        Service = std::make_unique<TLumoLocalFormService>(Host.get());
    }
    void Stop() {
        Service.reset();
        Host.reset();
        Server.reset();
    }
};
