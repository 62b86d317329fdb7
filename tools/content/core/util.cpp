// Byte output helpers and file writing for the content builder.
#include "tools/content/core/util.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace content {

// Copies the float's bit pattern with memcpy and writes it low byte first through put_u32.
void put_f32(Bytes& b, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    put_u32(b, u);
}

// Writes the double's eight bytes low byte first, the same way as put_f32.
void put_f64(Bytes& b, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; i++)
        b.push_back(static_cast<uint8_t>((u >> (8 * i)) & 0xFF));
}

int write_file(const std::string& path, const Bytes& data) {
    std::error_code ec;
    std::filesystem::path p(path);
    // Folder creation errors are ignored here; if the folder is missing, opening the file fails
    // and 0 is returned.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return 0;
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // good() after the write catches a failed or short write, not only a failed open.
    return f.good() ? 1 : 0;
}

int write_text(const std::string& path, const std::string& text) {
    return write_file(path, Bytes(text.begin(), text.end()));
}

} // namespace content
