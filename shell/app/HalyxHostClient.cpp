/*
 * Implements the object through which a host application drives this module, and the bodies of the
 * module's exports. HalyxDllGetClassObject makes a client of the registered class and hands it
 * over with one reference. The host form set on the client is where it looks up services and
 * parameters, while CreateForm and CreateWindow build the window through a replaceable factory.
 * Each client counts its own references, and a process-wide count of live clients decides whether
 * the module may be unloaded.
 */
#include "shell/app/HalyxHostClient.h"

#include "core/vocabulary/LumoUtils.h"

#include <QWidget>

Q_LOGGING_CATEGORY(lcHalyx, "lumo.halyx")

namespace {
THalyxHostClientClass GHostClientClass = nullptr;
std::atomic<int> GLiveCount{0};
const QString NoMainFormClass = QStringLiteral("当前 Halyx 插件创建主窗体功能没有实现");
} // namespace

// A later call replaces the class for clients made from then on; nullptr brings back the plain
// THalyxHostClient.
void RegisterHostClientClass(THalyxHostClientClass hostClientClass) { GHostClientClass = hostClientClass; }

// A new client has a reference count of zero, so whoever creates it must call AddRef before any
// Release.
THalyxHostClient::THalyxHostClient() {
    ++GLiveCount;
    FMainFormClass = [](QObject*) { return new QWidget(); };
}

THalyxHostClient::~THalyxHostClient() {
    if (FHostForm)
        FHostForm->Release();
    --GLiveCount;
}

int THalyxHostClient::LiveCount() { return GLiveCount; }

THalyxHostClient* THalyxHostClient::CreateInstance() {
    qCDebug(lcHalyx) << "HalyxHostClient.CreateInstance";
    return GHostClientClass ? GHostClientClass() : new THalyxHostClient();
}

HRESULT THalyxHostClient::QueryInterface(const TGUID& iid, void** object) {
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IHalyxHostClient) {
        *object = static_cast<IHalyxHostClient*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t THalyxHostClient::AddRef() { return ++FRefCount; }

std::uint32_t THalyxHostClient::Release() {
    // The count is kept in a local because the object's members are gone after the delete.
    const std::uint32_t count = --FRefCount;
    if (count == 0)
        delete this;
    return count;
}

// The caller gets a reference of its own and has to release it.
void THalyxHostClient::GetHostForm(IHalyxHostForm*& hostForm) {
    hostForm = FHostForm;
    if (hostForm)
        hostForm->AddRef();
}

void THalyxHostClient::SetHostForm(IHalyxHostForm* hostForm) {
    // The new form is referenced before the old one is released; otherwise setting the same form
    // again could drop its last reference and free it.
    if (hostForm)
        hostForm->AddRef();
    if (FHostForm)
        FHostForm->Release();
    FHostForm = hostForm;
}

bool THalyxHostClient::CreateForm(QObject* owner, QWidget* parent, QWidget*& form) {
    qCDebug(lcHalyx) << "HalyxHostClient.CreateForm";
    if (!FMainFormClass)
        throw EHalyxHostClient(NoMainFormClass);
    form = FMainFormClass(owner);
    // The owner goes only to the factory; parent then becomes the widget's Qt parent, in place of
    // one the factory may have set.
    form->setParent(parent);
    return true;
}

void THalyxHostClient::Navigate(const QString& text) {
    qCDebug(lcHalyx).noquote() << "HalyxHostClient.Navigate: " + text;
}

void THalyxHostClient::Initialize() { qCDebug(lcHalyx) << "HalyxHostClient.Initialize"; }

void THalyxHostClient::Finalize() { qCDebug(lcHalyx) << "HalyxHostClient.Finalize"; }

bool THalyxHostClient::CreateWindow(const THalyxCreateWindowParams& params, QWidget*& form) {
    qCDebug(lcHalyx) << "HalyxHostClient.CreateWindow";
    if (!FMainFormClass)
        throw EHalyxHostClient(NoMainFormClass);
    // The record's size tells whether host and module were built from the same declaration.
    constexpr int expected = int(sizeof(THalyxCreateWindowParams));
    // With 64-bit pointers the record takes 4 + 4 padding + 8 + 8 + 4 + 4 padding = 32 bytes, so a
    // 32-bit layout of 16 is refused with "16-32" in the message.
    if (params.Size != expected)
        throw EHalyxHostClient(
            QStringLiteral("客户端插件与主程序版本不匹配 %1-%2，请更新客户端插件").arg(params.Size).arg(expected));
    form = FMainFormClass(params.Owner);
    form->setParent(params.Parent);
    return true;
}

bool THalyxHostClient::QueryHostService(const TGUID& iid, void** service) {
    *service = nullptr;
    if (!FHostForm)
        return false;
    void* provider = nullptr;
    if (FHostForm->QueryInterface(IID_IHalyxHostServiceProvider, &provider) != S_OK || !provider)
        return false;
    auto* serviceProvider = static_cast<IHalyxHostServiceProvider*>(provider);
    const bool found = serviceProvider->QueryService(iid, service);
    // QueryInterface added a reference to the provider, which is given back whether or not the
    // service was found.
    serviceProvider->Release();
    return found;
}

QString THalyxHostClient::ValueOfName(const QStringList& lines, const QString& name) {
    for (const QString& line : lines) {
        // Only the first "=" splits the line, so "Server=a=b" gives "a=b" for "server". The first
        // matching line wins, and lines without "=" are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

QString THalyxHostClient::GetHostParam(const QString& name) {
    if (!FHostForm)
        return {};
    return ValueOfName(FHostForm->GetParams(), name);
}

HRESULT HalyxDllGetClassObject(const TGUID* clsid, const TGUID* iid, void** object) {
    Q_UNUSED(clsid)
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The class id is ignored and just this one interface is accepted; even IID_IUnknown is
    // refused.
    if (!iid || !(*iid == IID_IHalyxHostClient))
        return CLASS_E_CLASSNOTAVAILABLE; // the standard server has no classes registered
    IHalyxHostClient* client = THalyxHostClient::CreateInstance();
    // This is the host's reference; when it is released and no others were added, the client
    // deletes itself.
    client->AddRef();
    *object = client;
    return S_OK;
}

HRESULT HalyxDllCanUnloadNow() {
    // Code of a live host client (or of the window it made) must stay mapped.
    return THalyxHostClient::LiveCount() == 0 ? S_OK : S_FALSE;
}

HRESULT HalyxDllRegisterServer() { return S_OK; }

HRESULT HalyxDllUnregisterServer() { return S_OK; }

// Writing the log can itself throw, and an exception leaving a noexcept function would end the
// host's process, so everything is caught here.
void TraceHalyxExportException(const char* exportName, const std::exception* error) noexcept {
    try {
        const QString where = QString::fromLatin1(exportName);
        if (error)
            TraceEvent(*error, where);
        else
            TraceEvent(platform::Exception(QStringLiteral("unknown exception")), where);
    } catch (...) {
        // Only the log line is lost; the host still gets the export's failure code.
    }
}
