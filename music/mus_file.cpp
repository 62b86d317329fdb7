// Music engine file access: reads a module file through the file layer (so it
// may live in the resource archive) into one pool block and compiles it.
#include "music/mus_load.h"

#include "music/mus_pool.h"
#include "toolkit/wt_io.h"

#include <cstdio>

namespace {
void* pool_alloc(size_t size, void* pool) {
    return mus_pool_alloc(static_cast<mus_pool*>(pool), size, 16, 0);
}
void pool_free(void* block, void* pool) {
    mus_pool_free(static_cast<mus_pool*>(pool), block);
}
} // namespace

mus_song* mus_load_file(const char* file_name, int load_mode, mus_pool* pool) {
    if (!file_name || !pool) return nullptr;
    // The file image is taken from the engine's pool, like everything else it holds.
    const WT_IO_ALLOCATOR from_pool{pool_alloc, pool_free, pool};
    WT_IO_WHOLE image;
    if (!wt_io_read_whole(file_name, &image, &from_pool)) return nullptr;
    mus_song* song = image.size > 0 ? mus_load_s3m(image.data, image.size, load_mode, pool) : nullptr;
    mus_pool_free(pool, image.data);
    return song;
}
