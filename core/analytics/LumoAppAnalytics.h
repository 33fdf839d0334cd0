#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>

class TGoogleAnalytics;

// The process-wide usage reporter. It owns the Measurement Protocol client and feeds it from the
// running application without help from the windows themselves:
//   - start ("Application"/"Start", the first hit, with the screen's pixels per inch as custom
//     dimension 1) and stop ("Application"/"Stop", delivered at shutdown);
//   - every top-level window and every frame (a widget whose class, or a base class, is named
//     T...Frame) the first time it is shown: a screen view with its class name;
//   - every action triggered, before the action's own handlers run (LumoConnect lets it connect
//     first): an event with the path of the control that executed it as
//     category ("TMainForm[MainForm]/TPanel[pnlBottom]/TButton[btnOk]"), "Click" and the
//     action's text. The control is the button, the menu item or the menu whose click or key
//     ran the action; an action run otherwise (a shortcut, Enter in an edit box, a timer, code)
//     has no control and an empty category. A menu's own items (actions owned by a menu) are
//     not actions: choosing one reports nothing unless it forwards to an action, which then
//     reports once with the item as its control;
//   - every change of the active window: an app view with its object name (its class name when
//     it has none);
//   - server failures that the transport reports, as exception hits (LogException).
// Windows and actions are observed through an event filter on the application object and the
// meta-object system, so this needs no more than Qt Core. Everything here runs on the UI thread.
class TLumoAppAnalytics : public QObject {
    Q_OBJECT

public:
    // Frees an existing instance, then creates a new one and makes it the instance.
    static void Init(const QString& APropertyId);
    // The instance; raises ELumoException "实例没有初始化" before Init.
    static TLumoAppAnalytics& Instance();
    static bool HasInstance();
    // Frees the instance (sending the stop hit). Runs by itself when the application object goes
    // away and at the end of the process.
    static void Done();

    ~TLumoAppAnalytics() override;

    void LogException(const QString& AException, bool AIsFatal);
    void LogTiming(const QString& ACategory, int ATimingInterval, const QString& ATimingName,
                   const QString& ATimingLabel);

    QString PropertyId() const { return FPropertyId; }
    TGoogleAnalytics& GoogleAnalytics() { return *FGoogleAnalytics; }

    // Called before an action gets a handler of its own: the action's Click hit goes out before
    // the handlers connected after this call run, with the control that executed it. Nothing
    // happens without an instance.
    static void WatchAction(QObject* AAction);

    // "class[name]/class[name]/..." from the outermost window down to AComponent; empty for none.
    static QString ComponentPath(const QObject* AComponent);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private slots:
    void ActionTriggered();
    void MenuItemHovered();
    void KeepAliveTick();
    void ReportedObjectDestroyed(QObject* AObject);

private:
    explicit TLumoAppAnalytics(const QString& APropertyId);

    void WidgetShown(QObject* AWidget);
    void Report(QObject* AObject);
    void WindowActivated(QObject* AWindow);
    void ConnectActions(QObject* ARoot);
    void ConnectAction(QObject* AAction);
    const QObject* ExecutingControl() const;

    QString FPropertyId;
    std::unique_ptr<TGoogleAnalytics> FGoogleAnalytics;
    // Would report that the application still runs every 20 minutes; nothing enables it.
    QTimer FTimer;
    QString FFormName;
    QSet<const QObject*> FReported;
    // The widget the input being handled went to; cleared when the event loop is reached again.
    QPointer<QObject> FInputControl;
    // The action last made current (hovered, or moved to with the keys) in any menu.
    QPointer<QObject> FCurrentMenuItem;
    bool FInputClearPending = false;
    // Receives the server failures the transport reports while this instance lives.
    class TExceptionReceiver;
    std::unique_ptr<TExceptionReceiver> FExceptionReceiver;
};
