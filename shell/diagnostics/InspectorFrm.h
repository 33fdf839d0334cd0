#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The window inspector (Ctrl+F3): the widget under the mouse cursor and the chain of its parents,
// with class, object name, unit file and text of each; from a row a property view of that widget.
// One window, modeless, created on first use.
class TInspectorForm : public QWidget {
    Q_OBJECT
public:
    static TInspectorForm* Instance();
    static void FreeInstance();

    // Refreshes from the cursor position.
    void Refresh();
    // Refreshes for a global position: the position line always; the list only when the widget
    // there differs from the one listed last.
    void RefreshAt(const QPoint& AGlobalPos);
    // Asks the development environment's add-in to open a unit file (code 13); false when the
    // add-in cannot be reached, which on this platform is always.
    static bool SendToIde(const QString& AText, int ACode);
    // The file a widget's class is declared in: the one its class names (Q_CLASSINFO "LumoUnit"),
    // else the unit of a class of the system or the header of a class of Qt.
    static QString UnitFileName(const QObject* AObject);
    // Whether a widget is a control of its own rather than an inner part of a Qt control; only
    // a control's row has name, unit, text and the control as its data.
    static bool IsLibraryControl(const QWidget* AWidget);

    QLineEdit* edtInfo() const { return FInfo; }
    QTreeWidget* lvInfoList() const { return FList; }
    QCheckBox* cbAutoRefresh() const { return FAutoRefresh; }
    QTimer* tmRefresh() const { return FTimer; }
    QWidget* RowControl(int ARow) const { return FRowControls.value(ARow); }
    // The image of a row in liMain: 1 for a control, 0 for an inner part; -1 without the row.
    int RowImageIndex(int ARow) const;
    int RebuildCount() const { return FRebuildCount; }
    // Every row as its number and cells joined by tabs, one row per line.
    QString Text() const;
    // The property view of a row's widget, shown modally.
    void InspectRow(int ARow);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TInspectorForm();
    ~TInspectorForm() override;
    void Rebuild(QWidget* AWidget);
    friend void ShowWindowInspector();

    QLineEdit* FInfo = nullptr;
    QTreeWidget* FList = nullptr;
    QCheckBox* FAutoRefresh = nullptr;
    QPushButton* FRefresh = nullptr;
    QPushButton* FExit = nullptr;
    QMenu* FPopup = nullptr;
    QTimer* FTimer = nullptr;
    QPointer<QWidget> FLastHandle;
    bool FListed = false;
    QList<QPointer<QWidget>> FRowControls;
    int FRebuildCount = 0;
};

// Creates the inspector when it does not exist, refreshes it and shows it without blocking.
void ShowWindowInspector();
