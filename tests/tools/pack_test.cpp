// kwendo-pack: archives written from a folder read back identically through the
// file layer under any letter case; listing, extraction, determinism.
#include "toolkit/wt_archive.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"
#include "tools/pack/pack_archive.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the parent folders first, so nested names like data2/Deep/Model.mdl can be written.
void write_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Changes every character to upper or lower case with toupper or tolower, making the case variants
// under which names are looked up.
std::string flip_case(std::string s, bool upper) {
    for (char& c : s)
        c = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
    return s;
}

class PackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fixed seed gives the same file contents on every run.
        std::mt19937 rng(7);
        // Files of assorted sizes, the empty one included, in nested folders.
        const std::pair<const char*, size_t> files[] = {
            {"Empty.bin", 0},
            {"one.txt", 1},
            {"Data/Texts.txt", 255},
            {"data2/Deep/Model.mdl", 4099},
            {"gfx/Big Picture.pcx", 70000},
        };
        // Each file goes under src on disk and into files_ under its slash-separated name, as the
        // expected contents.
        for (auto [name, size] : files) {
            std::string bytes(size, '\0');
            for (char& c : bytes)
                c = static_cast<char>(rng());
            write_file(fs::path("src") / name, bytes);
            files_[name] = bytes;
        }
    }
    void TearDown() override {
        // The file layer is shut down only if start brought it up.
        if (started_) wt_io_file_deinit();
    }
    // Starts the error, list, memory and string layers on the shared alert counter, then the file
    // layer over the given archive; any wt_io call below needs this first.
    void start(const char* archive) {
        wt_error_init(&alerts_);
        wt_list_init(&alerts_);
        wt_mem_init(&alerts_);
        wt_string_init(&alerts_);
        config_ = WT_IO_CONFIG{0, archive, nullptr};
        ASSERT_EQ(wt_io_file_init(&config_), 1);
        started_ = true;
    }
    int alerts_ = 0;
    WT_IO_CONFIG config_{};
    bool started_ = false;
    std::map<std::string, std::string> files_;
    kwtest::TempDir dir_{"pack"};
};

} // namespace

