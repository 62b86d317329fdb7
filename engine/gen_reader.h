// Bounds-checked little-endian reader over a file image held in memory, shared
// by the engine's binary file readers (models, maps). Every read checks what is
// left first, so a damaged file can make a read fail but never overrun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct gen_reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    size_t left() const { return size - pos; }
    bool bytes(void* out, size_t n) {
        if (n > left()) return false;
        std::memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    bool i32(int32_t* v) { return bytes(v, 4); }
    bool f32(float* v) { return bytes(v, 4); }
    bool skip(size_t n) {
        if (n > left()) return false;
        pos += n;
        return true;
    }
};
