#pragma once

#include "shell/frames/LumoFormService.h"
#include "shell/frames/ModalFram.h"

#include <QtTest>

#include <deque>
#include <functional>
#include <initializer_list>

// Answers the overlays in order: each step acts on the frame shown and leaves it. A step that
// fails leaves the overlay with Cancel, so the test ends instead of waiting on it.
class TModalScript {
public:
    using TStep = std::function<void(TBaseFrame*)>;
    explicit TModalScript(std::initializer_list<TStep> steps) : FSteps(steps) {
        FPrevious = TModalFrame::SetShownHook([this](TModalFrame* overlay) {
            QVERIFY2(!FSteps.empty(), "an overlay nobody expected");
            TStep step = FSteps.front();
            FSteps.pop_front();
            step(overlay->Frame());
            if (QTest::currentTestFailed())
                GetFormService()->LeaveModalFrame(overlay->Frame(), mrCancel);
        });
    }
    ~TModalScript() { TModalFrame::SetShownHook(FPrevious); }
    TModalScript(const TModalScript&) = delete;
    TModalScript& operator=(const TModalScript&) = delete;
    bool Done() const { return FSteps.empty(); }

private:
    std::deque<TStep> FSteps;
    TModalFrame::TShownHook FPrevious;
};
