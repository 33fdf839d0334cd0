#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// A person at a line grid: the frame on screen, a click on a cell, F2, typing, a click on a tool
// button. The functions return false (after a failed QVERIFY) when the screen did not follow.
namespace LineGridInput {

// Shows the frame's window and waits until it takes the keyboard.
inline bool ShowFrame(QWidget* AFrame) {
    QWidget* window = AFrame->window();
    window->resize(1400, 900);
    window->show();
    AFrame->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Whether the current cell's editor is open.
inline bool Editing(QTableView* AGrid) { return AGrid->indexWidget(AGrid->currentIndex()) != nullptr; }

// Clicks the cell and presses F2; answers the cell's open editor (null when none opened).
inline QWidget* OpenEditor(QTableView* AGrid, int ARow, int AColumn) {
    const QModelIndex index = AGrid->model()->index(ARow, AColumn);
    AGrid->scrollTo(index);
    QTest::mouseClick(AGrid->viewport(), Qt::LeftButton, {}, AGrid->visualRect(index).center());
    QTest::keyClick(AGrid, Qt::Key_F2);
    return AGrid->indexWidget(index);
}

// Types the text over the cell's value and leaves the editor open.
inline QWidget* TypeIntoCell(QTableView* AGrid, int ARow, int AColumn, const QString& AText) {
    QWidget* editor = OpenEditor(AGrid, ARow, AColumn);
    if (!editor)
        return nullptr;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : AText) {
        // Letters beyond ASCII arrive as committed text, as an input method sends them.
        if (c.unicode() < 0x80)
            QTest::keyClick(editor, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    return editor;
}

// Types the text and presses Enter; waits until the grid has saved the cell.
inline bool EnterIntoCell(QTableView* AGrid, int ARow, int AColumn, const QString& AText) {
    QWidget* editor = TypeIntoCell(AGrid, ARow, AColumn, AText);
    if (!editor)
        return false;
    QTest::keyClick(editor, Qt::Key_Return);
    return QTest::qWaitFor([AGrid] { return !Editing(AGrid); });
}

inline QToolButton* Button(QWidget* AFrame, const char* AName) {
    return AFrame->findChild<QToolButton*>(QString::fromLatin1(AName));
}

// A mouse click on the named tool button of the frame.
inline bool ClickButton(QWidget* AFrame, const char* AName) {
    QToolButton* button = Button(AFrame, AName);
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

} // namespace LineGridInput
