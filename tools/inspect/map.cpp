// kwendo-inspect map FILE: reads a map file with the engine's map file
// scanner and prints its size, cell size, texture table and the number of
// objects of each type.
#include "inspect.h"

#include "engine/gen_object.h"
#include "engine/lnd_map.h"
#include "toolkit/wt_io.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

void print_texture(void*, int number, const char* name, int length) {
    std::printf("texture %i %.*s\n", number, length, name);
}

int run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kwendo-inspect map FILE\n");
        return 2;
    }
    const char* file = argv[1];
    std::vector<uint8_t> data;
    if (!inspect_read_all(file, &data)) {
        std::fprintf(stderr, "kwendo-inspect map: cannot read %s\n", file);
        return 1;
    }
    lnd_map_file_layout lay;
    // The header first, so that the texture lines follow it.
    const int scan = lnd_map_file_scan(data.data(), data.size(), &lay, nullptr, nullptr);
    if (scan == LND_MAP_FILE_NO_GRID) {
        std::fprintf(stderr, "kwendo-inspect map: %s is damaged: its sizes do not fit the file\n",
                     file);
        return 1;
    }
    std::printf("version %i\n", lay.version);
    std::printf("size %i %i\n", lay.width, lay.height);
    std::printf("cell_size %g\n", lay.cell_size);
    lnd_map_file_scan(data.data(), data.size(), &lay, print_texture, nullptr);
    std::map<int, int> per_type;
    for (int32_t i = 0; i < lay.object_count; i++) {
        gen_object o;
        std::memcpy(&o, data.data() + lay.object_offset + size_t(i) * sizeof(o), sizeof(o));
        const int type = o.type;
        per_type[type]++;
    }
    std::printf("objects %i\n", lay.object_count);
    for (const auto& [type, count] : per_type)
        std::printf("type %i objects %i\n", type, count);
    if (scan == LND_MAP_FILE_SHORT) {
        std::fprintf(stderr, "kwendo-inspect map: %s is damaged: it ends too early\n", file);
        return 1;
    }
    return 0;
}

const InspectRegistration registration("map", "map FILE", run);

} // namespace
