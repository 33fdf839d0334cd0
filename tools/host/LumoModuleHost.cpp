/*
 * Answers the module's interface queries and drives the module through its four C exports. Load
 * comes first, since it fills the function pointers the other calls go through; CreateMainForm
 * then obtains a host client through GetClassObject, gives it the host form and asks it for a
 * window. From the form the module can reach the start service by asking for the service provider
 * and calling QueryService. FClient holds one client at a time.
 */
#include "tools/host/LumoModuleHost.h"

HRESULT THostStartService::QueryInterface(const TGUID& iid, void** object) {
    if (iid == IID_IUnknown || iid == IID_IHalyxHostStartService) {
        *object = static_cast<IHalyxHostStartService*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT THostForm::QueryInterface(const TGUID& iid, void** object) {
    // The void pointer must hold the address of the base that was asked for, hence the casts.
    // IUnknown is answered through IHalyxHostForm each time, so the form keeps a single identity.
    if (iid == IID_IUnknown || iid == IID_IHalyxHostForm) {
        *object = static_cast<IHalyxHostForm*>(this);
    } else if (iid == IID_IHalyxHostServiceProvider && OfferServiceProvider) {
        *object = static_cast<IHalyxHostServiceProvider*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

bool THostForm::QueryService(const TGUID& iid, void** service) {
    return StartService.QueryInterface(iid, service) == S_OK;
}

TLumoModuleHost::~TLumoModuleHost() { ReleaseClient(); }

void TLumoModuleHost::ReleaseClient() {
    if (FClient)
        FClient->Release();
    FClient = nullptr;
}

bool TLumoModuleHost::Unload() {
    // The client's code lives in the module, so its reference goes before the library may be
    // unmapped. It stays released even when the unload is then refused.
    ReleaseClient();
    if (!FLibrary.isLoaded() || CanUnloadNow() != S_OK)
        return false;
    if (!FLibrary.unload()) {
        FError = FLibrary.errorString();
        return false;
    }
    // These addresses point into the library just unloaded; once null, they make GetClassObject
    // answer E_POINTER and CanUnloadNow S_FALSE.
    FGetClassObject = nullptr;
    FCanUnloadNow = nullptr;
    FRegisterServer = nullptr;
    FUnregisterServer = nullptr;
    return true;
}

bool TLumoModuleHost::Load(const QString& moduleFile) {
    FLibrary.setFileName(moduleFile);
    if (!FLibrary.load()) {
        FError = FLibrary.errorString();
        return false;
    }
    FGetClassObject = reinterpret_cast<TDllGetClassObject>(FLibrary.resolve("DllGetClassObject"));
    FCanUnloadNow = reinterpret_cast<TDllCanUnloadNow>(FLibrary.resolve("DllCanUnloadNow"));
    FRegisterServer = reinterpret_cast<TDllRegisterServer>(FLibrary.resolve("DllRegisterServer"));
    FUnregisterServer = reinterpret_cast<TDllUnregisterServer>(FLibrary.resolve("DllUnregisterServer"));
    if (!FGetClassObject || !FCanUnloadNow || !FRegisterServer || !FUnregisterServer) {
        FError = QStringLiteral("%1 lacks the plug-in exports").arg(moduleFile);
        return false;
    }
    return true;
}

HRESULT TLumoModuleHost::GetClassObject(const TGUID& iid, void** object) const {
    const TGUID noClass{};
    return GetClassObject(&noClass, &iid, object);
}

HRESULT TLumoModuleHost::GetClassObject(const TGUID* clsid, const TGUID* iid, void** object) const {
    return FGetClassObject ? FGetClassObject(clsid, iid, object) : E_POINTER;
}

QWidget* TLumoModuleHost::CreateMainForm(THostForm& hostForm, QWidget* parent) {
    if (FClient) {
        FClient->Release();
        FClient = nullptr;
    }
    void* object = nullptr;
    if (GetClassObject(IID_IHalyxHostClient, &object) != S_OK || !object)
        return nullptr;
    FClient = static_cast<IHalyxHostClient*>(object);
    FClient->SetHostForm(&hostForm);
    QWidget* form = nullptr;
    // A client that makes no window stays in FClient until the next CreateMainForm, ReleaseClient
    // or the destructor releases it.
    if (!FClient->CreateForm(parent, parent, form))
        return nullptr;
    return form;
}
