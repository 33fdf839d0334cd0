#pragma once

#include "shell/controls/LumoPrompt.h"
#include "shell/frames/BaseFram.h"
#include "shell/frames/LumoFormService.h"
#include "shell/frames/ModalFram.h"

#include <QStringList>
#include <QtTest>

#include <functional>

// Runs a modal product frame: `answer` acts on the frame inside the overlay's loop and must leave
// it (confirm, cancel or LeaveModalFrame).
template <class TFrame>
void OnShown(const std::function<void(TFrame*)>& AAnswer, const std::function<void()>& ARun) {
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
