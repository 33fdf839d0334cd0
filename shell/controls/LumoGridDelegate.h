#pragma once

#include "shell/controls/LumoTextMeasure.h"

#include <QStyledItemDelegate>

class QAbstractItemView;

class TLumoDBGrid;

// Cells of the grid. Plain text cells, nearly all of them, are drawn directly (one line, elided at
// the end, centred vertically), which keeps a page of a large table cheap to paint; cells with a
// check box or a picture go through the style. A read-only grid keeps its check boxes as they are.
class TLumoGridDelegate : public QStyledItemDelegate {
public:
    explicit TLumoGridDelegate(TLumoDBGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The widths and elided texts of the cells it draws, each shaped once per font.
    TLumoTextMeasure& TextMeasure() const { return FTextMeasure; }
    // Those of the view's own delegate, which its column fitting and titles share; null for a
    // delegate of another kind.
    static TLumoTextMeasure* TextMeasureOf(const QAbstractItemView* AView);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    TLumoDBGrid* FGrid;
    mutable TLumoTextMeasure FTextMeasure;
};
