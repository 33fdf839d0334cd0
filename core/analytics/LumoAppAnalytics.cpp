#include "core/analytics/LumoAppAnalytics.h"

#include "core/analytics/GoogleAnalytics.h"
#include "core/analytics/LumoModuleInfo.h"
#include "core/analytics/LumoUniqueIdentifier.h"
#include "core/transport/client/LumoExceptionHook.h"
#include "core/vocabulary/LumoUtils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaMethod>
#include <QThread>
#include <QTimer>

#include <mutex>

namespace {

constexpr int kKeepAliveInterval = 1200000;

std::mutex gInstanceLock;
// The unit's finalisation frees what is left here at the end of the process.
std::unique_ptr<TLumoAppAnalytics> gInstance;

bool InheritsClass(const QObject* AObject, const char* AClassName) {
    for (const QMetaObject* meta = AObject->metaObject(); meta; meta = meta->superClass()) {
        if (qstrcmp(meta->className(), AClassName) == 0)
            return true;
    }
    return false;
}

// The system names its frame classes T...Frame; a frame derived from one of them counts too.
bool IsFrame(const QObject* AObject) {
    for (const QMetaObject* meta = AObject->metaObject(); meta; meta = meta->superClass()) {
        const QLatin1String name(meta->className());
        if (name.startsWith(QLatin1Char('T')) && name.endsWith(QLatin1String("Frame")))
            return true;
    }
    return false;
}

bool IsMenu(const QObject* AObject) { return InheritsClass(AObject, "QMenu"); }

// A top-level widget: one without a widget parent, or a dialog or main window, which are windows
// of their own even when they have an owner. Pop-up menus are not windows of the application.
bool IsWindow(const QObject* AObject) {
    if (!AObject->isWidgetType() || IsMenu(AObject))
        return false;
    const QObject* parent = AObject->parent();
    return !parent || !parent->isWidgetType() || InheritsClass(AObject, "QDialog") ||
           InheritsClass(AObject, "QMainWindow");
}

// The widget an input event reaches is the control that runs what the input triggers.
bool IsInputEvent(QEvent::Type AType) {
    return AType == QEvent::MouseButtonRelease || AType == QEvent::KeyPress || AType == QEvent::KeyRelease;
}

// Buttons and menus execute actions; input reaching anything else (Enter in an edit box that
// runs the frame's default action) names no control of its own.
bool ExecutesActions(const QObject* AControl) { return InheritsClass(AControl, "QAbstractButton") || IsMenu(AControl); }

// An action owned by a menu is that menu's own item (a plain entry, or one that forwards to an
// action of a frame), not an action of an action list: choosing it is no action executed, but
// the item is the component of the action it forwards to.
bool IsMenuItem(const QObject* AObject) {
    return InheritsClass(AObject, "QAction") && AObject->parent() && IsMenu(AObject->parent());
}

bool EndsInput(QEvent::Type AType) { return AType == QEvent::MouseButtonRelease || AType == QEvent::KeyPress; }

QObject* RootOf(QObject* AObject) {
    while (AObject->parent())
        AObject = AObject->parent();
    return AObject;
}

} // namespace

class TLumoAppAnalytics::TExceptionReceiver : public ILumoExceptionHook {
public:
    explicit TExceptionReceiver(TLumoAppAnalytics& AOwner) : FOwner(AOwner) { TLumoExceptionHook::SetHook(this); }
    ~TExceptionReceiver() override {
        if (TLumoExceptionHook::Hook() == this)
            TLumoExceptionHook::SetHook(nullptr);
    }
    void LogException(const QString& AMessage, bool AFatal) override { FOwner.LogException(AMessage, AFatal); }

private:
    TLumoAppAnalytics& FOwner;
};

void TLumoAppAnalytics::Init(const QString& APropertyId) {
    Done();
    std::unique_ptr<TLumoAppAnalytics> instance(new TLumoAppAnalytics(APropertyId));
    {
        std::lock_guard<std::mutex> guard(gInstanceLock);
        gInstance = std::move(instance);
    }
    // The stop hit goes out while the application object and its event loop still exist.
    if (QCoreApplication::instance()) {
        qRemovePostRoutine(&TLumoAppAnalytics::Done);
        qAddPostRoutine(&TLumoAppAnalytics::Done);
    }
}

