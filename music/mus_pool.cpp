// Music engine memory pools. Every allocation comes straight from the process
// heap and is recorded in the first empty entry of the pool's block chain, so
// the pool can free one block by its aligned address, every temporary block
// (rollback) or everything at once.
#include "music/mus_pool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// Each block records this many allocations. When every entry of every block is taken,
// mus_pool_alloc appends a fresh block, and blocks are only released by mus_pool_destroy.
constexpr int kEntries = 16;
} // namespace

// An entry is in use exactly when raw is non-null. aligned is the address handed to the caller and
// the one mus_pool_free matches on. temporary marks the entry for mus_pool_rollback. Because
// new_block uses calloc, every entry starts empty and next starts null.
struct mus_pool_block {
    void* raw[kEntries];
    void* aligned[kEntries];
    unsigned char temporary[kEntries];
    mus_pool_block* next;
};

struct mus_pool {
    mus_pool_block* first;
};

namespace {
mus_pool_block* new_block() {
    auto* b = static_cast<mus_pool_block*>(std::calloc(1, sizeof(mus_pool_block)));
    return b;
}

// Clears all three fields after freeing, so the entry reads as empty and the next allocation can
// reuse it.
void release_entry(mus_pool_block* b, int i) {
    std::free(b->raw[i]);
    b->raw[i] = nullptr;
    b->aligned[i] = nullptr;
    b->temporary[i] = 0;
}
} // namespace

mus_pool* mus_pool_create() {
    auto* p = static_cast<mus_pool*>(std::calloc(1, sizeof(mus_pool)));
    if (!p) return nullptr;
    p->first = new_block();
    if (!p->first) {
        std::free(p);
        return nullptr;
    }
    return p;
}

// Over-allocates by alignment - 1 bytes and rounds the address up. With alignment 16 and size 100,
// malloc gets 115 bytes; a raw pointer ending in 0x05 rounds up to the next 0x10, which still
// leaves 100 bytes inside the block. An alignment that is not a power of two returns null, and
// zero is treated as 1.
void* mus_pool_alloc(mus_pool* pool, size_t size, size_t alignment, int temporary) {
    if (!pool) return nullptr;
    if (alignment == 0) alignment = 1;
    if ((alignment & (alignment - 1)) != 0) return nullptr;
    // This bound keeps size + alignment - 1 from wrapping below size.
    if (size > SIZE_MAX - alignment) return nullptr;
    mus_pool_block* b = pool->first;
    mus_pool_block* last = nullptr;
    int slot = -1;
    for (; b; last = b, b = b->next) {
        for (int i = 0; i < kEntries; i++)
            if (!b->raw[i]) {
                slot = i;
                break;
            }
        if (slot >= 0) break;
    }
    if (!b) {
        b = new_block();
        if (!b) return nullptr;
        if (last)
            last->next = b;
        else
            pool->first = b;
        slot = 0;
    }
    // A size of 0 with alignment 1 would request 0 bytes, so at least 1 byte is requested and a
    // non-null raw can mark the entry as used.
    void* raw = std::malloc(size + alignment - 1 ? size + alignment - 1 : 1);
    if (!raw) return nullptr;
    uintptr_t a = (reinterpret_cast<uintptr_t>(raw) + alignment - 1) & ~(uintptr_t)(alignment - 1);
    b->raw[slot] = raw;
    b->aligned[slot] = reinterpret_cast<void*>(a);
    b->temporary[slot] = temporary ? 1 : 0;
    return b->aligned[slot];
}

// Searches every entry for the aligned address. Returns 1 after freeing it, or 0 if the address is
// not recorded. Emptied blocks stay in the chain.
int mus_pool_free(mus_pool* pool, void* address) {
    if (!pool || !address) return 0;
    for (mus_pool_block* b = pool->first; b; b = b->next)
        for (int i = 0; i < kEntries; i++)
            if (b->raw[i] && b->aligned[i] == address) {
                release_entry(b, i);
                return 1;
            }
    return 0;
}

void mus_pool_free_all(mus_pool* pool) {
    if (!pool) return;
    for (mus_pool_block* b = pool->first; b; b = b->next)
        for (int i = 0; i < kEntries; i++)
            if (b->raw[i]) release_entry(b, i);
}

// Frees only entries still marked temporary. Entries covered by an earlier mus_pool_commit have
// had their marks cleared and survive.
void mus_pool_rollback(mus_pool* pool) {
    if (!pool) return;
    for (mus_pool_block* b = pool->first; b; b = b->next)
        for (int i = 0; i < kEntries; i++)
            if (b->raw[i] && b->temporary[i]) release_entry(b, i);
}

void mus_pool_commit(mus_pool* pool) {
    if (!pool) return;
    for (mus_pool_block* b = pool->first; b; b = b->next)
        std::memset(b->temporary, 0, sizeof b->temporary);
}

// Returns 0 and leaves the pool intact while any entry is live. Callers must empty it with
// mus_pool_free or mus_pool_free_all first.
int mus_pool_destroy(mus_pool* pool) {
    if (!pool) return 0;
    for (mus_pool_block* b = pool->first; b; b = b->next)
        for (int i = 0; i < kEntries; i++)
            if (b->raw[i]) return 0;
    mus_pool_block* b = pool->first;
    while (b) {
        mus_pool_block* n = b->next;
        std::free(b);
        b = n;
    }
    std::free(pool);
    return 1;
}
