#pragma once

#include <cstddef>

// Storage for many small objects of one owner, carved one after another out of blocks that
// grow to whole huge pages: a fill of a hundred thousand tree nodes maps a few dozen blocks
// rather than allocating each node. Each piece records its block, and a block is freed once
// every piece carved from it is freed and the arena has moved on to another block (or is
// gone), in whatever order that happens. A freed piece's room is not used again until its
// whole block goes. One thread only.
class BlockArena {
public:
    BlockArena() = default;
    ~BlockArena();
    BlockArena(const BlockArena &) = delete;
    BlockArena &operator=(const BlockArena &) = delete;

    // Room for `bytes`, aligned for any object; throws std::bad_alloc.
    void *Allocate(std::size_t bytes);
    // Gives back a piece from Allocate, of any arena, also one already destroyed.
    static void Free(void *piece);

private:
    struct Block;
    static void Release(Block *block);

    Block *current_ = nullptr;
    std::byte *next_ = nullptr;
    std::byte *end_ = nullptr;
};
