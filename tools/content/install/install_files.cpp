// Desktop entry and icons of an installation.
#include "tools/content/install/install_files.h"

#include "tools/content/core/png_writer.h"
#include "tools/content/shell/shell.h"

namespace content {

// Returns a fixed text with no trailing blank line; each key sits on its own line, ending in "\n".
std::string desktop_entry() {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Kwendo\n"
           "GenericName=Action Game\n"
           "Comment=Single-player 3D action game: take the keys, dodge the animals, reach your friend\n"
           "Exec=kwendo\n"
           "Icon=kwendo\n"
           "Terminal=false\n"
           "Categories=Game;ActionGame;\n";
}

Bytes icon_png(int size, const Palette& pal) {
    const Image8 icon = icon_picture();
    // Returns empty bytes when the size is not positive, the icon is empty or not square, or the
    // size is not a whole multiple of the icon's width, so every output pixel maps to exactly one
    // icon pixel.
    if (size <= 0 || icon.w <= 0 || size % icon.w != 0 || icon.w != icon.h) return {};
    const int scale = size / icon.w;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Nearest-neighbour scaling: output pixel (x, y) reads icon pixel (x / scale, y /
            // scale); with scale 4, output columns 0 to 3 all read icon column 0.
            const uint8_t v = icon.px[static_cast<size_t>(y / scale) * icon.w + x / scale];
            uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            // The transparent index becomes fully transparent black; any other index takes the RGB
            // triple at v * 3 of the palette with full alpha.
            const bool clear = v == kTransparent;
            p[0] = clear ? 0 : pal[v * 3];
            p[1] = clear ? 0 : pal[v * 3 + 1];
            p[2] = clear ? 0 : pal[v * 3 + 2];
            p[3] = clear ? 0 : 255;
        }
    return png_encode_rgba(size, size, rgba);
}

std::vector<InstallFile> install_files(const Palette& pal) {
    std::vector<InstallFile> out;
    const std::string desktop = desktop_entry();
    out.push_back({"kwendo.desktop", Bytes(desktop.begin(), desktop.end())});
    for (int size : {32, 64, 128}) {
        const std::string s = std::to_string(size);
        out.push_back({"icons/" + s + "x" + s + "/apps/kwendo.png", icon_png(size, pal)});
    }
    return out;
}

} // namespace content
