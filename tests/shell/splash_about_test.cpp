// The splash screen, the about box's texts and the help manual's address.
#include "shell/shell_fixture.h"

#include "gui2d/wt_bit.h"
#include "shell/wt_about.h"
#include "shell/wt_lng.h"
#include "shell/wt_splash.h"

#include <climits>
#include <cstdlib>
#include <fstream>

namespace {

// Parent folders are created first because paths such as DATA/TEXTS.TXT and HELP/KWENDO.HTM sit in
// subfolders of the test's directory, which a plain ofstream would not create.
void write(const std::string& path, const std::string& text) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A 40 x 30 picture of palette index 7 (red 200, green 100, blue 50).
void write_picture(const char* path) {
    std::filesystem::create_directories("GFX");
    wt_bitmap b{};
    wt_rect r{0, 0, 40, 30};
    ASSERT_EQ(wt_bit_create(&b, &r), 1);
    wt_bit_fill(&b, nullptr, 7);
    // Static and zero-filled, so every palette entry is black except index 7, whose red, green and
    // blue bytes start at 7 * 3 = 21.
    static unsigned char pal[768];
    pal[21] = 200;
    pal[22] = 100;
    pal[23] = 50;
    b.palette = pal;
    ASSERT_EQ(wt_bit_save(&b, path, nullptr, WT_BIT_TO_BITMAP), 1);
    // The palette points at the static array, so it is detached before the bitmap is freed.
    b.palette = nullptr;
    wt_bit_free(&b);
}

class Shell : public ShellWindow {
  protected:
    void before_open() override {
        write("lang.txt", "[Languages]\r\nNbLanguages=2\r\nMultiLanguages=1\r\nDefault=1\r\n"
                          "Included_01=1\r\nLanguage_01=E\r\nIncluded_02=1\r\nLanguage_02=F\r\n"
                          "[E]\r\nName=English\r\nAbbreviation=ENG\r\nNumber=1\r\n"
                          "[F]\r\nName=French\r\nAbbreviation=FRA\r\nNumber=2\r\n");
        // The set stays referenced by cfg.languages while the window lives, so TearDown frees it
        // only after the base teardown has closed the window.
        set = wt_lng_load("lang.txt");
        cfg.languages = set;
        // The Splash and AboutBox sections are read per case: ENG is complete, FRA has only a
        // picture, NONE has only text, LOST names a picture that is never written, and ODD holds
        // stray percent signs. ColorB=300 checks the clamp.
        write("DATA/TEXTS.TXT",
              "[Application]\r\nTitle=Kwendo\r\nVersion=Version 1.0\r\nHLPFile=HELP\\KWENDO.HTM\r\n"
              "[Splash_ENG]\r\nBitmap=GFX\\SPLASH.PCX\r\nText=Loading...\r\nPosX=3\r\nPosY=4\r\n"
              "ColorR=255\r\nColorG=128\r\nColorB=300\r\n"
              "[Splash_FRA]\r\nBitmap=GFX\\SPLASH.PCX\r\n"
              "[Splash_NONE]\r\nText=no picture\r\n"
              "[Splash_LOST]\r\nBitmap=GFX\\LOST.PCX\r\n"
              "[AboutBox_ENG]\r\nTitle=About %s\r\nMemory=Memory in use: %d bytes\r\n"
              "Copyright1=c1\r\nCopyright2=c2\r\nReserved=r\r\nLicense=l\r\n"
              "[AboutBox_ODD]\r\nTitle=100%% of %s, %s, %n%x\r\nMemory=%s %ld %d%%\r\n");
        wt_about_set_texts("DATA\\TEXTS.TXT");
    }
    void TearDown() override {
        // The splash and the URL opener are undone before the base teardown, so no test leaves
        // them behind for the next one.
        wt_splash_close();
        plat_set_url_opener(nullptr);
        ShellWindow::TearDown();
        wt_lng_free(set);
    }
    wt_language_set* set = nullptr;
};

TEST_F(Shell, SplashShowsThePictureCentredUntilTheMainWindowAppears) {
    write_picture("GFX/SPLASH.PCX");
    // The main window is hidden first so the test can see that closing the splash shows it again.
    plat_window_show(cfg.window, 0);
    ASSERT_EQ(wt_splash_open("DATA\\TEXTS.TXT", "Splash_ENG", &cfg), 1);
    plat_hwnd s = wt_splash_window();
    ASSERT_NE(s, 0u);
    int x, y, w, h;
    plat_window_client_rect(s, &x, &y, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    // Centred on the whole desktop rather than its work area: (1280 - 40) / 2 = 620 and (1024 -
    // 30) / 2 = 497.
    EXPECT_EQ(x, (1280 - 40) / 2);
    EXPECT_EQ(y, (1024 - 30) / 2);
    EXPECT_EQ(plat_window_visible(s), 1);
    // While the splash is up, message boxes take it as their owner.
    EXPECT_EQ(wt_wnd_box_owner(), s);
    int tx, ty;
    unsigned colour;
    EXPECT_STREQ(wt_splash_text(&tx, &ty, &colour), "Loading...");
    EXPECT_EQ(tx, 3);
    EXPECT_EQ(ty, 4);
    // Red sits in the low byte; ColorB=300 ends up as 255.
    EXPECT_EQ(colour, 255u | 128u << 8 | 255u << 16); // components kept within 0..255

    wt_splash_close();
    EXPECT_EQ(plat_window_exists(s), 0);
    EXPECT_EQ(wt_splash_window(), 0u);
    EXPECT_EQ(plat_window_visible(cfg.window), 1);
    EXPECT_EQ(wt_wnd_box_owner(), cfg.window);
}

TEST_F(Shell, SplashWithoutTextOrPictureIsLeftOut) {
    write_picture("GFX/SPLASH.PCX");
    ASSERT_EQ(wt_splash_open("DATA\\TEXTS.TXT", "Splash_FRA", &cfg), 1);
    // Splash_FRA has a Bitmap but no Text, and null out-pointers are accepted.
    EXPECT_STREQ(wt_splash_text(nullptr, nullptr, nullptr), "");
    // A second splash replaces the first.
    plat_hwnd first = wt_splash_window();
    ASSERT_EQ(wt_splash_open("DATA\\TEXTS.TXT", "Splash_FRA", &cfg), 1);
    EXPECT_EQ(plat_window_exists(first), 0);
    // The picture-less, missing-picture and unknown sections all fail, and a failed open also
    // leaves no splash from the earlier successful one.
    for (const char* section : {"Splash_NONE", "Splash_LOST", "Splash_XYZ"}) {
        SCOPED_TRACE(section);
        EXPECT_EQ(wt_splash_open("DATA\\TEXTS.TXT", section, &cfg), 0);
        EXPECT_EQ(wt_splash_window(), 0u);
    }
}

TEST_F(Shell, AboutBoxFillsOnlyItsTwoPlaceholders) {
    wt_about_texts t;
    // 123456 is the number placed into the Memory line.
    wt_about_compose("DATA\\TEXTS.TXT", "ENG", 123456, &t);
    EXPECT_STREQ(t.caption, "About Kwendo");
    EXPECT_STREQ(t.title, "Kwendo");
    EXPECT_STREQ(t.version, "Version 1.0");
    EXPECT_STREQ(t.memory, "Memory in use: 123456 bytes");
    EXPECT_STREQ(t.copyright1, "c1");
    EXPECT_STREQ(t.copyright2, "c2");
    EXPECT_STREQ(t.reserved, "r");
    EXPECT_STREQ(t.license, "l");
    // Texts are never formats: other % signs stay as written.
    wt_about_compose("DATA\\TEXTS.TXT", "ODD", 7, &t);
    // Only one placeholder per text is filled and %% becomes a single %: the caption gets the
    // title in its first %s, and the memory line gets 7 in its %ld while its later %d is kept.
    EXPECT_STREQ(t.caption, "100% of Kwendo, %s, %n%x");
    EXPECT_STREQ(t.memory, "%s 7 %d%");
    // A language without its section: empty caption and lines.
    wt_about_compose("DATA\\TEXTS.TXT", "FRA", 7, &t);
    EXPECT_STREQ(t.caption, "");
    EXPECT_STREQ(t.memory, "");
    // The title comes from [Application], so it survives a missing AboutBox section.
    EXPECT_STREQ(t.title, "Kwendo");
}

std::vector<std::string> g_opened;
int g_fullscreen_at_open = -1;
int record_url(const char* url) {
    g_opened.push_back(url);
    // Records the full-screen state at the moment the browser is asked to open.
    g_fullscreen_at_open = wt_dsp_fullscreen();
    return 1;
}

TEST_F(Shell, HelpOpensTheCurrentLanguagesManualByItsAddress) {
    write("HELP/KWENDO.HTM", "base");
    write("HELP/KWENDO_FRA.HTM", "fr");
    write("HELP/KWENDO_ENG.HTM", "en");
    char cwd[PATH_MAX];
    ASSERT_TRUE(realpath(".", cwd));
    g_opened.clear();
    plat_set_url_opener(record_url);
    wt_wnd_set_help(nullptr, nullptr); // the shell's own help
    send(WM_COMMAND, 50002);           // full screen
    ASSERT_EQ(wt_dsp_fullscreen(), 1);
    send(WM_KEYDOWN, VK_F1);
    ASSERT_EQ(g_opened.size(), 1u);
    // The default language (Default=1 → Language_01=E → ENG) adds _ENG before the extension of
    // HELP\KWENDO.HTM.
    EXPECT_EQ(g_opened[0], std::string("file://") + cwd + "/HELP/KWENDO_ENG.HTM");
    EXPECT_EQ(g_fullscreen_at_open, 0); // the window came back first
    EXPECT_EQ(active, 0);               // the browser has the user now

    send(WM_COMMAND, 50301); // French
    // Without KWENDO_FRA.HTM the address falls back to the unsuffixed manual.
    std::filesystem::remove("HELP/KWENDO_FRA.HTM");
    char url[1024];
    ASSERT_EQ(wt_help_address(url, sizeof url), 1);
    EXPECT_EQ(std::string(url), std::string("file://") + cwd + "/HELP/KWENDO.HTM");
    // Nothing to open: the window is active again.
    std::filesystem::remove("HELP/KWENDO.HTM");
    // The window is made active first, so the test can check that a failed open leaves it active.
    send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_EQ(wt_help_open(), 0);
    EXPECT_EQ(active, 1);
}

TEST_F(Shell, HelpAddressEscapesCharactersOutsideAPlainPath) {
    write("HELP/KWENDO_ENG.HTM", "en");
    std::filesystem::create_directories("a b#c");
    std::filesystem::rename("HELP", "a b#c/HELP");
    // The texts file is rewritten after opening, so wt_help_address reads HLPFile again on each
    // call.
    write("DATA/TEXTS.TXT", "[Application]\r\nHLPFile=a b#c\\HELP\\KWENDO.HTM\r\n");
    char url[1024];
    ASSERT_EQ(wt_help_address(url, sizeof url), 1);
    // The space becomes %20 and # becomes %23.
    EXPECT_NE(std::string(url).find("/a%20b%23c/HELP/KWENDO_ENG.HTM"), std::string::npos) << url;
}

} // namespace