TLumoAppAnalytics& TLumoAppAnalytics::Instance() {
    std::lock_guard<std::mutex> guard(gInstanceLock);
    if (!gInstance)
        RaiseLumoError(QStringLiteral("实例没有初始化"));
    return *gInstance;
}

bool TLumoAppAnalytics::HasInstance() {
    std::lock_guard<std::mutex> guard(gInstanceLock);
    return gInstance != nullptr;
}

void TLumoAppAnalytics::Done() {
    std::unique_ptr<TLumoAppAnalytics> instance;
    {
        std::lock_guard<std::mutex> guard(gInstanceLock);
        instance = std::move(gInstance);
    }
    instance.reset();
}

TLumoAppAnalytics::TLumoAppAnalytics(const QString& APropertyId)
    : FPropertyId(APropertyId), FGoogleAnalytics(std::make_unique<TGoogleAnalytics>(APropertyId)) {
    FGoogleAnalytics->SetClientId(GetMachineId());
    // The screen's density travels with the first hit only.
    if (const auto dpi = LumoPrimaryScreenPixelsPerInchX())
        FGoogleAnalytics->SetCustomDimension(1, QString::number(*dpi));
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread())
        app->installEventFilter(this);
    FTimer.setInterval(kKeepAliveInterval);
    connect(&FTimer, &QTimer::timeout, this, &TLumoAppAnalytics::KeepAliveTick);
    FExceptionReceiver = std::make_unique<TExceptionReceiver>(*this);
    FGoogleAnalytics->LogEvent(QStringLiteral("Application"), QStringLiteral("Start"), QString(), 0);
}

TLumoAppAnalytics::~TLumoAppAnalytics() {
    FGoogleAnalytics->LogEvent(QStringLiteral("Application"), QStringLiteral("Stop"), QString(), 0);
    FExceptionReceiver.reset();
    FTimer.stop();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    // Sends what still waits, the stop hit included, within the client's shutdown wait.
    FGoogleAnalytics.reset();
}

void TLumoAppAnalytics::LogException(const QString& AException, bool AIsFatal) {
    FGoogleAnalytics->LogException(AException, AIsFatal);
}

void TLumoAppAnalytics::LogTiming(const QString& ACategory, int ATimingInterval, const QString& ATimingName,
                                  const QString& ATimingLabel) {
    FGoogleAnalytics->LogTiming(ACategory, ATimingInterval, ATimingName, ATimingLabel);
}

QString TLumoAppAnalytics::ComponentPath(const QObject* AComponent) {
    QString path;
    for (const QObject* step = AComponent; step; step = step->parent()) {
        path.prepend(QStringLiteral("/%1[%2]").arg(QLatin1String(step->metaObject()->className()), step->objectName()));
        if (IsWindow(step))
            break;
    }
    return path.mid(1);
}

bool TLumoAppAnalytics::eventFilter(QObject* AWatched, QEvent* AEvent) {
    try {
        if (IsInputEvent(AEvent->type()) && AWatched->isWidgetType()) {
            // An action triggered while this input is handled was run by this control; once
            // the event loop is reached again the input is over.
            // In a menu the item chosen is the one it made current (under the mouse, or moved
            // to with the keys) before the release or the key that chooses it. When that is an
            // action of an action list, the menu is the control and the action names itself.
            const QObject* item = FCurrentMenuItem.data();
            if (IsMenu(AWatched) && EndsInput(AEvent->type()) && item && item->parent() == AWatched)
                FInputControl = FCurrentMenuItem.data();
            else
                FInputControl = AWatched;
            if (!FInputClearPending) {
                FInputClearPending = true;
                QTimer::singleShot(0, this, [this] {
                    FInputClearPending = false;
                    FInputControl.clear();
                });
            }
        }
        switch (AEvent->type()) {
        case QEvent::Show:
            if (AWatched->isWidgetType())
                WidgetShown(AWatched);
            break;
        case QEvent::WindowActivate:
            if (IsWindow(AWatched))
                WindowActivated(AWatched);
            break;
        default:
            break;
        }
    } catch (...) {
        // Analytics never gets in the way of an event.
    }
    return false;
}

