/*
 * Gathers facts about the machine and the running process and lays them out as headed text blocks.
 * The parsers take raw text and touch no system state, so they can be run on prepared input;
 * ReadProcFile feeds them the live /proc contents. The block functions query the system anew at
 * every call, pass their lines to Block, and the two text functions at the end join the results.
 * Nothing is cached between calls.
 */
#include "shell/about/AboutSysInfo.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStorageInfo>
#include <QSysInfo>

#include <grp.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace AboutSysInfo {

namespace {

constexpr qint64 kMB = 1048576;

// A file that cannot be opened gives an empty array, which the parsers turn into zeros, an empty
// string or an empty list rather than an error.
QByteArray ReadProcFile(const char* APath) {
    QFile file(QString::fromLatin1(APath));
    // /proc files report no size: read them to the end.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Looks up the effective user, so a process running under another identity reports that one. USER
// is consulted only when the account database has no entry, and may itself be unset, giving an
// empty name.
QString UserName() {
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// Root, or a member of a group that administers the machine. When the groups cannot be read the
// answer is yes, as for a check that cannot be made.
bool IsAdministrator() {
    if (geteuid() == 0)
        return true;
    // A size of 0 asks for the number of supplementary groups without storing them.
    const int n = getgroups(0, nullptr);
    if (n < 0)
        return true;
    // The spare element matters when the count is 0: a size of 0 in the second call would only ask
    // for the count again, and data() would have no element to point to.
    std::vector<gid_t> groups(std::size_t(n) + 1);
    const int got = getgroups(int(groups.size()), groups.data());
    if (got < 0)
        return true;
    for (int i = 0; i < got; ++i) {
        // getgrgid may reuse its result storage at the next call, so the name is taken and
        // compared within the same pass.
        const group* g = getgrgid(groups[std::size_t(i)]);
        // A group id with no entry in the group database has no name to compare and does not
        // decide the answer.
        if (!g)
            continue;
        const QByteArray name(g->gr_name);
        if (name == "sudo" || name == "wheel" || name == "admin" || name == "root")
            return true;
    }
    return false;
}

} // namespace

TMemoryStatus ParseMemInfo(const QByteArray& AText) {
    TMemoryStatus status;
    bool haveAvailable = false;
    // MemFree is held back until the whole text is read, because only then is it known whether
    // MemAvailable was present.
    qint64 freeMem = 0;
    for (const QByteArray& line : AText.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        // simplified() collapses the column padding, so "MemTotal:   16384 kB" splits into "16384"
        // and "kB"; the first part times 1024 gives 16777216 bytes. A part that is not a number
        // counts as 0.
        const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
        const qint64 kb = parts.value(0).toLongLong();
        const qint64 bytes = kb * 1024;
        if (key == "MemTotal")
            status.TotalPhys = bytes;
        else if (key == "MemAvailable") {
            status.AvailPhys = bytes;
            haveAvailable = true;
        } else if (key == "MemFree")
            freeMem = bytes;
        else if (key == "SwapTotal")
            status.TotalSwap = bytes;
        else if (key == "SwapFree")
            status.FreeSwap = bytes;
    }
    if (!haveAvailable)
        status.AvailPhys = freeMem; // kernels before 3.14
    // The guard avoids dividing by zero when MemTotal was not found. Multiplying by 100 first
    // keeps the integer division useful: 16000 total and 10000 available give 600000 / 16000 = 37
    // percent, while dividing first would give 0.
    if (status.TotalPhys > 0)
        status.MemoryLoad = int((status.TotalPhys - status.AvailPhys) * 100 / status.TotalPhys);
    return status;
}

TMemoryStatus ReadMemoryStatus() { return ParseMemInfo(ReadProcFile("/proc/meminfo")); }

QString ParseCpuModel(const QByteArray& AText) {
    for (const QByteArray& line : AText.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed() == "model name")
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return {};
}

QStringList ParseModules(const QByteArray& AText) {
    QStringList modules;
    for (const QByteArray& line : AText.split('\n')) {
        // address perms offset dev inode path
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A line such as "7f10-7f20 r-xp 00000000 08:01 42 /usr/lib/libm.so" passes. Anonymous
        // mappings have no sixth field, and entries such as [vdso] or [stack] do not start with a
        // slash.
        if (fields.size() < 6 || !fields.at(1).contains('x') || !fields.at(5).startsWith('/'))
            continue;
        // The path is cut from the raw line, not from the split fields, because a path may contain
        // spaces. The columns before it hold no slash, so the first one starts the path.
        modules << QString::fromLocal8Bit(line.mid(line.indexOf('/')).trimmed());
    }
    // A file can have several executable mappings, hence the removal of duplicates; sorting makes
    // the order independent of the load addresses.
    modules.sort();
    modules.removeDuplicates();
    return modules;
}

QString Block(const QString& AHeading, const QStringList& ALines) {
    QString text = AHeading + QLatin1Char('\n') + QString(50, QLatin1Char('-')) + QLatin1Char('\n');
    for (const QString& line : ALines)
        text += line + QLatin1Char('\n');
    return text;
}

QString ComputerBlock() {
    // Zero-initialised, so the fields read below are empty strings if uname fails.
    utsname names{};
    uname(&names);
    // The volume is the one holding the current directory, so the figures follow the process's
    // working directory and not the place the program is installed.
    const QStorageInfo drive(QDir::currentPath());
    const QString partition = QStringLiteral("%1 可用空间：%2 MB；总容量：%3 MB；")
                                  .arg(drive.rootPath())
                                  .arg(drive.bytesAvailable() / kMB)
                                  .arg(drive.bytesTotal() / kMB);
    return Block(QStringLiteral("计算机信息："),
                 {QStringLiteral("  操作系统：%1").arg(QSysInfo::prettyProductName()),
                  QStringLiteral("  编译号：%1").arg(QString::fromLocal8Bit(names.release)),
                  QStringLiteral("  版本：%1").arg(QString::fromLocal8Bit(names.version).trimmed()),
                  QStringLiteral("  当前分区： %1").arg(partition)});
}

QString OperatingSystemBlock() {
    QString resolution;
    // Without a primary screen the resolution stays empty and its line is still written.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resolution = QStringLiteral("%1*%2").arg(screen->size().width()).arg(screen->size().height());
    QString cpu = ParseCpuModel(ReadProcFile("/proc/cpuinfo"));
    // On some architectures /proc/cpuinfo has no "model name" line; the architecture name, such as
    // "arm64", then stands in.
    if (cpu.isEmpty())
        cpu = QSysInfo::currentCpuArchitecture();
    return Block(QStringLiteral("操作系统信息："),
                 {QStringLiteral("  计算机名：%1").arg(QSysInfo::machineHostName()),
                  QStringLiteral("  登陆用户：%1").arg(UserName()),
                  QStringLiteral("  当前用户：%1")
                      .arg(IsAdministrator() ? QStringLiteral("是系统管理员") : QStringLiteral("不是系统管理员")),
                  QStringLiteral("  分 辨 率：%1").arg(resolution), QStringLiteral("  CPU 类型：%1").arg(cpu)});
}

QString MemoryBlock(const TMemoryStatus& AStatus) {
    // Virtual memory here means physical memory plus swap: 8192 MB and 2048 MB are shown as 10240
    // MB.
    const qint64 totalVirtual = AStatus.TotalPhys + AStatus.TotalSwap;
    const qint64 availVirtual = AStatus.AvailPhys + AStatus.FreeSwap;
    return Block(QStringLiteral("内存信息："),
                 {QStringLiteral("  内存使用比例：%1 %").arg(AStatus.MemoryLoad),
                  QStringLiteral("  物理内存总数：%1 MB").arg(AStatus.TotalPhys / kMB),
                  QStringLiteral("  物理内存使用：%1 MB").arg((AStatus.TotalPhys - AStatus.AvailPhys) / kMB),
                  QStringLiteral("  虚拟内存总数：%1 MB").arg(totalVirtual / kMB),
                  QStringLiteral("  虚拟内存可用：%1 MB").arg(availVirtual / kMB),
                  QStringLiteral("  交换文件总数：%1 MB").arg(AStatus.TotalSwap / kMB),
                  QStringLiteral("  交换文件可用：%1 MB").arg(AStatus.FreeSwap / kMB)});
}

QString MemoryBlock() { return MemoryBlock(ReadMemoryStatus()); }

QString ModulesBlock() {
    // Shared objects carry no version resource here, so each line is the module's path.
    return Block(QStringLiteral("模块信息："), ParseModules(ReadProcFile("/proc/self/maps")));
}

QString ClipboardText() {
    // Each block already ends in a line break, so the one added by the join leaves an empty line
    // between blocks.
    return QStringList{OperatingSystemBlock(), ComputerBlock(), MemoryBlock(), ModulesBlock()}.join(QLatin1Char('\n'));
}

QString SystemInfoText() {
    return QStringList{OperatingSystemBlock(), ComputerBlock(), MemoryBlock()}.join(QLatin1Char('\n'));
}

} // namespace AboutSysInfo
