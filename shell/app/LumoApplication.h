#pragma once

#include "shell/app/HalyxHostClient.h"

#include <QString>

#include <functional>

// The application object: which setting the module runs in, and the stand-alone start.
class TLumoApplication {
public:
    static TLumoApplication& Instance();

    // True when the module is an in-process plug-in of a host.
    bool IsLibraryModule() const { return FIsLibraryModule; }

    // Stand-alone only: the application title from the settings.
    void Initialize();
    // Stand-alone only: starts usage analytics, shows the main form centred on the screen and
    // runs the event loop until it ends; answers the loop's exit code.
    int Run();

    // The file-name rule of the Windows build: a module whose extension is not ".exe" (any case)
    // is a plug-in.
    static bool IsLibraryModuleFileName(const QString& moduleFileName);
    // This platform's rule: on Windows the file-name rule; elsewhere a module that is not the
    // main program (a shared library) is a plug-in.
    static bool DetectLibraryModule();

private:
    TLumoApplication();
    bool FIsLibraryModule;
};

// The host client of this program: CreateForm makes the main window inside the host's control.
class TLumoHostClient : public THalyxHostClient {
public:
    static THalyxHostClient* Create() { return new TLumoHostClient(); }

    bool CreateForm(QObject* owner, QWidget* parent, QWidget*& form) override;
    void Navigate(const QString& text) override;

private:
    void LoadHostSettings();
    void AskStartService();
};

// What every start runs before the first window, in this order: the module registrations of the
// business frames (one ordered function each), the About box and change-password dialog of the
// main form, and the host-client class. Runs once.
// The process-wide installations (the boundary handler, the class monitor's object hooks, the
// diagnostics hot keys, the disabled-picture style) are made again after an unload took them back.
void InitializeLumoModule(const QList<std::function<void()>>& moduleRegistrations = {});
void InstallLumoProcessHooks();
// Usage analytics for a main window; in a plug-in its removal is registered for the unload.
void StartLumoAnalytics();
