/*
 * Shows the live counted objects per class in a single modeless window. Showing the window, F2 and
 * the Refresh button all run Refresh, which keeps the old counts for comparison, reads the class
 * monitor again and hands new rows to the model. The view, the sorting and the copied text all
 * work on the model's one list of rows. The sort column and direction last across header clicks,
 * but each refresh sets them back to class name, ascending.
 */
#include "shell/diagnostics/ClassMonFrm.h"

#include "shell/controls/LumoImageList.h"
#include "shell/diagnostics/ClassMonitor.h"
#include "shell/diagnostics/LumoScreenFit.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoModuleUnload.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
TClassMonForm* gInstance = nullptr;
}

QString TClassMonModel::Cell(int row, int column) const {
    // The row must exist: data checks it beforehand, and Text stays within the list.
    const TRefClassInfo& info = FRows.at(row);
    switch (column) {
    case 0:
        // The number is the row's present position, not part of the record, so it still runs 1, 2,
        // 3 after any sort.
        return QString::number(row + 1);
    case 1:
        return info.name;
    case 2:
        return QString::number(info.refcnt);
    case 3:
        return info.change == 0 ? QString() : QString::number(info.change);
    case 4:
        return QString::number(info.size);
    }
    return {};
}

QVariant TClassMonModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= FRows.size())
        return {};
    const TRefClassInfo& info = FRows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return Cell(index.row(), index.column());
    case Qt::ForegroundRole:
        if (index.row() % 2 == 1)
            return QColor(Qt::darkMagenta);
        break;
    case Qt::BackgroundRole:
        if (index.column() == 3 && info.change > 0)
            return QColor(Qt::green);
        if (index.column() == 3 && info.change < 0)
            return QColor(Qt::red);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() != 1)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return {};
}

QVariant TClassMonModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const captions[5] = {"#", "Class", "Count", "Change", "Size"};
    return section >= 0 && section < 5 ? QString::fromLatin1(captions[section]) : QVariant();
}

void TClassMonModel::SetRows(QList<TRefClassInfo> ARows) {
    beginResetModel();
    FRows = std::move(ARows);
    endResetModel();
}

void TClassMonModel::Sort(int AColumn, bool ADescending) {
    // Column 0 is refused because a row's number follows from the order and cannot define it.
    if (AColumn < 1 || AColumn > 4)
        throw EClassMonitorError(QStringLiteral("Invalid param: SortedColumn."));
    auto compare = [AColumn](const TRefClassInfo& a, const TRefClassInfo& b) -> int {
        switch (AColumn) {
        case 1:
            return a.name.compare(b.name, Qt::CaseInsensitive);
        case 2:
            return a.refcnt - b.refcnt;
        case 3:
            return a.change - b.change;
        default:
            return a.size - b.size;
        }
    };
    beginResetModel();
    // Equal rows keep their earlier order in both directions, because descending tests c > 0
    // instead of reversing the list. Sorting by class and then by count leaves classes of equal
    // count in name order.
    std::stable_sort(FRows.begin(), FRows.end(), [&](const TRefClassInfo& a, const TRefClassInfo& b) {
        const int c = compare(a, b);
        return ADescending ? c > 0 : c < 0;
    });
    endResetModel();
}

