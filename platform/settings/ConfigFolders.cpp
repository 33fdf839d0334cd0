/*
 * Builds the product's configuration folder paths from the XDG environment variables, reading them
 * afresh on each call; neither function creates the folder.
 */
#include "platform/settings/ConfigFolders.h"

#include <QDir>
#include <QStringList>

namespace platform::detail {

QString SystemConfigFolder() {
    // Empty entries are skipped, so ":/a:/b" gives "/a".
    const QStringList dirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(':', Qt::SkipEmptyParts);
    const QString base = dirs.isEmpty() ? QStringLiteral("/etc/xdg") : dirs.first();
    return base + QStringLiteral("/Lumo");
}

QString UserConfigFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/Lumo");
}

} // namespace platform::detail
