// PNG writer over libpng's simplified interface, into memory.
#include "tools/content/core/png_writer.h"

#include <png.h>

#include <cstring>

namespace content {

// Returns empty Bytes when the sizes do not match or libpng fails; callers such as `put` treat
// empty data as an error.
Bytes png_encode_rgba(int w, int h, const std::vector<uint8_t>& rgba) {
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4) return {};
    png_image image;
    // The simplified interface needs a zeroed struct, with `opaque` null, before the first write
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr) ||
        size == 0) {
        png_image_free(&image);
        return {};
    }
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    png_image_free(&image);
    // The second call reports the bytes it actually wrote, and the buffer is trimmed to that size.
    out.resize(size);
    return out;
}

} // namespace content
