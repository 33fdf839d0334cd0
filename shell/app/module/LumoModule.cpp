// The plug-in module: the exports a host resolves after loading it. The host owns the Qt
// application; the module never creates one.
#include "shell/app/HalyxHostClient.h"
#include "shell/app/LumoApplication.h"
#include "shell/app/LumoModuleList.h"
#include "shell/frames/LumoModuleUnload.h"
#include "shell/mainwindow/MainFrm.h"

#define LUMO_EXPORT extern "C" __attribute__((visibility("default")))

LUMO_EXPORT HRESULT DllGetClassObject(const TGUID* clsid, const TGUID* iid, void** object) {
    InitializeLumoModule(LumoModuleRegistrations());
    return HalyxDllGetClassObject(clsid, iid, object);
}

LUMO_EXPORT HRESULT DllCanUnloadNow() {
    try {
        // A main window made by a host client outlives the client; its code must stay mapped too.
        if (TMainForm::InstanceCount() > 0 || HalyxDllCanUnloadNow() != S_OK)
            return S_FALSE;
        // Nothing of the module may stay behind in the host's process once it says yes: the
        // hooks, filters, style and windows it installed go, newest first. A later client
        // installs them again.
        RunLumoModuleUnload();
        return S_OK;
    } catch (...) {
        return S_FALSE;
    }
}

LUMO_EXPORT HRESULT DllRegisterServer() {
    return HalyxDllRegisterServer();
}

LUMO_EXPORT HRESULT DllUnregisterServer() {
    return HalyxDllUnregisterServer();
}
