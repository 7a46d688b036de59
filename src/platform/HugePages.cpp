#include "HugePages.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

void *MapHugePages(std::size_t bytes)
{
    // Mapped with room to spare, then trimmed to start and end on huge-page boundaries.
    const std::size_t mapped = bytes + kHugePageBytes;
    void *memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    auto *start = static_cast<std::byte *>(memory);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(start);
    auto *aligned = start + (kHugePageBytes - address % kHugePageBytes) % kHugePageBytes;
    if (aligned > start)
        ::munmap(start, std::size_t(aligned - start));
    if (std::byte *end = start + mapped; aligned + bytes < end)
        ::munmap(aligned + bytes, std::size_t(end - aligned - bytes));
    ::madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

void UnmapHugePages(void *memory, std::size_t bytes) { ::munmap(memory, bytes); }
