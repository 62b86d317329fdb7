// File layer: path mapping, path helpers, archive members (lookup, positions,
// line reads, writes), whole-file reads, damaged archives, shutdown of files
// left open.
#include "toolkit_fixture.h"

#include "toolkit/wt_archive.h"

#include <cstdlib>
#include <cstring>

using namespace kwtest;

// A disk file is found whatever the case of each path component, with backslash or slash as
// separator. Its handle has member 0 and keeps the name exactly as given. wt_io_exists answers 2
// for this disk file and 0 for a missing name or a folder, opening a folder path fails, and no
// handle is left open.
TEST_F(ToolkitTest, DiskNamesMatchEachComponentIgnoringCase) {
    start_io();
    write_file("data/Texts.txt", "hello");
    for (const char* name : {"DATA\\TEXTS.TXT", "data/texts.txt", "Data\\Texts.txt"}) {
        SCOPED_TRACE(name);
        WT_FILE* f = wt_io_fopen(name, "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->member, 0);
        EXPECT_STREQ(f->name, name);
        char buf[8] = {};
        // Asking for 7 bytes of a 5-byte file returns 5, and the zero-filled buffer supplies the
        // terminator.
        EXPECT_EQ(wt_io_fread(buf, 1, 7, f), 5u);
        EXPECT_STREQ(buf, "hello");
        EXPECT_EQ(wt_io_fclose(f), 0);
    }
    EXPECT_EQ(wt_io_exists("DATA\\TEXTS.TXT", 3), 2);
    EXPECT_EQ(wt_io_exists("DATA\\NONE.TXT", 3), 0);
    EXPECT_EQ(wt_io_exists("Data", 3), 0); // a folder is not a file
    EXPECT_EQ(wt_io_fopen("data\\", "rb"), nullptr);
    EXPECT_EQ(wt_io_open_count(), 0);
}

// wt_io_fgets strips CR LF and LF alike. An empty line comes back as an empty string, and the last
// line with no line end is still returned. At the end, wt_io_feof reports 16.
TEST_F(ToolkitTest, DiskLinesLoseTheirLineEnds) {
    start_io();
    write_file("lines.txt", "one\r\ntwo\nthree\r\n\r\nlast");
    WT_FILE* f = wt_io_fopen("lines.txt", "rt");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> got;
    char buf[64];
    while (wt_io_fgets(buf, sizeof buf, f))
        got.push_back(buf);
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "three", "", "last"}));
    EXPECT_EQ(wt_io_feof(f), 16);
    wt_io_fclose(f);

    // A CR LF split by the buffer size is still one line end.
    write_file("split.txt", "abc\r\nd\r\n");
    f = wt_io_fopen("split.txt", "rb");
    ASSERT_NE(f, nullptr);
    got.clear();
    // A 5-byte buffer holds "abc" and the CR but not the LF. The expected {"abc", "d"} shows that
    // the LF left over does not come back as an extra empty line.
    while (wt_io_fgets(buf, 5, f))
        got.push_back(buf);
    EXPECT_EQ(got, (std::vector<std::string>{"abc", "d"}));
    wt_io_fclose(f);
}

// wt_io_getcwd gives the working folder with a trailing '/'. wt_io_fgetdir copies the path up to
// its last separator or drive colon and returns that length. A path with no folder, or only a
// leading backslash, gives 0 and "". A size too small gives -1 and "": "DATA\\" is 5 characters
// and needs 6 bytes, more than 5.
TEST_F(ToolkitTest, PathHelpers) {
    start_io();
    char cwd[260];
    ASSERT_NE(wt_io_getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), std::filesystem::current_path().string() + "/");

    struct Case {
        const char* path;
        int size;
        int result;
        const char* out;
    } cases[] = {
        {"DATA\\TEXTS.TXT", 20, 5, "DATA\\"},
        {"TEXTS.TXT", 20, 0, ""},
        {"DATA\\TEXTS.TXT", 5, -1, ""},
        {"a/b/c.txt", 20, 4, "a/b/"},
        {"C:FILE", 20, 2, "C:"},
        {"\\ROOT", 20, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // out starts as "junk", so the cases expecting "" show the output is overwritten even when
        // there is no folder or the call fails.
        char out[32] = "junk";
        EXPECT_EQ(wt_io_fgetdir(c.path, out, c.size), c.result);
        EXPECT_STREQ(out, c.out);
    }
    // Only the too-small case failed, and its code and context (the function and the path) are
    // still held after the later calls succeed.
    EXPECT_EQ(wt_error_current_code(), 17);
    EXPECT_STREQ(wt_error_context, "wt_io_fgetdir (DATA\\TEXTS.TXT)");
}

