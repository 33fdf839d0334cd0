#pragma once

#include <QString>

// A manual-reset event that another process finds by name, standing in for a named Windows
// event: a small state file in the user's private runtime folder holding "set N" or "reset N".
// N counts the signals, so a process that watches the event also sees a pulse (set, then reset
// at once) that happened between two of its looks.
class TLumoNamedEvent {
public:
    // Creates the event not signalled (an existing file of that name is taken over).
    explicit TLumoNamedEvent(const QString& name, bool create = true);
    ~TLumoNamedEvent(); // the creator removes the file

    const QString& Name() const { return FName; }
    QString FileName() const { return FileNameOf(FName); }

    void SetEvent();
    void ResetEvent();

    struct TState {
        bool Exists = false;
        bool Signalled = false;
        quint64 Generation = 0;
    };
    TState Read() const;

    // The file that stands for the event of that name. Names are checked: only letters, digits
    // and "{}-_" are accepted, anything else maps to an empty path.
    static QString FileNameOf(const QString& name);
    // Where the ready marker of a process waiting on that event goes.
    static QString ReadyFileNameOf(const QString& name);

private:
    void Write(bool signalled);

    QString FName;
    bool FOwner;
    quint64 FGeneration = 0;
};
