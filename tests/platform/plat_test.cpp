// Tests of the platform layer that need no display: the queue, headless
// windows, the default procedure, the timer, the unattended message box and
// the single-instance lock.
#include "platform/plat_menu.h"
#include "platform/plat_menubar.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_timer.h"
#include "platform/plat_window.h"
#include "msg_wait_check.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Every message record_proc receives, in order; SetUp clears it.
std::vector<plat_msg> g_seen;

// Passes each message on to the default procedure so closing, destroying and system commands still
// work.
plat_lresult record_proc(plat_hwnd h, std::uint32_t m, plat_wparam w, plat_lparam l) {
    g_seen.push_back(plat_msg{h, m, w, l, 0});
    return plat_def_window_proc(h, m, w, l);
}

class PlatHeadless : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before plat_init so that PLAT_AUTO chooses the headless mode the next line checks.
        setenv("KWENDO_HEADLESS", "1", 1);
        ASSERT_EQ(plat_init(PLAT_AUTO), 1);
        ASSERT_EQ(plat_headless(), 1);
        g_seen.clear();
    }
    void TearDown() override { plat_shutdown(); }
};

TEST_F(PlatHeadless, PostedMessagesComeOutInOrderThenQuit) {
    plat_hwnd w = plat_window_create("t", -1, -1, 320, 240, record_proc);
    ASSERT_NE(w, 0u);
    plat_msg_post(w, WM_KEYDOWN, 'A', 0);
    plat_msg_post(w, WM_COMMAND, 40004, 0);
    plat_post_quit(7);
    plat_msg m;
    // PM_NOREMOVE leaves the message in place, so the PM_REMOVE peek below returns the same key
    // press.
    ASSERT_EQ(plat_msg_peek(&m, PM_NOREMOVE), 1);
    EXPECT_EQ(m.message, static_cast<std::uint32_t>(WM_KEYDOWN));
    ASSERT_EQ(plat_msg_peek(&m, PM_REMOVE), 1);
    EXPECT_EQ(m.wparam, static_cast<plat_wparam>('A'));
    plat_msg_dispatch(&m);
    ASSERT_EQ(plat_msg_peek(&m, PM_REMOVE), 1);
    EXPECT_EQ(m.message, static_cast<std::uint32_t>(WM_COMMAND));
    // The quit comes only once the queue is empty, and once.
    ASSERT_EQ(plat_msg_peek(&m, PM_REMOVE), 1);
    EXPECT_EQ(m.message, static_cast<std::uint32_t>(WM_QUIT));
    EXPECT_EQ(m.wparam, 7u);
    // The quit was handed out once and is not repeated on an empty queue.
    EXPECT_EQ(plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD), 0);
    ASSERT_GE(g_seen.size(), 2u);
    // WM_CREATE reaches the procedure during window creation, before any posted message;
    // WM_KEYDOWN is the only message this test dispatches.
    EXPECT_EQ(g_seen[0].message, static_cast<std::uint32_t>(WM_CREATE));
    EXPECT_EQ(g_seen[1].message, static_cast<std::uint32_t>(WM_KEYDOWN));
}

TEST_F(PlatHeadless, PostIsSafeFromOtherThreads) {
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
        ts.emplace_back([] {
            for (int i = 0; i < 1000; ++i)
                plat_msg_post(0, WM_USER, 0, i);
        });
    for (auto& t : ts)
        t.join();
    // Four threads of 1000 posts each: no post may be lost or counted twice.
    EXPECT_EQ(plat_msg_count(), 4000);
    plat_msg_clear();
    EXPECT_EQ(plat_msg_count(), 0);
}

TEST_F(PlatHeadless, WaitSleepsUntilAPostOrTheTimeOut) {
    kwtest::check_msg_wait();
}

