#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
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

// A click on the point of the grid's viewport, received by whatever lies on top there (the
// frozen check column covers the grid's own first column).
inline bool ClickAt(QTableView* AGrid, const QPoint& AViewportPoint) {
    QWidget* window = AGrid->window();
    const QPoint inWindow = AGrid->viewport()->mapTo(window, AViewportPoint);
    QWidget* target = window->childAt(inWindow);
    if (!target)
        return false;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, inWindow));
    return true;
}

// A click on the drop-down button at the right end of the cell, then a click on the item of the
// list that opened; waits until the grid has stored the choice and closed the cell.
inline bool ChooseInDropDown(QTableView* AGrid, int ARow, int AColumn, const QString& AItem) {
    const QModelIndex index = AGrid->model()->index(ARow, AColumn);
    AGrid->scrollTo(index);
    const QRect cell = AGrid->visualRect(index);
    if (!ClickAt(AGrid, QPoint(cell.right() - 6, cell.center().y())))
        return false;
    QComboBox* combo = nullptr;
    if (!QTest::qWaitFor([&] {
            combo = qobject_cast<QComboBox*>(AGrid->indexWidget(index));
            return combo && combo->view()->isVisible();
        }))
        return false;
    const int item = combo->findText(AItem);
    if (item < 0)
        return false;
    QAbstractItemView* list = combo->view();
    const QRect itemRect = list->visualRect(list->model()->index(item, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, itemRect.center());
    return QTest::qWaitFor([AGrid, index] { return !AGrid->indexWidget(index); });
}

// A click on the middle of the column's title where the user sees it (the frozen check column's
// title lies over the grid's own).
inline bool ClickTitle(QTableView* AGrid, int AColumn) {
    QHeaderView* title = AGrid->horizontalHeader();
    const QPoint centre(title->sectionViewportPosition(AColumn) + title->sectionSize(AColumn) / 2, title->height() / 2);
    QWidget* window = AGrid->window();
    const QPoint inWindow = title->viewport()->mapTo(window, centre);
    QWidget* target = window->childAt(inWindow);
    if (!target)
        return false;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, inWindow));
    return true;
}

// A click in the middle of the cell of the row.
inline bool ClickCellCentre(QTableView* AGrid, int ARow, int AColumn) {
    const QModelIndex index = AGrid->model()->index(ARow, AColumn);
    AGrid->scrollTo(index);
    return ClickAt(AGrid, AGrid->visualRect(index).center());
}

// A click on the cell, then on the "…" button it shows at its right end as the current cell.
inline bool ClickCellButton(QTableView* AGrid, int ARow, int AColumn) {
    if (!ClickCellCentre(AGrid, ARow, AColumn))
        return false;
    const QRect cell = AGrid->visualRect(AGrid->model()->index(ARow, AColumn));
    return ClickAt(AGrid, QPoint(cell.right() - 6, cell.center().y()));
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
