#pragma once

#include <cstddef>

inline constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;

// Anonymous memory of `bytes` (a whole number of huge pages) starting on a huge-page
// boundary, zero-filled as every new mapping is, and marked for huge pages: a block or table of
// many megabytes is then faulted in 2 MiB at a time rather than 4 KiB, and each fault costs
// much the same whatever its size. A hint only: where the system gives no huge pages the
// memory works the same. Throws std::bad_alloc.
void *MapHugePages(std::size_t bytes);
void UnmapHugePages(void *memory, std::size_t bytes);
