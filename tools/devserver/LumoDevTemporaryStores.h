#pragma once

#include <QString>

// The private temporary stores of servers started without a kept file: "lumo-devstore-XXXXXX" in
// $TMPDIR (or /tmp), mode 0600, each with its SQLite logs beside it. A live server holds an
// exclusive lock on its store for its whole life (the lock goes with the process, however that
// ends), so a store nobody holds belongs to a server that is gone.
namespace LumoDevTemporaryStores {

// A new empty store file, locked; its name in AFile and its descriptor. Raises
// platform::Exception when none can be made.
int Make(QString& AFile);

// Removes the stores in ADir, with their logs, of servers that are gone: the ones this user may
// lock, and logs whose store is no longer there. Only this user's plain files go: a live
// server's store, and a link, a FIFO or a device named like a store or a log, are left alone.
void RemoveGone(const QString& ADir);

} // namespace LumoDevTemporaryStores
