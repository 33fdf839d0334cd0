/*
 * Shows one QObject through its meta-object as a tree that grows only where it is opened.
 * SetObject and a change of tab both go through Fill, which empties the list and has AddRows write
 * either the properties, with ValueText turning each value into text, or the signals. A row whose
 * property holds another object is remembered in FRowObjects; opening it runs AddRows one level
 * deeper, closing it deletes the rows below. FRowObjects is keyed by raw row pointers, so its
 * entries have to go whenever their rows do.
 */
#include "shell/diagnostics/InspectorFram.h"

#include "shell/frames/LumoConnect.h"

#include <QColor>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kLevelRole = Qt::UserRole + 2;

// The flag marks pointers to QObject-derived classes, and only then do the stored bytes form an
// object pointer. Any other type, or an invalid variant, gives nullptr; the stored pointer may be
// null as well.
QObject* ObjectOf(const QVariant& value) {
    if (!(value.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    return *static_cast<QObject* const*>(value.constData());
}

} // namespace

// A name containing "password" in any letter case is secret whatever the property's type, so
// "userPassword" matches. For a line edit the three text properties are secret too as soon as the
// echo mode is not Normal.
bool IsSecretProperty(const QObject* AObject, const char* APropertyName) {
    const QByteArray name(APropertyName);
    if (name.toLower().contains("password"))
        return true;
    const auto* edit = qobject_cast<const QLineEdit*>(AObject);
    return edit && edit->echoMode() != QLineEdit::Normal &&
           (name == "text" || name == "displayText" || name == "selectedText");
}

QString InspectorControlText(const QObject* AObject) {
    if (!AObject)
        return {};
    // The first name that yields a non-empty string wins; property() returns an invalid variant
    // for a name the object lacks. Emptiness is tested before masking, so an empty password edit
    // gives no mask here, while ValueText masks it regardless.
    for (const char* name : {"text", "title", "windowTitle"}) {
        const QVariant value = AObject->property(name);
        if (value.isValid() && value.canConvert<QString>() && !value.toString().isEmpty())
            return IsSecretProperty(AObject, name) ? QString::fromLatin1(kInspectorMask) : value.toString();
    }
    return {};
}

TInspectorFrame::TInspectorFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("InspectorFrame"));
    FTabs = new QTabBar(this);
    FTabs->setObjectName(QStringLiteral("TabControl"));
    FTabs->addTab(QStringLiteral("Properties"));
    FTabs->addTab(QStringLiteral("Events"));
    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("List"));
    FList->setColumnCount(4);
    FList->setHeaderLabels(
        {QStringLiteral("Property"), QStringLiteral("Value"), QStringLiteral("Type"), QStringLiteral("Level")});
    FList->setIndentation(15);
    FList->setUniformRowHeights(true);
    FList->setAlternatingRowColors(false);
    FStat = new QLabel(this);
    FStat->setObjectName(QStringLiteral("StatPanel"));
    FStat->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTabs);
    layout->addWidget(FList, 1);
    layout->addWidget(FStat);
    resize(420, 520);
    // Connected only after all three widgets exist: adding the first tab already changes the
    // current index, and Fill needs FList.
    LumoConnect(FTabs, &QTabBar::currentChanged, this, &TInspectorFrame::Fill);
    LumoConnect(FList, &QTreeWidget::itemExpanded, this, &TInspectorFrame::Expand);
    LumoConnect(FList, &QTreeWidget::itemCollapsed, this, &TInspectorFrame::Collapse);
    // Column 2 holds the type name. The item is null when no row is current, which blanks the
    // panel.
    LumoConnect(FList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        FStat->setText(item ? QStringLiteral(" Type: %1").arg(item->text(2)) : QString());
    });
}

void TInspectorFrame::SetObject(QObject* AObject) {
    // FObject is a QPointer, so an object destroyed later reads as null and the next Fill leaves
    // the list empty.
    FObject = AObject;
    Fill();
}

// Takes a plain int so that shapes without a name here still show something: Qt::OpenHandCursor,
// value 17, becomes "cursor 17".
QString TInspectorFrame::CursorName(int AShape) {
    switch (AShape) {
    case Qt::ArrowCursor:
        return QStringLiteral("crArrow");
    case Qt::BlankCursor:
        return QStringLiteral("crNone");
    case Qt::CrossCursor:
        return QStringLiteral("crCross");
    case Qt::IBeamCursor:
        return QStringLiteral("crIBeam");
    case Qt::SizeAllCursor:
        return QStringLiteral("crSize");
    case Qt::SizeBDiagCursor:
        return QStringLiteral("crSizeNESW");
    case Qt::SizeVerCursor:
        return QStringLiteral("crSizeNS");
    case Qt::SizeFDiagCursor:
        return QStringLiteral("crSizeNWSE");
    case Qt::SizeHorCursor:
        return QStringLiteral("crSizeWE");
    case Qt::UpArrowCursor:
        return QStringLiteral("crUpArrow");
    case Qt::WaitCursor:
        return QStringLiteral("crHourGlass");
    case Qt::DragMoveCursor:
        return QStringLiteral("crDrag");
    case Qt::SplitHCursor:
        return QStringLiteral("crHSplit");
    case Qt::SplitVCursor:
        return QStringLiteral("crVSplit");
    case Qt::DragCopyCursor:
        return QStringLiteral("crMultiDrag");
    case Qt::ForbiddenCursor:
        return QStringLiteral("crNo");
    case Qt::BusyCursor:
        return QStringLiteral("crAppStart");
    case Qt::WhatsThisCursor:
        return QStringLiteral("crHelp");
    case Qt::PointingHandCursor:
        return QStringLiteral("crHandPoint");
    default:
        return QStringLiteral("cursor %1").arg(AShape);
    }
}