// Consecutive moves for the same window at the end of the queue merge into the newest one; any
// other message or window in between starts a new entry.
TEST_F(PlatHeadless, MouseMovesAtTheTailMergeIntoTheLatest) {
    plat_hwnd a = plat_window_create("a", -1, -1, 320, 240, record_proc);
    plat_hwnd b = plat_window_create("b", -1, -1, 320, 240, record_proc);
    plat_msg_clear();
    const auto move = [](plat_hwnd h, int x) {
        plat_msg_post(h, WM_MOUSEMOVE, 0, plat_make_lparam(x, 1));
    };
    move(a, 1);
    move(a, 2);
    plat_msg_post(a, WM_KEYDOWN, 'A', 0);
    move(a, 3);
    move(a, 4);
    move(b, 5);
    move(b, 6);
    // About 50000 moves merge into one entry; x & 0x7FFF keeps x within the low word, so the last
    // is 50000 & 0x7FFF = 17232.
    for (int x = 7; x <= 50000; ++x) // a fast mouse ahead of a close
        move(a, x & 0x7FFF);
    plat_msg_post(a, WM_CLOSE, 0, 0);
    plat_post_quit(0);
    struct {
        std::uint32_t message;
        plat_hwnd hwnd;
        int x;
    } expected[] = {{WM_MOUSEMOVE, a, 2},
                    {WM_KEYDOWN, a, 0},
                    {WM_MOUSEMOVE, a, 4},
                    {WM_MOUSEMOVE, b, 6},
                    {WM_MOUSEMOVE, a, 50000 & 0x7FFF},
                    {WM_CLOSE, a, 0},
                    {WM_QUIT, 0, 0}};
    for (const auto& e : expected) {
        plat_msg m;
        ASSERT_EQ(plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD), 1);
        EXPECT_EQ(m.message, e.message);
        EXPECT_EQ(m.hwnd, e.hwnd);
        if (e.message == WM_MOUSEMOVE) {
            EXPECT_EQ(plat_lo_word(static_cast<std::uintptr_t>(m.lparam)), e.x);
        }
    }
    // Seven entries came out and nothing is left, so none of the merged moves remained queued.
    EXPECT_EQ(plat_msg_count(), 0);
}

TEST_F(PlatHeadless, DefaultProcedureClosesAndHandlesSystemCommands) {
    plat_hwnd w = plat_window_create("title", 10, 20, 320, 240, record_proc);
    ASSERT_NE(w, 0u);
    int x, y, cw, ch;
    plat_window_client_rect(w, &x, &y, &cw, &ch);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(cw, 320);
    EXPECT_EQ(ch, 240);
    EXPECT_EQ(plat_window_visible(w), 0);
    plat_window_show(w, 1);
    EXPECT_EQ(plat_window_visible(w), 1);

    // The default procedure handles SC_MINIMIZE, and raising the window restores it.
    plat_msg_send(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(plat_window_minimized(w), 1);
    plat_window_raise(w);
    EXPECT_EQ(plat_window_minimized(w), 0);

    plat_window_set_client_rect(w, 30, 40, 640, 480);
    plat_msg_clear();
    // Only x changes, by one, after the queue was cleared, so exactly one WM_MOVE with the new x,
    // 31, is expected.
    plat_window_set_client_rect(w, 31, 40, 640, 480);
    plat_msg m;
    ASSERT_EQ(plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD), 1);
    EXPECT_EQ(m.message, static_cast<std::uint32_t>(WM_MOVE));
    EXPECT_EQ(plat_lo_word(static_cast<std::uintptr_t>(m.lparam)), 31);
    EXPECT_EQ(plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD), 0);

    g_seen.clear();
    // The default procedure destroys the window on WM_CLOSE, so the procedure sees WM_CLOSE and
    // then WM_DESTROY.
    plat_msg_send(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(plat_window_exists(w), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].message, static_cast<std::uint32_t>(WM_DESTROY));
}

TEST_F(PlatHeadless, MessageForADestroyedWindowReachesNoLaterWindow) {
    plat_hwnd first = plat_window_create("first", -1, -1, 320, 240, record_proc);
    ASSERT_NE(first, 0u);
    plat_msg_post(first, WM_COMMAND, 40005, 0);
    plat_window_destroy(first);
    // The next window takes the freed slot but not the handle.
    plat_hwnd second = plat_window_create("second", -1, -1, 320, 240, record_proc);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(plat_window_exists(first), 0);
    g_seen.clear();
    plat_msg m;
    ASSERT_EQ(plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD), 1);
    // The posted message still names the destroyed handle; dispatch returns 0 and calls no
    // procedure, not even the new window's in the reused slot.
    EXPECT_EQ(plat_msg_dispatch(&m), 0);
    EXPECT_TRUE(g_seen.empty());
    // A handle that no longer exists gives an empty title.
    EXPECT_STREQ(plat_window_title(first), "");
    EXPECT_STREQ(plat_window_title(second), "second");
}

