#pragma once

#include "platform/memtable/MemTableEh.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

class QAction;
class QActionGroup;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TLumoDBGrid;
class QWidget;

#include <QLineEdit>

// A line edit with a right button (the buttoned edit of the application frames). It is made
// read-only by the info colour and by hiding its right button.
class TLumoButtonedEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TLumoButtonedEdit(QWidget* parent = nullptr);
    QAction* RightButton() const { return FRightButton; }
    bool RightButtonVisible() const;
    void SetRightButtonVisible(bool value);
    // Editable look with the button, or read-only look without it.
    void SetButtonedReadOnly(bool readOnly);

private:
    QAction* FRightButton;
};

// Small builders and looks shared by the business frames: named actions and editors, the
// editable and read-only field colours, and in-memory tables declared as field lists.
namespace LumoModuleWidgets {

// Editable fields are money green, read-only ones info yellow; a read-only combo box also greys
// its text.
inline const QColor clMoneyGreen = QColor(192, 220, 192);
inline const QColor clInfoBk = QColor(255, 255, 225);
inline const QColor clGrayText = QColor(128, 128, 128);

// The frame's action list "acMain" (actions that do not exclude each other).
QActionGroup* NewActionList(QObject* owner);
QAction* NewAction(QActionGroup* group, const char* name, const QString& text);
// The paging bar's host panel, the picker's OK and Cancel buttons (right-aligned) below it.
QWidget* AddPagerPanel(QWidget* parent, QBoxLayout* layout);
void AddConfirmButtons(QWidget* parent, QBoxLayout* layout, const char* okName, QAction* ok, QAction* cancel);
QToolButton* NewToolButton(QWidget* parent, const char* name, QAction* action);
QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& placeholder = {});
QLabel* NewLabel(QWidget* parent, const QString& text);
QComboBox* NewCombo(QWidget* parent, const char* name);
TLumoButtonedEdit* NewButtonedEdit(QWidget* parent, const char* name);

// A picker's list: its rows are ticked, no cell is ever typed into (a double-click or F2 opens
// no editor, so no stored code is offered in place of the name the cell shows).
void OfferTicksOnly(TLumoDBGrid* grid);

// The Tag of a control: an integer it carries (a chosen user's id).
int Tag(const QObject* control);
void SetTag(QObject* control, int value);

// Background colour of an editor (line edit, memo, combo box), with the grey text of a read-only
// combo box.
void SetFieldColor(QWidget* editor, const QColor& color);
// Makes a line edit or memo editable (money green) or read-only (info yellow).
void SetEditorReadOnly(QWidget* editor, bool readOnly);

using TFieldList = QList<QPair<QString, platform::TFieldType>>;
// Adds the fields (name, type) to an empty table.
void AddFields(platform::TMemTableEh& ATable, const TFieldList& AFields);

} // namespace LumoModuleWidgets
