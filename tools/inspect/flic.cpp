// kwendo-inspect flic FILE [--frames OUTDIR]: the movie's size, frame count and
// delay, and with --frames every frame decoded by the game's player, after its
// palette, as binary PPM files frame0001.ppm, frame0002.ppm ...
#include "inspect.h"

#include "gui2d/wt_movie.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Each one-byte palette index in m.frame is expanded to three RGB bytes. Rows lie width bytes
// apart.
bool write_frame(const wt_movie& m, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    std::fprintf(out, "P6\n%d %d\n255\n", m.width, m.height);
    bool ok = true;
    unsigned char row[3 * 65536];
    // One RGB row is built and written at a time. A short write ends the loop, but the file is
    // still closed.
    for (int y = 0; y < m.height && ok; y++) {
        const unsigned char* src = m.frame + static_cast<size_t>(y) * m.width;
        for (int x = 0; x < m.width; x++)
            std::memcpy(row + 3 * x, m.palette + 3 * src[x], 3);
        ok = std::fwrite(row, 3, m.width, out) == m.width;
    }
    return std::fclose(out) == 0 && ok;
}

int inspect_flic(int argc, char** argv) {
    const char* outdir = nullptr;
    if (argc == 4 && std::strcmp(argv[2], "--frames") == 0) {
        outdir = argv[3];
    } else if (argc != 2) {
        std::fprintf(stderr, "usage: kwendo-inspect flic FILE [--frames OUTDIR]\n");
        return 2;
    }
    wt_movie movie;
    if (!wt_movie_open(&movie, argv[1], 2)) {
        std::fprintf(stderr, "kwendo-inspect: cannot read %s as a FLIC movie\n", argv[1]);
        return 1;
    }
    std::printf("size %d %d frames %d delay_ms %d\n", movie.width, movie.height,
                movie.frame_count, movie.delay);
    int rc = 0;
    for (int i = 1; outdir != nullptr && i <= movie.frame_count; i++) {
        // Each call decodes the next frame into movie.frame before it is written. Since i starts
        // at 1, the first file is frame0001.ppm.
        wt_movie_next(&movie, 1);
        char name[32];
        std::snprintf(name, sizeof name, "/frame%04d.ppm", i);
        const std::string path = std::string(outdir) + name;
        if (!write_frame(movie, path)) {
            std::fprintf(stderr, "kwendo-inspect: cannot write %s\n", path.c_str());
            rc = 1;
            // The first failed write stops the export and gives exit code 1.
            break;
        }
    }
    wt_movie_close(&movie);
    return rc;
}

const InspectRegistration registration("flic", "flic FILE [--frames OUTDIR]", inspect_flic);

} // namespace
