#pragma once

// The interfaces between the host application and this module, declarations only. They are
// COM-like: abstract classes with IUnknown's three operations first and the operations in a
// fixed order after them. Host and module share one Qt, so widgets and strings cross as they are.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>

class QObject;
class QWidget;

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
inline constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111u);

struct TGUID {
    std::uint32_t D1;
    std::uint16_t D2;
    std::uint16_t D3;
    std::uint8_t D4[8];

    friend bool operator==(const TGUID& a, const TGUID& b) { return std::memcmp(&a, &b, sizeof(TGUID)) == 0; }
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    QString ToString() const {
        QString text = QString::asprintf("{%08X-%04X-%04X-%02X%02X-", unsigned(D1), unsigned(D2), unsigned(D3),
                                         unsigned(D4[0]), unsigned(D4[1]));
        for (int i = 2; i < 8; ++i)
            text += QString::asprintf("%02X", unsigned(D4[i]));
        return text + QLatin1Char('}');
    }
};

inline constexpr TGUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr TGUID IID_IHalyxHostClient = {
    0x74335B50, 0xE6AD, 0x42AD, {0x83, 0xBA, 0x23, 0x3F, 0x1E, 0x9C, 0x0D, 0xC2}};
inline constexpr TGUID IID_IHalyxHostForm = {
    0xA2932D3A, 0xB9F7, 0x4569, {0xAB, 0x51, 0x4D, 0xD5, 0x83, 0x62, 0x0C, 0x30}};
inline constexpr TGUID IID_IHalyxHostServiceProvider = {
    0x0140FCD1, 0x4837, 0x45FC, {0xB9, 0x49, 0x52, 0xD3, 0xE1, 0xE2, 0x25, 0xE6}};
inline constexpr TGUID IID_IHalyxHostStartService = {
    0xE5DF7C35, 0x1D98, 0x4631, {0x82, 0xA9, 0x8C, 0x54, 0xFC, 0xC7, 0x76, 0x43}};

class IUnknown {
public:
    virtual HRESULT QueryInterface(const TGUID& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default; // released through Release, never deleted by callers
};

// The host's container form.
class IHalyxHostForm : public IUnknown {
public:
    // 1: the host's window (not called by the module).
    virtual QWidget* GetHostWindow() = 0;
    // 2: the connection string, name=value items separated by ";".
    virtual void GetSettingsText(QString& text) = 0;
    // 3: the host's parameters as name=value lines.
    virtual QStringList GetParams() = 0;
    // 4: the host's name (not called by the module).
    virtual QString GetHostName() = 0;

protected:
    ~IHalyxHostForm() = default;
};

class IHalyxHostServiceProvider : public IUnknown {
public:
    virtual bool QueryService(const TGUID& iid, void** service) = 0;

protected:
    ~IHalyxHostServiceProvider() = default;
};

class IHalyxHostStartService : public IUnknown {
public:
    virtual bool Query() = 0;
    virtual void Perform() = 0;

protected:
    ~IHalyxHostStartService() = default;
};

// The parameter record of IHalyxHostClient::CreateWindow. Pointers are 64 bits here, so the
// record is larger than the 16 bytes of 32-bit hosts; Size holds sizeof of the caller's record.
struct THalyxCreateWindowParams {
    std::int32_t Size = sizeof(THalyxCreateWindowParams);
    QObject* Owner = nullptr;
    QWidget* Parent = nullptr;
    std::int32_t Reserved = 0;
};

class IHalyxHostClient : public IUnknown {
public:
    virtual void GetHostForm(IHalyxHostForm*& hostForm) = 0;
    virtual void SetHostForm(IHalyxHostForm* hostForm) = 0;
    // Creates the main window as a child of parent; raises on failure.
    virtual bool CreateForm(QObject* owner, QWidget* parent, QWidget*& form) = 0;
    virtual void Navigate(const QString& text) = 0;
    virtual void Initialize() = 0;
    virtual void Finalize() = 0;
    virtual bool CreateWindow(const THalyxCreateWindowParams& params, QWidget*& form) = 0;

protected:
    ~IHalyxHostClient() = default;
};

// The module's exports, as the host resolves them.
extern "C" {
using TDllGetClassObject = HRESULT (*)(const TGUID* clsid, const TGUID* iid, void** object);
using TDllCanUnloadNow = HRESULT (*)();
using TDllRegisterServer = HRESULT (*)();
using TDllUnregisterServer = HRESULT (*)();
}
