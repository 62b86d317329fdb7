// Runs every generator of the content builder and writes their files.
#include "tools/content/core/build.h"

#include "tools/content/pictures/font.h"
#include "tools/content/models/models.h"
#include "tools/content/core/pcx_writer.h"
#include "tools/content/pictures/textures.h"
#include "tools/content/shell/shell.h"
#include "tools/content/world/world.h"

#include <filesystem>

#ifdef KWENDO_CONTENT_PACK
#include "tools/pack/pack_archive.h"
#endif

namespace content {

std::string data_path(const std::string& outdir, const std::string& name) {
    std::string p = name;
    for (char& c : p)
        if (c == '\\') c = '/';
    return outdir + "/" + p;
}

int build_content(const std::string& outdir, BuildSummary& summary, std::string& error) {
    const Palette& pal = game_palette();
    std::vector<std::string> written; // what the archive holds
    auto put = [&](const std::string& name, const Bytes& data) {
        if (data.empty() || !write_file(data_path(outdir, name), data)) {
            error = "cannot write " + data_path(outdir, name);
            return false;
        }
        written.push_back(name);
        return true;
    };

    if (!put("GFX\\PALETTE.PCX", pcx_encode(palette_picture(), pal))) return 0;
    summary.pictures++;
    if (!put("GFX\\FONT.PCX", pcx_encode(font_picture(), pal))) return 0;
    summary.pictures++;
    for (const ShellFile& f : shell_files(pal)) {
        if (!put(f.name, f.data)) return 0;
        if (f.name.ends_with(".PCX")) summary.pictures++;
    }
    TextureSet tex = make_textures();
    for (const auto& t : tex.textures) {
        if (!put(t.file, pcx_encode(t.img, pal))) return 0;
        summary.pictures++;
        if (!t.alpha_file.empty()) {
            if (!put(t.alpha_file, pcx_encode(t.alpha, pal))) return 0;
            summary.pictures++;
        }
    }
    std::vector<ModelFile> models = make_models();
    for (const auto& m : models) {
        if (!put(m.file, mdl_encode(m.mdl))) return 0;
        summary.models++;
    }
    auto types = make_object_types();
    summary.types = static_cast<int>(types.size());
    MapData map = make_showcase(types);
    summary.objects = static_cast<int>(map.objects.size());
    std::string base = base_def(tex, models, types), show = showcase_def(map);
    if (!put("DATA\\BASE.DEF", Bytes(base.begin(), base.end()))) return 0;
    if (!put("DATA\\SHOWCASE.DEF", Bytes(show.begin(), show.end()))) return 0;
    if (!put("DATA\\SHOWCASE.MAP", map_encode(map, types))) return 0;

#ifdef KWENDO_CONTENT_PACK
    // The archive holds exactly the files written above: whatever else lies in
    // the folder (settings, logs, snapshots of a game run) stays out of it.
    std::error_code ec;
    std::string archive = outdir + "/RESOURCE.DAT";
    std::string temp = outdir + ".RESOURCE.DAT.tmp";
    if (!kw_pack_create_files(temp.c_str(), outdir.c_str(), written)) {
        error = "cannot pack " + outdir;
        return 0;
    }
    std::filesystem::rename(temp, archive, ec);
    if (ec) {
        error = "cannot move the archive to " + archive;
        return 0;
    }
    summary.packed = true;
#endif
    return 1;
}

} // namespace content
