#include "HugePages.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {
// Anonymous memory of `bytes` (a whole number of huge pages) starting on a huge-page
// boundary, zero-filled as every new mapping is, and marked for huge pages.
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
    AdviseHugePages(aligned, bytes);
    return aligned;
}
}

void *AllocateStorage(std::size_t bytes)
{
    if (OnHugePages(bytes))
        return MapHugePages(bytes);
    void *memory = std::calloc(1, bytes);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void FreeStorage(void *memory, std::size_t bytes)
{
    if (OnHugePages(bytes))
        ::munmap(memory, bytes);
    else
        std::free(memory);
}

void AdviseHugePages(void *memory, std::size_t bytes) { ::madvise(memory, bytes, MADV_HUGEPAGE); }
