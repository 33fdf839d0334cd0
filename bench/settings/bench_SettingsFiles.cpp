// Settings-file benchmark, run by hand: bench_settings_files [lumo.ini MB] [registry.ini MB]
//
// Writes a lumo.ini and a registry.ini of the given sizes (292 and 139 MB by default: the sizes
// a damaged or filled-up file was seen at), then times the first settings read with that
// lumo.ini, and the load (one read of a value) and two saves (one value written each) of that
// registry.ini. Each step runs in a child process of its own so that its memory peak is its own.

#include "bench/BenchMemory.h"
#include "platform/settings/Config.h"
#include "platform/settings/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

namespace {

using platform::registry::RootKey;

constexpr qint64 kMb = 1024 * 1024;

// Lines of "Key=value" (or sections of values) up to `megabytes`, the named value last.
bool WriteFile(const QString& path, qint64 megabytes, bool registry) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    qint64 written = 0;
    for (qint64 n = 0; written < megabytes * kMb; ++n) {
        if (registry && n % 64 == 0)
            chunk += "\n[SOFTWARE\\Others\\Key" + QByteArray::number(n / 64) + "]\n";
        chunk += "Setting" + QByteArray::number(n) + "=value of setting " + QByteArray::number(n) +
                 ", long enough to look like an address or a text\n";
        if (chunk.size() > 1 << 20) {
            written += file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    file.write(registry ? "\n[SOFTWARE\\Orvidex\\Lumo\\2.0]\nUser=zhangsan\n" : "CurrentApiServer=http://10.0.0.9\n");
    return file.flush();
}

void Report(const char* step, qint64 ms, const QString& value) {
    std::printf("  %-22s %8lld ms   peak RSS %8.1f MB   heap now %8.1f MB   value: %s\n", step,
                static_cast<long long>(ms), bench::PeakRssMb(), bench::HeapInUseMb(), qPrintable(value.left(40)));
}

int Child(const QString& step, const QString& path) {
    QElapsedTimer timer;
    if (step == QLatin1String("lumo")) {
        platform::config::SetOverrideFiles(path, QString());
        timer.start();
        const QString value = platform::config::Value(QString::fromLatin1(platform::config::kCurrentApiServer));
        Report("lumo.ini first read", timer.elapsed(), value);
        return 0;
    }
    platform::registry::SetStoreFolders(path, path + QStringLiteral("/machine"));
    const QString key = QString::fromLatin1(platform::registry::kLumoKey);
    timer.start();
    const QString user = platform::registry::ReadString(RootKey::CurrentUser, key, QStringLiteral("User"))
                             .value_or(QStringLiteral("(none)"));
    Report("registry.ini load", timer.elapsed(), user);
    for (int save = 1; save <= 2; ++save) {
        timer.start();
        const bool ok = platform::registry::WriteString(RootKey::CurrentUser, key, QStringLiteral("User"),
                                                        QStringLiteral("lisi%1").arg(save));
        Report(save == 1 ? "registry.ini save 1" : "registry.ini save 2", timer.elapsed(),
               ok ? QStringLiteral("written") : QStringLiteral("refused"));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--child"))
        return Child(args[2], args[3]);
    const qint64 lumoMb = args.size() > 1 ? args[1].toLongLong() : 292;
    const qint64 registryMb = args.size() > 2 ? args[2].toLongLong() : 139;
    QTemporaryDir dir;
    const QString lumo = dir.filePath(QStringLiteral("lumo.ini"));
    const QString registry = dir.filePath(QStringLiteral("user"));
    if (!dir.isValid() || !WriteFile(lumo, lumoMb, false) || !QDir().mkpath(registry) ||
        !WriteFile(registry + QStringLiteral("/registry.ini"), registryMb, true)) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }
    std::printf("lumo.ini %lld MB, registry.ini %lld MB\n", static_cast<long long>(QFileInfo(lumo).size() / kMb),
                static_cast<long long>(QFileInfo(registry + QStringLiteral("/registry.ini")).size() / kMb));
    std::fflush(stdout);
    for (const auto& [step, path] :
         {std::pair{QStringLiteral("lumo"), lumo}, std::pair{QStringLiteral("registry"), registry}}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {QStringLiteral("--child"), step, path});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            std::fprintf(stderr, "step %s failed\n", qPrintable(step));
    }
    return 0;
}
