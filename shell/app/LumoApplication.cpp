#include "shell/app/LumoApplication.h"

#include "core/analytics/LumoAppAnalytics.h"
#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoUtils.h"
#include "platform/settings/Config.h"
#include "shell/about/AboutFrm.h"
#include "shell/app/LumoSettingsText.h"
#include "shell/controls/LumoLocale.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/password/ChangeUserPasswordFrm.h"
#include "shell/controls/patches/LumoAdvEditBtn.h"
#include "shell/controls/patches/LumoAdvSmoothButton.h"
#include "shell/controls/patches/LumoShadowDrawPatch.h"
#include "shell/diagnostics/ClassMonitor.h"
#include "shell/diagnostics/LumoDiagnosticsHotKeys.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoModuleUnload.h"
#include "shell/mainwindow/LumoExceptionHandler.h"
#include "shell/mainwindow/MainFrm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <mutex>

namespace {
QString Setting(const char* key) { return platform::config::Value(QString::fromLatin1(key)); }

bool gProcessHooksInstalled = false;
bool gAnalyticsStarted = false;
} // namespace

TLumoApplication::TLumoApplication() : FIsLibraryModule(DetectLibraryModule()) {}

TLumoApplication& TLumoApplication::Instance() {
    static TLumoApplication instance;
    return instance;
}

bool TLumoApplication::IsLibraryModuleFileName(const QString& moduleFileName) {
    return QFileInfo(moduleFileName).suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) != 0;
}

bool TLumoApplication::DetectLibraryModule() {
#ifdef Q_OS_WIN
    return IsLibraryModuleFileName(GetPlainModuleFileName());
#else
    const QString module = QFileInfo(GetPlainModuleFileName()).canonicalFilePath();
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return module.isEmpty() || module != program;
#endif
}

void TLumoApplication::Initialize() {
    if (FIsLibraryModule)
        return;
    QGuiApplication::setApplicationDisplayName(Setting(platform::config::kApplicationTitle));
}

int TLumoApplication::Run() {
    if (FIsLibraryModule)
        return 0;
    TLumoAppAnalytics::Init(Setting(platform::config::kAnalyticsPropertyId));
    // The form frees itself when the user closes it; leaving through the user menu only hides it.
    QPointer<TMainForm> form = new TMainForm();
    form->SetIsMainModule(true);
    form->PlaceOnScreen(QGuiApplication::primaryScreen());
    form->show();
    const int code = QApplication::exec();
    delete form.data();
    return code;
}

void TLumoHostClient::LoadHostSettings() {
    QString text;
    HostForm()->GetSettingsText(text);
    if (text.isEmpty())
        return;
    TLumoSessionManager::Instance()->SetLastServer(
        ValueOfName(SplitLumoSettingsText(text), QStringLiteral("WebServerUrl")));
}

void TLumoHostClient::AskStartService() {
    void* service = nullptr;
    if (!QueryHostService(IID_IHalyxHostStartService, &service) || !service)
        return;
    auto* start = static_cast<IHalyxHostStartService*>(service);
    if (!start->Query())
        start->Perform();
    start->Release();
}

bool TLumoHostClient::CreateForm(QObject* owner, QWidget* parent, QWidget*& form) {
    StartLumoAnalytics();
    if (HostForm()) {
        LoadHostSettings();
        AskStartService();
        TLumoSessionManager* session = TLumoSessionManager::Instance();
        session->SetSessionId(GetHostParam(QStringLiteral("id")));
        session->SetPlatFormToken(GetHostParam(QStringLiteral("usertoken")));
    }
    auto* mainForm = new TMainForm(parent);
    mainForm->setWindowFlags(Qt::Widget);
    // The host's component owns the window; the parent control shows it.
    if (owner && owner != parent)
        LumoConnect(owner, &QObject::destroyed, mainForm, [mainForm] { delete mainForm; });
    form = mainForm;
    return true;
}

void TLumoHostClient::Navigate(const QString& text) {
    THalyxHostClient::Navigate(text);
    RunMessageBox(text, QGuiApplication::applicationDisplayName(), MB_OK);
}

void InitializeLumoModule(const QList<std::function<void()>>& moduleRegistrations) {
    InstallLumoProcessHooks();
    static std::once_flag once;
    std::call_once(once, [&] {
        for (const auto& registration : moduleRegistrations)
            if (registration)
                registration();
        TMainForm::SetAboutBox([](QWidget* owner) { TAboutForm::Execute(QString(), QString(), owner); });
        TMainForm::SetChangePasswordDialog([](QWidget* owner) { return TChangeUserPasswordForm::Execute(owner); });
        RegisterHostClientClass(&TLumoHostClient::Create);
    });
}

void InstallLumoProcessHooks() {
    if (gProcessHooksInstalled)
        return;
    gProcessHooksInstalled = true;
    // Each installation registers its removal right after it, so an unload takes them back in
    // reverse order.
    LumoOnModuleUnload([] { gProcessHooksInstalled = false; });
    // Before the first widget, message or main form: a widget keeps the locale it was made with.
    InstallLumoLocale();
    // A handler that raises shows its message as the application-wide handler does, at the
    // connection that called it, so nothing unwinds through Qt.
    SetLumoBoundaryHandler(&HandleApplicationException);
    LumoOnModuleUnload([] { SetLumoBoundaryHandler(nullptr); });
    // The developer diagnostics and the component patch act process-wide, like the unit
    // initialisations they stand in for; in a host they cover the host's widgets too.
    ClassMonitorInstall();
    LumoOnModuleUnload(&ClassMonitorRemove);
    InstallDiagnosticsHotKeys();
    LumoOnModuleUnload(&RemoveDiagnosticsHotKeys);
    InstallShadowDrawPatch();
    LumoOnModuleUnload(&RemoveShadowDrawPatch);
    InstallAdvEditBtnPatch();
    LumoOnModuleUnload(&RemoveAdvEditBtnPatch);
    InstallAdvSmoothButtonPatch();
    LumoOnModuleUnload(&RemoveAdvSmoothButtonPatch);
}

void StartLumoAnalytics() {
    TLumoAppAnalytics::Init(Setting(platform::config::kAnalyticsPropertyId));
    if (gAnalyticsStarted)
        return;
    gAnalyticsStarted = true;
    // Its event filter and its stop hit at the application's end live in the host's
    // application object.
    LumoOnModuleUnload([] {
        gAnalyticsStarted = false;
        qRemovePostRoutine(&TLumoAppAnalytics::Done);
        TLumoAppAnalytics::Done();
    });
}
