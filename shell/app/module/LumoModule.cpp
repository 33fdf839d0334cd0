// The plug-in module: the exports a host resolves after loading it. The host owns the Qt
// application; the module never creates one.
#include "shell/app/HalyxHostClient.h"
#include "shell/app/LumoApplication.h"
#include "shell/app/LumoModuleList.h"
#include "shell/mainwindow/MainFrm.h"

#define LUMO_EXPORT extern "C" __attribute__((visibility("default")))

LUMO_EXPORT HRESULT DllGetClassObject(const TGUID* clsid, const TGUID* iid, void** object) {
    InitializeLumoModule(LumoModuleRegistrations());
    return HalyxDllGetClassObject(clsid, iid, object);
}

LUMO_EXPORT HRESULT DllCanUnloadNow() {
    // A main window made by a host client outlives the client; its code must stay mapped too.
    if (TMainForm::InstanceCount() > 0)
        return S_FALSE;
    return HalyxDllCanUnloadNow();
}

LUMO_EXPORT HRESULT DllRegisterServer() {
    return HalyxDllRegisterServer();
}

LUMO_EXPORT HRESULT DllUnregisterServer() {
    return HalyxDllUnregisterServer();
}
