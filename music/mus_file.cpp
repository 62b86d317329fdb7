// Music engine file access: reads a module file through the file layer (so it
// may live in the resource archive) into one pool block and compiles it.
#include "music/mus_load.h"

#include "music/mus_pool.h"
#include "toolkit/wt_io.h"

#include <cstdio>

mus_song* mus_load_file(const char* file_name, int load_mode, mus_pool* pool) {
    if (!file_name || !pool) return nullptr;
    WT_FILE* f = wt_io_fopen(file_name, "rb");
    if (!f) return nullptr;
    mus_song* song = nullptr;
    long size = -1;
    if (wt_io_fseek(f, 0, SEEK_END) == 0) size = wt_io_ftell(f);
    if (size > 0 && wt_io_fseek(f, 0, SEEK_SET) == 0) {
        void* image = mus_pool_alloc(pool, static_cast<size_t>(size), 16, 0);
        if (image) {
            size_t got = wt_io_fread(image, 1, static_cast<size_t>(size), f);
            song = mus_load_s3m(image, got, load_mode, pool);
            mus_pool_free(pool, image);
        }
    }
    wt_io_fclose(f);
    return song;
}
