#pragma once

class QWidget;

// Makes a top-level window lie wholly inside the available area of the screen under the mouse
// cursor (the primary screen when there is none): shrunk to fit, centred the first time it is
// shown, otherwise moved only as far as needed.
void LumoFitIntoScreen(QWidget* window);
