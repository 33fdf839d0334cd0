#include "shell/controls/LumoDBGridEh.h"

#include "shell/controls/LumoGridHeader.h"

#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {
// Cells of a read-only grid keep their check boxes as they are.
class TLumoGridDelegate : public QStyledItemDelegate {
public:
    TLumoGridDelegate(TLumoDBGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (FGrid->ReadOnly())
            return false;
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    TLumoDBGrid* FGrid;
};

constexpr int RowHeight = 23;
} // namespace

TLumoDBGrid::TLumoDBGrid(QWidget* parent) : QTableView(parent), FEmptyDataText(QStringLiteral("（没有数据）")) {
    setObjectName(QStringLiteral("LumoDBGrid"));
    setItemDelegate(new TLumoGridDelegate(this));

    FTitle = new TLumoGridHeader(Qt::Horizontal, this);
    FTitle->setObjectName(QStringLiteral("GridTitle"));
    setHorizontalHeader(FTitle);
    FTitle->setSectionsClickable(true);
    FTitle->setHighlightSections(false);
    FTitle->setMinimumSectionSize(50);
    FTitle->setSectionResizeMode(QHeaderView::Stretch);
    FTitle->setFixedHeight(RowHeight);
    connect(FTitle, &QHeaderView::sectionClicked, this, &TLumoDBGrid::OnTitleClick);

    FIndicator = new TLumoGridHeader(Qt::Vertical, this);
    FIndicator->setObjectName(QStringLiteral("GridIndicator"));
    setVerticalHeader(FIndicator);
    FIndicator->setMinimumSectionSize(0);
    FIndicator->setSectionResizeMode(QHeaderView::Fixed);
    FIndicator->setDefaultSectionSize(RowHeight);
    FIndicator->setFixedWidth(12);
    FIndicator->setSectionsClickable(false);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setSortingEnabled(false);
    setFrameShape(QFrame::StyledPanel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    FSearchPanel = new QFrame(this);
    FSearchPanel->setObjectName(QStringLiteral("SearchPanel"));
    FSearchPanel->setFrameShape(QFrame::StyledPanel);
    FSearchPanel->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(FSearchPanel);
    row->setContentsMargins(4, 2, 4, 2);
    auto* caption = new QLabel(QStringLiteral("查找"), FSearchPanel);
    caption->setObjectName(QStringLiteral("lblSearch"));
    row->addWidget(caption);
    FSearchEdit = new QLineEdit(FSearchPanel);
    FSearchEdit->setObjectName(QStringLiteral("edtSearch"));
    FSearchEdit->setClearButtonEnabled(true);
    row->addWidget(FSearchEdit, 1);
    connect(FSearchEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int row = currentIndex().isValid() ? currentIndex().row() : 0;
        FindFrom(text, row);
    });
    connect(FSearchEdit, &QLineEdit::returnPressed, this, [this] { FindNext(FSearchEdit->text()); });
    FSearchPanel->hide();
}

void TLumoDBGrid::SetCheckState(int value) {
    FCheckState = value;
    FTitle->viewport()->update();
}

void TLumoDBGrid::SetShowChecked(bool value) {
    FShowChecked = value;
    if (value)
        FFrozenCols = 1;
    FTitle->viewport()->update();
}

void TLumoDBGrid::SetEmptyDataText(const QString& value) {
    FEmptyDataText = value;
    viewport()->update();
}

void TLumoDBGrid::SetReadOnly(bool value) {
    FReadOnly = value;
    setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                          : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

void TLumoDBGrid::OnTitleClick(int column) {
    // The box changes first, so a handler that copies it to the rows copies what the user sees.
    if (column == 0)
        SetCheckState(FCheckState == csChecked ? csUnchecked : csChecked);
    emit TitleBtnClick(column);
}

bool TLumoDBGrid::SearchPanelVisible() const {
    return FSearchPanel->isVisibleTo(this);
}

void TLumoDBGrid::SetSearchPanelVisible(bool value) {
    FSearchPanel->setVisible(value);
    if (value) {
        PlaceSearchPanel();
        FSearchPanel->raise();
        FSearchEdit->setFocus();
        FSearchEdit->selectAll();
    } else {
        setFocus();
    }
}

void TLumoDBGrid::PlaceSearchPanel() {
    const QRect area = viewport()->geometry();
    const int width = qMin(320, area.width());
    const int height = FSearchPanel->sizeHint().height();
    FSearchPanel->setGeometry(area.right() - width + 1, area.top(), width, height);
}

bool TLumoDBGrid::FindFrom(const QString& text, int firstRow) {
    QAbstractItemModel* m = model();
    if (!m || text.isEmpty())
        return false;
    const int rows = m->rowCount();
    const int columns = m->columnCount();
    for (int step = 0; step < rows; ++step) {
        const int row = (firstRow + step) % rows;
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = m->index(row, column);
            if (m->data(index, Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive)) {
                setCurrentIndex(index);
                scrollTo(index);
                return true;
            }
        }
    }
    return false;
}

bool TLumoDBGrid::FindNext(const QString& text) {
    const int row = currentIndex().isValid() ? currentIndex().row() + 1 : 0;
    return FindFrom(text, row);
}

bool TLumoDBGrid::IsDataCellAt(const QPoint& viewportPos) const {
    if (!model() || model()->rowCount() == 0)
        return false;
    return indexAt(viewportPos).isValid();
}

bool TLumoDBGrid::IsMouseInDataCell() const {
    const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
    return viewport()->rect().contains(pos) && IsDataCellAt(pos);
}

void TLumoDBGrid::keyReleaseEvent(QKeyEvent* event) {
    QTableView::keyReleaseEvent(event);
    if (event->key() == Qt::Key_S && (event->modifiers() & Qt::ControlModifier))
        SetSearchPanelVisible(!SearchPanelVisible());
}

void TLumoDBGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (model() && model()->rowCount() > 0)
        return;
    QPainter painter(viewport());
    QFont font = painter.font();
    font.setPointSize(12);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, FEmptyDataText);
}

void TLumoDBGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (FSearchPanel->isVisibleTo(this))
        PlaceSearchPanel();
}
