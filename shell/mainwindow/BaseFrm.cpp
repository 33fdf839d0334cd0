/*
 * Applies the shared form style once, while the widget is being constructed.
 */
#include "shell/mainwindow/BaseFrm.h"

#include "shell/frames/LumoFormStyle.h"

TBaseForm::TBaseForm(QWidget* owner) : QWidget(owner) { StyleForm(this); }
