// Engine font: loading the grid picture defines the 64 characters of the set
// at their cells; nothing else is defined.
#include "engine/lnd_font.h"
#include "engine_data_fixture.h"

namespace {

// An 8-bit run-length PCX of w x h pixels, all of index 3.
std::vector<uint8_t> pcx(int w, int h) {
    std::vector<uint8_t> b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    b[8] = uint8_t(w - 1);
    b[9] = uint8_t((w - 1) >> 8);
    b[10] = uint8_t(h - 1);
    b[11] = uint8_t((h - 1) >> 8);
    b[65] = 1;
    b[66] = uint8_t(w);
    b[67] = uint8_t(w >> 8);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            b.push_back(3);
    b.push_back(12);
    for (int i = 0; i < 768; i++)
        b.push_back(uint8_t(i));
    return b;
}

} // namespace

using LndFont = EngineDataTest;

TEST_F(LndFont, LoadDefinesTheCharacterGrid) {
    write_file("font.pcx", pcx(64, 64));
    lnd_engine_font_load("font.pcx");
    struct {
        unsigned char c;
        float u, v;
    } cases[] = {
        {'A', 0, 0},           {'H', 0.875f, 0},     {'Z', 0.125f, 0.375f},  {'.', 0.25f, 0.375f},
        {'>', 0.125f, 0.625f}, {'"', 0.25f, 0.625f}, {'\'', 0.375f, 0.625f}, {'/', 0, 0.75f},
        {'\\', 0.125f, 0.75f}, {165, 0.625f, 0.75f}, {'0', 0.75f, 0.75f},    {'9', 0.875f, 0.875f}};
    for (auto& c : cases) {
        const lnd_font_char* e = lnd_engine_font_entry(c.c);
        EXPECT_EQ(e->defined, 1) << c.c;
        EXPECT_FLOAT_EQ(e->u, c.u) << c.c;
        EXPECT_FLOAT_EQ(e->v, c.v) << c.c;
    }
    int defined = 0;
    for (int c = 0; c < 256; c++)
        defined += lnd_engine_font_entry(static_cast<unsigned char>(c))->defined;
    EXPECT_EQ(defined, 64);
    EXPECT_EQ(lnd_engine_font_entry('a')->defined, 0);
    EXPECT_EQ(lnd_engine_font_entry(' ')->defined, 0);
    EXPECT_EQ(lnd_engine_font_texture(), 0u); // no rendering context
    EXPECT_EQ(reports(), "");
}
