// Where the game's files are (see wt_paths.h). Owns the data folder the file
// layer falls back to and the executable path used to find a relocatable
// installation.
#include "toolkit/wt_paths.h"

#include "toolkit/wt_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_data_dir; // "" or an absolute folder ending in '/'
std::string g_exe_path; // set by tests; "" means the running program
bool g_exe_path_set = false;

bool is_dir(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the folder holds the game's data: the resource archive or the main
// text file, in any letter case. dir "" is the current folder.
bool holds_data(const std::string& dir) {
    const std::string base = dir.empty() ? "" : dir + "/";
    char mapped[PATH_MAX];
    for (const char* name : {"RESOURCE.DAT", "DATA/TEXTS.TXT"}) {
        if (wt_io_map_path((base + name).c_str(), mapped, sizeof mapped) && is_file(mapped))
            return true;
    }
    return false;
}

// The folder as an absolute path ending in '/', or "" when it does not resolve.
std::string absolute_dir(const std::string& dir) {
    char real[PATH_MAX];
    if (!::realpath(dir.c_str(), real)) return "";
    std::string s = real;
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

std::string executable_path() {
    if (g_exe_path_set) return g_exe_path;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = '\0';
    return buf;
}

// <folder of the executable>/../share/kwendo, or "".
std::string relocated_data_dir() {
    const std::string exe = executable_path();
    const std::string::size_type slash = exe.rfind('/');
    if (slash == std::string::npos) return "";
    return exe.substr(0, slash) + "/../share/kwendo";
}

// The folder the user's own files go to: $XDG_DATA_HOME/kwendo when that is
// an absolute path, else ~/.local/share/kwendo. "" when there is no home.
std::string user_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/kwendo";
    const char* home = std::getenv("HOME");
    std::string h = home && home[0] == '/' ? home : "";
    if (h.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()))
            if (pw->pw_dir && pw->pw_dir[0] == '/') h = pw->pw_dir;
    }
    if (h.empty()) return "";
    return h + "/.local/share/kwendo";
}

// Makes the folder and any missing parents, each new one private to the user.
bool make_dirs(const std::string& path) {
    for (std::string::size_type at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (is_dir(part)) continue;
        if (::mkdir(part.c_str(), 0700) != 0 && !(errno == EEXIST && is_dir(part))) return false;
    }
    return is_dir(path);
}

} // namespace

int wt_paths_setup(const char* installed_data_dir) {
    g_data_dir.clear();
    if (holds_data("")) return 1;

    std::string data;
    if (installed_data_dir && *installed_data_dir && holds_data(installed_data_dir))
        data = absolute_dir(installed_data_dir);
    if (data.empty()) {
        const std::string relocated = relocated_data_dir();
        if (!relocated.empty() && holds_data(relocated)) data = absolute_dir(relocated);
    }
    if (data.empty()) {
        std::fprintf(stderr,
                     "kwendo: no game data (RESOURCE.DAT or DATA/TEXTS.TXT) in the current "
                     "folder, in %s or in %s\n",
                     installed_data_dir && *installed_data_dir ? installed_data_dir : "(none)",
                     relocated_data_dir().c_str());
        return 0;
    }
    const std::string user = user_dir();
    if (user.empty() || !make_dirs(user) || ::chdir(user.c_str()) != 0) {
        std::fprintf(stderr,
                     "kwendo: cannot make or enter the folder for the game's own files %s: %s\n",
                     user.empty() ? "(no home folder)" : user.c_str(), std::strerror(errno));
        return 0;
    }
    g_data_dir = data;
    return 1;
}

const char* wt_paths_data_dir() {
    return g_data_dir.c_str();
}

void wt_paths_set_executable(const char* path) {
    g_exe_path_set = path != nullptr;
    g_exe_path = path ? path : "";
}

int wt_user_name(char* out, int size) {
    if (out == nullptr || size <= 0) return 0;
    out[0] = '\0';
    const char* name = getlogin();
    if (name == nullptr || name[0] == '\0') name = std::getenv("USER");
    if (name == nullptr || name[0] == '\0') {
        const passwd* pw = getpwuid(getuid());
        name = pw != nullptr ? pw->pw_name : nullptr;
    }
    if (name == nullptr) return 0;
    // Only printable ASCII is taken: the game's texts are Windows-1252.
    int n = 0;
    for (const char* p = name; *p != '\0' && n < size - 1; ++p)
        if (*p >= 0x20 && *p < 0x7F) out[n++] = *p;
    out[n] = '\0';
    return n > 0 ? 1 : 0;
}
