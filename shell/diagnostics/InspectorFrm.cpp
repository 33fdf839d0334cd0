/*
 * Lists the widget under the mouse cursor and its parents, innermost first, in a single modeless
 * window. ShowWindowInspector creates or reuses the window; the button, the timer, F3 and each
 * showing lead through Refresh to RefreshAt, which calls Rebuild only when another widget is hit.
 * Rebuild fills FList and FRowControls in step, so a row number is valid in both. The row actions
 * rely on that to get from the selected item to its widget, which InspectRow then shows in a
 * TInspectorFrame.
 */
#include "shell/diagnostics/InspectorFrm.h"

#include "shell/diagnostics/InspectorFram.h"
#include "shell/diagnostics/LumoScreenFit.h"
#include "shell/diagnostics/LumoUnitNames.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoModuleUnload.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaClassInfo>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Set by ShowWindowInspector and reset by the destructor, so it is null whenever no inspector
// exists.
TInspectorForm* gInspector = nullptr;
}

TInspectorForm::TInspectorForm() : QWidget(nullptr) {
    setObjectName(QStringLiteral("InspectorForm"));
    setWindowTitle(QStringLiteral("Window Inspector"));
    FInfo = new QLineEdit(this);
    FInfo->setObjectName(QStringLiteral("edtInfo"));
    FInfo->setReadOnly(true);
    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("lvInfoList"));
    FList->setRootIsDecorated(false);
    FList->setColumnCount(5);
    FList->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Class"), QStringLiteral("Name"),
                            QStringLiteral("Unit"), QStringLiteral("Text")});
    FList->setAlternatingRowColors(true); // every second row in the information-tip colour
    // The palette is copied, changed and set again, since palette() returns a read-only reference.
    QPalette rows = FList->palette();
    rows.setColor(QPalette::AlternateBase, rows.color(QPalette::ToolTipBase));
    FList->setPalette(rows);
    FList->setUniformRowHeights(true);
    FList->setContextMenuPolicy(Qt::CustomContextMenu);
    FAutoRefresh = new QCheckBox(QStringLiteral("Auto refresh"), this);
    FAutoRefresh->setObjectName(QStringLiteral("cbAutoRefresh"));
    FRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    FRefresh->setObjectName(QStringLiteral("btnRefresh"));
    FExit = new QPushButton(QStringLiteral("Close"), this);
    FExit->setObjectName(QStringLiteral("btnExit"));
    FPopup = new QMenu(this);
    FPopup->setObjectName(QStringLiteral("PopupMenu"));
    QAction* inspector = FPopup->addAction(QStringLiteral("Inspector"));
    inspector->setObjectName(QStringLiteral("Inspector"));
    FTimer = new QTimer(this);
    FTimer->setObjectName(QStringLiteral("tmRefresh"));
    // Ticks twice a second, but only while the check box is on; the timer is not started here.
    FTimer->setInterval(500);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FAutoRefresh);
    buttons->addStretch(1);
    buttons->addWidget(FRefresh);
    buttons->addWidget(FExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FInfo);
    layout->addWidget(FList, 1);
    layout->addLayout(buttons);
    resize(640, 320);

    LumoConnect(FRefresh, &QPushButton::clicked, this, &TInspectorForm::Refresh);
    // Closing only hides the window, so the same instance with its settings comes back the next
    // time.
    LumoConnect(FExit, &QPushButton::clicked, this, &QWidget::hide);
    LumoConnect(FTimer, &QTimer::timeout, this, &TInspectorForm::Refresh);
    LumoConnect(FAutoRefresh, &QCheckBox::toggled, this, [this](bool on) { on ? FTimer->start() : FTimer->stop(); });
    // The menu entry works on the current item, so the row under the pointer is made current
    // first. A click below the last row leaves the current row as it was.
    LumoConnect(FList, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = FList->itemAt(at))
            FList->setCurrentItem(item);
        FPopup->popup(FList->viewport()->mapToGlobal(at));
    });
    // Rows are all top-level items added in order, so the item's index is also its index in
    // FRowControls.
    LumoConnect(inspector, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* item = FList->currentItem())
            InspectRow(FList->indexOfTopLevelItem(item));
    });
    // Rows of inner parts have no control and are skipped, as are classes for which no unit file
    // is known.
    LumoConnect(FList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QWidget* control = RowControl(FList->indexOfTopLevelItem(item));
        if (control && !UnitFileName(control).isEmpty())
            SendToIde(UnitFileName(control), 13); // any failure is ignored
    });
}

// Clearing the pointer lets ShowWindowInspector create a new window after this one was deleted.
TInspectorForm::~TInspectorForm() {
    if (gInspector == this)
        gInspector = nullptr;
}

TInspectorForm* TInspectorForm::Instance() { return gInspector; }

// Works without an instance too, as deleting null does nothing; the destructor resets gInspector.
void TInspectorForm::FreeInstance() { delete gInspector; }

void TInspectorForm::Refresh() { RefreshAt(QCursor::pos()); }

void TInspectorForm::RefreshAt(const QPoint& AGlobalPos) {
    QWidget* widget = QApplication::widgetAt(AGlobalPos);
    // The handle is the widget's address as a decimal number, 0 when the position is over no
    // widget of this application.
    FInfo->setText(
        QStringLiteral("位置：%1,%2；句柄：%3").arg(AGlobalPos.x()).arg(AGlobalPos.y()).arg(quintptr(widget)));
    // FListed tells "nothing listed yet" from "listed an empty spot": FLastHandle is null in both
    // cases. Being a QPointer, it also turns null when the widget dies, so a new widget at the
    // same address is not taken for the old one.
    if (FListed && widget == FLastHandle.data())
        return;
    FLastHandle = widget;
    FListed = true;
    Rebuild(widget);
}

