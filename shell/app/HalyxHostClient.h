#pragma once

#include "platform/rtl/Exception.h"
#include "shell/app/HalyxInterface.h"

#include <QLoggingCategory>

#include <atomic>
#include <exception>
#include <functional>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcHalyx)

class EHalyxHostClient : public platform::Exception {
public:
    using platform::Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EHalyxHostClient"); }
};

// The host client: what the host holds after DllGetClassObject. Reference counted; it frees
// itself when the host releases its last reference.
class THalyxHostClient : public IHalyxHostClient {
public:
    // Makes a form of the main-form class with an owner (nullptr: the plain form).
    using TFormFactory = std::function<QWidget*(QObject* owner)>;

    THalyxHostClient();
    virtual ~THalyxHostClient();
    THalyxHostClient(const THalyxHostClient&) = delete;
    THalyxHostClient& operator=(const THalyxHostClient&) = delete;

    // A new object of the registered host-client class (THalyxHostClient when none is).
    static THalyxHostClient* CreateInstance();
    // How many host clients are alive in the process.
    static int LiveCount();

    HRESULT QueryInterface(const TGUID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    void GetHostForm(IHalyxHostForm*& hostForm) override;
    void SetHostForm(IHalyxHostForm* hostForm) override;
    bool CreateForm(QObject* owner, QWidget* parent, QWidget*& form) override;
    void Navigate(const QString& text) override;
    void Initialize() override;
    void Finalize() override;
    bool CreateWindow(const THalyxCreateWindowParams& params, QWidget*& form) override;

    IHalyxHostForm* HostForm() const { return FHostForm; }
    void SetMainFormClass(TFormFactory value) { FMainFormClass = std::move(value); }

    // The "name=value" value of that name (ignoring case) in lines; empty when absent.
    static QString ValueOfName(const QStringList& lines, const QString& name);

protected:
    // False when there is no host form or it offers no service provider.
    bool QueryHostService(const TGUID& iid, void** service);
    // The value of the host parameter; empty without a host form or such a parameter.
    QString GetHostParam(const QString& name);

private:
    std::atomic<std::uint32_t> FRefCount{0};
    IHalyxHostForm* FHostForm = nullptr;
    TFormFactory FMainFormClass;
};

using THalyxHostClientClass = THalyxHostClient* (*)();
// The class CreateInstance makes; one reference is stored.
void RegisterHostClientClass(THalyxHostClientClass hostClientClass);

// What the module's exports do.
HRESULT HalyxDllGetClassObject(const TGUID* clsid, const TGUID* iid, void** object);
HRESULT HalyxDllCanUnloadNow();
HRESULT HalyxDllRegisterServer();
HRESULT HalyxDllUnregisterServer();

// Writes the exception that reached an export to the event log (nullptr: one that is no
// std::exception). Never raises.
void TraceHalyxExportException(const char* exportName, const std::exception* error) noexcept;
// The body of an export of the module. A C++ exception must not unwind out of a C entry point
// into the host, which may not even be C++: whatever leaves `body` goes to the event log under
// the export's name, and the host gets `failure`, the code the entry point's contract has for an
// unexpected error.
template <typename TBody> HRESULT HalyxGuardedExport(const char* exportName, HRESULT failure, TBody&& body) noexcept {
    try {
        return std::forward<TBody>(body)();
    } catch (const std::exception& e) {
        TraceHalyxExportException(exportName, &e);
    } catch (...) {
        TraceHalyxExportException(exportName, nullptr);
    }
    return failure;
}
