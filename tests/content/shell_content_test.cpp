// The shell's data from the content builder: the Application keys, the splash
// and about box sections of each language, the pictures and the manuals.
#include "tools/content/shell/shell.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace content;

namespace {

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
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
        ++n;
    return n;
}

TEST(ShellContent, SectionsForEveryLanguageMergeWithoutClashes) {
    std::vector<TextSection> all;
    std::string error;
    ASSERT_EQ(merge_sections(all, shell_text_sections(), error), 1) << error;
    auto app = keys_of(all, "Application");
    for (const char* k : {"Class", "Title", "Version", "HLPFile", "StartSplash"})
        EXPECT_FALSE(app[k].empty()) << k;
    EXPECT_LE(app["Class"].size(), 30u); // read with a limit of 30
    EXPECT_LE(app["Title"].size(), 30u);
    Image8 splash = splash_picture();
    for (const LanguageInfo& l : languages()) {
        SCOPED_TRACE(l.abbreviation);
        auto sp = keys_of(all, app["StartSplash"] + "_" + l.abbreviation);
        EXPECT_EQ(sp["Bitmap"], "GFX\\SPLASH.PCX");
        EXPECT_FALSE(sp["Text"].empty());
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
    std::map<std::string, Bytes> files;
    for (ShellFile& f : shell_files(game_palette()))
        files[f.name] = f.data;
    for (const LanguageInfo& l : languages()) {
        std::string name = std::string("HELP\\KWENDO_") + l.abbreviation + ".HTM";
        ASSERT_TRUE(files.count(name)) << name;
        std::string html(files[name].begin(), files[name].end());
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
        EXPECT_NE(html.find("F4"), std::string::npos);
        if (std::string(l.abbreviation) != "ENG") {
            EXPECT_NE(html, help_manual("ENG")) << name;
        }
    }
    EXPECT_TRUE(files.count("HELP\\KWENDO.HTM"));
    // The pictures read back with an independent reader.
    if (kwtest::run("command -v identify >/dev/null 2>&1 && echo y") != "y\n")
        GTEST_SKIP() << "ImageMagick missing";
    auto dir = std::filesystem::temp_directory_path() / ("kwendo-shellc-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    struct {
        const char* name;
        const char* size;
    } pics[] = {{"GFX\\SPLASH.PCX", "320x240"}, {"GFX\\KWENDO.PCX", "32x32"}};
    for (auto p : pics) {
        auto path = dir / "p.pcx";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(files[p.name].data()),
                   static_cast<std::streamsize>(files[p.name].size()));
        EXPECT_EQ(kwtest::run("identify -format %wx%h " + path.string() + " 2>/dev/null"), p.size)
            << p.name;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
