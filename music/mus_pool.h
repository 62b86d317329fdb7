// Music engine memory pools: chains of blocks, each tracking 16 heap
// allocations with their aligned addresses and temporary marks. A failed song
// load is undone with a rollback; a loaded song is kept with a commit.
#pragma once

#include <cstddef>

struct mus_pool;

mus_pool* mus_pool_create();
void* mus_pool_alloc(mus_pool* pool, size_t size, size_t alignment, int temporary);
int mus_pool_free(mus_pool* pool, void* address);
void mus_pool_free_all(mus_pool* pool);
void mus_pool_rollback(mus_pool* pool);
void mus_pool_commit(mus_pool* pool);
int mus_pool_destroy(mus_pool* pool);
