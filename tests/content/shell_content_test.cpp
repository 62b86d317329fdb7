// The shell's data from the content builder: the Application keys, the splash
// and about box sections of each language, the pictures and the manuals.
#include "tools/content/shell/shell.h"
#include "tools/content/shell/help_internal.h"

#include "tools/content/missions/missions.h"
#include "tools/content/models/model_picture.h"
#include "tools/content/models/models.h"
#include "tools/content/music/songs.h"
#include "tools/content/world/world.h"

#include "shipped_missions.h"
#include "test_command.h"

#include <png.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <map>
#include <set>

using namespace content;

namespace {


// Merges the keys of every section with this name into one map, a later section overwriting an
// earlier one's value for the same key. A name with no section gives an empty map, so the callers'
// operator[] on it yields empty strings.
std::map<std::string, std::string> keys_of(const std::vector<TextSection>& all,
                                           const std::string& name) {
    std::map<std::string, std::string> out;
    for (const TextSection& s : all)
        if (s.name == name)
            for (const auto& kv : s.keys)
                out[kv.first] = kv.second;
    return out;
}

int count(const std::string& s, const std::string& what) {
    int n = 0;
    // The next search starts one past the last match, so overlapping matches count: "%%d" holds
    // "%" twice.
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
        ++n;
    return n;
}

// Tags of an HTML page, checked for nesting: every element but the void ones
// is closed, in order. Returns the first fault, empty when there is none.
std::string nesting_fault(const std::string& html) {
    // Void elements are never pushed, so they need no closing tag.
    static const std::set<std::string> kVoid = {"meta", "img", "br", "hr", "link", "input"};
    std::vector<std::string> open;
    for (size_t p = html.find('<'); p != std::string::npos; p = html.find('<', p + 1)) {
        const size_t end = html.find('>', p);
        if (end == std::string::npos) return "unterminated tag at " + std::to_string(p);
        const std::string tag = html.substr(p + 1, end - p - 1);
        // Skips comments and doctypes, which start with '!', and an empty "<>".
        if (tag.empty() || tag[0] == '!') continue;
        const bool closing = tag[0] == '/';
        const size_t from = closing ? 1 : 0;
        // The name ends at the first space or newline, so attributes are dropped; with neither, it
        // runs to the '>'.
        const std::string name = tag.substr(from, tag.find_first_of(" \n", from) - from);
        if (!closing) {
            if (!kVoid.count(name)) open.push_back(name);
        } else if (open.empty() || open.back() != name) {
            // For "<p><b></p>" this returns "</p> closes <b>"; a closing tag with nothing open
            // names an empty element.
            return "</" + name + "> closes <" + (open.empty() ? "" : open.back()) + ">";
        } else {
            open.pop_back();
        }
    }
    // Only the innermost element left open is reported.
    return open.empty() ? "" : "<" + open.back() + "> never closed";
}

// Values of an attribute over the page, in order.
std::vector<std::string> attributes(const std::string& html, const std::string& name) {
    std::vector<std::string> out;
    // The leading space keeps " src=" from matching inside "data-src=". Only double-quoted values
    // are found; a value with no closing quote runs to the end of the page.
    const std::string key = " " + name + "=\"";
    for (size_t p = html.find(key); p != std::string::npos; p = html.find(key, p + 1)) {
        const size_t from = p + key.size();
        out.push_back(html.substr(from, html.find('"', from) - from));
    }
    return out;
}

// A PNG read back as 8-bit RGBA, w by h, with ok false when reading failed.
struct Decoded {
    bool ok = false;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
};

// Reads with libpng's simplified API. The header is read first, then the output format is set to
// RGBA so libpng converts any stored format.
Decoded decode_png(const Bytes& data) {
    Decoded d;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // A header that does not read leaves ok false and rgba empty.
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return d;
    image.format = PNG_FORMAT_RGBA;
    // Sized after the format is set, so it counts four bytes per pixel.
    d.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows.
    d.ok = png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr) != 0;
    d.w = static_cast<int>(image.width);
    d.h = static_cast<int>(image.height);
    png_image_free(&image);
    return d;
}

// Some pixels shown, and not all of one colour.
bool shows_something(const Decoded& d) {
    std::set<uint32_t> colours;
    int shown = 0;
    // Fully transparent pixels are neither counted nor coloured; the i + 3 bound stops before a
    // partial trailing pixel.
    for (size_t i = 0; i + 3 < d.rgba.size(); i += 4) {
        if (d.rgba[i + 3] == 0) continue;
        ++shown;
        colours.insert(static_cast<uint32_t>(d.rgba[i] << 16 | d.rgba[i + 1] << 8 | d.rgba[i + 2]));
    }
    // Needs at least 20 visible pixels and at least two distinct RGB values.
    return shown >= 20 && colours.size() >= 2;
}

