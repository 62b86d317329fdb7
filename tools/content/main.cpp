// kwendo-content OUTDIR: writes the game's pictures, models, definition files
// and showcase landscape under OUTDIR, deterministically.
#include "tools/content/core/build.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kwendo-content OUTDIR\n");
        return 2;
    }
    content::BuildSummary s;
    std::string error;
    if (!content::build_content(argv[1], s, error)) {
        std::fprintf(stderr, "kwendo-content: %s\n", error.c_str());
        return 1;
    }
    std::printf("kwendo-content: %d pictures, %d models, %d object types, %d objects%s\n",
                s.pictures, s.models, s.types, s.objects, s.packed ? ", packed" : "");
    return 0;
}
