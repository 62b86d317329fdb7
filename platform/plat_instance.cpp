// Platform layer: the single-instance rule.
//
// The first copy of the program takes an exclusive lock on a per-user file
// named after the window class and listens on a local socket next to it. A
// later copy finds the lock taken, connects to the socket to ask the first
// copy to come to the front, and is told to end. The first copy serves these
// requests while it fetches events (plat_msg_peek).
#include "platform/plat_internal.h"
#include "platform/plat_window.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int g_lock_fd = -1;
int g_listen_fd = -1;
std::string g_lock_path, g_sock_path;
plat_hwnd g_window = 0;

std::string runtime_dir() {
    const char* d = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (d && *d && stat(d, &st) == 0 && S_ISDIR(st.st_mode)) return d;
    return "/tmp";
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
    std::string base = base_name(name);
    g_lock_path = dir + "/" + base + ".lock";
    g_sock_path = dir + "/" + base + ".sock";
    int fd = open(g_lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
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
        close(g_lock_fd);
        g_lock_fd = -1;
    }
    g_window = 0;
}