TEST(ShellContent, SectionsForEveryLanguageMergeWithoutClashes) {
    std::vector<TextSection> all;
    std::string error;
    // merge_sections returns 1 on success and leaves its reason in error otherwise.
    ASSERT_EQ(merge_sections(all, shell_text_sections(), error), 1) << error;
    auto app = keys_of(all, "Application");
    for (const char* k : {"Class", "Title", "Version", "HLPFile", "StartSplash"})
        EXPECT_FALSE(app[k].empty()) << k;
    EXPECT_LE(app["Class"].size(), 30u); // read with a limit of 30
    EXPECT_LE(app["Title"].size(), 30u);
    Image8 splash = splash_picture();
    for (const LanguageInfo& l : languages()) {
        SCOPED_TRACE(l.abbreviation);
        // The splash section's name is the StartSplash value joined by "_" to the language
        // abbreviation.
        auto sp = keys_of(all, app["StartSplash"] + "_" + l.abbreviation);
        EXPECT_EQ(sp["Bitmap"], "GFX\\SPLASH.PCX");
        EXPECT_FALSE(sp["Text"].empty());
        // std::stoi throws on an empty or non-numeric value, which fails the test as an exception.
        int x = std::stoi(sp["PosX"]), y = std::stoi(sp["PosY"]);
        EXPECT_TRUE(x >= 0 && x < splash.w && y >= 0 && y < splash.h);
        for (const char* c : {"ColorR", "ColorG", "ColorB"}) {
            int v = std::stoi(sp[c]);
            EXPECT_TRUE(v >= 0 && v <= 255) << c;
        }
        auto about = keys_of(all, std::string("AboutBox_") + l.abbreviation);
        // The title takes the application title once, the memory line one number.
        EXPECT_EQ(count(about["Title"], "%"), 1);
        EXPECT_EQ(count(about["Title"], "%s"), 1);
        EXPECT_EQ(count(about["Memory"], "%"), 1);
        EXPECT_EQ(count(about["Memory"], "%d"), 1);
        for (const char* k : {"Copyright1", "Copyright2", "Reserved", "License"}) {
            EXPECT_FALSE(about[k].empty()) << k;
            EXPECT_LE(about[k].size(), 79u) << k; // read with a limit of 80
        }
    }
}

TEST(ShellContent, PicturesAndManualsAreWrittenForEveryLanguage) {
    const std::vector<Mission> missions = shipped_missions();
    std::map<std::string, Bytes> files;
    // Files are keyed by name; a later file with a duplicate name replaces the earlier one.
    for (ShellFile& f : shell_files(game_palette(), missions))
        files[f.name] = f.data;
    for (const LanguageInfo& l : languages()) {
        std::string name = std::string("HELP\\KWENDO_") + l.abbreviation + ".HTM";
        ASSERT_TRUE(files.count(name)) << name;
        std::string html(files[name].begin(), files[name].end());
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
        EXPECT_NE(html.find("F4"), std::string::npos);
        // Each other language's manual must differ from the English one built from the same
        // missions.
        if (std::string(l.abbreviation) != "ENG") {
            EXPECT_NE(html, help_manual("ENG", missions)) << name;
        }
        // How the arrows move the character, with a picture for each kind
        // of mission (every picture is checked in the test below).
        for (const char* move : {help::kMoveFollowing, help::kMoveFixed})
            EXPECT_NE(html.find(std::string("src=\"PICS/") + move + ".PNG\""), std::string::npos) << name;
    }
    EXPECT_TRUE(files.count("HELP\\KWENDO.HTM"));
    ASSERT_TRUE(files.count(help_picture_file("WOLF")));
    // The pictures read back with an independent reader.
    if (kwtest::run("command -v identify >/dev/null 2>&1 && echo y") != "y\n")
        GTEST_SKIP() << "ImageMagick missing";
    // The process id keeps concurrent runs from sharing the directory.
    auto dir = std::filesystem::temp_directory_path() / ("kwendo-shellc-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    struct {
        const char* name;
        const char* size;
    } pics[] = {{"GFX\\SPLASH.PCX", "320x240"}, {"GFX\\KWENDO.PCX", "32x32"}};
    for (auto p : pics) {
        // One path serves both pictures; each write truncates the previous file.
        auto path = dir / "p.pcx";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(files[p.name].data()),
                   static_cast<std::streamsize>(files[p.name].size()));
        // identify prints "WxH" with no newline, so the output must equal the size string exactly.
        EXPECT_EQ(kwtest::run("identify -format %wx%h " + path.string() + " 2>/dev/null"), p.size)
            << p.name;
    }
    std::filesystem::remove_all(dir);
}