TEST_F(PackTest, RoundTripThroughTheFileLayer) {
    ASSERT_EQ(kw_pack_create("RESOURCE.DAT", "src"), 1);
    start("RESOURCE.DAT");
    ASSERT_EQ(wt_io_toc_count(), static_cast<int>(files_.size()));
    // Sorted by name, each with its own scramble byte.
    EXPECT_STREQ(wt_io_toc_entry(0)->first, "DATA2\\DEEP\\MODEL.MDL");
    EXPECT_STREQ(wt_io_toc_entry(1)->first, "DATA\\TEXTS.TXT");
    EXPECT_STREQ(wt_io_toc_entry(1)->second, "DATA\\TEXTS.TXT");
    // Each name must be strictly greater than the one before, so the table is sorted and has no
    // duplicate.
    for (int i = 1; i < wt_io_toc_count(); ++i)
        EXPECT_LT(std::string(wt_io_toc_entry(i - 1)->first), wt_io_toc_entry(i)->first);
    EXPECT_NE(wt_io_toc_entry(0)->scramble, wt_io_toc_entry(1)->scramble);
    fs::remove_all("src"); // nothing may come from the disk

    std::mt19937 rng(11);
    for (const auto& [name, bytes] : files_) {
        // Every name is asked for upper-case, lower-case and as written, each time with
        // backslashes in place of slashes.
        for (const std::string& asked : {flip_case(name, true), flip_case(name, false), name}) {
            std::string backslashed = asked;
            std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
            SCOPED_TRACE(backslashed);
            WT_FILE* f = wt_io_fopen(backslashed.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            EXPECT_GT(f->member, 0);

            // The buffer is 10 bytes larger than the member, so the read must stop at the member's
            // end and return its size.
            std::string got(bytes.size() + 10, '\0');
            EXPECT_EQ(wt_io_fread(got.data(), 1, got.size(), f), bytes.size());
            got.resize(bytes.size());
            EXPECT_EQ(got, bytes);
            EXPECT_EQ(wt_io_feof(f), 16);

            wt_io_rewind(f);
            std::string by_char;
            // fgetc gives -1 at the end, which ends this loop.
            for (int c; (c = wt_io_fgetc(f)) != -1;)
                by_char += static_cast<char>(c);
            EXPECT_EQ(by_char, bytes);

            EXPECT_EQ(wt_io_fseek(f, 0, SEEK_END), 0);
            EXPECT_EQ(wt_io_ftell(f), static_cast<long>(bytes.size()));
            // The bound on k gives 20 random seeks; the empty file is skipped, since rng() % 0
            // would divide by zero.
            for (int k = 0; k < 20 && !bytes.empty(); ++k) {
                const long at = static_cast<long>(rng() % bytes.size());
                ASSERT_EQ(wt_io_fseek(f, at, SEEK_SET), 0);
                EXPECT_EQ(wt_io_ftell(f), at);
                // fgetc returns the byte as 0 to 255, so the expected char is made unsigned first.
                EXPECT_EQ(wt_io_fgetc(f), static_cast<unsigned char>(bytes[at]));
                EXPECT_EQ(wt_io_ftell(f), at + 1);
            }
            EXPECT_EQ(wt_io_fclose(f), 0);
        }
    }
}

TEST_F(PackTest, OutputDependsOnTheFilesOnly) {
    ASSERT_EQ(kw_pack_create("a.dat", "src"), 1);
    ASSERT_EQ(kw_pack_create("b.dat", "src"), 1);
    // Two runs over the same folder must give identical archives.
    EXPECT_EQ(read_file("a.dat"), read_file("b.dat"));
    // An archive written inside the folder does not pack itself.
    ASSERT_EQ(kw_pack_create("src/self.dat", "src"), 1);
    // On this second run self.dat already lies in src, yet the result still equals a.dat, so the
    // archive leaves itself out.
    ASSERT_EQ(kw_pack_create("src/self.dat", "src"), 1);
    EXPECT_EQ(read_file("src/self.dat"), read_file("a.dat"));
    fs::create_directory("none");
    // An empty folder gives a valid archive with no entries, while a missing folder makes creation
    // return 0.
    ASSERT_EQ(kw_pack_create("empty.dat", "none"), 1);
    start("empty.dat");
    EXPECT_EQ(wt_io_toc_count(), 0);
    EXPECT_EQ(kw_pack_create("x.dat", "missing-folder"), 0);
}

TEST_F(PackTest, CommandLineListAndExtract) {
    const std::string tool = KWENDO_BINARY_DIR "/bin/kwendo-pack";
    if (!fs::exists(tool)) GTEST_SKIP() << "kwendo-pack not built";
    ASSERT_EQ(std::system((tool + " create r.dat src").c_str()), 0);
    ASSERT_EQ(std::system((tool + " list r.dat > list.txt").c_str()), 0);
    // Each listed line holds both names and the size, separated by tabs; the leading newline means
    // a line before it.
    EXPECT_NE(read_file("list.txt").find("\nDATA\\TEXTS.TXT\tDATA\\TEXTS.TXT\t255\n"),
              std::string::npos);
    ASSERT_EQ(std::system((tool + " extract r.dat out").c_str()), 0);
    for (const auto& [name, bytes] : files_)
        EXPECT_EQ(read_file(fs::path("out") / flip_case(name, true)), bytes) << name;
    // Listing a file that is not an archive fails, and so does an unknown command.
    EXPECT_NE(std::system((tool + " list src/one.txt 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((tool + " bogus 2>/dev/null").c_str()), 0);
}

TEST_F(PackTest, ExtractSkipsNamesThatLeaveTheFolder) {
    // Hand-made archive: one member named to escape, one ordinary.
    auto put32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string file = "evilgood";
    std::string toc;
    // Each entry: the name twice, zero-terminated, then offset, size 4 and a zero word, then a
    // zero byte; EVIL covers "evil" at 0 and GOOD covers "good" at 4.
    for (auto [name, off] : {std::pair<std::string, uint32_t>{"..\\EVIL", 0}, {"GOOD", 4}}) {
        toc += name + '\0' + name + '\0';
        put32(toc, off);
        put32(toc, 4);
        put32(toc, 0);
        toc += '\0';
    }
    file += toc;
    // The table is followed by a constant and by 8 and 2, which match the data's length and the
    // number of entries here.
    put32(file, 0xBABEFACEu);
    put32(file, 8);
    put32(file, 2);
    file += '\0';
    write_file("x/evil.dat", file);
    // Extraction returns 0 since one member was refused, but the ordinary member is still written.
    EXPECT_EQ(kw_pack_extract("x/evil.dat", "x/out"), 0);
    EXPECT_EQ(read_file("x/out/GOOD"), "good");
    // The escaping member must not appear one level above the output folder.
    EXPECT_FALSE(fs::exists("x/EVIL"));
}
