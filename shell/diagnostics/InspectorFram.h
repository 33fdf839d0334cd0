#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

// What the inspector shows of a property: a password (a password-mode edit's text, or any text
// property whose name speaks of a password) becomes this mask, whatever its length.
inline constexpr const char* kInspectorMask = "******";
bool IsSecretProperty(const QObject* AObject, const char* APropertyName);
// An object's text as the inspector lists it (masked for password-mode edits).
QString InspectorControlText(const QObject* AObject);

// The property view of one object through its meta-object: tab 0 lists properties, tab 1 the
// signals (the object's events). A property holding another object is a collapsed row that
// expands into that object's rows one level deeper.
class TInspectorFrame : public QWidget {
    Q_OBJECT
public:
    explicit TInspectorFrame(QWidget* parent = nullptr);

    void SetObject(QObject* AObject);
    QObject* Object() const { return FObject; }
    QTabBar* TabControl() const { return FTabs; }
    QTreeWidget* List() const { return FList; }
    QLabel* StatPanel() const { return FStat; }

    // The value text of a property as listed (colour names, cursor names, masks).
    static QString ValueText(const QObject* AObject, int APropertyIndex);
    static QString CursorName(int AShape);

private:
    void Fill();
    void AddRows(QTreeWidgetItem* AParent, QObject* AObject, int ALevel);
    void Expand(QTreeWidgetItem* AItem);
    void Collapse(QTreeWidgetItem* AItem);

    QTabBar* FTabs = nullptr;
    QTreeWidget* FList = nullptr;
    QLabel* FStat = nullptr;
    void Forget(QTreeWidgetItem* AItem);

    QPointer<QObject> FObject;
    QHash<QTreeWidgetItem*, QPointer<QObject>> FRowObjects; // the object of each object row
};