// Copying from a disk file returns 1, as does copying from an archive member looked up in lower
// case, with the embedded zero kept intact. Copying an empty file returns 1 too. A missing source
// returns 0, and every copy closes what it opened.
TEST_F(ToolkitTest, CopyFileFromDiskAndArchive) {
    write_file("RESOURCE.DAT", make_archive({{"IN.BIN", "", std::string("a\0b", 3), 0x11}}));
    ASSERT_EQ(start_io("RESOURCE.DAT"), 1);
    write_file("disk.bin", "disk");
    EXPECT_EQ(wt_io_copy_file("out1.bin", "disk.bin", 2), 1);
    EXPECT_EQ(read_file("out1.bin"), "disk");
    EXPECT_EQ(wt_io_copy_file("out2.bin", "in.bin", 1), 1);
    EXPECT_EQ(read_file("out2.bin"), std::string("a\0b", 3));
    write_file("empty.bin", "");
    EXPECT_EQ(wt_io_copy_file("out3.bin", "empty.bin", 2), 1);
    EXPECT_EQ(read_file("out3.bin"), "");
    EXPECT_EQ(wt_io_copy_file("out4.bin", "none.bin", 3), 0);
    EXPECT_EQ(wt_io_open_count(), 0);
}

// Each archive test starts with a three-member RESOURCE.DAT and a disk file named like the first
// member. Reading "disk copy" would therefore show that the disk was preferred over the archive.
class ArchiveTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        write_file("RESOURCE.DAT",
                   make_archive({{"DATA\\TEXTS.TXT", "TEXTS", "line one\r\nline two\nlast", 0xA7},
                                 {"Gfx\\Pic.pcx", "PIC", std::string("\0\1\2\3\4\5\6\7", 8), 0},
                                 {"EMPTY", "E", "", 0x42}}));
        // A disk file of a member's name is not read.
        write_file("data/texts.txt", "disk copy");
        ASSERT_EQ(start_io("RESOURCE.DAT"), 1);
    }
};