QString TInspectorFrame::ValueText(const QObject* AObject, int APropertyIndex) {
    const QMetaProperty property = AObject->metaObject()->property(APropertyIndex);
    // Tested before the read, so the secret value is not even fetched.
    if (IsSecretProperty(AObject, property.name()))
        return QString::fromLatin1(kInspectorMask);
    const QVariant value = property.read(AObject);
    // Enums are handled before the type switch so that they show key names instead of numbers. A
    // flag type lists its set keys joined by "|"; a plain enum value without a key gives empty
    // text.
    if (property.isEnumType()) {
        const QMetaEnum e = property.enumerator();
        return e.isFlag() ? QString::fromLatin1(e.valueToKeys(value.toInt()))
                          : QString::fromLatin1(e.valueToKey(value.toInt()));
    }
    switch (value.metaType().id()) {
    case QMetaType::QColor: {
        const QColor color = value.value<QColor>();
        // Opaque colours use the short form, others put alpha first: red at alpha 128 reads
        // "#80ff0000".
        return color.alpha() == 255 ? color.name() : color.name(QColor::HexArgb);
    }
    case QMetaType::QCursor:
        return CursorName(value.value<QCursor>().shape());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QStringLiteral("%1, %2").arg(p.x()).arg(p.y());
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QStringLiteral("%1, %2, %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    default:
        break;
    }
    if (value.metaType().flags() & QMetaType::PointerToQObject) {
        // An object shows as its class name in brackets, such as "(QMenu)"; a null pointer gives
        // empty text.
        const QObject* object = ObjectOf(value);
        return object ? QStringLiteral("(%1)").arg(QString::fromLatin1(object->metaObject()->className())) : QString();
    }
    return value.canConvert<QString>() ? value.toString() : QString();
}

void TInspectorFrame::Fill() {
    FList->setUpdatesEnabled(false);
    FList->clear();
    // The keys are addresses of rows just deleted. A new row could get the same address and would
    // then open into the wrong object.
    FRowObjects.clear();
    if (FObject)
        AddRows(nullptr, FObject, 0);
    FList->setUpdatesEnabled(true);
}

void TInspectorFrame::AddRows(QTreeWidgetItem* AParent, QObject* AObject, int ALevel) {
    const QMetaObject* meta = AObject->metaObject();
    // Without a parent item the row goes to the top level of the list. The level is kept twice, as
    // text for column 3 and as a number for Expand to count on from.
    auto add = [&](const QString& name, const QString& value, const QString& type) {
        auto* item = AParent ? new QTreeWidgetItem(AParent) : new QTreeWidgetItem(FList);
        item->setText(0, name);
        item->setText(1, value);
        item->setText(2, type);
        item->setText(3, QString::number(ALevel));
        item->setData(0, kLevelRole, ALevel);
        item->setForeground(1, value.isEmpty() ? QColor(Qt::gray) : QColor(Qt::darkBlue));
        if (name == QLatin1String("objectName")) {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
        }
        return item;
    };
    // Counting from method 0 includes the inherited signals. The early return means rows on this
    // tab never enter FRowObjects and so cannot be opened.
    if (FTabs->currentIndex() == 1) {
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                add(QString::fromLatin1(method.methodSignature()), QString(), QStringLiteral("signal"));
        }
        return;
    }
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        QTreeWidgetItem* item =
            add(QString::fromLatin1(property.name()), ValueText(AObject, i), QString::fromLatin1(property.typeName()));
        // A secret property counts as holding no object, so it is neither read here nor given a
        // row that opens.
        QObject* child = IsSecretProperty(AObject, property.name()) ? nullptr : ObjectOf(property.read(AObject));
        // An object row for any object but the inspected one itself, which would nest endlessly.
        if (child && child != FObject) {
            // The object is only noted, not descended into. Two objects that refer to each other
            // therefore cost nothing until the user opens them step by step.
            FRowObjects.insert(item, child);
            // The row has no children yet, and without this policy the tree would offer no way to
            // open it.
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
    }
}

void TInspectorFrame::Expand(QTreeWidgetItem* AItem) {
    // The lookup gives null for a row that holds no object and also for one whose object has been
    // destroyed. Rows that already have children are left alone, so none are added twice.
    QObject* object = FRowObjects.value(AItem);
    if (!object || AItem->childCount() > 0)
        return;
    // A top-level row has level 0, so the rows of its object get level 1, and so on down.
    AddRows(AItem, object, AItem->data(0, kLevelRole).toInt() + 1);
}

void TInspectorFrame::Collapse(QTreeWidgetItem* AItem) {
    // The rows go; expanding again reads the object afresh.
    const QList<QTreeWidgetItem*> children = AItem->takeChildren();
    // takeChildren handed over the ownership, so the rows are deleted here. They are forgotten
    // first because Forget walks through them; AItem keeps its own entry and can be opened again.
    for (QTreeWidgetItem* child : children)
        Forget(child);
    qDeleteAll(children);
}

// Drops the entries of a whole subtree, as rows further down may have been opened too. The items
// must still be alive.
void TInspectorFrame::Forget(QTreeWidgetItem* AItem) {
    FRowObjects.remove(AItem);
    for (int i = 0; i < AItem->childCount(); ++i)
        Forget(AItem->child(i));
}
