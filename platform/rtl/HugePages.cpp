/*
 * Rounds a buffer inward to whole 2 MiB pages and advises the kernel to back those with huge ones.
 */
#include "platform/rtl/HugePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace platform {

void AdviseHugePages(void* AData, qsizetype ABytes) {
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = 2 * 1024 * 1024;
    if (!AData || ABytes < qsizetype(2 * kHuge))
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(AData);
    // A start at 3 MiB with 5 MiB of room gives 4 to 8 MiB.
    const std::uintptr_t begin = (start + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (start + std::uintptr_t(ABytes)) & ~(kHuge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // a hint: its failure changes nothing
#else
    (void)AData;
    (void)ABytes;
#endif
}

} // namespace platform
