// Test helper: decodes a FLIC file with kwendo-inspect and with ffmpeg and
// compares them frame by frame. ffmpeg widens 64-level palettes by bit
// replication where the game multiplies by 4, so a channel may differ by the
// tolerance; it also decodes the ring frame at the end, which the game's
// player does not count.
#pragma once

#include "test_command.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kwtest {

struct FlicAgreement {
    std::string printed;    // what kwendo-inspect printed
    int ours = 0;           // frames written by kwendo-inspect
    int theirs = 0;         // frames written by ffmpeg
    int differing = 0;      // frames with a channel further apart than the tolerance
    int first_differing = 0;
    bool ok = false;        // both programs ran
};

inline bool have_ffmpeg() {
    return std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
}

// The pixel bytes of a binary PPM (after its three header fields).
inline std::string ppm_pixels(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), {});
    size_t pos = 0;
    for (int field = 0; field < 4 && pos != std::string::npos; field++) {
        pos = data.find_first_not_of(" \t\r\n", pos);
        if (pos != std::string::npos) pos = data.find_first_of(" \t\r\n", pos);
    }
    return pos == std::string::npos ? std::string() : data.substr(pos + 1);
}

inline FlicAgreement flic_against_ffmpeg(const std::string& inspect, const std::string& file,
                                         const std::filesystem::path& dir, int tolerance) {
    namespace fs = std::filesystem;
    FlicAgreement a;
    const fs::path ours = dir / "ours", theirs = dir / "theirs";
    fs::create_directories(ours);
    fs::create_directories(theirs);
    int rc = -1;
    a.printed = run("'" + inspect + "' flic '" + file + "' --frames '" + ours.string() + "'", &rc);
    if (rc != 0) return a;
    run("ffmpeg -nostdin -v error -i '" + file + "' -vsync passthrough -f image2 '" +
            (theirs / "frame%04d.ppm").string() + "'",
        &rc);
    if (rc != 0) return a;
    for (const auto& e : fs::directory_iterator(ours))
        a.ours += e.path().extension() == ".ppm";
    for (const auto& e : fs::directory_iterator(theirs))
        a.theirs += e.path().extension() == ".ppm";
    for (int i = 1; i <= a.ours; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%04d.ppm", i);
        const std::string x = ppm_pixels(ours / name), y = ppm_pixels(theirs / name);
        bool same = !x.empty() && x.size() == y.size();
        for (size_t k = 0; same && k < x.size(); k++)
            same = std::abs(int((unsigned char)x[k]) - int((unsigned char)y[k])) <= tolerance;
        if (!same && a.differing++ == 0) a.first_differing = i;
    }
    a.ok = true;
    return a;
}

} // namespace kwtest
