// kwendo-content OUTDIR [--pack-demos] [--install-files DIR] [--missions DIR]: writes the
// game's pictures, models, definition files, missions, texts, sounds, music
// and the attract mode's list under OUTDIR, deterministically, and packs them
// into OUTDIR/RESOURCE.DAT.
//   --pack-demos          the archive also holds the attract mode's demos,
//                         recorded into OUTDIR beforehand (kwendo-demo record)
//   --install-files DIR   also writes the desktop entry, the icons and the list
//                         of the data files into DIR, for an installation
//   --missions DIR        reads the mission files (*.toml) from DIR instead of
//                         tools/content/missions of the source tree
#include "tools/content/core/build.h"

#include <cstdio>
#include <string>

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: kwendo-content OUTDIR [--pack-demos] [--install-files DIR] [--missions DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string outdir;
    content::BuildOptions options;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--pack-demos") {
            options.pack_demos = true;
        } else if (a == "--install-files") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return usage();
            options.install_dir = argv[++i];
        } else if (a == "--missions") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return usage();
            options.missions_dir = argv[++i];
        } else if (a.empty() || a[0] == '-' || !outdir.empty()) {
            return usage();
        } else {
            outdir = a;
        }
    }
    if (outdir.empty()) return usage();
    content::BuildSummary s;
    std::string error;
    if (!content::build_content(outdir, s, error, options)) {
        std::fprintf(stderr, "kwendo-content: %s\n", error.c_str());
        return 1;
    }
    std::printf("kwendo-content: %d pictures, %d models, %d object types, %d objects%s\n",
                s.pictures, s.models, s.types, s.objects, s.packed ? ", packed" : "");
    return 0;
}
