#include "shell/frames/LumoFormStyle.h"

#include <QColor>
#include <QPalette>
#include <QVariant>
#include <QWidget>

void StyleForm(QWidget* control) {
    if (!control || control->property("Tag").toInt() == 10)
        return;
    // The light blue of the office colour scheme the rest of the shell is drawn in.
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, QColor(223, 233, 245));
    control->setPalette(palette);
}
