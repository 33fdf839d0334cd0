#include "shell/app/LumoApplication.h"

#include "core/analytics/LumoAppAnalytics.h"
#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoUtils.h"
#include "platform/settings/Config.h"
#include "shell/about/AboutFrm.h"
#include "shell/controls/password/ChangeUserPasswordFrm.h"
#include "shell/controls/patches/LumoShadowDrawPatch.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/diagnostics/ClassMonitor.h"
#include "shell/diagnostics/LumoDiagnosticsHotKeys.h"
#include "shell/mainwindow/MainFrm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>

#include <mutex>

namespace {
QString Setting(const char* key) {
    return platform::config::Value(QString::fromLatin1(key));
}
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
    if (QScreen* screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
    form->show();
    const int code = QApplication::exec();
    delete form.data();
    return code;
}

QStringList TLumoHostClient::SplitSettingsText(const QString& text) {
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto blank = [&](qsizetype at) { return at < n && text.at(at).unicode() >= 1 && text.at(at).unicode() <= ' '; };
    while (blank(i)) // leading blanks start no item
        ++i;
    while (i < n) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            const qsizetype start = i;
            while (i < n && text.at(i).unicode() > ' ' && text.at(i) != QLatin1Char(';'))
                ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        while (blank(i))
            ++i;
        if (i < n && text.at(i) == QLatin1Char(';')) {
            if (i + 1 == n)
                items << QString();
            do
                ++i;
            while (blank(i));
        }
    }
    return items;
}

void TLumoHostClient::LoadHostSettings() {
    QString text;
    HostForm()->GetSettingsText(text);
    if (text.isEmpty())
        return;
    TLumoSessionManager::Instance()->SetLastServer(ValueOfName(SplitSettingsText(text), QStringLiteral("WebServerUrl")));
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
    TLumoAppAnalytics::Init(Setting(platform::config::kAnalyticsPropertyId));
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
        QObject::connect(owner, &QObject::destroyed, mainForm, [mainForm] { delete mainForm; });
    form = mainForm;
    return true;
}

void TLumoHostClient::Navigate(const QString& text) {
    THalyxHostClient::Navigate(text);
    RunMessageBox(text, QGuiApplication::applicationDisplayName(), MB_OK);
}

void InitializeLumoModule(const QList<std::function<void()>>& moduleRegistrations) {
    static std::once_flag once;
    std::call_once(once, [&] {
        // The developer diagnostics and the component patch act process-wide, like the unit
        // initialisations they stand in for; in a host they cover the host's widgets too.
        ClassMonitorInstall();
        InstallDiagnosticsHotKeys();
        InstallShadowDrawPatch();
        for (const auto& registration : moduleRegistrations)
            if (registration)
                registration();
        TMainForm::SetAboutBox([](QWidget* owner) { TAboutForm::Execute(QString(), QString(), owner); });
        TMainForm::SetChangePasswordDialog([](QWidget* owner) { return TChangeUserPasswordForm::Execute(owner); });
        RegisterHostClientClass(&TLumoHostClient::Create);
    });
}
