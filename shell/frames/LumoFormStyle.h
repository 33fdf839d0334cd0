#pragma once

class QWidget;

// The common look of a new form or frame. A control whose "Tag" property is 10 is left as it is.
void StyleForm(QWidget* control);
