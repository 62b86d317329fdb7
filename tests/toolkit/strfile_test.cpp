// String files: prefix matching, pieces of 254 characters, value sizes, the
// writer's insertion points and CR LF output, in-place replacement.
#include "toolkit_fixture.h"
#include "toolkit/wt_strfile.h"

#include <csignal>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace kwtest;

namespace {

// Each line gets `end` appended, the last one included, so {"a", "b"} with "\r\n" gives
// "a\r\nb\r\n".
std::string lines(const std::vector<std::string>& ls, const std::string& end) {
    std::string s;
    for (const auto& l : ls)
        s += l + end;
    return s;
}

// "SpeedMax" comes before "Speed" and "Language_01" has a longer name than the key looked up, so
// these lines test prefix matching. The blank line before "Late" and the "[Other]" header mark
// where a key search goes on and where it stops.
const std::vector<std::string> sample = {
    "[Application] remark",
    "SpeedMax=9",
    "Speed=3",
    "Language_01=en",
    "Empty=",
    "Name = x ",
    "OnlyKey",
    "",
    "Late=1",
    "[Other]",
    "Key=other",
};

// `value` and `result` are the text and the count that the lookup is expected to give back. `code`
// is the error code expected afterwards.
struct ReadCase {
    const char* section;
    const char* key;
    const char* value;
    int result;
    int code; // -1: no report expected
};

} // namespace

