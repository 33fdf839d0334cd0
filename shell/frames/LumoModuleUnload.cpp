/*
 * Keeps a mutex-guarded stack of clean-up steps that one call empties and runs; two helpers also
 * tie their routine to the application's end.
 */
#include "shell/frames/LumoModuleUnload.h"

#include "shell/frames/LumoConnect.h"

#include <QCoreApplication>

#include <mutex>
#include <vector>

namespace {

std::mutex gLock;
std::vector<std::function<void()>>& Steps() {
    // Built on first use, so static initialisers elsewhere can already register steps.
    static std::vector<std::function<void()>> steps;
    return steps;
}

} // namespace

void LumoOnModuleUnload(std::function<void()> step) {
    if (!step)
        return;
    std::lock_guard<std::mutex> guard(gLock);
    Steps().push_back(std::move(step));
}

void RunLumoModuleUnload() {
    for (;;) {
        std::function<void()> step;
        {
            // The lock covers only the removal. A step may itself register another, which would
            // deadlock if the mutex were still held; the new step then runs next in this loop.
            std::lock_guard<std::mutex> guard(gLock);
            if (Steps().empty())
                return;
            step = std::move(Steps().back());
            Steps().pop_back();
        }
        try {
            step();
        } catch (...) {
            // A step that fails leaves the rest to run: each one is a separate installation.
        }
    }
}

int LumoModuleUnloadStepCount() {
    std::lock_guard<std::mutex> guard(gLock);
    return int(Steps().size());
}

void LumoAddPostRoutine(void (*routine)()) {
    qAddPostRoutine(routine);
    LumoOnModuleUnload([routine] {
        // Taken off Qt's list first, so the application's end does not run it again.
        qRemovePostRoutine(routine);
        routine();
    });
}

void LumoFreeAtQuit(QObject* context, void (*free)()) {
    LumoConnect(qApp, &QCoreApplication::aboutToQuit, context, free);
    LumoOnModuleUnload(free);
}
