/*
 * Copies an action's state to a button at once and again at each change, while clicks trigger the
 * action. An action without an icon leaves the button's present one in place.
 */
#include "shell/controls/LumoActionLink.h"

#include "shell/frames/LumoConnect.h"

#include <QAbstractButton>
#include <QAction>

void LinkButtonToAction(QAbstractButton* button, QAction* action) {
    auto sync = [button, action] {
        button->setText(action->text());
        button->setToolTip(action->toolTip());
        if (!action->icon().isNull())
            button->setIcon(action->icon());
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
    };
    sync();
    LumoConnect(action, &QAction::changed, button, sync);
    LumoConnect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
}
