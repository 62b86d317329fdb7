// The string table (see res_string.h).
#include "resources/res_string.h"

#include <cstring>

namespace {

struct entry {
    unsigned id;
    const char* text;
};

// Searched linearly by id; ids need not be sorted, and with a duplicate id the first entry wins.
const entry kStrings[] = {
    {101, "RESOURCE.DAT"},
};

} // namespace

int res_string_load(unsigned id, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = '\0';
    for (const entry& e : kStrings) {
        if (e.id != id) continue;
        const size_t length = std::strlen(e.text);
        // Clamps to size - 1 so the terminator fits: size 5 copies "RESO" and returns 4.
        const size_t n = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
        std::memcpy(out, e.text, n);
        out[n] = '\0';
        return static_cast<int>(n);
    }
    return 0;
}