void TLumoAppAnalytics::WidgetShown(QObject* AWidget) {
    const bool reportable = IsWindow(AWidget) || IsFrame(AWidget);
    // Actions live in the window's object tree; a window, frame or menu being shown is the moment
    // new ones may have appeared.
    if (reportable || IsMenu(AWidget))
        ConnectActions(RootOf(AWidget));
    if (!reportable)
        return;
    // Children are shown before their parent: report the window and frames around this one
    // first, so a window comes before what it holds.
    QList<QObject*> unreported;
    for (QObject* step = AWidget; step; step = step->parent()) {
        if ((IsWindow(step) || IsFrame(step)) && !FReported.contains(step))
            unreported.prepend(step);
        if (IsWindow(step))
            break;
    }
    for (QObject* object : unreported)
        Report(object);
}

void TLumoAppAnalytics::Report(QObject* AObject) {
    FReported.insert(AObject);
    connect(AObject, &QObject::destroyed, this, &TLumoAppAnalytics::ReportedObjectDestroyed);
    FGoogleAnalytics->LogScreen(QLatin1String(AObject->metaObject()->className()));
}

void TLumoAppAnalytics::WindowActivated(QObject* AWindow) {
    QString name = AWindow->objectName();
    if (name.isEmpty())
        name = QLatin1String(AWindow->metaObject()->className());
    if (name == FFormName)
        return;
    FFormName = name;
    FGoogleAnalytics->LogView(name);
}

void TLumoAppAnalytics::ConnectActions(QObject* ARoot) {
    QList<QObject*> objects = ARoot->findChildren<QObject*>();
    objects.prepend(ARoot);
    for (QObject* object : objects)
        ConnectAction(object);
}

void TLumoAppAnalytics::ConnectAction(QObject* AAction) {
    static const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("ActionTriggered()"));
    static const QMetaMethod hovered = staticMetaObject.method(staticMetaObject.indexOfSlot("MenuItemHovered()"));
    if (!InheritsClass(AAction, "QAction"))
        return;
    const QMetaObject* meta = AAction->metaObject();
    const int signal = meta->indexOfSignal("triggered(bool)");
    if (signal >= 0)
        connect(AAction, meta->method(signal), this, slot, Qt::UniqueConnection);
    // Every action a menu shows becomes its current item when hovered, the menu's own items and
    // the actions of an action list alike: in a menu holding both, the item chosen is the one
    // hovered last, whichever kind it is.
    const int hover = meta->indexOfSignal("hovered()");
    if (hover >= 0)
        connect(AAction, meta->method(hover), this, hovered, Qt::UniqueConnection);
}

void TLumoAppAnalytics::WatchAction(QObject* AAction) {
    if (!AAction)
        return;
    TLumoAppAnalytics* instance = nullptr;
    {
        std::lock_guard<std::mutex> guard(gInstanceLock);
        instance = gInstance.get();
    }
    if (instance && instance->thread() == QThread::currentThread())
        instance->ConnectAction(AAction);
}

void TLumoAppAnalytics::MenuItemHovered() { FCurrentMenuItem = sender(); }

void TLumoAppAnalytics::ActionTriggered() {
    try {
        const QObject* action = sender();
        if (!action || IsMenuItem(action))
            return;
        const QObject* control = ExecutingControl();
        QString category = ComponentPath(control);
        // An action shown in a menu is itself the item chosen.
        if (control && IsMenu(control))
            category +=
                QStringLiteral("/%1[%2]").arg(QLatin1String(action->metaObject()->className()), action->objectName());
        FGoogleAnalytics->LogEvent(category, QStringLiteral("Click"), action->property("text").toString(), 0);
    } catch (...) {
        // Analytics never gets in the way of an action.
    }
}

const QObject* TLumoAppAnalytics::ExecutingControl() const {
    const QObject* input = FInputControl.data();
    // The button (a tool button showing the action, a button whose click runs it), the menu
    // item that forwards to it or the menu showing it; an action run otherwise (a shortcut,
    // Enter in an edit box, code) has no component.
    if (input && (ExecutesActions(input) || IsMenuItem(input)))
        return input;
    return nullptr;
}

void TLumoAppAnalytics::KeepAliveTick() {
    FGoogleAnalytics->LogEvent(QStringLiteral("Application"), QStringLiteral("KeepAlive"), QString(), 0);
}

void TLumoAppAnalytics::ReportedObjectDestroyed(QObject* AObject) { FReported.remove(AObject); }
