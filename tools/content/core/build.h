// The content builder's entry: writes the whole data tree under one folder.
#pragma once

#include <string>

namespace content {

struct BuildSummary {
    int pictures = 0, models = 0, types = 0, objects = 0;
    bool packed = false;
};

// Writes the data tree (GFX, MDL, DATA) under `outdir` and packs it into
// outdir/RESOURCE.DAT when the archive writer is available. Returns 1 on
// success, 0 when a file could not be written (the message goes to `error`).
int build_content(const std::string& outdir, BuildSummary& summary, std::string& error);

// Maps a data name with backslashes to a path under `outdir`.
std::string data_path(const std::string& outdir, const std::string& name);

} // namespace content