TEST_F(PlatHeadless, MenuBarKeysOnlyActWhereThereIsAMenu) {
    plat_hwnd w = plat_window_create("t", -1, -1, 320, 240, record_proc);
    // Without a menu bar F10 returns 0 and opens nothing, so the program receives the key.
    EXPECT_EQ(plat_menubar_key(w, VK_F10, 1), 0); // no menu bar: the key is the program's
    EXPECT_EQ(plat_menubar_open(w), 0);

    plat_hmenu bar = plat_menu_create(), game = plat_menu_create();
    plat_menu_append(game, MF_STRING | MF_GRAYED, 40004, "Back");
    plat_menu_append(game, MF_SEPARATOR, 0, nullptr);
    plat_menu_append(game, MF_STRING, 40005, "Exit\tAlt+F4");
    plat_menu_append(bar, MF_POPUP, game, "Game");
    plat_window_set_menu(w, bar);
    g_seen.clear();
    // F10 opens the bar with the first item selected, and the window gets WM_ENTERMENULOOP first.
    EXPECT_EQ(plat_menubar_key(w, VK_F10, 1), 1);
    ASSERT_EQ(plat_menubar_open(w), 1);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen[0].message, static_cast<std::uint32_t>(WM_ENTERMENULOOP));
    // Down skips the separator; Enter on the greyed first item does nothing.
    plat_menubar_key(w, VK_RETURN, 1);
    EXPECT_EQ(plat_menubar_open(w), 1);
    plat_menubar_key(w, VK_DOWN, 1);
    int top, item, sub;
    plat_menubar_selection(w, &top, &item, &sub);
    // Item 1 is the separator, so one Down goes from 0 to 2.
    EXPECT_EQ(item, 2);
    // Clearing here means the peeks below see only what the Enter on Exit posted.
    plat_msg_clear();
    plat_menubar_key(w, VK_RETURN, 1);
    EXPECT_EQ(plat_menubar_open(w), 0);
    EXPECT_EQ(g_seen.back().message, static_cast<std::uint32_t>(WM_EXITMENULOOP));
    plat_msg m;
    ASSERT_EQ(plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD), 1);
    EXPECT_EQ(m.message, static_cast<std::uint32_t>(WM_COMMAND));
    EXPECT_EQ(m.wparam, 40005u);
    ASSERT_EQ(plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD), 1);
    // After the command the queue also holds a WM_LBUTTONDOWN.
    EXPECT_EQ(m.message, static_cast<std::uint32_t>(WM_LBUTTONDOWN));
    plat_window_set_menu(w, 0);
    plat_menu_destroy(bar);
    // Destroying the bar also destroys the popup appended to it.
    EXPECT_EQ(plat_menu_exists(game), 0); // destroyed with its bar
}

std::atomic<int> g_ticks{0};
void count_tick(void*) {
    ++g_ticks;
}

// Over at least 200 ms a 10 ms timer may run at most elapsed / 10 + 1 times, 21 for 205 ms, and
// must run at least 10 times.
TEST(PlatTimer, PeriodicCallbackRunsOnItsOwnScheduleUntilStopped) {
    g_ticks = 0;
    std::uint32_t t0 = plat_tick_count();
    int id = plat_timer_start(10, count_tick, nullptr);
    ASSERT_GT(id, 0);
    plat_sleep(205);
    EXPECT_EQ(plat_timer_stop(id), 1);
    int n = g_ticks.load();
    std::uint32_t t1 = plat_tick_count();
    EXPECT_GE(t1 - t0, 200u);
    // One call per 10 ms on a fixed schedule: never more than the elapsed
    // time allows, and late calls are caught up, so a busy machine still
    // gets most of them.
    EXPECT_LE(n, static_cast<int>((t1 - t0) / 10) + 1);
    EXPECT_GE(n, 10);
    plat_sleep(30);
    // No call may come after stop returned, and a second stop of the same id returns 0.
    EXPECT_EQ(g_ticks.load(), n);
    EXPECT_EQ(plat_timer_stop(id), 0);
    // An interval of 0 is refused with id 0.
    EXPECT_EQ(plat_timer_start(0, count_tick, nullptr), 0);
}

