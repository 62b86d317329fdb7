// kwendo-inspect COMMAND ...: dispatches to the command files of this folder.
#include "inspect.h"

#include "engine/gen_mem.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <cstdio>
#include <cstring>

namespace {
struct Command {
    const char* name;
    const char* usage;
    InspectFn fn;
};
// At most 32 commands fit in this table. Registrations beyond that are ignored.
Command g_commands[32];
int g_count = 0;
std::FILE* g_reports = nullptr; // the engine's log of this run
} // namespace

InspectRegistration::InspectRegistration(const char* name, const char* usage, InspectFn fn) {
    // This runs from the static initializers of the command files, before main. g_count and
    // g_commands are zero-initialized statically, so they are ready for these calls.
    if (g_count < 32) g_commands[g_count++] = {name, usage, fn};
}

bool inspect_read_all(const char* name, std::vector<uint8_t>* out) {
    WT_IO_WHOLE whole;
    if (!wt_io_read_whole(name, &whole, nullptr)) return false;
    // The bytes are copied, then the file layer's buffer is freed, so the caller owns only the
    // vector.
    out->assign(whole.data, whole.data + whole.size);
    wt_mem_free(whole.data);
    return true;
}

std::vector<std::string> inspect_reports() {
    std::vector<std::string> texts;
    // The flush puts the engine's buffered writes into the file before it is read back.
    if (g_reports == nullptr || std::fflush(g_reports) != 0) return texts;
    std::rewind(g_reports);
    std::string line;
    // Only lines ended by a newline count, so an unfinished last line is ignored. For example,
    // "Error: bad line\n" yields "bad line".
    for (int c; (c = std::fgetc(g_reports)) != EOF;) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        if (line.rfind("Error: ", 0) == 0) texts.push_back(line.substr(7));
        line.clear();
    }
    // Seeking back to the end lets later engine writes append, and each call rereads every report
    // from the start.
    std::fseek(g_reports, 0, SEEK_END);
    return texts;
}

int main(int argc, char** argv) {
    // Without a temporary file the reports go to standard error as they come.
    g_reports = std::tmpfile();
    gen_error_set_stream(g_reports != nullptr ? g_reports : stderr);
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