// Each language's guide: well nested, every object type of the world under an
// entry written for it, every picture it shows written beside it as a PNG of
// something, and every mission of the Missions menu listed.
TEST(ShellContent, GuideCoversTheWorldInEveryLanguage) {
    const std::vector<Mission> shipped = shipped_missions();
    std::map<std::string, Bytes> files;
    for (ShellFile& f : shell_files(game_palette(), shipped))
        files[f.name] = f.data;
    const auto types = make_object_types();
    EXPECT_EQ(help_types_without_text(types), std::vector<int>{});
    size_t missions = 0;
    for (const Mission& m : shipped)
        if (m.plan.level < 29) ++missions;
    std::set<std::string> checked;
    for (const LanguageInfo& l : languages()) {
        SCOPED_TRACE(l.abbreviation);
        const Bytes& b = files[std::string("HELP\\KWENDO_") + l.abbreviation + ".HTM"];
        const std::string html(b.begin(), b.end());
        EXPECT_EQ(nesting_fault(html), "");
        std::set<int> listed;
        for (const std::string& list : attributes(html, "data-types")) {
            size_t p = 0;
            // Reads a space-separated list of numbers: "3 12 40" gives 3 at p 0, 12 at p 2, 40 at
            // p 5, then find returns npos and p jumps to the end.
            while (p < list.size()) {
                listed.insert(std::stoi(list.substr(p)));
                p = list.find(' ', p);
                p = p == std::string::npos ? list.size() : p + 1;
            }
        }
        for (const auto& [n, type] : types)
            EXPECT_TRUE(listed.count(n)) << "type " << n << " (" << type.comment << ")";
        const std::vector<std::string> pictures = attributes(html, "src");
        // At least one picture for every two object types.
        EXPECT_GE(pictures.size(), types.size() / 2);
        for (const std::string& src : pictures) {
            // rfind from position 0 is a starts-with test.
            ASSERT_EQ(src.rfind("PICS/", 0), 0u) << src;
            // "PICS/WOLF.PNG" becomes "HELP\\PICS\\WOLF.PNG"; only the leading "PICS/" is
            // rewritten.
            const std::string name = "HELP\\PICS\\" + src.substr(5);
            ASSERT_TRUE(files.count(name)) << src;
            // The set is shared across languages, so a picture used by several manuals is decoded
            // once.
            if (!checked.insert(name).second) continue;
            const Decoded d = decode_png(files[name]);
            ASSERT_TRUE(d.ok) << src;
            EXPECT_TRUE(shows_something(d)) << src;
        }
        EXPECT_EQ(attributes(html, "value").size(), missions);
    }
}

TEST(ShellContent, ModelPictureFitsTheModelIntoItsSquare) {
    // Takes the first model named WOLF; with none, the empty ModelFile fails the next assertion.
    const ModelFile wolf = [] {
        for (ModelFile& m : make_models())
            if (m.name == "WOLF") return m;
        return ModelFile{};
    }();
    ASSERT_FALSE(wolf.mdl.frames.empty());
    const RgbaPicture pic = model_picture(wolf.mdl, game_palette(), 64, 0);
    ASSERT_EQ(pic.w, 64);
    ASSERT_EQ(pic.rgba.size(), 64u * 64 * 4);
    // The model reaches near two opposite borders and leaves the corners clear.
    int x0 = 64, x1 = -1, y0 = 64, y1 = -1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (pic.rgba[(static_cast<size_t>(y) * 64 + x) * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    // On at least one axis the box spans from 5 or less to 58 or more, within six pixels of each
    // border of 0..63.
    EXPECT_TRUE((x0 <= 5 && x1 >= 58) || (y0 <= 5 && y1 >= 58)) << x0 << " " << x1 << " " << y0 << " " << y1;
    // Nothing touches the left or top edge; rgba[3] is the alpha of the top-left corner.
    EXPECT_GT(x0, 0);
    EXPECT_GT(y0, 0);
    EXPECT_EQ(pic.rgba[3], 0);
    // No such frame, no skin: nothing drawn.
    EXPECT_TRUE(model_picture(wolf.mdl, game_palette(), 64, wolf.mdl.frames.size()).rgba.empty());
    MdlModel bare = wolf.mdl;
    bare.skins.clear();
    // With the skins cleared, the picture comes back empty.
    EXPECT_TRUE(model_picture(bare, game_palette(), 64, 0).rgba.empty());
}

} // namespace
