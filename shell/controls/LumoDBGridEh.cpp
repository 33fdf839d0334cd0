/*
 * Shows a table model with column widths fitted to the grid, and can overlay its leading columns
 * with a second view that stays put on sideways scrolling. Model changes and resizes lead to
 * FitColumns, after which UpdateFrozenView copies the widths and PlaceFrozenView sets the
 * overlay's geometry. Both views share one model and one selection model, and their vertical
 * scroll bars drive each other. FFitting marks widths set by a fit, while FTitleMouseDown marks
 * the user's drags, whose widths are handed to later fits. The search panel floats over the cells
 * and makes the matching cell current.
 */
#include "shell/controls/LumoDBGridEh.h"

#include "shell/controls/LumoGridColumnFit.h"
#include "shell/controls/LumoGridDelegate.h"
#include "shell/controls/LumoGridHeader.h"
#include "shell/controls/LumoGridLines.h"
#include "shell/frames/LumoConnect.h"

#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace {
// Rows and titles of both views take this height, so frozen cells line up with the grid's own.
// FitColumns also multiplies by it to foresee the vertical scroll bar.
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
    FTitle->setMinimumSectionSize(LumoGridColumnFit::MinColumnWidth);
    // Fitted to the grid's width by FitColumns; the user may still drag a column wider.
    FTitle->setSectionResizeMode(QHeaderView::Interactive);
    FTitle->setStretchLastSection(false);
    FTitle->setFixedHeight(RowHeight);
    LumoConnect(FTitle, &QHeaderView::sectionClicked, this, &TLumoDBGrid::OnTitleClick);
    // A header receives its mouse events through its viewport, so the filter that sets
    // FTitleMouseDown has to sit there.
    FTitle->viewport()->installEventFilter(this);
    // Hiding a column reports a resize to 0, which must not be recorded as its fixed width.
    LumoConnect(FTitle, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // A column the user dragged keeps its width from now on.
        if (!FFitting && FTitleMouseDown && width > 0)
            FFixedWidths.insert(column, width);
    });

    FIndicator = new TLumoGridHeader(Qt::Vertical, this);
    FIndicator->setObjectName(QStringLiteral("GridIndicator"));
    setVerticalHeader(FIndicator);
    // Without this the style's own minimum section size could win over RowHeight.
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
    // The view keeps the gaps between its cells; paintEvent draws the lines in them.
    setGridStyle(Qt::NoPen);

    // A child of the grid rather than of its viewport, so scrolling the cells does not carry it
    // along.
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
    // The search starts at the current row itself, so typing on keeps a match that still fits:
    // with row 4 current for "ab", "abc" tests row 4 first. Return goes through FindNext instead,
    // which starts one row later.
    LumoConnect(FSearchEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int row = currentIndex().isValid() ? currentIndex().row() : 0;
        FindFrom(text, row);
    });
    LumoConnect(FSearchEdit, &QLineEdit::returnPressed, this, [this] { FindNext(FSearchEdit->text()); });
    FSearchPanel->hide();
}

void TLumoDBGrid::SetCheckState(int value) {
    FCheckState = value;
    FTitle->viewport()->update();
}

void TLumoDBGrid::SetShowChecked(bool value) {
    FShowChecked = value;
    // Turning the box on sets the frozen count to exactly 1, even from a larger count. Turning it
    // off leaves the count as it is.
    if (value && FFrozenCols != 1)
        SetFrozenCols(1);
    FTitle->viewport()->update();
    if (FFrozenView)
        FFrozenView->horizontalHeader()->viewport()->update();
}

void TLumoDBGrid::SetFrozenCols(int value) {
    FFrozenCols = qMax(0, value);
    UpdateFrozenView();
}

void TLumoDBGrid::setModel(QAbstractItemModel* model) {
    // The former model may live on, and its signals must no longer refit this grid. Disconnecting
    // an empty connection, as on the first call, does nothing.
    for (QMetaObject::Connection& c : FModelConnections)
        disconnect(c);
    QTableView::setModel(model);
    // Fixed widths are keyed by column number, which means nothing in another model.
    FFixedWidths.clear();
    if (model) {
        auto update = [this] {
            FitColumns();
            UpdateFrozenView();
        };
        FModelConnections[0] = LumoConnect(model, &QAbstractItemModel::modelReset, this, update);
        FModelConnections[1] =
            LumoConnect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first) {
                // Only the first rows are measured.
                if (first < LumoGridColumnFit::SampledRows)
                    FitColumns();
                UpdateFrozenView();
            });
        FModelConnections[2] = LumoConnect(model, &QAbstractItemModel::rowsRemoved, this, update);
        FModelConnections[3] = LumoConnect(model, &QAbstractItemModel::columnsInserted, this, update);
    }
    FitColumns();
    if (FFrozenView) {
        // The order matters: setModel gives each view a new selection model, so the grid's own is
        // shared again only after both views have the new model.
        FFrozenView->setModel(model);
        FFrozenView->setSelectionModel(selectionModel());
    }
    UpdateFrozenView();
}