// A member is found by its full path in any case with either separator, or by its short name in
// any case. The handle's member field is its 1-based table position. wt_io_exists answers 1 for a
// member only and 3 for the name that is both a member and a disk file.
TEST_F(ArchiveTest, LookupIgnoresCaseAndSeparatorsAndPrefersTheArchive) {
    ASSERT_EQ(wt_io_toc_count(), 3);
    EXPECT_STREQ(wt_io_toc_entry(1)->first, "GFX\\PIC.PCX"); // names are upper-cased
    for (const char* name : {"data\\texts.txt", "DATA/TEXTS.TXT", "texts", "Texts"}) {
        SCOPED_TRACE(name);
        WT_FILE* f = wt_io_fopen(name, "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->member, 1);
        char buf[9] = {};
        EXPECT_EQ(wt_io_fread(buf, 1, 8, f), 8u);
        EXPECT_STREQ(buf, "line one");
        wt_io_fclose(f);
    }
    EXPECT_EQ(wt_io_exists("gfx/pic.pcx", 3), 1);
    EXPECT_EQ(wt_io_exists("data\\texts.txt", 3), 3);
    // Names too long for the lookup go to the disk.
    EXPECT_EQ(wt_io_fopen(std::string(300, 'T').c_str(), "rb"), nullptr);
}

// Allocator of the whole-file read that can refuse and counts what it does.
struct CountingAllocator {
    // When set, alloc returns null as a failed allocation would.
    bool refuse = false;
    // Size of the last request, compared with the file size below.
    size_t asked = 0;
    // Number of release calls, expected to stay 0 during a successful read.
    int released = 0;
    static void* alloc(size_t size, void* user) {
        auto* self = static_cast<CountingAllocator*>(user);
        self->asked = size;
        return self->refuse ? nullptr : std::malloc(size);
    }
    static void release(void* block, void* user) {
        static_cast<CountingAllocator*>(user)->released++;
        std::free(block);
    }
};

// wt_io_read_whole copies the whole file into a new block and writes a zero after it, for members,
// an empty member and disk files alike. opened records that the file was found. With the default
// allocator the block goes back through wt_mem_free, and the memory total returns to its start.
TEST_F(ArchiveTest, WholeFileReadTakesExactlyTheFileAndEndsItWithAZero) {
    write_file("disk.bin", std::string("x\0y\xff", 4));
    const auto before = wt_mem_total();
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"Data/Texts.txt", "line one\r\nline two\nlast"}, // a member, not the disk copy
        {"e", ""},                                         // an empty member
        {"DISK.BIN", std::string("x\0y\xff", 4)},          // a disk file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WT_IO_WHOLE w{};
        ASSERT_EQ(wt_io_read_whole(c.name, &w, nullptr), 1);
        EXPECT_EQ(w.opened, 1);
        ASSERT_EQ(w.size, c.bytes.size());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(w.data), w.size), c.bytes);
        EXPECT_EQ(w.data[w.size], 0);
        wt_mem_free(w.data);
    }
    EXPECT_EQ(wt_mem_total(), before);
    EXPECT_EQ(wt_io_open_count(), 0);

    // A missing file or a null name returns 0, and the missing file leaves opened 0 and data null.
    WT_IO_WHOLE w{};
    EXPECT_EQ(wt_io_read_whole("missing.bin", &w, nullptr), 0);
    EXPECT_EQ(w.opened, 0);
    EXPECT_EQ(w.data, nullptr);
    EXPECT_EQ(wt_io_read_whole(nullptr, &w, nullptr), 0);

    // The block comes from the caller's allocator; a refusal fails the read
    // of a file that exists, and nothing is left open.
    CountingAllocator counting;
    const WT_IO_ALLOCATOR mine{CountingAllocator::alloc, CountingAllocator::release, &counting};
    ASSERT_EQ(wt_io_read_whole("texts", &w, &mine), 1);
    // The TEXTS member is 23 bytes (8 + 2 + 8 + 1 + 4), so 24 are asked: the size plus the
    // terminating zero.
    EXPECT_EQ(counting.asked, w.size + 1);
    EXPECT_EQ(counting.released, 0);
    // The caller frees the block itself with its own release, since the successful read did not
    // call it.
    CountingAllocator::release(w.data, &counting);
    counting.refuse = true;
    // The refused allocation fails a file that was found: opened is 1, data is null, and the
    // handle is closed again.
    EXPECT_EQ(wt_io_read_whole("texts", &w, &mine), 0);
    EXPECT_EQ(w.opened, 1);
    EXPECT_EQ(w.data, nullptr);
    EXPECT_EQ(wt_io_open_count(), 0);
}

