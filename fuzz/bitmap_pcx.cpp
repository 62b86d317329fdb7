// libFuzzer target: the 2D bitmap loader (wt_bit_load_pcx) on any file
// contents, with and without its palette, then a PCX save of the result.
#include "gui2d/wt_bit.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/kwendo-fuzz-bitmap-" + std::to_string(getpid()) + ".pcx";
    static const std::string out = path + ".out.pcx";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (int flags : {0, 1}) {
        wt_bitmap b{};
        if (wt_bit_load_pcx(&b, path.c_str(), flags)) {
            wt_rect r{1, 1, 5, 3};
            wt_bit_save(&b, out.c_str(), &r, WT_BIT_TO_BITMAP);
            wt_bit_free(&b);
        }
    }
    std::remove(path.c_str());
    std::remove(out.c_str());
    return 0;
}
