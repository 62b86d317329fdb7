// Where the game's files are (see wt_paths.h). Owns the data folder the file
// layer falls back to, the settings folder and the executable path used to
// find a relocatable installation.
#include "toolkit/wt_paths.h"

#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string g_data_dir;     // "" or an absolute folder ending in '/'
std::string g_settings_dir; // "" or an absolute folder ending in '/'
std::string g_settings_file; // the last path handed out by wt_paths_settings_file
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

// The data folders of an installation beside the executable, in the order
// they are tried: <folder>/../share/games/kwendo first when the program lies
// in a folder named games (the layout of a distribution's games), then
// <folder>/../share/kwendo. Empty when the executable is not known.
std::vector<std::string> relocated_data_dirs() {
    const std::string exe = executable_path();
    const std::string::size_type slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    const std::string dir = exe.substr(0, slash);
    std::vector<std::string> out;
    const std::string::size_type parent = dir.rfind('/');
    if (parent != std::string::npos && dir.compare(parent + 1, std::string::npos, "games") == 0)
        out.push_back(dir + "/../share/games/kwendo");
    out.push_back(dir + "/../share/kwendo");
    return out;
}

std::string g_found_data; // the last folder wt_paths_find_installed_data found

// The user's folder for one kind of file: $<variable>/kwendo when the
// variable holds an absolute path (relative ones are ignored, as the XDG
// base directory rules say), else ~/<fallback>/kwendo. "" when there is no
// home.
std::string xdg_dir(const char* variable, const char* fallback) {
    const char* xdg = std::getenv(variable);
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/kwendo";
    const char* home = std::getenv("HOME");
    std::string h = home && home[0] == '/' ? home : "";
    if (h.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()))
            if (pw->pw_dir && pw->pw_dir[0] == '/') h = pw->pw_dir;
    }
    if (h.empty()) return "";
    return h + "/" + fallback + "/kwendo";
}

// Copies a file whole (for a move across file systems); the copy is private
// to the user, as the settings file is.
bool copy_file(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!out) {
        if (fd >= 0) ::close(fd);
        std::fclose(in);
        return false;
    }
    bool ok = true;
    char buf[8192];
    size_t n;
    while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0)
        ok = std::fwrite(buf, 1, n, out) == n;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    if (std::fclose(out) != 0) ok = false;
    if (!ok) std::remove(to.c_str());
    return ok;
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

const char* wt_paths_find_installed_data(const char* installed_data_dir) {
    g_found_data.clear();
    // The installation the program itself belongs to comes first: a program
    // of one installation must not read the data of another one that happens
    // to lie where this build was configured to look.
    std::vector<std::string> candidates = relocated_data_dirs();
    if (installed_data_dir && *installed_data_dir) candidates.push_back(installed_data_dir);
    for (const std::string& dir : candidates) {
        if (!holds_data(dir)) continue;
        g_found_data = absolute_dir(dir);
        if (!g_found_data.empty()) break;
    }
    return g_found_data.c_str();
}

int wt_paths_setup(const char* installed_data_dir) {
    g_data_dir.clear();
    g_settings_dir.clear();
    if (holds_data("")) return 1;

    const std::string data = wt_paths_find_installed_data(installed_data_dir);
    if (data.empty()) {
        std::string tried;
        for (const std::string& dir : relocated_data_dirs()) tried += ", " + dir;
        std::fprintf(stderr,
                     "kwendo: no game data (RESOURCE.DAT or DATA/TEXTS.TXT) in the current "
                     "folder%s or in %s\n",
                     tried.c_str(),
                     installed_data_dir && *installed_data_dir ? installed_data_dir : "(none)");
        return 0;
    }
    const std::string user = xdg_dir("XDG_DATA_HOME", ".local/share");
    if (user.empty() || !make_dirs(user) || ::chdir(user.c_str()) != 0) {
        std::fprintf(stderr,
                     "kwendo: cannot make or enter the folder for the game's own files %s: %s\n",
                     user.empty() ? "(no home folder)" : user.c_str(), std::strerror(errno));
        return 0;
    }
    g_data_dir = data;
    const std::string settings = xdg_dir("XDG_CONFIG_HOME", ".config");
    if (!settings.empty() && make_dirs(settings))
        g_settings_dir = absolute_dir(settings);
    else
        std::fprintf(stderr,
                     "kwendo: cannot make the settings folder %s (%s): the settings stay in %s\n",
                     settings.empty() ? "(no home folder)" : settings.c_str(),
                     std::strerror(errno), user.c_str());
    return 1;
}

const char* wt_paths_settings_dir() {
    return g_settings_dir.c_str();
}

const char* wt_paths_settings_file(const char* name) {
    if (!name) name = "";
    if (g_settings_dir.empty() || !*name) {
        g_settings_file = name;
        return g_settings_file.c_str();
    }
    const std::string target = g_settings_dir + name;
    // An older version kept the settings in the working folder.
    char old_dir[PATH_MAX];
    const std::string old = ::getcwd(old_dir, sizeof old_dir)
                                ? std::string(old_dir) + "/" + name
                                : std::string();
    if (!old.empty() && is_file(old) && !is_file(target)) {
        bool moved = ::rename(old.c_str(), target.c_str()) == 0;
        int error = moved ? 0 : errno;
        if (!moved && error == EXDEV) {
            moved = copy_file(old, target);
            if (moved)
                ::unlink(old.c_str());
            else
                error = errno;
        }
        if (!moved) {
            // The settings are read where they are rather than lost.
            const std::string fields = "settings_not_moved=" + old + " settings_to=" + target +
                                       " error=" + std::to_string(error);
            wt_notice(fields.c_str());
            g_settings_file = old;
            return g_settings_file.c_str();
        }
        const std::string fields = "settings_moved=" + old + " settings_to=" + target;
        wt_notice(fields.c_str());
    }
    g_settings_file = target;
    return g_settings_file.c_str();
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