// Cells are formatted by the same Cell that feeds the display, so an unchanged class has an empty
// field between its count and its size.
QString TClassMonModel::Text() const {
    QStringList lines;
    for (int row = 0; row < FRows.size(); ++row) {
        QStringList cells;
        for (int column = 0; column < 5; ++column)
            cells << Cell(row, column);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

TClassMonForm::TClassMonForm() : QWidget(nullptr) {
    setObjectName(QStringLiteral("ClassMonForm"));
    setWindowTitle(QStringLiteral("Class Monitor - %1").arg(QApplication::applicationName()));
    FModel = new TClassMonModel(this);
    FView = new QTableView(this);
    FView->setObjectName(QStringLiteral("lvMemList"));
    FView->setModel(FModel);
    FView->verticalHeader()->hide();
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The class name takes the width that the number columns leave.
    FView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    FView->verticalHeader()->setDefaultSectionSize(20);
    FSummary = new QLabel(this);
    FSummary->setObjectName(QStringLiteral("lblSummary"));
    FRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    FRefresh->setObjectName(QStringLiteral("btnRefresh"));
    FExit = new QPushButton(QStringLiteral("Close"), this);
    FExit->setObjectName(QStringLiteral("btnExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FSummary, 1);
    buttons->addWidget(FRefresh);
    buttons->addWidget(FExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FView, 1);
    layout->addLayout(buttons);
    resize(560, 480);
    // Image 0 marks a row, image 1 is the window's icon.
    FilMemList = new TLumoImageList(QSize(16, 16), this);
    FilMemList->setObjectName(QStringLiteral("illMemList"));
    FilMemList->Add(style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16));
    FilMemList->Add(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(16, 16));
    setWindowIcon(FilMemList->Icon(1));
    LumoConnect(FRefresh, &QPushButton::clicked, this, &TClassMonForm::Refresh);
    LumoConnect(FExit, &QPushButton::clicked, this, &QWidget::close);
    LumoConnect(FView->horizontalHeader(), &QHeaderView::sectionClicked, this, &TClassMonForm::ColumnClick);
}

TClassMonForm::~TClassMonForm() {
    // Clearing the pointer lets the next Execute build a new window instead of using a deleted
    // one.
    if (gInstance == this)
        gInstance = nullptr;
}

void TClassMonForm::Execute() {
    if (!gInstance) {
        gInstance = new TClassMonForm;
        LumoFreeAtQuit(gInstance, &TClassMonForm::FreeInstance);
    }
    LumoFitIntoScreen(gInstance);
    gInstance->show();
    gInstance->raise();
    gInstance->activateWindow();
}

TClassMonForm* TClassMonForm::Instance() { return gInstance; }

// Without a window this does nothing, since deleting null is allowed; otherwise the destructor
// resets the pointer.
void TClassMonForm::FreeInstance() { delete gInstance; }

void TClassMonForm::Refresh() {
    // The counts now listed must be saved before SetRows replaces them, as they are the base for
    // the new changes. On the first refresh the list is empty, so each class shows its whole count
    // as change.
    FHistory.clear();
    for (const TRefClassInfo& info : FModel->Rows())
        FHistory.insert(info.name, info.refcnt);
    FRefCount = 0;
    FRefSize = 0;
    QList<TRefClassInfo> rows;
    EnumClassInstances([&](const QMetaObject* AClass, int ACount) {
        TRefClassInfo info;
        info.name = QString::fromLatin1(AClass->className());
        info.refcnt = ACount;
        const auto previous = FHistory.constFind(info.name);
        // A class that went from 15 objects to 12 gets -3, and one not listed before with 4
        // objects gets 4. A class with no objects left is not reported by the monitor, so it drops
        // out of the list.
        info.change = previous == FHistory.cend() ? ACount : ACount - *previous;
        // ClassInstanceSize answers 0 when the meta type does not know the size; such a class
        // still adds to the total count but nothing to the total size.
        info.size = ClassInstanceSize(AClass) * ACount;
        FRefCount += quint32(info.refcnt);
        FRefSize += quint32(info.size);
        rows << info;
        return true;
    });
    FModel->SetRows(std::move(rows));
    // The monitor reports classes in hash order, which has no meaning to a reader, so the rows are
    // sorted before the summary is written.
    FSortedColumn = 1;
    FDescending = false;
    FModel->Sort(FSortedColumn, FDescending);
    FSummary->setText(
        QString::asprintf("种类：%d 总数量：%d 总大小：%d", int(FModel->Rows().size()), int(FRefCount), int(FRefSize)));
}

void TClassMonForm::ColumnClick(int AColumn) {
    // Sort would raise for the row number column, so a click on its header is ignored.
    if (AColumn == 0)
        return;
    // From the initial order, a first click on Count sorts ascending and a second one descending;
    // moving to another column starts ascending again.
    if (AColumn == FSortedColumn) {
        FDescending = !FDescending;
    } else {
        FSortedColumn = AColumn;
        FDescending = false;
    }
    FModel->Sort(FSortedColumn, FDescending);
}

void TClassMonForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each show also moves the base for the Change column, which then counts from the rows listed
    // before it.
    Refresh();
}

void TClassMonForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        Refresh();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(FModel->Text());
        return;
    }
    QWidget::keyPressEvent(event);
}
