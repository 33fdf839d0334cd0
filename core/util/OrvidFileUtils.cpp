/*
 * Gives the version text of a file. GetFileVersionText takes the numbers from the LUMO_VERSION_*
 * macros for the running program and, on Windows, from the version resource for another file. Both
 * sources fill a TVersion, which FormatVersion turns into the text asked for.
 */
#include "core/util/OrvidFileUtils.h"

#include <QCoreApplication>
#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>

#include <vector>
#endif

#ifndef LUMO_VERSION_MAJOR
// All four fallbacks hang on the first macro, so a build that defines LUMO_VERSION_MAJOR must
// define the other three as well.
#define LUMO_VERSION_MAJOR 0
#define LUMO_VERSION_MINOR 0
#define LUMO_VERSION_PATCH 0
#define LUMO_VERSION_BUILD 0
#endif

namespace {

struct TVersion {
    int FileParts[4];
    int ProductMajor;
    int ProductMinor;
};

QString FormatVersion(const TVersion& AVersion, int AKind) {
    switch (AKind) {
    case 0:
        return QStringLiteral("%1.%2.%3.%4")
            .arg(AVersion.FileParts[0])
            .arg(AVersion.FileParts[1])
            .arg(AVersion.FileParts[2])
            .arg(AVersion.FileParts[3]);
    case 1:
        return QStringLiteral("%1.%2").arg(AVersion.ProductMajor).arg(AVersion.ProductMinor);
    case 2:
        return QString::number(AVersion.FileParts[3]);
    default:
        return {};
    }
}

bool IsOwnFile(const QString& AFileName) {
    if (AFileName.isEmpty()) {
        return true;
    }
    // Without an application object Qt cannot tell the program's path, so the file is treated as a
    // foreign one.
    if (!QCoreApplication::instance()) {
        return false;
    }
    const QFileInfo own(QCoreApplication::applicationFilePath());
    const QFileInfo asked(AFileName);
    // Canonical paths make different spellings of one path equal. They are empty for missing
    // files, hence the exists() test.
    return asked.exists() && own.canonicalFilePath() == asked.canonicalFilePath();
}

#ifdef _WIN32
bool ReadVersionResource(const QString& AFileName, TVersion& AVersion) {
    const std::wstring name = AFileName.toStdWString();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &handle);
    if (size == 0) {
        return false;
    }
    std::vector<char> data(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (!GetFileVersionInfoW(name.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &infoSize) || !info ||
        infoSize < sizeof(VS_FIXEDFILEINFO)) {
        return false;
    }
    // Each DWORD packs two parts, so 0x00020005 yields 2 and 5. The values are copied because info
    // points into data, which is freed on return.
    AVersion = {{HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS), HIWORD(info->dwFileVersionLS),
                 LOWORD(info->dwFileVersionLS)},
                HIWORD(info->dwProductVersionMS),
                LOWORD(info->dwProductVersionMS)};
    return true;
}
#endif

} // namespace

QString GetFileVersionText(const QString& AFileName, int AKind) {
    if (IsOwnFile(AFileName)) {
        const TVersion own{{LUMO_VERSION_MAJOR, LUMO_VERSION_MINOR, LUMO_VERSION_PATCH, LUMO_VERSION_BUILD},
                           LUMO_VERSION_MAJOR,
                           LUMO_VERSION_MINOR};
        return FormatVersion(own, AKind);
    }
#ifdef _WIN32
    TVersion version{};
    if (ReadVersionResource(AFileName, version)) {
        return FormatVersion(version, AKind);
    }
#endif
    return {};
}