// Walks from the widget up to the topmost parent. A null widget leaves the list empty but still
// counts as a rebuild.
void TInspectorForm::Rebuild(QWidget* AWidget) {
    ++FRebuildCount;
    FList->clear();
    FRowControls.clear();
    // liMain: image 0 for a window that is no control of its own, 1 for a control.
    const QIcon images[2] = {style()->standardIcon(QStyle::SP_FileIcon),
                             style()->standardIcon(QStyle::SP_ComputerIcon)};
    int selected = -1;
    int row = 0;
    for (QWidget* w = AWidget; w; w = w->parentWidget(), ++row) {
        const QString className = QString::fromLatin1(w->metaObject()->className());
        const bool control = IsLibraryControl(w);
        auto* item = new QTreeWidgetItem(FList);
        item->setText(0, QString::number(row + 1));
        item->setText(1, className);
        // Inner parts of a control show only their number and class; the other cells stay blank.
        if (control) {
            item->setText(2, w->objectName());
            item->setText(3, UnitFileName(w));
            item->setText(4, InspectorControlText(w));
        }
        item->setIcon(0, images[control ? 1 : 0]);
        // The image number is stored as data as well, because RowImageIndex could not recover it
        // from the icon.
        item->setData(0, Qt::UserRole, control ? 1 : 0);
        // Inner parts get a null entry instead of none, which keeps the indexes of FRowControls
        // equal to the row numbers.
        FRowControls << (control ? w : nullptr);
        // Picks the innermost match only. For a QLabel inside a TMailInBoxFrame inside a
        // TInspectorForm, rows 0 to 2, selected becomes 1. The test is on the name alone, so a
        // plain QFrame matches too.
        if (selected < 0 && (className.contains(QLatin1String("Frame")) || className.contains(QLatin1String("Form"))))
            selected = row;
    }
    if (selected >= 0) {
        FList->setCurrentItem(FList->topLevelItem(selected));
        // Focus moves to the list only when the window is on screen; filling it beforehand leaves
        // the focus alone.
        if (isVisible())
            FList->setFocus();
    }
}

QString TInspectorForm::Text() const {
    QStringList lines;
    for (int i = 0; i < FList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = FList->topLevelItem(i);
        QStringList cells;
        // Blank cells are kept, so each line has four tabs for its five columns and pastes as an
        // even table.
        for (int c = 0; c < FList->columnCount(); ++c)
            cells << item->text(c);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

bool TInspectorForm::IsLibraryControl(const QWidget* AWidget) {
    // Qt names the inner windows of its composite controls (a scroll area's viewport, a spin
    // box's edit, a tab widget's stack) "qt_...": they are parts of a control, not controls.
    return AWidget && !AWidget->objectName().startsWith(QLatin1String("qt_"));
}

// topLevelItem gives null for a row number out of range, which becomes -1.
int TInspectorForm::RowImageIndex(int ARow) const {
    const QTreeWidgetItem* item = FList->topLevelItem(ARow);
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

QString TInspectorForm::UnitFileName(const QObject* AObject) {
    if (!AObject)
        return {};
    const QMetaObject* meta = AObject->metaObject();
    // The search includes base classes, so a class without its own "LumoUnit" entry takes the one
    // it inherits before the name rules are tried.
    const int index = meta->indexOfClassInfo("LumoUnit");
    if (index >= 0)
        return QString::fromLatin1(meta->classInfo(index).value());
    return LumoUnitFileName(QString::fromLatin1(meta->className()));
}

void TInspectorForm::InspectRow(int ARow) {
    // Null for a row out of range, for an inner part and for a widget destroyed since the list was
    // built.
    QWidget* control = RowControl(ARow);
    if (!control)
        return;
    QDialog dialog;
    // The frame and the layout belong to the dialog and go with it when the function returns.
    auto* frame = new TInspectorFrame(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // Takes over the size the frame gave itself in its constructor, 420 x 520.
    dialog.resize(frame->size());
    frame->SetObject(control);
    dialog.setWindowTitle(
        QStringLiteral("%1:%2").arg(QString::fromLatin1(control->metaObject()->className()), control->objectName()));
    // With an available area of 1920 x 1040 at the origin the centres are (959, 519) and (209,
    // 259), so the dialog goes to (750, 260).
    if (QScreen* screen = QApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    // Blocks until the dialog is closed. Events still run meanwhile, and if the inspected widget
    // dies the frame's QPointer turns null.
    dialog.exec();
}

bool TInspectorForm::SendToIde(const QString& AText, int ACode) {
    // The add-in listens on a Windows "STATIC" window named "kvt-showfilewizard-<pid>" for
    // WM_COPYDATA; no such window exists on this platform, so there is nobody to ask.
    Q_UNUSED(AText);
    Q_UNUSED(ACode);
    return false;
}

void TInspectorForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void TInspectorForm::keyPressEvent(QKeyEvent* event) {
    // Only F3 without modifiers is taken here; with Ctrl held it passes on to the base class.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        Refresh();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(Text());
        return;
    }
    QWidget::keyPressEvent(event);
}

// The cleanup is registered once for each window created, not on each call. Fitting comes before
// show() so that a hidden window is already centred when it appears.
void ShowWindowInspector() {
    if (!gInspector) {
        gInspector = new TInspectorForm;
        LumoFreeAtQuit(gInspector, &TInspectorForm::FreeInstance);
    }
    gInspector->Refresh();
    LumoFitIntoScreen(gInspector);
    gInspector->show();
    gInspector->raise();
}
