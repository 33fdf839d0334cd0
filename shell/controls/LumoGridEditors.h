#pragma once

#include "shell/controls/LumoGridDelegate.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QWidget;

// How the cells of one grid column are edited and drawn beyond the plain text cell.
struct TLumoCellEditor {
    enum TKind {
        ceText,     // the delegate's own editor for the value
        ceDate,     // a date, typed or picked from the calendar, shown as yyyy-mm-dd
        cePickList, // one of Items: the names are shown and offered, the ordinals stored
        ceButton    // an edit button on the current cell opens Click's picker for the row
    };
    TKind Kind = ceText;
    QList<std::pair<QString, int>> Items;
    std::function<void(int ARow)> Click;
    // The rows whose button does something in the frame's present state (none: every row). Elsewhere
    // the button is neither drawn nor run, so no cell offers a button that does nothing.
    std::function<bool(int ARow)> Offered;
    // The cell's background (invalid: the grid's own).
    std::function<QColor(const QModelIndex&)> Background;
    // A pick list whose drop-down button shows on every cell the user may edit, not only once its
    // editor is open; a click on it opens the list, a click on an item stores it.
    bool AlwaysShowButton = false;

    static TLumoCellEditor Date() { return WithKind(ceDate); }
    static TLumoCellEditor PickList(QList<std::pair<QString, int>> AItems) {
        TLumoCellEditor editor = WithKind(cePickList);
        editor.Items = std::move(AItems);
        return editor;
    }
    static TLumoCellEditor DropDown(QList<std::pair<QString, int>> AItems) {
        TLumoCellEditor editor = PickList(std::move(AItems));
        editor.AlwaysShowButton = true;
        return editor;
    }
    static TLumoCellEditor Button(std::function<void(int ARow)> AClick) {
        TLumoCellEditor editor = WithKind(ceButton);
        editor.Click = std::move(AClick);
        return editor;
    }

private:
    static TLumoCellEditor WithKind(TKind AKind) {
        TLumoCellEditor editor;
        editor.Kind = AKind;
        return editor;
    }
};

// The grid delegate with the columns' editors. A pick-list cell offers the names of its items and
// stores the chosen ordinal (a drop-down one shows its button on every cell that takes a value and
// opens its list by a click on it); a button cell shows its edit button on the current cell and
// opens its picker by a click on the button, Enter or a double-click, wherever the column offers it.
class TLumoGridEditorDelegate : public TLumoGridDelegate {
public:
    explicit TLumoGridEditorDelegate(TLumoDBGrid* AGrid);

    void SetColumnEditor(int AColumn, TLumoCellEditor AEditor);
    // The name of an item's ordinal in that pick-list column (empty when it has none).
    QString ItemName(int AColumn, int AOrdinal) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // Where the edit button of a button cell is drawn.
    static QRect ButtonRect(const QRect& ACell);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const TLumoCellEditor* EditorOf(const QModelIndex& AIndex) const;
    // The cell's button editor where its column offers the button on that row, else null.
    const TLumoCellEditor* OfferedButton(const QModelIndex& AIndex) const;
    bool RunButton(const QModelIndex& AIndex) const;
    // The cell's drop-down editor where its button is always shown and the cell takes a value now.
    const TLumoCellEditor* ShownDropDown(const QModelIndex& AIndex) const;
    void OpenDropDown(const QModelIndex& AIndex);

    TLumoDBGrid* FGrid;
    QHash<int, TLumoCellEditor> FEditors;
};

// The cell editors of the grids under a frame. An action of the frame reads the lines from the
// grid's table, so a value still open in a cell editor is committed before the action runs.
namespace LumoGridEditors {

// Commits and closes the open cell editor of every item view under AParent (AParent included).
// A refused value leaves the cell as the model kept it.
void CommitOpenEditors(QWidget* AParent);

} // namespace LumoGridEditors
