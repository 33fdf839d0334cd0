#include "core/util/hooks/LumoCodeMemory.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__linux__) && defined(__x86_64__)
#define LUMO_CODE_MEMORY 1
#include <sys/mman.h>
#endif

namespace LumoCodeMemory {

#ifdef LUMO_CODE_MEMORY

namespace {

constexpr std::uintptr_t kReach = 0x7FFF0000u; // a little under 2 GiB, so rel32 always fits
constexpr std::uintptr_t kLowest = 0x10000;    // below this the kernel refuses mappings

struct TRegion {
    std::uintptr_t Start;
    std::uintptr_t End;
    int Prot;
    bool Heap;
};

std::vector<TRegion> ReadMaps() {
    std::vector<TRegion> regions;
    FILE* f = std::fopen("/proc/self/maps", "re");
    if (!f)
        return regions;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        unsigned long start = 0;
        unsigned long end = 0;
        char perms[8] = {};
        if (std::sscanf(line, "%lx-%lx %7s", &start, &end, perms) != 3)
            continue;
        int prot = 0;
        if (perms[0] == 'r')
            prot |= PROT_READ;
        if (perms[1] == 'w')
            prot |= PROT_WRITE;
        if (perms[2] == 'x')
            prot |= PROT_EXEC;
        regions.push_back({start, end, prot, std::strstr(line, "[heap]") != nullptr});
    }
    std::fclose(f);
    return regions;
}

// The page-aligned address inside [lo, hi - size] closest to target, 0 when the gap is too small.
std::uintptr_t ClosestIn(std::uintptr_t lo, std::uintptr_t hi, std::uintptr_t target) {
    lo = (lo + kPageSize - 1) & ~(kPageSize - 1);
    if (hi < lo + kPageSize)
        return 0;
    const std::uintptr_t last = (hi - kPageSize) & ~(kPageSize - 1);
    std::uintptr_t at = target & ~(kPageSize - 1);
    if (at < lo)
        at = lo;
    if (at > last)
        at = last;
    return at;
}

std::uintptr_t Distance(std::uintptr_t a, std::uintptr_t b) { return a > b ? a - b : b - a; }

std::uintptr_t FindNearGap(std::uintptr_t target) {
    const std::uintptr_t lo = target > kReach + kLowest ? target - kReach : kLowest;
    const std::uintptr_t hi = target < UINTPTR_MAX - kReach ? target + kReach : UINTPTR_MAX;
    const auto regions = ReadMaps();
    std::uintptr_t best = 0;
    std::uintptr_t gapStart = kLowest;
    bool afterHeap = false;
    auto consider = [&](std::uintptr_t gapEnd) {
        // Leave the space above the heap to the heap's own growth.
        if (!afterHeap && gapEnd > gapStart) {
            const std::uintptr_t a = gapStart > lo ? gapStart : lo;
            const std::uintptr_t b = gapEnd < hi ? gapEnd : hi;
            if (b > a) {
                const std::uintptr_t at = ClosestIn(a, b, target);
                if (at && Distance(at, target) < kReach && (!best || Distance(at, target) < Distance(best, target)))
                    best = at;
            }
        }
    };
    for (const TRegion& r : regions) {
        consider(r.Start);
        gapStart = r.End;
        afterHeap = r.Heap;
    }
    consider(0x00007FFFFFFFF000ull);
    return best;
}

// The routine that flips the protection, copies and flips it back, as machine code of its own
// page: long stub(page, length, dest, source, count, finalProt). It makes raw system calls and
// calls nothing, so it keeps running while the pages it writes are not executable.
const unsigned char kWriterCode[] = {
    0x53,                         // push rbx
    0x41, 0x54,                   // push r12
    0x48, 0x89, 0xD3,             // mov rbx, rdx        (dest)
    0x49, 0x89, 0xCC,             // mov r12, rcx        (source; syscall clobbers rcx)
    0xBA, 0x03, 0x00, 0x00, 0x00, // mov edx, PROT_READ | PROT_WRITE
    0xB8, 0x0A, 0x00, 0x00, 0x00, // mov eax, SYS_mprotect
    0x0F, 0x05,                   // syscall
    0x48, 0x85, 0xC0,             // test rax, rax
    0x75, 0x19,                   // jnz done
    0x57,                         // push rdi
    0x56,                         // push rsi
    0x48, 0x89, 0xDF,             // mov rdi, rbx
    0x4C, 0x89, 0xE6,             // mov rsi, r12
    0x4C, 0x89, 0xC1,             // mov rcx, r8
    0xF3, 0xA4,                   // rep movsb
    0x5E,                         // pop rsi
    0x5F,                         // pop rdi
    0x44, 0x89, 0xCA,             // mov edx, r9d        (the earlier protection)
    0xB8, 0x0A, 0x00, 0x00, 0x00, // mov eax, SYS_mprotect
    0x0F, 0x05,                   // syscall
    0x41, 0x5C,                   // done: pop r12
    0x5B,                         // pop rbx
    0xC3,                         // ret
};
using TWriter = long (*)(void*, std::size_t, void*, const void*, std::size_t, int);

TWriter Writer() {
    static TWriter writer = [] {
        void* page = mmap(nullptr, kPageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return TWriter(nullptr);
        std::memcpy(page, kWriterCode, sizeof kWriterCode);
        if (mprotect(page, kPageSize, PROT_READ | PROT_EXEC) != 0) {
            munmap(page, kPageSize);
            return TWriter(nullptr);
        }
        return reinterpret_cast<TWriter>(page);
    }();
    return writer;
}

std::mutex& WriteLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

void* AllocNearPage(const void* ANear) {
    const auto target = reinterpret_cast<std::uintptr_t>(ANear);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::uintptr_t at = FindNearGap(target);
        if (!at)
            return nullptr;
        void* page = mmap(reinterpret_cast<void*>(at), kPageSize, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (page == MAP_FAILED)
            continue; // someone mapped the gap meanwhile: look again
        if (page == reinterpret_cast<void*>(at))
            return page;
        munmap(page, kPageSize); // an old kernel took the address as a mere hint
        return nullptr;
    }
    return nullptr;
}

bool SealPage(void* APage) {
    if (mprotect(APage, kPageSize, PROT_READ | PROT_EXEC) != 0)
        return false;
    FlushInstructionCache(APage, kPageSize);
    return true;
}

void FreePage(void* APage) {
    if (APage)
        munmap(APage, kPageSize);
}

int Protection(const void* AAddress) {
    const auto at = reinterpret_cast<std::uintptr_t>(AAddress);
    for (const TRegion& r : ReadMaps())
        if (at >= r.Start && at < r.End)
            return r.Prot;
    return -1;
}

bool IsReadable(const void* AAddress, std::size_t ACount) {
    auto at = reinterpret_cast<std::uintptr_t>(AAddress);
    const std::uintptr_t end = at + ACount;
    const auto regions = ReadMaps();
    while (at < end) {
        bool found = false;
        for (const TRegion& r : regions) {
            if (at >= r.Start && at < r.End && (r.Prot & PROT_READ)) {
                at = r.End;
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

bool WriteProtected(void* ADest, const void* ASource, std::size_t ACount) {
    if (!ADest || !ASource || ACount == 0)
        return false;
    const auto dest = reinterpret_cast<std::uintptr_t>(ADest);
    const std::uintptr_t first = dest & ~(kPageSize - 1);
    const std::uintptr_t last = (dest + ACount - 1) & ~(kPageSize - 1);
    const int prot = Protection(ADest);
    if (prot < 0 || (last != first && Protection(reinterpret_cast<void*>(last)) != prot))
        return false;
    // What the pages had before, without ever adding write to execute.
    const int restore = (prot & PROT_EXEC) ? (prot & ~PROT_WRITE) : prot;
    const TWriter writer = Writer();
    if (!writer)
        return false;
    std::lock_guard guard(WriteLock());
    const long rc = writer(reinterpret_cast<void*>(first), last - first + kPageSize, ADest, ASource, ACount, restore);
    if (rc != 0)
        return false;
    FlushInstructionCache(ADest, ACount);
    return true;
}

void FlushInstructionCache(void* AAddress, std::size_t ACount) {
    char* begin = static_cast<char*>(AAddress);
    __builtin___clear_cache(begin, begin + ACount);
}

#else

void* AllocNearPage(const void*) { return nullptr; }
bool SealPage(void*) { return false; }
void FreePage(void*) {}
int Protection(const void*) { return -1; }
bool IsReadable(const void*, std::size_t) { return false; }
bool WriteProtected(void*, const void*, std::size_t) { return false; }
void FlushInstructionCache(void*, std::size_t) {}

#endif

} // namespace LumoCodeMemory
