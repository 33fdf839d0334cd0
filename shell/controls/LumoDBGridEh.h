#pragma once

#include <QHash>
#include <QPoint>
#include <QTableView>

class QFrame;
class QLineEdit;
class TLumoGridHeader;

// The result list of every frame: a table view over an in-memory table (or any table model) with
// the system's look: rows and titles 23 px high, "（没有数据）" on an empty table, a search panel on
// Ctrl+S, and an optional three-state check box in the title of column 0 (the "selected" column):
//
//   grid->setModel(FCards);                 // a platform::TMemTableEh
//   grid->SetShowChecked(true); grid->SetChecked(false);
//   connect(grid, &TLumoDBGrid::TitleBtnClick, this, [this](int column) {
//       if (column == 0) SelectAll(grid->Checked());   // the box already shows the new state
//   });
//
// Rows have one fixed height, so the view does no work proportional to the row count on paint.
// The grid draws the solid lines between its cells itself (LumoGridLines; the view's own pen is
// Qt::NoPen); a grid given another grid style draws it as any table view does. It has no spans.
class TLumoDBGrid : public QTableView {
    Q_OBJECT

public:
    enum { csUnchecked = 0, csChecked = 1, csUndetermined = 2 };

    explicit TLumoDBGrid(QWidget* parent = nullptr);

    int CheckState() const { return FCheckState; }
    void SetCheckState(int value);
    bool Checked() const { return FCheckState == csChecked; }
    void SetChecked(bool value) { SetCheckState(value ? csChecked : csUnchecked); }
    bool ShowChecked() const { return FShowChecked; }
    // Also keeps one column frozen.
    void SetShowChecked(bool value);
    // Leading columns that stay in place when the grid scrolls sideways.
    int FrozenCols() const { return FFrozenCols; }
    void SetFrozenCols(int value);
    // The view that draws the frozen columns over the grid; nullptr while none are frozen.
    QTableView* FrozenView() const { return FFrozenView; }

    void setModel(QAbstractItemModel* model) override;

    const QString& EmptyDataText() const { return FEmptyDataText; }
    void SetEmptyDataText(const QString& value);
    // Text editing and check boxes off (or on again).
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);

    bool SearchPanelVisible() const;
    void SetSearchPanelVisible(bool value);
    QLineEdit* SearchEdit() const { return FSearchEdit; }
    // Makes the next row (after the current one, wrapping) whose text contains the text current;
    // false when no row does.
    bool FindNext(const QString& text);

    // A double-click handler's test: the cursor is over a data cell (not a title, not an empty grid).
    bool IsMouseInDataCell() const;
    bool IsDataCellAt(const QPoint& viewportPos) const;

signals:
    // A click on a column title; the title check box has already changed.
    void TitleBtnClick(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void OnTitleClick(int column);
    // Fits the column widths to the grid's width (LumoGridColumnFit); true when a column changed
    // width, and the frozen view is then for the caller to update.
    bool FitColumns();
    void PlaceSearchPanel();
    bool FindFrom(const QString& text, int firstRow);
    void UpdateFrozenView();
    void PlaceFrozenView();
    int FrozenWidth() const;

    int FCheckState = csUndetermined;
    bool FShowChecked = false;
    int FFrozenCols = 0;
    bool FReadOnly = false;
    QString FEmptyDataText;
    QHash<int, int> FFixedWidths; // column -> width set outside the fitting
    bool FFitting = false;
    bool FTitleMouseDown = false;
    TLumoGridHeader* FTitle;
    TLumoGridHeader* FIndicator;
    QTableView* FFrozenView = nullptr;
    QMetaObject::Connection FModelConnections[4];
    QFrame* FSearchPanel;
    QLineEdit* FSearchEdit;
};
