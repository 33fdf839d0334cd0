/*
 * Keeps the state of a named event in a small text file, so that separate processes can signal
 * each other through the file system. SetEvent and ResetEvent go through Write, which replaces the
 * whole file, and Read parses it anew at each call. A name that fails the check gives an empty
 * path, and then Write does nothing and Read reports an event that does not exist.
 */
#include "shell/mainwindow/LumoNamedEvent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
// The user's private runtime folder, where both sides find the file; the temporary folder when
// there is none.
QString EventFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime : QDir::tempPath();
}

bool ValidName(const QString& name) {
    // The name becomes part of a file path; the accepted characters include no slash, so it stays
    // within one folder.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9{}_-]{1,100}$"));
    return pattern.match(name).hasMatch();
}
} // namespace

QString TLumoNamedEvent::FileNameOf(const QString& name) {
    return ValidName(name) ? EventFolder() + QStringLiteral("/lumo-event-") + name : QString();
}

QString TLumoNamedEvent::ReadyFileNameOf(const QString& name) {
    const QString file = FileNameOf(name);
    return file.isEmpty() ? file : file + QStringLiteral(".ready");
}

TLumoNamedEvent::TLumoNamedEvent(const QString& name, bool create) : FName(name), FOwner(create) {
    if (create) {
        // Counting goes on from the file that is taken over, so a watcher does not see the number
        // fall: after "reset 7" the next signal writes "set 8".
        FGeneration = Read().Generation;
        Write(false);
    }
}

TLumoNamedEvent::~TLumoNamedEvent() {
    if (FOwner && !FileName().isEmpty()) {
        QFile::remove(FileName());
        QFile::remove(ReadyFileNameOf(FName));
    }
}

void TLumoNamedEvent::SetEvent() {
    ++FGeneration;
    Write(true);
}

void TLumoNamedEvent::ResetEvent() { Write(false); }

void TLumoNamedEvent::Write(bool signalled) {
    const QString file = FileName();
    if (file.isEmpty())
        return;
    // QSaveFile writes to a temporary file and renames it on commit, so a reader finds the old
    // text or the new one, not half of it.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write((signalled ? QByteArray("set ") : QByteArray("reset ")) + QByteArray::number(FGeneration));
    out.commit();
}

TLumoNamedEvent::TState TLumoNamedEvent::Read() const {
    TState state;
    QFile in(FileName());
    if (FileName().isEmpty() || !in.open(QIODevice::ReadOnly))
        return state;
    const QList<QByteArray> parts = in.read(64).trimmed().split(' ');
    state.Exists = true;
    // value() yields an empty part when the text is too short, which reads as not signalled and
    // generation 0.
    state.Signalled = parts.value(0) == "set";
    state.Generation = parts.value(1).toULongLong();
    return state;
}