void TLumoDBGrid::UpdateFrozenView() {
    // Built at the first positive FFrozenCols and kept from then on. A later 0 only hides it, so
    // the connections below are made once.
    if (FFrozenCols > 0 && !FFrozenView) {
        // A second view over the same model and selection, showing only the frozen columns.
        FFrozenView = new QTableView(this);
        FFrozenView->setObjectName(QStringLiteral("FrozenView"));
        auto* title = new TLumoGridHeader(Qt::Horizontal, this);
        title->setParent(FFrozenView);
        FFrozenView->setHorizontalHeader(title);
        title->setSectionsClickable(true);
        title->setHighlightSections(false);
        title->setSectionResizeMode(QHeaderView::Fixed);
        title->setFixedHeight(RowHeight);
        LumoConnect(title, &QHeaderView::sectionClicked, this, &TLumoDBGrid::OnTitleClick);
        FFrozenView->verticalHeader()->hide();
        FFrozenView->verticalHeader()->setMinimumSectionSize(0);
        FFrozenView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        FFrozenView->verticalHeader()->setDefaultSectionSize(RowHeight);
        // A delegate of its own: a delegate's commit and close reach every view it serves, and a
        // view handed an editor of another view warns. The frozen cells are the check boxes, which
        // the delegate toggles; they never open an editor.
        FFrozenView->setItemDelegate(new TLumoGridDelegate(this));
        FFrozenView->setFocusPolicy(Qt::NoFocus);
        FFrozenView->setFrameShape(QFrame::NoFrame);
        FFrozenView->setSelectionBehavior(selectionBehavior());
        FFrozenView->setSelectionMode(selectionMode());
        FFrozenView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        FFrozenView->setWordWrap(false);
        FFrozenView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FFrozenView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FFrozenView->setModel(model());
        FFrozenView->setSelectionModel(selectionModel());
        // The two bars can drive each other without looping because setValue emits valueChanged
        // only when the value really changes.
        LumoConnect(FFrozenView->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                    &QAbstractSlider::setValue);
        LumoConnect(verticalScrollBar(), &QAbstractSlider::valueChanged, FFrozenView->verticalScrollBar(),
                    &QAbstractSlider::setValue);
        // Scrolled to the end, the last row may end higher up.
        LumoConnect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { PlaceFrozenView(); });
        LumoConnect(FTitle, &QHeaderView::sectionResized, this, [this] {
            // A fit resizes many columns; it places the frozen view once when it is done.
            if (!FFitting)
                UpdateFrozenView();
        });
        // A new child is stacked above its siblings, so the overlay would otherwise cover the
        // search panel.
        FSearchPanel->raise();
    }
    if (!FFrozenView)
        return;
    const int columns = model() ? model()->columnCount() : 0;
    // At least one column must remain to scroll: with 1 frozen column, a model of 1 column shows
    // no overlay. Without a model columns is 0, so the second test fails before model() is
    // dereferenced.
    const bool show = FFrozenCols > 0 && columns > FFrozenCols && model()->rowCount() > 0;
    FFrozenView->setVisible(show);
    if (!show)
        return;
    // The overlay holds all the model's columns and hides those from FFrozenCols on, so a column
    // number means the same in both views and in OnTitleClick.
    for (int column = 0; column < columns; ++column) {
        FFrozenView->setColumnHidden(column, column >= FFrozenCols);
        if (column < FFrozenCols)
            FFrozenView->setColumnWidth(column, columnWidth(column));
    }
    PlaceFrozenView();
}

int TLumoDBGrid::FrozenWidth() const {
    int width = 0;
    for (int column = 0; column < FFrozenCols; ++column)
        width += columnWidth(column);
    return width;
}

void TLumoDBGrid::PlaceFrozenView() {
    // isVisibleTo ignores whether the grid itself is on screen yet, so the overlay is already
    // placed before the first show.
    if (!FFrozenView || !FFrozenView->isVisibleTo(this))
        return;
    // As tall as the rows shown, never taller: below the last row the grid's own empty area shows.
    int rowsHeight = 0;
    // The bottom edge of the last row, limited to the viewport. Unscrolled, 3 rows end at 46 + 23
    // = 69; 100 rows end at 2300 and are cut to the viewport's height.
    if (const int rows = model() ? model()->rowCount() : 0; rows > 0)
        rowsHeight = qBound(0, rowViewportPosition(rows - 1) + rowHeight(rows - 1), viewport()->height());
    // These are grid coordinates: the overlay starts right of the indicator but at the top of the
    // titles, as it brings a title of its own.
    FFrozenView->setGeometry(frameWidth() + verticalHeader()->width(), frameWidth(), FrozenWidth(),
                             horizontalHeader()->height() + rowsHeight);
    // Set after the geometry, because the bar's range depends on the overlay's height and a value
    // outside the range is clamped.
    FFrozenView->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TLumoDBGrid::updateGeometries() {
    // The base class settles headers, scroll bars and viewport first, since PlaceFrozenView reads
    // their sizes.
    QTableView::updateGeometries();
    PlaceFrozenView();
}

QModelIndex TLumoDBGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // Keep the new cell out from under the frozen columns.
    const int frozen = FFrozenView && FFrozenView->isVisible() ? FrozenWidth() : 0;
    // The base class counts a cell under the overlay as visible, so the scroll is corrected here.
    // With 30 px frozen and the cell at 10, the bar moves by 10 - 30 = -20 and the cell lands at
    // 30. An invalid index has column -1 and fails the column test.
    if (cursorAction == MoveLeft && current.column() >= FFrozenCols && visualRect(current).left() < frozen)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + visualRect(current).left() - frozen);
    return current;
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