// Positions count from the member's start, so SEEK_END lands at 8, the member's size. There feof
// gives 16 and fgetc -1. Seeking -3 from the end reads byte 5, and skipping one more leaves
// position 7. From position 2, six bytes remain, so a request for two 4-byte elements gets one
// whole element.
TEST_F(ArchiveTest, PositionsAreRelativeToTheMemberAndReadsStopAtItsEnd) {
    WT_FILE* f = wt_io_fopen("gfx\\pic.pcx", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(wt_io_ftell(f), 0);
    EXPECT_EQ(wt_io_fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(wt_io_ftell(f), 8);
    EXPECT_EQ(wt_io_feof(f), 16);
    EXPECT_EQ(wt_io_fgetc(f), -1);
    EXPECT_EQ(wt_io_fseek(f, -3, SEEK_END), 0);
    EXPECT_EQ(wt_io_fgetc(f), 5);
    EXPECT_EQ(wt_io_fseek(f, 1, SEEK_CUR), 0);
    EXPECT_EQ(wt_io_ftell(f), 7);
    EXPECT_EQ(wt_io_feof(f), 0);
    unsigned char buf[32];
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(wt_io_fread(buf, 1, sizeof buf, f), 1u); // never past the member's end
    EXPECT_EQ(buf[0], 7);
    EXPECT_EQ(buf[1], 0xEE);
    wt_io_fseek(f, 2, SEEK_SET);
    EXPECT_EQ(wt_io_fread(buf, 4, 2, f), 1u);    // whole elements only
    EXPECT_EQ(wt_io_fseek(f, -1, SEEK_SET), -1); // not before the member
    wt_io_rewind(f);
    EXPECT_EQ(wt_io_ftell(f), 0);
    EXPECT_EQ(wt_io_fgetc(f), 0);
    wt_io_fclose(f);

    // An empty member is at its end as soon as it opens, and fgets returns null at once.
    f = wt_io_fopen("EMPTY", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(wt_io_feof(f), 16);
    EXPECT_EQ(wt_io_fgets(reinterpret_cast<char*>(buf), 10, f), nullptr);
    wt_io_fclose(f);
}

// Lines of a member lose their CR LF or LF. The last line, which has no line end, is copied into
// the buffer even though fgets returns null.
TEST_F(ArchiveTest, MemberLinesAndTheLastLineWithoutLineEnd) {
    WT_FILE* f = wt_io_fopen("TEXTS", "rt");
    ASSERT_NE(f, nullptr);
    char buf[64];
    ASSERT_NE(wt_io_fgets(buf, sizeof buf, f), nullptr);
    EXPECT_STREQ(buf, "line one");
    // After the first line the position is 10: eight characters plus the two line-end bytes.
    EXPECT_EQ(wt_io_ftell(f), 10); // the CR LF pair is consumed
    ASSERT_NE(wt_io_fgets(buf, sizeof buf, f), nullptr);
    EXPECT_STREQ(buf, "line two");
    EXPECT_EQ(wt_io_fgets(buf, sizeof buf, f), nullptr); // stored, but null
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(wt_io_fgets(buf, sizeof buf, f), nullptr);
    // Short buffers cut lines into pieces without overrunning.
    wt_io_rewind(f);
    // A buffer of 5 takes the first four characters, "line", and the zero.
    ASSERT_NE(wt_io_fgets(buf, 5, f), nullptr);
    EXPECT_STREQ(buf, "line");
    wt_io_fclose(f);
}

// Writing into a member never changes the archive's size. fwrite of 10 bytes into the 8-byte PIC
// stops at 8. A further fputc returns -1 and leaves code 2. Opening with "r+b" lets fputs
// overwrite TEXTS's first four bytes in place, as the read-back shows.
TEST_F(ArchiveTest, WritingAMemberNeverTruncatesOrGrowsTheArchive) {
    const std::string before = read_file("RESOURCE.DAT");
    WT_FILE* f = wt_io_fopen("PIC", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->member, 2);
    const char data[] = "ABCDEFGHIJ";
    EXPECT_EQ(wt_io_fwrite(data, 1, 10, f), 8u); // clipped at the member's end
    EXPECT_STREQ(data, "ABCDEFGHIJ");            // caller's buffer unchanged
    EXPECT_EQ(wt_io_fputc('Z', f), -1);
    EXPECT_EQ(wt_error_current_code(), 2);
    wt_io_fclose(f);
    EXPECT_EQ(read_file("RESOURCE.DAT").size(), before.size());

    f = wt_io_fopen("texts", "r+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(wt_io_fputs("LINE", f), 0);
    wt_io_fclose(f);

    f = wt_io_fopen("pic", "rb");
    char back[9] = {};
    EXPECT_EQ(wt_io_fread(back, 1, 8, f), 8u);
    EXPECT_STREQ(back, "ABCDEFGH");
    wt_io_fclose(f);
    f = wt_io_fopen("texts", "rb");
    EXPECT_EQ(wt_io_fread(back, 1, 8, f), 8u);
    EXPECT_STREQ(back, "LINE one");
    wt_io_fclose(f);
    // Other members are untouched.
    EXPECT_EQ(read_file("RESOURCE.DAT").substr(before.size() - 60),
              before.substr(before.size() - 60));
}

// Each damaged copy is loaded through start_io, and wt_io_file_deinit empties the table between
// cases. Refused archives return 0 and leave WT_IO_ERR_RESOURCE. A member count of 1 where two
// entries exist still loads, with one member.
TEST_F(ToolkitTest, DamagedArchivesAreRefusedOrLoseTheirBadEntries) {
    const std::string good = make_archive({{"A", "", "aaaa", 1}, {"B", "", "bb", 2}});
    // with() copies the string and stores v at byte `at` as four little-endian bytes; for example,
    // 3 becomes 03 00 00 00.
    auto with = [](std::string s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    // The cases patch the fields at end-13, end-9 and end-5, which they name signature, table
    // offset and member count.
    const size_t end = good.size();
    struct Case {
        const char* name;
        std::string bytes;
        int init;
        int members;
    } cases[] = {
        {"too short", "abc", 0, 0},
        {"bad signature", with(good, end - 13, 0x12345678), 0, 0},
        {"offset at the trailer", with(good, end - 9, static_cast<uint32_t>(end - 13)), 0, 0},
        {"huge member count", with(good, end - 5, 0xFFFFFFFFu), 0, 0},
        {"entries run past the table", with(good, end - 5, 3), 0, 0},
        {"one entry fewer", with(good, end - 5, 1), 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("bad.dat", c.bytes);
        EXPECT_EQ(start_io("bad.dat"), c.init);
        if (!c.init) {
            EXPECT_EQ(wt_error_current_code(), WT_IO_ERR_RESOURCE);
        }
        EXPECT_EQ(wt_io_toc_count(), c.members);
        wt_io_file_deinit();
    }
    // A member pointing past the table is dropped, the others stay.
    std::string s = make_archive({{"A", "", "aaaa", 0}, {"B", "", "bb", 0}});
    // The table starts 13 + 2 * 16 = 45 bytes before the end: two 16-byte entries, then the 13
    // bytes the cases above patch.
    const uint32_t toc = static_cast<uint32_t>(s.size() - 13 - 2 * 16);
    // The first entry's size field sits after "A\0\0" and the offset.
    s[toc + 3 + 4] = static_cast<char>(0x7F ^ 0x5A);
    write_file("drop.dat", s);
    EXPECT_EQ(start_io("drop.dat"), 1);
    ASSERT_EQ(wt_io_toc_count(), 1);
    EXPECT_STREQ(wt_io_toc_entry(0)->first, "B");
    wt_io_file_deinit();

    // A missing archive is the one report shown whatever the switches.
    EXPECT_EQ(start_io("nothere.dat"), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "In module File I/O \n\n Could not open file\n\nnothere.dat");
}

// At shutdown, each file still open gets its own "File I/O Info" box naming it. The handles are
// closed and their memory released, which lowers the total, and wt_io_file_deinit returns 1.
TEST_F(ToolkitTest, FilesLeftOpenAreReportedAndClosedAtShutdown) {
    start_io();
    config_.alerts = 1;
    write_file("a.txt", "a");
    write_file("b.txt", "b");
    ASSERT_NE(wt_io_fopen("a.txt", "rb"), nullptr);
    ASSERT_NE(wt_io_fopen("b.txt", "rb"), nullptr);
    const auto before = wt_mem_total();
    EXPECT_EQ(wt_io_file_deinit(), 1);
    io_started_ = false;
    std::vector<std::string> texts;
    for (const auto& b : boxes())
        if (b.caption == "File I/O Info") texts.push_back(b.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Name: 'a.txt' File not closed.",
                                               "Name: 'b.txt' File not closed."}));
    EXPECT_EQ(wt_error_current_code(), 8);
    EXPECT_LT(wt_mem_total(), before);
    EXPECT_EQ(wt_io_open_count(), 0);
    // Asking about a null handle answers 0 and replaces the code 8 left by shutdown with 7.
    EXPECT_EQ(wt_io_is_open(nullptr), 0);
    EXPECT_EQ(wt_error_current_code(), 7);
}