// The parameter is the line end used to write the file, so every lookup runs on both CR LF and LF
// files.
class StringFileRead : public ToolkitTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StringFileRead, LookupsFollowPrefixAndCaseRules) {
    start_io();
    write_file("cfg.txt", lines(sample, GetParam()));
    // The character right after the key is skipped whatever it is. For "SpeedMax=9" with key
    // "Speed", the 'M' is skipped, which leaves "ax=9", 4 characters. For "Name = x " the blank is
    // skipped, which leaves "= x ".
    const ReadCase cases[] = {
        {"Application", "Speed", "ax=9", 4, -1}, // earlier line with the key as prefix
        {"App", "Language_0", "=en", 3, -1},     // section and key by prefix
        {"Application", "speed", "", 0, 14},     // case-sensitive
        {"Application", "Empty", "", 0, -1},     // empty value
        {"Application", "Name", "= x ", 4, -1},  // blanks are kept
        {"Application", "OnlyKey", "", 0, -1},   // no separator: nothing after the key
        {"Application", "Late", "1", 1, -1},     // the key search passes blank lines
        {"Application", "Key", "", 0, 14},       // the next section ends the search
        {"Other", "Key", "other", 5, -1},        {"Missing", "Key", "", 0, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // The buffer starts as "junk", so a miss must be seen to empty it.
        char out[50] = "junk";
        // The current code is set to 99 before each lookup. A lookup that reports nothing must
        // leave it at 99, as the else branch checks.
        wt_error_report(0, 99, nullptr);
        EXPECT_EQ(wt_io_get_string(c.section, c.key, out, sizeof out, "cfg.txt"), c.result);
        EXPECT_STREQ(out, c.value);
        if (c.code >= 0) {
            EXPECT_EQ(wt_error_current_code(), c.code);
            // A failed lookup reports its place as "file,[section]key", with no blank after the
            // comma.
            EXPECT_EQ(std::string(wt_error_context),
                      std::string("cfg.txt,[") + c.section + "]" + c.key);
        } else {
            EXPECT_EQ(wt_error_current_code(), 99);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LineEnds, StringFileRead, ::testing::Values("\r\n", "\n"));

// The size given includes the terminator. Size 6 holds "abcde" and returns 5. Size 5 keeps "abcd",
// returns 4 and reports code 15, whose context is the section and the whole line, without the file
// name.
TEST_F(ToolkitTest, ValueOfSizeMinusOneFitsOneMoreIsCut) {
    start_io();
    write_file("v.txt", "[S]\r\nk=abcde\r\n");
    char out[16];
    EXPECT_EQ(wt_io_get_string("S", "k", out, 6, "v.txt"), 5);
    EXPECT_STREQ(out, "abcde");
    wt_error_report(0, 99, nullptr);
    EXPECT_EQ(wt_io_get_string("S", "k", out, 5, "v.txt"), 4);
    EXPECT_STREQ(out, "abcd");
    EXPECT_EQ(wt_error_current_code(), 15);
    EXPECT_STREQ(wt_error_context, "[S]k=abcde");
}

// "k=" plus 252 'a' fills a first piece of exactly 254 characters. The rest of the same file line,
// "j=" plus 44 'b', is then read as a line of its own, so key j is found.
TEST_F(ToolkitTest, LongLinesAreReadInPiecesOf254) {
    start_io();
    const std::string first = "k=" + std::string(252, 'a');
    const std::string rest = "j=" + std::string(44, 'b'); // characters 255..300 of the line
    write_file("long.txt", "[S]\r\n" + first + rest + "\r\n");
    char out[400];
    EXPECT_EQ(wt_io_get_string("S", "k", out, sizeof out, "long.txt"), 252);
    EXPECT_EQ(std::string(out), std::string(252, 'a'));
    EXPECT_EQ(wt_io_get_string("S", "j", out, sizeof out, "long.txt"), 44);
}

// The int and float getters return the length of the value text, not a success flag. "  -12abc"
// gives 8 and -12, "1.5x" gives 4 and 1.5, and "abc" gives 3 with the float left as it was.
TEST_F(ToolkitTest, NumbersFromStringFiles) {
    start_io();
    write_file("n.txt",
               "[N]\r\na=  -12abc\r\nb=+7\r\nf=1.5x\r\ne=\r\nw=abc\r\nbig=99999999999\r\n");
    int i = 5;
    EXPECT_EQ(wt_io_get_int("N", "a", &i, "n.txt"), 8);
    EXPECT_EQ(i, -12);
    wt_io_get_int("N", "b", &i, "n.txt");
    EXPECT_EQ(i, 7);
    i = 5;
    EXPECT_EQ(wt_io_get_int("N", "missing", &i, "n.txt"), 0);
    // On a missing key the int is set to 0, but an empty float value leaves the float unchanged.
    EXPECT_EQ(i, 0); // always written
    wt_io_get_int("N", "big", &i, "n.txt");
    // A value beyond int range is clamped to 2147483647.
    EXPECT_EQ(i, 2147483647);
    float f = 2.5f;
    EXPECT_EQ(wt_io_get_float("N", "f", &f, "n.txt"), 4);
    EXPECT_FLOAT_EQ(f, 1.5f);
    f = 2.5f;
    EXPECT_EQ(wt_io_get_float("N", "e", &f, "n.txt"), 0);
    EXPECT_FLOAT_EQ(f, 2.5f); // kept
    EXPECT_EQ(wt_io_get_float("N", "w", &f, "n.txt"), 3);
    EXPECT_FLOAT_EQ(f, 2.5f);
}

// A new key goes at the end of the section's first block, which ends at the first blank line or
// the next header. A missing section is appended after a blank line. Every line is written back
// with CR LF.
TEST_F(ToolkitTest, WriterInsertionPoints) {
    start_io();
    struct Case {
        const char* name;
        const char* before; // null: no file
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"new file", nullptr, "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"missing section", "[A]\r\na=1\r\n", "B", "b", "2", "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n"},
        {"blank line ends the first block", "[A]\r\na=1\r\n\r\nz=9\r\n[B]\r\n", "A", "n", "5",
         "[A]\r\na=1\r\nn=5\r\n\r\nz=9\r\n[B]\r\n"},
        {"before the next header", "[A]\r\na=1\r\n[B]\r\nb=2\r\n", "A", "c", "3",
         "[A]\r\na=1\r\nc=3\r\n[B]\r\nb=2\r\n"},
        {"existing key replaced", "[A]\r\na=1\r\nb=2\r\n", "A", "a", "100",
         "[A]\r\na=100\r\nb=2\r\n"},
        {"key after a blank line is not seen", "[A]\r\n\r\nz=9\r\n", "A", "z", "1",
         "[A]\r\nz=1\r\n\r\nz=9\r\n"},
        {"LF lines come out as CR LF", "[A]\na=1\n", "A", "b", "2", "[A]\r\na=1\r\nb=2\r\n"},
        {"header with a remark", "[A] x\r\na=1\r\n", "A", "a", "2", "[A] x\r\na=2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("w.ini");
        if (c.before) write_file("w.ini", c.before);
        EXPECT_EQ(wt_io_put_string(c.section, c.key, c.value, "w.ini"), 1);
        EXPECT_EQ(read_file("w.ini"), c.after);
        // No backup copy may remain beside the rewritten file.
        EXPECT_FALSE(std::filesystem::exists("w.ini.bak"));
    }
    // Every file handle opened by the writer has been closed again.
    EXPECT_EQ(wt_io_open_count(), 0);
}

// The files beside `name` that are not `name` itself (left-over new files).
std::vector<std::string> others_beside(const std::string& name) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().filename() != name) found.push_back(e.path().filename().string());
    return found;
}

// At roughly 20 bytes for each of the 600 pad lines, the file is about 12 KB. Cuts at 0, 1, 4096
// and size - 1 therefore all fall inside the rewrite.
TEST_F(ToolkitTest, FailedRewriteKeepsTheGoodFileAndTheNextOneStartsFromIt) {
    start_io();
    // A settings file larger than the point where the disk fills up.
    std::string good = "[A]\r\na=1\r\n";
    for (int i = 0; i < 600; ++i)
        good += "pad" + std::to_string(i) + "=" + std::string(12, 'p') + "\r\n";
    write_file("keep.ini", good);
    ::chmod("keep.ini", 0640);
    for (long cut : {0L, 1L, 4096L, static_cast<long>(good.size()) - 1}) {
        SCOPED_TRACE(cut);
        // With a write fault set, the replacing write and the inserting write must both fail and
        // leave the file byte for byte as it was, with no other file beside it.
        wt_io_set_write_fault(cut);
        EXPECT_EQ(wt_io_put_string("A", "a", "2", "keep.ini"), 0);
        EXPECT_EQ(wt_io_put_string("A", "b", "3", "keep.ini"), 0);
        // -1 turns the fault off before the file is checked.
        wt_io_set_write_fault(-1);
        EXPECT_EQ(read_file("keep.ini"), good);
        EXPECT_TRUE(others_beside("keep.ini").empty());
    }
    wt_io_set_write_fault(-1);
    ASSERT_EQ(wt_io_put_string("A", "a", "2", "keep.ini"), 1);
    std::string now = good;
    now.replace(now.find("a=1"), 3, "a=2");
    EXPECT_EQ(read_file("keep.ini"), now);
    // A successful rewrite keeps the 0640 permissions set on the old file.
    EXPECT_EQ(std::filesystem::status("keep.ini").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
    EXPECT_TRUE(others_beside("keep.ini").empty());
    EXPECT_EQ(wt_io_open_count(), 0);
}

// A process that rewrites a file over and over is killed at random moments:
// each time, the file holds one complete version, old or new.
TEST_F(ToolkitTest, RewriteKilledAtAnyMomentLeavesAWholeFile) {
    start_io();
    const std::string pad =
        lines(std::vector<std::string>(400, "pad=" + std::string(40, 'q')), "\r\n");
    // Each version differs only in the value of n. The 400 pad lines of 46 bytes each make every
    // rewrite about 18 KB long.
    const auto version = [&pad](long n) {
        return "[A]\r\nn=" + std::to_string(n) + "\r\n" + pad + "[B]\r\nz=1\r\n";
    };
    write_file("s.ini", version(0));
    // A fixed seed makes the kill moments the same on every run.
    std::mt19937 random(12345);
    long last = 0;
    bool landed_inside = false; // a kill came while a rewrite was under way
    size_t litter_before = 0;
    for (int round = 0; round < 200; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never returns. It writes ever larger values from last + 1 until it is
            // killed, so a value that goes down would mean an older version came back.
            for (long n = last + 1;; ++n)
                wt_io_put_string("A", "n", std::to_string(n).c_str(), "s.ini");
        }
        ::usleep(static_cast<useconds_t>(random() % 4000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string text = read_file("s.ini");
        const auto at = text.find("n=");
        ASSERT_NE(at, std::string::npos) << "round " << round << ": " << text.size() << " bytes";
        const long n = std::strtol(text.c_str() + at + 2, nullptr, 10);
        // Compared whole, reported short: a cut file runs to kilobytes.
        ASSERT_TRUE(text == version(n)) << "round " << round << ": " << text.size()
                                        << " bytes, a whole one has " << version(n).size();
        ASSERT_GE(n, last);
        last = n;
        const size_t litter = others_beside("s.ini").size();
        // The other files left from earlier rounds stay in place. A count higher than the last
        // round's means this kill landed during a rewrite and left its new file.
        landed_inside = landed_inside || litter > litter_before;
        litter_before = litter;
    }
    // The new files of killed rewrites are the only litter.
    for (const auto& name : others_beside("s.ini"))
        EXPECT_EQ(name.rfind("s.ini.new", 0), 0u) << name;
    // At least one kill must have hit a rewrite under way, or the test proved nothing about
    // interrupted writes.
    EXPECT_TRUE(landed_inside);
}

// The reader splits lines at 254 characters, but the writer must copy the 302-character line
// unchanged and still replace it by key.
TEST_F(ToolkitTest, WriterKeepsLongLinesWhole) {
    start_io();
    const std::string x = "x=" + std::string(300, 'x');
    write_file("l.ini", "[A]\r\n" + x + "\r\n[B]\r\n");
    ASSERT_EQ(wt_io_put_string("A", "y", "1", "l.ini"), 1);
    EXPECT_EQ(read_file("l.ini"), "[A]\r\n" + x + "\r\ny=1\r\n[B]\r\n");
    ASSERT_EQ(wt_io_put_string("A", "x", "short", "l.ini"), 1);
    EXPECT_EQ(read_file("l.ini"), "[A]\r\nx=short\r\ny=1\r\n[B]\r\n");
}

// Paths match folders and files of any case and accept backslashes, so both spellings write
// data/Texts.txt.
TEST_F(ToolkitTest, WriterNumbersAndFoldersOfAnotherCase) {
    start_io();
    write_file("data/Texts.txt", "[S]\r\nk=1\r\n");
    ASSERT_EQ(wt_io_put_int("S", "k", -42, "DATA\\TEXTS.TXT"), 1);
    ASSERT_EQ(wt_io_put_float("S", "f", 1.5f, "data/texts.TXT"), 1);
    // Floats are written with six decimals.
    EXPECT_EQ(read_file("data/Texts.txt"), "[S]\r\nk=-42\r\nf=1.500000\r\n");
    // Only one entry in the folder shows that no second file was made with another case.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data"),
                            std::filesystem::directory_iterator()),
              1);
    // A new file in an existing folder of another case lands in that folder.
    ASSERT_EQ(wt_io_put_string("S", "k", "v", "DATA\\NEW.INI"), 1);
    EXPECT_EQ(read_file("data/NEW.INI"), "[S]\r\nk=v\r\n");
}

// "7" has a different length from "10" and is refused with code 15. "07" has the same length and
// is written. Here the context has ", " after the file name, unlike the reader's ",".
TEST_F(ToolkitTest, ReplaceInPlaceOnlyAtEqualLength) {
    start_io();
    write_file("r.ini", "[Sound]\r\nVolume=10\r\nOther=1\r\n");
    EXPECT_EQ(wt_io_replace_string("Sound", "Volume", "7", "r.ini"), 0);
    EXPECT_EQ(wt_error_current_code(), 15);
    EXPECT_STREQ(wt_error_context, "r.ini, [Sound]Volume=7");
    EXPECT_EQ(wt_io_replace_string("Sound", "Volume", "07", "r.ini"), 1);
    EXPECT_EQ(read_file("r.ini"), "[Sound]\r\nVolume=07\r\nOther=1\r\n");
    EXPECT_EQ(wt_io_replace_string("Sound", "Nope", "07", "r.ini"), 0);
    // A missing key reports 14 and a missing section 13.
    EXPECT_EQ(wt_error_current_code(), 14);
    EXPECT_EQ(wt_io_replace_string("Nope", "Volume", "07", "r.ini"), 0);
    EXPECT_EQ(wt_error_current_code(), 13);
    EXPECT_STREQ(wt_error_context, "r.ini, [Nope]");
}

// The member is stored with scramble byte 0x33 under a path name and a short name, and lookups
// through "data/cfg.ini" and "CFG" both find it.
TEST_F(ToolkitTest, StringFilesInsideTheArchive) {
    write_file("RESOURCE.DAT",
               make_archive({{"DATA\\CFG.INI", "CFG", "[Sound]\r\nVolume=10\r\nLast=1", 0x33}}));
    ASSERT_EQ(start_io("RESOURCE.DAT"), 1);
    const auto size = std::filesystem::file_size("RESOURCE.DAT");
    char out[20];
    EXPECT_EQ(wt_io_get_string("Sound", "Volume", out, sizeof out, "data/cfg.ini"), 2);
    // The member's last line has no line end: line readers never see it.
    EXPECT_EQ(wt_io_get_string("Sound", "Last", out, sizeof out, "cfg"), 0);
    // Writing a key of a member replaces it in place, at equal length only.
    EXPECT_EQ(wt_io_put_string("Sound", "Volume", "7", "data\\cfg.ini"), 0);
    EXPECT_EQ(wt_io_put_string("Sound", "Volume", "07", "data\\cfg.ini"), 1);
    EXPECT_EQ(wt_io_get_string("Sound", "Volume", out, sizeof out, "CFG"), 2);
    EXPECT_STREQ(out, "07");
    // The archive keeps its size and no data folder appears, so the equal-length write went into
    // the member itself.
    EXPECT_EQ(std::filesystem::file_size("RESOURCE.DAT"), size);
    EXPECT_FALSE(std::filesystem::exists("data"));
}

// The settings path is the working folder, a slash and the name given to start_io.
TEST_F(ToolkitTest, IniPathIsCurrentDirectoryAndName) {
    start_io(nullptr, "Kwendo.ini");
    const std::string expected = std::filesystem::current_path().string() + "/Kwendo.ini";
    ASSERT_NE(wt_io_ini_path(), nullptr);
    EXPECT_EQ(std::string(wt_io_ini_path()), expected);
    // Two calls return the same pointer.
    EXPECT_EQ(wt_io_ini_path(), wt_io_ini_path()); // built once
}
