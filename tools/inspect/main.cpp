// kwendo-inspect COMMAND ...: dispatches to the command files of this folder.
#include "inspect.h"

#include "toolkit/wt_io.h"

#include <cstdio>
#include <cstring>

namespace {
struct Command {
    const char* name;
    const char* usage;
    InspectFn fn;
};
Command g_commands[32];
int g_count = 0;
} // namespace

InspectRegistration::InspectRegistration(const char* name, const char* usage, InspectFn fn) {
    if (g_count < 32) g_commands[g_count++] = {name, usage, fn};
}

bool inspect_read_all(const char* name, std::vector<uint8_t>* out) {
    WT_FILE* f = wt_io_fopen(name, "rb");
    if (!f) return false;
    long size = -1;
    if (wt_io_fseek(f, 0, 2) == 0) size = wt_io_ftell(f);
    wt_io_rewind(f);
    bool ok = size >= 0;
    if (ok) {
        out->resize(size_t(size));
        ok = wt_io_fread(out->data(), 1, out->size(), f) == out->size();
    }
    wt_io_fclose(f);
    return ok;
}

int main(int argc, char** argv) {
    if (argc >= 2) {
        for (int i = 0; i < g_count; i++)
            if (std::strcmp(argv[1], g_commands[i].name) == 0)
                return g_commands[i].fn(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "usage:\n");
    for (int i = 0; i < g_count; i++)
        std::fprintf(stderr, "  kwendo-inspect %s\n", g_commands[i].usage);
    return 2;
}