// Runs body in a child process; returns its wait status.
int in_child(void (*body)()) {
    // std::_Exit ends the child without running exit handlers or static destructors, and its 99
    // shows that the body returned rather than exiting; -1 means fork or waitpid failed.
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        std::_Exit(99);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

std::atomic<int> g_own_id{0};
std::atomic<int> g_own_calls{0};

// Each body runs in a child, so its exit code shows that std::exit finished while timer callbacks
// were still running.
TEST(PlatTimer, ProcessEndsCleanlyWhileTimersRunAndACallbackMayStopItsTimer) {
    struct Case {
        const char* name;
        void (*body)();
        int status;
    } cases[] = {
        {"exit from the main thread",
         [] {
             plat_timer_start(1, count_tick, nullptr);
             plat_timer_start(5, count_tick, nullptr);
             plat_sleep(20);
             std::exit(3);
         },
         3},
        {"exit from inside a callback",
         [] {
             plat_timer_start(1, count_tick, nullptr);
             plat_timer_start(
                 2, [](void*) { std::exit(4); }, nullptr);
             plat_sleep(2000);
         },
         4},
        {"a callback stops its own timer",
         [] {
             g_own_id = plat_timer_start(
                 1,
                 [](void*) {
                     // The first call can come before plat_timer_start has returned the id, so the
                     // callback waits for it to be stored.
                     while (g_own_id == 0)
                         std::this_thread::yield();
                     // Only the first call stops the timer; further calls would raise g_own_calls
                     // above 1 and give 6.
                     if (++g_own_calls == 1) plat_timer_stop(g_own_id);
                 },
                 nullptr);
             // Waits up to 200 * 5 = 1000 ms for the first call.
             for (int i = 0; i < 200 && g_own_calls == 0; ++i)
                 plat_sleep(5);
             plat_sleep(30);
             // Exits 5 only when exactly one call happened and the id is already stopped.
             std::exit(g_own_calls == 1 && plat_timer_stop(g_own_id) == 0 ? 5 : 6);
         },
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int status = in_child(c.body);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), c.status);
    }
}

// With KWENDO_UNATTENDED set, the box returns its first button without waiting.
TEST(PlatMessageBox, UnattendedReturnsTheFirstButton) {
    setenv("KWENDO_UNATTENDED", "1", 1);
    struct {
        unsigned type;
        int button;
    } cases[] = {{MB_OK, IDOK},
                 {MB_OKCANCEL | MB_ICONEXCLAMATION, IDOK},
                 {MB_YESNO, IDYES},
                 {MB_YESNOCANCEL, IDYES},
                 {MB_RETRYCANCEL, IDRETRY},
                 {MB_ABORTRETRYIGNORE, IDABORT}};
    for (auto c : cases)
        EXPECT_EQ(plat_message_box(0, "text", nullptr, c.type), c.button);
}

