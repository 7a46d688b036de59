#pragma once

#include <cstddef>

inline constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;

// The one place that decides when memory goes on huge pages. Memory of a huge page or more goes
// on huge pages: a block, table or picture of many megabytes is then faulted in 2 MiB at a time
// rather than 4 KiB, and each fault costs much the same whatever its size. Storage that grows
// step by step (a tree's node blocks, its key table) jumps to a whole huge page once a step
// would pass an eighth of one, rather than faulting in a few more heap pages one at a time.
// A hint only: where the system gives no huge pages the memory works the same.

// Whether memory of `bytes` goes on huge pages.
constexpr bool OnHugePages(std::size_t bytes) { return bytes >= kHugePageBytes; }

// `bytes` rounded up to whole huge pages.
constexpr std::size_t WholeHugePages(std::size_t bytes)
{
    return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

// The size to take for one step of growing storage that needs `bytes`: as asked up to an
// eighth of a huge page, whole huge pages past that.
constexpr std::size_t GrowingStepBytes(std::size_t bytes)
{
    return bytes <= kHugePageBytes / 8 ? bytes : WholeHugePages(bytes);
}

// Zero-filled memory of `bytes`: from the heap below a huge page; at a huge page or more (a
// whole number of them) mapped, aligned and marked for huge pages, so that a block of many
// megabytes is not written twice. Throws std::bad_alloc. Give it back with FreeStorage and
// the same size.
void *AllocateStorage(std::size_t bytes);
void FreeStorage(void *memory, std::size_t bytes);
// Marks memory the caller allocated, `bytes` from a huge-page boundary, for huge pages.
void AdviseHugePages(void *memory, std::size_t bytes);
