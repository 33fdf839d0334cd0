/*
 * Creates named actions and labels and colours panels, so the hand-built forms do not repeat these
 * steps. The owner passed in becomes the Qt parent and deletes the object.
 */
#include "shell/mainwindow/LumoWidgetUtils.h"

#include <QAction>
#include <QLabel>
#include <QPalette>
#include <QWidget>

QAction* NewAction(QObject* owner, const char* name, const QString& text) {
    auto* action = new QAction(text, owner);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QLabel* NewPlainLabel(QWidget* owner, const char* name, const QString& text) {
    auto* label = new QLabel(text, owner);
    label->setObjectName(QString::fromLatin1(name));
    // By default a label guesses the format and would render text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The cast is unchecked: the panel must have a QBoxLayout, as those from NewPanel do.
QBoxLayout* BoxLayoutOf(QWidget* panel) { return static_cast<QBoxLayout*>(panel->layout()); }

void FillPanel(QWidget* panel, const QColor& window, const QColor& text) {
    // A plain child widget does not paint its Window colour without this.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, window);
    if (text.isValid())
        palette.setColor(QPalette::WindowText, text);
    panel->setPalette(palette);
}
