#pragma once

#include <functional>

class QObject;

// What the module puts into the process outside its own objects - QtCore's object hooks, event
// filters on the application object, the application style, post routines, windows kept for
// the whole run - stays behind when a host unloads the module, pointing into code that is no
// longer mapped. Each such installation registers here how to take it back; before the plug-in
// entry lets the host unload the module, the steps run in reverse order of registration.

// Adds a step. Steps run once: a step added again after RunLumoModuleUnload runs at the next.
void LumoOnModuleUnload(std::function<void()> step);
// Runs every registered step, newest first, and forgets them. Never raises.
void RunLumoModuleUnload();
// The steps waiting.
int LumoModuleUnloadStepCount();
// Runs `routine` at the application's end (qAddPostRoutine) or at the module's unload, whichever
// comes first.
void LumoAddPostRoutine(void (*routine)());
// Runs `free` when the application is about to quit (while `context` lives) and at the module's
// unload: for a window kept for the whole run. `free` must bear a second call.
void LumoFreeAtQuit(QObject* context, void (*free)());
