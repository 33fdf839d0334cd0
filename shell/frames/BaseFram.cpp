/*
 * Takes a frame through its life in fixed steps: RunAfterCreate, then InitUI once and DoUpdateUI
 * on each update, and RunBeforeDestroy before the object comes apart. UpdateUI wraps the refresh
 * in the service's busy indicator and a depth count shared by all frames; steps given to
 * RunAfterUpdates queue until that count is back at zero.
 */
#include "shell/frames/BaseFram.h"

#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"
#include "shell/frames/LumoFormStyle.h"

#include <deque>

namespace {
const QString BaseFrameHashCode = QStringLiteral("{60DA292C-376B-4F23-8519-D2BFEEED1950}");

// The UpdateUI calls in progress, over all frames, and the steps that wait for them to end.
int GUpdateDepth = 0;
std::deque<std::function<void()>>& AfterUpdates() {
    static std::deque<std::function<void()>> steps;
    return steps;
}

void RunAfterUpdatesNow() noexcept {
    // Taken one at a time: a step may show a box whose loop runs another frame's update.
    while (GUpdateDepth == 0 && !AfterUpdates().empty()) {
        // Moved out and popped before it runs, so a step that re-enters this loop finds the next
        // step at the front, not itself.
        std::function<void()> step = std::move(AfterUpdates().front());
        AfterUpdates().pop_front();
        LumoGuarded(step);
    }
}
} // namespace

QString TBaseFrameClass::ClassName() const {
    return FMetaObject ? QString::fromLatin1(FMetaObject->className()) : QString();
}

TBaseFrame* TBaseFrameClass::Create(QWidget* owner, TBaseFrameContext* context) const {
    return FFactory ? FFactory(owner, context) : nullptr;
}

TBaseFrame::TBaseFrame(QWidget* owner, TBaseFrameContext* context) : QFrame(owner), FContext(context) {}

TBaseFrame::~TBaseFrame() {
    // Runs after DoDestroy and the subclass destructors, so those can still read the context.
    if (FContext && FContext->FreeOnRelease())
        delete FContext;
    FContext = nullptr;
}

void TBaseFrame::RunAfterCreate() {
    DoCreate();
    FCreated = true;
    // TFrameInstance declares no Q_OBJECT, so className() gives the frame's own class: TMyFrame is
    // named MyFrame. A name already set is kept.
    if (objectName().isEmpty()) {
        QString name = QString::fromLatin1(metaObject()->className());
        if (name.startsWith(QLatin1Char('T')))
            name.remove(0, 1);
        setObjectName(name);
    }
    StyleForm(this);
}

void TBaseFrame::RunBeforeDestroy() {
    if (FDestroying || !FCreated)
        return;
    FDestroying = true;
    DoDestroy();
}

QString TBaseFrame::CalcFrameHashCode() const { return BaseFrameHashCode; }

void TBaseFrame::DoCloseQuery(bool& canClose) { canClose = true; }

bool TBaseFrame::CloseQuery() {
    bool canClose = true;
    DoCloseQuery(canClose);
    return canClose;
}

void TBaseFrame::UpdateHostedUI() {
    // Set before InitUI runs, so an update from inside InitUI does not run it again.
    if (!FUIInited) {
        FUIInited = true;
        InitUI();
    }
    DoUpdateUI();
}

void TBaseFrame::UpdateUI() {
    ILumoFormService* service = GetFormService();
    service->BeginProgress(QStringLiteral("正在查询"));
    // Counted only after BeginProgress has succeeded, so a raise there leaves no count behind.
    // With a nested update the count is 2; the inner end leaves 1, and queued steps wait for the
    // outer one.
    ++GUpdateDepth;
    try {
        UpdateHostedUI();
    } catch (...) {
        --GUpdateDepth;
        service->EndProgress();
        RunAfterUpdatesNow();
        throw;
    }
    --GUpdateDepth;
    service->EndProgress();
    RunAfterUpdatesNow();
}

void TBaseFrame::RunAfterUpdates(std::function<void()> AStep) {
    if (!AStep)
        return;
    AfterUpdates().push_back(std::move(AStep));
    RunAfterUpdatesNow();
}
