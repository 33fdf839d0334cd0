#pragma once

#include <QString>
#include <QStringList>

// The four blocks of system information the About box shows and copies, read from the running
// system (QSysInfo, uname, /proc). Each block is its heading, a line of 50 hyphens and its
// lines, every line ended by a line break; sizes are in MB (bytes / 1048576, truncated).
namespace AboutSysInfo {

struct TMemoryStatus {
    qint64 TotalPhys = 0; // bytes
    qint64 AvailPhys = 0;
    qint64 TotalSwap = 0;
    qint64 FreeSwap = 0;
    int MemoryLoad = 0; // percent of physical memory in use
};
// From the text of /proc/meminfo; zeros for what it lacks.
TMemoryStatus ParseMemInfo(const QByteArray& AText);
TMemoryStatus ReadMemoryStatus();

// The first "model name" of /proc/cpuinfo text, else empty.
QString ParseCpuModel(const QByteArray& AText);
// The mapped files of /proc/self/maps text that hold code, sorted, without duplicates.
QStringList ParseModules(const QByteArray& AText);

QString Block(const QString& AHeading, const QStringList& ALines);

QString ComputerBlock();
QString OperatingSystemBlock();
QString MemoryBlock(const TMemoryStatus& AStatus);
QString MemoryBlock();
QString ModulesBlock();

// The blocks joined by line breaks: for the clipboard the operating-system, computer, memory and
// module blocks; for the system-information box the first three.
QString ClipboardText();
QString SystemInfoText();

} // namespace AboutSysInfo
