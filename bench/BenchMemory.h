#pragma once

// Memory figures of the benchmarks: what the heap hands out now (the program's own use, whether
// or not the allocator has given freed pages back), the resident set now and its peak.

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace bench {

inline double HeapInUseMb() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The resident set now of this program, or of the process AProcess ("self" or a process id).
inline double RssMb(const char* AProcess = "self") {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/statm", AProcess);
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen(path, "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The resident peak of this program image, or of the process AProcess. (getrusage's peak would
// also count the parent's resident set at the fork that started this process.)
inline double PeakRssMb(const char* AProcess = "self") {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/status", AProcess);
    long kb = 0;
    if (FILE* f = std::fopen(path, "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
                break;
        std::fclose(f);
    }
    return double(kb) / 1024.0;
}

} // namespace bench