// Serves the titles of both views. An undetermined box becomes checked, like an unchecked one.
void TLumoDBGrid::OnTitleClick(int column) {
    // The box changes first, so a handler that copies it to the rows copies what the user sees.
    if (column == 0)
        SetCheckState(FCheckState == csChecked ? csUnchecked : csChecked);
    emit TitleBtnClick(column);
}

bool TLumoDBGrid::SearchPanelVisible() const { return FSearchPanel->isVisibleTo(this); }

void TLumoDBGrid::SetSearchPanelVisible(bool value) {
    FSearchPanel->setVisible(value);
    if (value) {
        // Placed at each opening, because resizeEvent skips the panel while it is hidden.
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
    // QRect::right() is left + width - 1, hence the + 1: for a viewport at 13 with width 600,
    // right is 612 and a 320 px panel starts at 293, ending flush with it.
    FSearchPanel->setGeometry(area.right() - width + 1, area.top(), width, height);
}

// Visits each row once from firstRow, wrapping at the end, and makes the first matching cell of
// the first matching row current. With no rows the loop never runs, so the remainder is never
// taken by 0.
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
    // One past the last row is fine, as FindFrom wraps it: row 5 of 5 becomes 0. The current row
    // is tested last, so a sole match is found again.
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
    // The rectangle test is needed as well: over the titles y is negative, where indexAt may still
    // find a row that is scrolled out above.
    return viewport()->rect().contains(pos) && IsDataCellAt(pos);
}

void TLumoDBGrid::keyReleaseEvent(QKeyEvent* event) {
    QTableView::keyReleaseEvent(event);
    // The modifiers are those at the release of S, so Ctrl must still be held then.
    if (event->key() == Qt::Key_S && (event->modifiers() & Qt::ControlModifier))
        SetSearchPanelVisible(!SearchPanelVisible());
}

void TLumoDBGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // Any other grid style means the base class has already drawn the lines, and drawing them here
    // would double them.
    const bool lines = gridStyle() == Qt::NoPen;
    const bool empty = !model() || model()->rowCount() <= 0;
    if (!lines && !empty)
        return;
    // The view's own painter is gone by now: one painter on the viewport at a time.
    QPainter painter(viewport());
    if (lines) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        LumoGridLines::Draw(painter, *this, event->region(), option);
    }
    if (!empty)
        return;
    QFont font = painter.font();
    font.setPointSize(12);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, FEmptyDataText);
}

bool TLumoDBGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FTitle->viewport()) {
        // The filter runs before the header handles the press, so the flag is set by the time a
        // drag reports its first sectionResized.
        if (event->type() == QEvent::MouseButtonPress)
            FTitleMouseDown = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            FTitleMouseDown = false;
    }
    return QTableView::eventFilter(watched, event);
}

bool TLumoDBGrid::FitColumns() {
    if (!model() || FFitting)
        return false;
    // Resizing sections emits sectionResized and may bring a resizeEvent. While the flag is set,
    // the former records no fixed width and the latter's nested fit returns at once.
    FFitting = true;
    const int count = model()->columnCount();
    QList<bool> hidden(count);
    for (int column = 0; column < count; ++column)
        hidden[column] = isColumnHidden(column);
    // For example, 20 rows need 20 * 23 = 460 px, so in a viewport 400 px high the bar's width is
    // taken off beforehand.
    int room = viewport()->width();
    // Rows that are about to need the vertical scroll bar take its room now, or the columns would
    // overflow by its width as soon as it shows.
    if (!verticalScrollBar()->isVisible() && model()->rowCount() * RowHeight > viewport()->height())
        room -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    TLumoTextMeasure* shared = TLumoGridDelegate::TextMeasureOf(this);
    TLumoTextMeasure own; // under a delegate of another kind, for this fit alone
    const QList<int> widths = LumoGridColumnFit::FitWidths(*model(), font(), FTitle->font(), room, FFixedWidths, hidden,
                                                           shared ? *shared : own);
    bool resized = false;
    // Sections already at their width are left alone, so a fit that changes nothing returns false
    // and spares resizeEvent the overlay update.
    for (int column = 0; column < count; ++column)
        if (!hidden[column] && FTitle->sectionSize(column) != widths[column]) {
            FTitle->resizeSection(column, widths[column]);
            resized = true;
        }
    FFitting = false;
    return resized;
}

void TLumoDBGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // The fit suppresses the overlay update in the sectionResized handler, so it is made up for
    // here. With unchanged widths, updateGeometries has already placed the overlay.
    if (FitColumns() && FFrozenView)
        UpdateFrozenView();
    if (FSearchPanel->isVisibleTo(this))
        PlaceSearchPanel();
}
