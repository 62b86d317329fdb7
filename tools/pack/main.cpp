// kwendo-pack: command-line front end of the resource archive tools.
#include "tools/pack/pack_archive.h"

#include <cstdio>
#include <cstring>

namespace {

int usage() {
    std::fprintf(stderr, "usage: kwendo-pack create ARCHIVE DIR\n"
                         "       kwendo-pack list ARCHIVE\n"
                         "       kwendo-pack extract ARCHIVE DIR\n");
    return 2;
}

} // namespace

// Each command needs its exact argument count; an unknown command or a wrong count prints usage
// and exits 2, while the tools' 1 or 0 maps to exit 0 or 1.
int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const char* command = argv[1];
    if (std::strcmp(command, "create") == 0 && argc == 4)
        return kw_pack_create(argv[2], argv[3]) ? 0 : 1;
    if (std::strcmp(command, "list") == 0 && argc == 3)
        return kw_pack_list(argv[2], stdout) ? 0 : 1;
    if (std::strcmp(command, "extract") == 0 && argc == 4)
        return kw_pack_extract(argv[2], argv[3]) ? 0 : 1;
    return usage();
}
