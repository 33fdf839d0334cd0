#pragma once

#include <functional>

class QWidget;

// Qt drops, without a word, a close that the window system sends to a window while a modal box
// blocks it: a close the user asked for while a frame's call held the thread reaches the window
// only once the action's next box is up, and is lost. AOnClose is told of each such close of
// AWindow (a top-level widget) while AWindow lives, so that the window can act on it once the box
// and the action are over. Closes of a window that nothing blocks reach it as usual and are not
// reported here. UI thread only.
void LumoWatchBlockedClose(QWidget* AWindow, std::function<void()> AOnClose);
