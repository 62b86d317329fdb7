// Platform layer: the single-instance rule.
//
// The first copy of the program takes an exclusive lock on a per-user file
// named after the window class and listens on a local socket next to it. A
// later copy finds the lock taken, connects to the socket to ask the first
// copy to come to the front, and is told to end. The first copy serves these
// requests while it fetches events (plat_msg_peek).
//
// Both files live in a folder only the user can write to: the per-user
// runtime folder, else a folder of the user's own under the temporary folder,
// made with mode 0700 and checked to be the user's and not writable by others
// (no other user can take the names first). The lock is a kernel lock, so one
// left on disk by a copy that died holds nothing; the files are removed when
// the lock is released, at shutdown or at exit.
#include "platform/plat_internal.h"
#include "platform/plat_window.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int g_lock_fd = -1;
int g_listen_fd = -1;
std::string g_lock_path, g_sock_path;
plat_hwnd g_window = 0;

bool exit_hooked = false;

// A folder that only this user can write to.
bool private_dir(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder for the lock and the socket, or "" when there is no safe one.
std::string runtime_dir() {
    const char* d = std::getenv("XDG_RUNTIME_DIR");
    if (d && d[0] == '/' && private_dir(d)) return d;
    const char* t = std::getenv("TMPDIR");
    std::string own = std::string(t && t[0] == '/' ? t : "/tmp") + "/kwendo-" +
                      std::to_string(static_cast<unsigned>(getuid()));
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return "";
    return private_dir(own) ? own : "";
}

std::string base_name(const char* name) {
    std::string s = "kwendo-" + std::to_string(static_cast<unsigned>(getuid())) + "-";
    for (const char* p = name; p && *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_';
        s += ok ? static_cast<char>(c) : '_';
    }
    return s;
}

bool fill_addr(sockaddr_un* a, const std::string& path) {
    std::memset(a, 0, sizeof *a);
    a->sun_family = AF_UNIX;
    if (path.size() >= sizeof a->sun_path) return false;
    std::memcpy(a->sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

int plat_instance_acquire(const char* name) {
    if (g_lock_fd >= 0) return 1;
    std::string dir = runtime_dir();
    if (dir.empty()) return -1;
    std::string base = base_name(name);
    g_lock_path = dir + "/" + base + ".lock";
    g_sock_path = dir + "/" + base + ".sock";
    int fd = -1;
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        fd = open(g_lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return -1;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            close(fd);
            if (!held) return -1;
            // Another copy runs: ask it to come to the front.
            sockaddr_un a;
            int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (s >= 0 && fill_addr(&a, g_sock_path) &&
                connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                const char msg[] = "raise\n";
                ssize_t n = write(s, msg, sizeof msg - 1);
                (void)n;
            }
            if (s >= 0) close(s);
            return 0;
        }
        // The copy that held the lock may have removed the file between our
        // open and our lock: the lock then guards nothing, so start again.
        struct stat mine, named;
        if (fstat(fd, &mine) != 0 || stat(g_lock_path.c_str(), &named) != 0 ||
            mine.st_ino != named.st_ino || mine.st_dev != named.st_dev) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return -1;
    if (!exit_hooked && std::atexit(plat_instance_release) == 0) exit_hooked = true;
    g_lock_fd = fd;
    sockaddr_un a;
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s >= 0 && fill_addr(&a, g_sock_path)) {
        unlink(g_sock_path.c_str());
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(s, 4) == 0) {
            g_listen_fd = s;
            return 1;
        }
    }
    if (s >= 0) close(s);
    return 1;
}

void plat_instance_set_window(plat_hwnd hwnd) {
    g_window = hwnd;
}

void plat_instance_poll() {
    if (g_listen_fd < 0) return;
    for (;;) {
        int c = accept4(g_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        close(c);
        if (g_window) plat_window_raise(g_window);
    }
}

void plat_instance_release() {
    if (g_listen_fd >= 0) {
        close(g_listen_fd);
        g_listen_fd = -1;
        unlink(g_sock_path.c_str());
    }
    if (g_lock_fd >= 0) {
        // Removed while still locked, so no later copy locks a file on its
        // way out (see the check in plat_instance_acquire).
        unlink(g_lock_path.c_str());
        close(g_lock_fd);
        g_lock_fd = -1;
    }
    g_window = 0;
}
