// The plug-in module: the exports a host resolves after loading it. The host owns the Qt
// application; the module never creates one.
#include "app/LumoModuleList.h"
#include "shell/app/HalyxHostClient.h"
#include "shell/app/LumoApplication.h"
#include "shell/frames/LumoModuleUnload.h"
#include "shell/mainwindow/MainFrm.h"

#define LUMO_EXPORT extern "C" __attribute__((visibility("default")))

// Every export stops each exception at its edge: the host gets the entry point's own failure
// code, the event log the detail.

LUMO_EXPORT HRESULT DllGetClassObject(const TGUID* clsid, const TGUID* iid, void** object) {
    // A failing call hands back no object, also when it fails before the ids are looked at.
    if (object)
        *object = nullptr;
    return HalyxGuardedExport("DllGetClassObject", E_UNEXPECTED, [&] {
        InitializeLumoModule(LumoModuleRegistrations());
        return HalyxDllGetClassObject(clsid, iid, object);
    });
}

LUMO_EXPORT HRESULT DllCanUnloadNow() {
    // Its only "no" is S_FALSE: a module that cannot tell stays loaded.
    return HalyxGuardedExport("DllCanUnloadNow", S_FALSE, [] {
        // A main window made by a host client outlives the client; its code must stay mapped too.
        if (TMainForm::InstanceCount() > 0 || HalyxDllCanUnloadNow() != S_OK)
            return S_FALSE;
        // Nothing of the module may stay behind in the host's process once it says yes: the
        // hooks, filters, style and windows it installed go, newest first. A later client
        // installs them again.
        RunLumoModuleUnload();
        return S_OK;
    });
}

LUMO_EXPORT HRESULT DllRegisterServer() {
    return HalyxGuardedExport("DllRegisterServer", E_UNEXPECTED, [] { return HalyxDllRegisterServer(); });
}

LUMO_EXPORT HRESULT DllUnregisterServer() {
    return HalyxGuardedExport("DllUnregisterServer", E_UNEXPECTED, [] { return HalyxDllUnregisterServer(); });
}
