#pragma once

#include "shell/app/HalyxInterface.h"

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>

// A host's side of the plug-in interfaces: its container form with a connection string and
// parameters, the service provider with the start service, and the loader that creates the
// module's host client and asks it for the main window inside one of the host's widgets.
class THostStartService : public IHalyxHostStartService {
public:
    HRESULT QueryInterface(const TGUID& iid, void** object) override;
    std::uint32_t AddRef() override { return ++FRefCount; }
    std::uint32_t Release() override { return --FRefCount; }

    bool Query() override {
        ++QueryCalls;
        return QueryAnswer;
    }
    void Perform() override { ++PerformCalls; }

    bool QueryAnswer = true;
    int QueryCalls = 0;
    int PerformCalls = 0;

private:
    std::atomic<std::uint32_t> FRefCount{0};
};

// Lives as long as the host; the counts only check the module's balance.
class THostForm : public IHalyxHostForm, public IHalyxHostServiceProvider {
public:
    explicit THostForm(QWidget* window = nullptr) : FWindow(window) {}

    HRESULT QueryInterface(const TGUID& iid, void** object) override;
    std::uint32_t AddRef() override { return ++FRefCount; }
    std::uint32_t Release() override { return --FRefCount; }

    QWidget* GetHostWindow() override { return FWindow; }
    void GetSettingsText(QString& text) override { text = SettingsText; }
    QStringList GetParams() override { return Params; }
    QString GetHostName() override { return QStringLiteral("LumoHost"); }

    bool QueryService(const TGUID& iid, void** service) override;

    QString SettingsText;
    QStringList Params;
    bool OfferServiceProvider = true;
    THostStartService StartService;
    std::uint32_t RefCount() const { return FRefCount; }

private:
    QWidget* FWindow;
    std::atomic<std::uint32_t> FRefCount{0};
};

class TLumoModuleHost {
public:
    TLumoModuleHost() = default;
    ~TLumoModuleHost(); // releases the host client; the module stays loaded
    TLumoModuleHost(const TLumoModuleHost&) = delete;
    TLumoModuleHost& operator=(const TLumoModuleHost&) = delete;

    // Loads the module and resolves its four exports; False with ErrorString() on failure.
    bool Load(const QString& moduleFile);
    QString ErrorString() const { return FError; }

    // DllGetClassObject with an interface id (a null class id).
    HRESULT GetClassObject(const TGUID& iid, void** object) const;
    // DllGetClassObject with the host's own arguments, passed as they are.
    HRESULT GetClassObject(const TGUID* clsid, const TGUID* iid, void** object) const;
    HRESULT CanUnloadNow() const { return FCanUnloadNow ? FCanUnloadNow() : S_FALSE; }
    HRESULT RegisterServer() const { return FRegisterServer ? FRegisterServer() : E_POINTER; }
    HRESULT UnregisterServer() const { return FUnregisterServer ? FUnregisterServer() : E_POINTER; }

    // A new host client, given the host form, asked for the main window inside parent (which it
    // also owns). nullptr on failure; the module's exceptions reach the caller.
    QWidget* CreateMainForm(THostForm& hostForm, QWidget* parent);
    IHalyxHostClient* Client() const { return FClient; }
    // Releases the host client; the module stays loaded.
    void ReleaseClient();
    // Releases the host client and unloads the module when it answers DllCanUnloadNow with yes;
    // False (the module stays) otherwise. The exports are forgotten either way only on success.
    bool Unload();
    bool IsLoaded() const { return FLibrary.isLoaded(); }

private:
    QLibrary FLibrary;
    QString FError;
    TDllGetClassObject FGetClassObject = nullptr;
    TDllCanUnloadNow FCanUnloadNow = nullptr;
    TDllRegisterServer FRegisterServer = nullptr;
    TDllUnregisterServer FUnregisterServer = nullptr;
    IHalyxHostClient* FClient = nullptr;
};
