#pragma once

class QAbstractButton;
class QAction;

// Lets a button stand for an action: clicking triggers it, and the button follows the action's
// text, tool tip, icon, enabled and visible state (what a tool button's default action does, for
// any button).
void LinkButtonToAction(QAbstractButton* button, QAction* action);
