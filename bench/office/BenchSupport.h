#pragma once

// Shared by the office benchmarks: each contender runs in a process of its own, so its peak
// memory is its own, and reports one line "seconds=<s> maxrss_kb=<kb>" on standard output.

#include "bench/BenchMemory.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <ctime>

namespace bench {

struct Result {
    bool Ok = false;
    double Seconds = 0;
    double CpuSeconds = -1; // when the contender reports it
    long MaxRssKb = 0;
    QString Error;
};

inline long MaxRssKb() { return long(PeakRssMb() * 1024); }

// The processor time this process has used so far: on a shared machine a contender that waits for
// its core loses wall time, not processor time.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline void Report(double seconds, double cpuSeconds = -1) {
    std::printf("seconds=%.6f maxrss_kb=%ld", seconds, MaxRssKb());
    if (cpuSeconds >= 0)
        std::printf(" cpu_seconds=%.6f", cpuSeconds);
    std::printf("\n");
}

inline Result Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    Result r;
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        r.Error = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return r;
    }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("seconds="))
            continue;
        for (const QByteArray& part : line.split(' ')) {
            if (part.startsWith("seconds="))
                r.Seconds = part.mid(8).toDouble();
            else if (part.startsWith("maxrss_kb="))
                r.MaxRssKb = part.mid(10).toLong();
            else if (part.startsWith("cpu_seconds="))
                r.CpuSeconds = part.mid(12).toDouble();
        }
        r.Ok = true;
    }
    return r;
}

// The best (fastest) of several runs, as the machine may be busy with other work; the peak
// memory is the largest seen.
inline Result Best(const QString& program, const QStringList& args, int runs = 3) {
    Result best;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        const Result r = Run(program, args);
        if (!r.Ok)
            return r;
        peak = qMax(peak, r.MaxRssKb);
        if (!best.Ok || r.Seconds < best.Seconds)
            best = r;
    }
    best.MaxRssKb = peak;
    return best;
}

// The system python that has openpyxl, or empty.
inline QString PythonWithOpenpyxl() {
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
        if (python.isEmpty())
            continue;
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (p.waitForFinished(30000) && p.exitCode() == 0)
            return python;
    }
    return QString();
}

inline void PrintRow(const char* name, const Result& r) {
    if (r.Ok)
        std::printf("  %-34s %9.3f s  %8.1f MB peak\n", name, r.Seconds, r.MaxRssKb / 1024.0);
    else
        std::printf("  %-34s failed: %s\n", name, qPrintable(r.Error));
}

} // namespace bench
