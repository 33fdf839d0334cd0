#pragma once

#include <QBoxLayout>
#include <QColor>
#include <QMargins>
#include <QString>

class QAction;
class QLabel;
class QObject;
class QWidget;

// Small builders for the main window's hand-made forms: every component gets the object name
// that tests and diagnostics find it by.
QAction* NewAction(QObject* owner, const char* name, const QString& text);
// A label that shows its text as plain text.
QLabel* NewPlainLabel(QWidget* owner, const char* name, const QString& text);
// A named panel with a box layout of its own (no margins unless given).
template <class TPanel = QWidget>
TPanel* NewPanel(QWidget* owner, const char* name, QBoxLayout::Direction direction, const QMargins& margins = {}) {
    auto* panel = new TPanel(owner);
    panel->setObjectName(QString::fromLatin1(name));
    auto* layout = new QBoxLayout(direction, panel);
    layout->setContentsMargins(margins);
    return panel;
}
QBoxLayout* BoxLayoutOf(QWidget* panel);
// Fills the panel with a colour, and its text with another when one is given.
void FillPanel(QWidget* panel, const QColor& window, const QColor& text = QColor());
