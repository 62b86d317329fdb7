// The content builder's entry: writes the whole data tree under one folder.
#pragma once

#include <string>

namespace content {

struct BuildSummary {
    int pictures = 0, models = 0, types = 0, objects = 0;
    bool packed = false;
};

struct BuildOptions {
    // The archive also holds the attract mode's demo files, which must already
    // be in `outdir` (the build records them between two runs of the builder).
    bool pack_demos = false;
    // When set, also writes the desktop entry, the icons and the list of the
    // data folder's files there (see install/install_files.h).
    std::string install_dir;
    // The folder of the mission files; empty: the one in the source tree.
    std::string missions_dir;
};

// Writes the data tree (GFX, MDL, DATA) under `outdir` and packs it into
// outdir/RESOURCE.DAT when the archive writer is available. Returns 1 on
// success, 0 when a file could not be written (the message goes to `error`).
int build_content(const std::string& outdir, BuildSummary& summary, std::string& error,
                  const BuildOptions& options = {});

// Maps a data name with backslashes to a path under `outdir`.
std::string data_path(const std::string& outdir, const std::string& name);

} // namespace content
