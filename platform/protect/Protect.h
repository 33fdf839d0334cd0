#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Per-user data protection, standing in for the Windows data protection API: a blob made by
// Protect can be turned back by Unprotect only for the same user (on Windows: DPAPI, current-user
// scope; elsewhere AES-256-GCM under a random key kept in the user's config folder, file mode
// 0600, created on first use).
namespace platform::protect {

// The protected form of `data`; empty when protection is not available (e.g. the key file is
// unsafe). A blob is never empty, also for empty data. A key is made only when there is none: a
// damaged or unsafe key file is never replaced here (blobs made under it would be lost); it is
// replaced only after someone removed it.
QByteArray Protect(const QByteArray& data);

// The data of a blob made by Protect for this user; nothing for a blob that was changed, is
// cut short, is of another format, or was made under another key.
std::optional<QByteArray> Unprotect(const QByteArray& blob);

// Why the existing key cannot be used (cut short, empty, readable by others, a symbolic link, ...),
// for the event log; empty when it can be used or there is none yet (Protect makes one). Always
// empty on Windows.
QString KeyProblem();

// Where the key lives ($XDG_CONFIG_HOME/Lumo/protect.key on Linux) and a test hook to move it;
// an empty path returns to the default. Not used on Windows.
QString KeyFile();
void SetKeyFile(const QString& path);

} // namespace platform::protect