// The size counts the terminator and a character is never split: two three-byte characters need 7
// bytes, so 5 holds one; "caf" plus a two-byte character needs 6, so 5 holds only "caf".
TEST(PlatText, Windows1252BecomesUtf8AndUtf8IsKept) {
    struct {
        const char* text;
        int size;
        const char* utf8;
    } cases[] = {
        {"\xDC"
         "ber",
         64,
         "\xC3\x9C"
         "ber"},                                                  // "Über"
        {"\x80 \x9C \xE9", 64, "\xE2\x82\xAC \xC5\x93 \xC3\xA9"}, // "€ œ é"
        {"caf\xC3\xA9", 64, "caf\xC3\xA9"},                       // UTF-8 is kept
        {"\x80\x80", 5, "\xE2\x82\xAC"},                          // cut before a whole character
        {"caf\xC3\xA9", 5, "caf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char out[64];
        plat_text_to_utf8(c.text, out, c.size);
        EXPECT_STREQ(out, c.utf8);
    }
}

// Typed text (WM_CHAR) reaches the game in Windows-1252, the code page of
// its fonts and texts: every character of the code page comes back as its
// byte, and characters it lacks are left out.
TEST(PlatText, TypedUtf8BecomesWindows1252) {
    // Each byte from 0x20 up must come back as itself, one byte followed by the terminator.
    for (int byte = 0x20; byte < 0x100; ++byte) {
        SCOPED_TRACE(byte);
        const char one[2] = {static_cast<char>(byte), 0};
        char utf8[8], back[8];
        plat_text_to_utf8(one, utf8, sizeof utf8);
        plat_text_from_utf8(utf8, back, sizeof back);
        EXPECT_EQ(static_cast<unsigned char>(back[0]), byte);
        EXPECT_EQ(back[1], 0);
    }
    struct {
        const char* utf8;
        int size;
        const char* text;
    } cases[] = {
        {"\xC3\x9C"
         "ber \xE2\x82\xAC\xE2\x80\xA6",
         64, "\xDC"
             "ber \x80\x85"},                               // "Über €…"
        {"\xD0\x96\xD1\x83\xD0\xBA!", 64, "!"},            // Cyrillic has no place in it
        {"a\xF0\x9F\x99\x82" "b\xC3", 64, "ab"},              // nor an emoji; a cut sequence is dropped
        {"caf\xC3\xA9", 4, "caf"},                           // cut at the buffer
    };
    // A size of 4 leaves room for three bytes and the terminator.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        char out[64];
        plat_text_from_utf8(c.utf8, out, c.size);
        EXPECT_STREQ(out, c.text);
    }
}

// With no caption the box writes "Error: " before the text; a given caption is converted like the
// text, then ": ", the text and a newline go to stderr.
TEST(PlatMessageBox, TextsAndTheErrorCaptionShowInUtf8) {
    setenv("KWENDO_UNATTENDED", "1", 1);
    struct {
        const char* caption;
        const char* text;
        const char* shown;
    } cases[] = {
        {nullptr,
         "\xDC"
         "ber",
         "Error: \xC3\x9C"
         "ber\n"},
        // The error caption is kept in code page 1251: "Ошибка".
        {"\xCE\xF8\xE8\xE1\xEA\xE0", "ChoosePixelFormat failed",
         "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0: ChoosePixelFormat failed\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        plat_message_box(0, c.text, c.caption, MB_OK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.shown);
    }
}

// Started again by the test below as the second copy of the program: the
// process then only tries the lock and exits 0 when it was refused.
const bool g_probe = [] {
    if (const char* name = std::getenv("KWENDO_INSTANCE_PROBE"))
        std::_Exit(plat_instance_acquire(name) == 0 ? 0 : 1);
    return false;
}();

TEST(PlatInstance, SecondCopyIsRefusedAndWakesTheFirst) {
    // The process id keeps the lock name apart from any other run.
    std::string name = "kwtest" + std::to_string(getpid());
    ASSERT_EQ(plat_instance_acquire(name.c_str()), 1);
    // /proc/<pid>/exe starts this same test program again as the probe.
    std::string cmd = "KWENDO_INSTANCE_PROBE=" + name + " /proc/" + std::to_string(getpid()) +
                      "/exe >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The request brings the registered window up, restored.
    setenv("KWENDO_HEADLESS", "1", 1);
    plat_init(PLAT_AUTO);
    plat_hwnd w = plat_window_create("t", -1, -1, 320, 240, nullptr);
    plat_instance_set_window(w);
    plat_window_minimize(w);
    plat_msg m;
    // The probe ran before this window existed; its request to bring the window up takes effect
    // during this peek.
    plat_msg_peek(&m, PM_NOREMOVE | PM_NOYIELD);
    EXPECT_EQ(plat_window_minimized(w), 0);
    EXPECT_EQ(plat_window_visible(w), 1);
    plat_shutdown();
    // Released: a later copy may take it.
    ASSERT_EQ(plat_instance_acquire(name.c_str()), 1);
    plat_instance_release();
}

// The lock's folder comes from the environment: each test sets its own and
// puts the old values back.
class PlatInstanceFolder : public ::testing::Test {
  protected:
    // Saves both variables, with a flag that tells unset from empty, so TearDown can put each back
    // exactly.
    void SetUp() override {
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
            const char* v = std::getenv(name);
            saved_.push_back({name, v ? v : "", v != nullptr});
        }
        setenv("XDG_RUNTIME_DIR", (dir_.path() / "run").c_str(), 1);
        setenv("TMPDIR", (dir_.path() / "tmp").c_str(), 1);
        mkdir((dir_.path() / "run").c_str(), 0700);
        mkdir((dir_.path() / "tmp").c_str(), 0755);
    }
    void TearDown() override {
        plat_instance_release();
        for (const auto& e : saved_) {
            if (e.set)
                setenv(e.name.c_str(), e.value.c_str(), 1);
            else
                unsetenv(e.name.c_str());
        }
    }
    // Names of the entries of a folder.
    static std::vector<std::string> entries(const std::filesystem::path& p) {
        std::vector<std::string> names;
        std::error_code ec;
        // The error_code overload yields an empty list for a missing folder instead of throwing.
        for (const auto& e : std::filesystem::directory_iterator(p, ec))
            names.push_back(e.path().filename().string());
        return names;
    }
    struct saved {
        std::string name, value;
        bool set;
    };
    std::vector<saved> saved_;
    kwtest::TempDir dir_{"inst"};
    // Children build the same name from getppid(), so they contend for the parent's lock.
    const std::string name_ = "kwtest" + std::to_string(getpid());
};

