// kwendo-inspect COMMAND ...: dispatches to the command files of this folder.
#include "inspect.h"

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

InspectRegistration::InspectRegistration(const char* name, const char* usage, InspectFn fn)
{
    if (g_count < 32) g_commands[g_count++] = {name, usage, fn};
}

int main(int argc, char** argv)
{
    if (argc >= 2) {
        for (int i = 0; i < g_count; i++)
            if (std::strcmp(argv[1], g_commands[i].name) == 0) return g_commands[i].fn(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "usage:\n");
    for (int i = 0; i < g_count; i++) std::fprintf(stderr, "  kwendo-inspect %s\n", g_commands[i].usage);
    return 2;
}
