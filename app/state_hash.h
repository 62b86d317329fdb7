// The hash the game state is compared by: FNV-1a 64 over the bytes of the
// values added, in the order added. The game step and the object behaviours
// each add their own state.
#pragma once

#include <cstddef>
#include <cstdint>

struct state_hash {
    uint64_t h = 14695981039346656037ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; i++) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    template <class T> void add(const T& v) { bytes(&v, sizeof v); }
};