TEST_F(PlatInstanceFolder, LockLivesInAPrivateFolderAndGoesAwayWithTheProgram) {
    const auto run = dir_.path() / "run";
    // A lock left by a copy that was killed keeps nothing from starting.
    const int killed = in_child([] {
        plat_instance_acquire(("kwtest" + std::to_string(getppid())).c_str());
        raise(SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(killed));
    ASSERT_FALSE(entries(run).empty());
    // The stale lock is taken anyway, and releasing it removes every file.
    ASSERT_EQ(plat_instance_acquire(name_.c_str()), 1);
    plat_instance_release();
    EXPECT_TRUE(entries(run).empty());

    // Ending with std::exit removes the files too.
    const int exited = in_child([] {
        // std::exit runs the exit handlers, and the folder must be empty afterwards.
        std::exit(plat_instance_acquire(("kwtest" + std::to_string(getppid())).c_str()) == 1 ? 0
                                                                                             : 1);
    });
    ASSERT_TRUE(WIFEXITED(exited));
    EXPECT_EQ(WEXITSTATUS(exited), 0);
    EXPECT_TRUE(entries(run).empty());
}

TEST_F(PlatInstanceFolder, FolderOthersCouldWriteIsNeverUsed) {
    const auto run = dir_.path() / "run";
    // The fallback folder: kwendo- and the user id, inside TMPDIR.
    const auto own = dir_.path() / "tmp" / ("kwendo-" + std::to_string(getuid()));
    struct stat st {};
    // Without a runtime folder, or with one others may write to, the lock
    // goes to a folder made for the user alone.
    for (const char* runtime : {"unset", "shared"}) {
        SCOPED_TRACE(runtime);
        if (std::string(runtime) == "unset")
            unsetenv("XDG_RUNTIME_DIR");
        else
            chmod(run.c_str(), 0777);
        ASSERT_EQ(plat_instance_acquire(name_.c_str()), 1);
        EXPECT_TRUE(entries(run).empty());
        ASSERT_EQ(stat(own.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_FALSE(entries(own).empty());
        plat_instance_release();
        // Each pass sets XDG_RUNTIME_DIR back, so the next pass starts from a set runtime folder.
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    }
    // When that folder was made by someone else, or opened to others, there is
    // no safe place: no lock, and the program may go on (-1).
    unsetenv("XDG_RUNTIME_DIR");
    chmod(own.c_str(), 0777);
    // With the fallback folder open to all, acquire returns -1 and creates no files there.
    EXPECT_EQ(plat_instance_acquire(name_.c_str()), -1);
    EXPECT_TRUE(entries(own).empty());
    chmod(own.c_str(), 0700);
    // Only root can hand the folder to another owner; acquire must refuse such a folder the same
    // way.
    if (getuid() == 0 && chown(own.c_str(), 12345, 12345) == 0) {
        EXPECT_EQ(plat_instance_acquire(name_.c_str()), -1);
        EXPECT_TRUE(entries(own).empty());
    }
}

} // namespace
