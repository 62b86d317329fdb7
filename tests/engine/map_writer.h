// Test helper: writes map files from a plain description.
#pragma once

#include "engine/gen_object.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Writes a map file of w x h cells. Vertex (x, z) has altitude x + 1000 z and
// light (x, z, 7); cell (x, z) has texture number (x + z) % 3 and flags 5.
struct MapFile {
    int16_t version = 1;
    int32_t w, h;
    float cell_size = 20;
    std::vector<std::pair<int16_t, std::string>> textures;
    std::vector<gen_object> objects;
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        auto put = [&](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            out.insert(out.end(), b, b + n);
        };
        put(&version, 2);
        put(&w, 4);
        put(&h, 4);
        put(&cell_size, 4);
        for (int z = 0; z <= h; z++)
            for (int x = 0; x <= w; x++) {
                const float a = float(x + 1000 * z);
                put(&a, 4);
            }
        for (int z = 0; z <= h; z++)
            for (int x = 0; x <= w; x++) {
                const float l[3] = {float(x), float(z), 7};
                put(l, 12);
            }
        for (int z = 0; z < h; z++)
            for (int x = 0; x < w; x++) {
                const uint8_t flags = 5;
                const int16_t t = int16_t((x + z) % 3);
                put(&flags, 1);
                put(&t, 2);
            }
        for (const auto& [number, name] : textures) {
            put(&number, 2);
            const uint8_t len = uint8_t(name.size());
            put(&len, 1);
            put(name.data(), name.size());
            out.push_back(0);
        }
        const int16_t end = -999;
        put(&end, 2);
        const int32_t n = int32_t(objects.size());
        put(&n, 4);
        for (const gen_object& o : objects)
            put(&o, sizeof(o));
        return out;
    }
};
