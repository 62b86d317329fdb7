// Runs every generator of the content builder and writes their files.
#include "tools/content/core/build.h"

#include "tools/content/attract/attract.h"
#include "tools/content/install/install_files.h"

#include "tools/content/fonts/fonts.h"
#include "tools/content/pictures/briefing.h"
#include "tools/content/pictures/font.h"
#include "tools/content/missions/missions.h"
#include "tools/content/text/game_texts.h"
#include "tools/content/models/models.h"
#include "tools/content/movie/intro.h"
#include "tools/content/core/pcx_writer.h"
#include "tools/content/pictures/landscape_pictures.h"
#include "tools/content/pictures/textures.h"
#include "tools/content/sound/effects.h"
#include "tools/content/music/songs.h"
#include "tools/content/shell/shell.h"
#include "tools/content/world/landscapes.h"
#include "tools/content/world/world.h"

#include <algorithm>
#include <filesystem>

#ifdef KWENDO_CONTENT_PACK
#include "tools/pack/pack_archive.h"
#endif

namespace content {

// Turns every backslash into a forward slash and prefixes the folder, so ("out", "GFX\\TITLE.PCX")
// gives "out/GFX/TITLE.PCX"; the name's case is kept.
std::string data_path(const std::string& outdir, const std::string& name) {
    std::string p = name;
    for (char& c : p)
        if (c == '\\') c = '/';
    return outdir + "/" + p;
}

// The steps run in a fixed order and the first failure returns 0 with `error` set. Files written
// before the failure stay in `outdir`, and `summary` keeps the counts reached so far.
int build_content(const std::string& outdir, BuildSummary& summary, std::string& error,
                  const BuildOptions& options) {
    // This one palette encodes every PCX below and is written as is to GFX\STARTUP.PAL.
    const Palette& pal = game_palette();
    // The missions first: a mistake in a mission file stops the build before
    // anything is written.
    auto types = make_object_types();
    std::vector<Mission> missions;
    // An empty option falls back to default_missions_dir().
    const std::string missions_dir =
        options.missions_dir.empty() ? default_missions_dir() : options.missions_dir;
    if (!load_missions(missions_dir, types, song_files(), missions, error)) return 0;

    // Holds the data names in write order. It is later the pack list, the list that mission
    // attract pictures are checked against, and the install file list.
    std::vector<std::string> written; // what the archive holds
    // Empty data counts as a failure, so a generator that returns nothing stops the build. Only
    // names that were really written reach `written`.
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
    // Only shell files whose names end in ".PCX" count as pictures; the other shell files are
    // written but not counted.
    for (const ShellFile& f : shell_files(pal, missions)) {
        if (!put(f.name, f.data)) return 0;
        if (f.name.ends_with(".PCX")) summary.pictures++;
    }
    TextureSet tex = make_textures();
    for (const auto& t : tex.textures) {
        if (!put(t.file, pcx_encode(t.img, pal))) return 0;
        summary.pictures++;
        // A texture with an alpha file writes a second PCX and counts as two pictures.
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
    // The summary takes its type count from `types` and its object count from the showcase map;
    // neither count is a written file.
    summary.types = static_cast<int>(types.size());
    MapData map = make_showcase(types);
    summary.objects = static_cast<int>(map.objects.size());
    // base_def needs the textures and models made above, so it must come after them.
    std::string base = base_def(tex, models, types), show = showcase_def(map);
    if (!put("DATA\\BASE.DEF", Bytes(base.begin(), base.end()))) return 0;
    if (!put("DATA\\SHOWCASE.DEF", Bytes(show.begin(), show.end()))) return 0;
    if (!put("DATA\\SHOWCASE.MAP", map_encode(map, types))) return 0;
    // The intro movie is rendered from the showcase map, so it must follow make_showcase.
    if (!put("MOVIES\\INTRO.FLC", intro_movie(map, tex, pal))) return 0;
    for (const auto& [name, data] : mission_files(missions, types))
        if (!put(name, data)) return 0;

    // The other landscapes: their pictures, definition files and showcases.
    for (const Landscape& l : landscapes()) {
        // A landscape with an empty definition file name is skipped whole: none of its pictures,
        // definitions or maps are written.
        if (l.def_file.empty()) continue;
        for (const auto& t : landscape_pictures(l.name).textures) {
            if (!put(t.file, pcx_encode(t.img, pal))) return 0;
            summary.pictures++;
        }
        const MapData show_map = landscape_showcase(l, types);
        const std::string def = landscape_def(l), show_def = landscape_showcase_def(l, show_map);
        if (!put(l.def_file, Bytes(def.begin(), def.end())) ||
            !put(l.showcase_def, Bytes(show_def.begin(), show_def.end())) ||
            !put(l.showcase_map, map_encode(show_map, types)))
            return 0;
    }

    // The two fonts, the briefing pictures and the start-up palette.
    BuiltFont main_font, small_font;
    // Both fonts must be built before the goal-line check and the texts, because those measure
    // with them.
    if (!build_main_font(main_font, error) || !build_small_font(small_font, error)) return 0;
    for (const BuiltFont* f : {&main_font, &small_font}) {
        if (!put(f->file, Bytes(f->text.begin(), f->text.end())) ||
            !put(f->picture_name, pcx_encode(f->picture, pal)) ||
            !put(f->space_name, pcx_encode(f->space, pal)))
            return 0;
        // Each font adds two pictures, its glyph sheet and its space cell; its text file is not
        // counted.
        summary.pictures += 2;
    }
    // Every briefing line of every language must fit the goal panel.
    for (const LanguageInfo& lang : languages())
        for (const MissionBriefing& b : mission_briefings(missions, lang.abbreviation))
            if (!check_goal_lines(small_font, std::string("data\\levels.") + lang.abbreviation +
                                                  " level " + std::to_string(b.level),
                                  b.lines, error))
                return 0;
    // The briefing pictures come after the goal-line check, so an overlong line stops the build
    // before any of them is written.
    std::vector<NamedPicture> briefings;
    if (!make_briefing_pictures(missions, briefings, error)) return 0;
    for (const NamedPicture& b : briefings) {
        if (!put(b.file, pcx_encode(b.img, pal))) return 0;
        summary.pictures++;
    }
    // The palette goes out as its raw 768 bytes, with no header.
    if (!put("GFX\\STARTUP.PAL", Bytes(pal.begin(), pal.end()))) return 0;

    // The attract mode: its title picture and the demo list.
    Image8 title;
    // title_picture fails only when stamp_text cannot read the bold outlines.
    if (!title_picture(title, error)) return 0;
    if (!put("GFX\\TITLE.PCX", pcx_encode(title, pal))) return 0;
    summary.pictures++;
    const std::string demos = demo_list_text(missions);
    if (!put("DATA\\DEMOS.TXT", Bytes(demos.begin(), demos.end()))) return 0;

    // Languages, menus and messages, and DATA\TEXTS.TXT assembled from the
    // sections each part contributes (add a part's vector to texts_parts).
    std::vector<TextFile> text_files;
    std::vector<TextSection> game_sections;
    // The game texts are measured with the main font. This fills both the standalone text files
    // and the sections merged into TEXTS.TXT.
    if (!make_game_texts(main_font, missions, text_files, game_sections, error)) return 0;
    for (const TextFile& t : text_files)
        if (!put(t.name, Bytes(t.text.begin(), t.text.end()))) return 0;
    // The parts are passed game sections first, then the shell's sections.
    const std::vector<std::vector<TextSection>> texts_parts = {game_sections, shell_text_sections()};
    std::string texts;
    if (!assemble_texts_txt(texts_parts, texts, error)) return 0;
    if (!put("DATA\\TEXTS.TXT", Bytes(texts.begin(), texts.end()))) return 0;
    for (const auto& e : make_effects())
        if (!put(e.file, wav_encode(e.samples, kEffectRate))) return 0;
    for (const auto& m : make_songs())
        if (!put(m.file, s3m_encode(m.song))) return 0;
    // A picture the attract list shows after a mission's demo must be one
    // the builder wrote.
    for (const Mission& m : missions)
        if (!m.attract_picture.empty() &&
            std::find(written.begin(), written.end(), m.attract_picture) == written.end()) {
            // This check runs after every writer, so `written` is complete. Names are compared as
            // exact strings, so case and backslashes must match what the builder wrote.
            error = m.source + ": [attract] picture_after names " + m.attract_picture +
                    ", which the builder does not write";
            return 0;
        }

    // The demos are not generated here. Each one must already exist as a regular file, and it is
    // only added to `written` so that it is packed and listed. The error_code overload reports a
    // missing file as false instead of throwing.
    if (options.pack_demos)
        for (const std::string& name : attract_demo_files(missions)) {
            // Only keeps is_regular_file from throwing; its value is not read.
            std::error_code ec;
            if (!std::filesystem::is_regular_file(data_path(outdir, name), ec)) {
                error = "the demo " + data_path(outdir, name) + " has not been recorded";
                return 0;
            }
            written.push_back(name);
        }

#ifdef KWENDO_CONTENT_PACK
    // The archive holds exactly the files written above (and the recorded
    // demos when asked): whatever else lies in the folder (settings, logs,
    // snapshots of a game run) stays out of it.
    std::error_code ec;
    // The archive is first packed to a sibling path outside `outdir` ("out" gives
    // "out.RESOURCE.DAT.tmp"). An earlier RESOURCE.DAT is replaced only once packing has
    // succeeded.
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
    // RESOURCE.DAT is added after packing, so it appears in the install list but is never packed
    // into itself.
    written.push_back("RESOURCE.DAT");
#endif
    // The install list is written whether or not an archive was packed. It holds one forward-slash
    // name per line in write order, e.g. "GFX/PALETTE.PCX\n" first.
    if (!options.install_dir.empty()) {
        std::string list;
        for (std::string name : written) {
            for (char& c : name)
                if (c == '\\') c = '/';
            list += name + "\n";
        }
        std::vector<InstallFile> files = install_files(pal);
        // The file list becomes one more install file under kDataFileList, written after
        // install_files' own entries.
        files.push_back({kDataFileList, Bytes(list.begin(), list.end())});
        for (const InstallFile& f : files)
            if (f.data.empty() || !write_file(options.install_dir + "/" + f.path, f.data)) {
                error = "cannot write " + options.install_dir + "/" + f.path;
                return 0;
            }
    }
    return 1;
}

} // namespace content
