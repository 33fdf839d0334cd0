#pragma once

#include "platform/settings/Registry.h"

#include <QString>

#include <optional>

// The persistent machine id that serves as the analytics client id: a GUID in its text form with
// braces, kept as the default value of "Software\Classes\CLSID\{071105D8-...}\TypeLib" in the
// per-machine store, or in the per-user store when the machine's cannot be written.

// The id, worked out once per process (read per machine, then per user, else a new one).
QString GetMachineId();
// The stored id under one root; no value when absent, unreadable or not a GUID.
std::optional<QString> ReadMachineId(platform::registry::RootKey ARoot);
// False when the store cannot be written.
bool WriteMachineId(platform::registry::RootKey ARoot, const QString& AId);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
QString NewGuidText();
// Forgets the id worked out so far, as a new process would (tests).
void ClearMachineIdCache();
