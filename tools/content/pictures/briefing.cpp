// Briefing pictures: a sky, a ridge of hills and the ground below, a dark band
// at the top for the mission's number and name, and the framed goal panel.
// The help page replaces the landscape with the game's keys.
#include "tools/content/pictures/briefing.h"

#include "tools/content/fonts/fonts.h"
#include "tools/content/text/game_texts.h"

#include <cmath>

namespace content {

namespace {

// Every briefing picture is 320 by 240; the band, the sky gradient and the help page's key rows
// are laid out against these two numbers.
constexpr int W = 320, H = 240;

// Both loops clip to the picture, so a rectangle that runs off an edge is cut, and a zero or
// negative width or height draws nothing.
void fill(Image8& img, int x, int y, int w, int h, uint8_t v) {
    for (int j = std::max(0, y); j < std::min(img.h, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(img.w, x + w); ++i)
            img.at(i, j) = v;
}

// Four strips of thickness t along the edges, each clipped by fill; the corners are painted twice
// with the same value.
void frame(Image8& img, int x, int y, int w, int h, int t, uint8_t v) {
    fill(img, x, y, w, t, v);
    fill(img, x, y + h - t, w, t, v);
    fill(img, x, y, t, h, v);
    fill(img, x + w - t, y, t, h, v);
}

// Darkens a rectangle by moving every pixel down its ramp.
void shadow(Image8& img, int x, int y, int w, int h, int steps) {
    // Each palette index is split into its ramp (v / kRampSize) and its step on that ramp (v %
    // kRampSize), so the colour keeps its hue and only its step drops by steps.
    for (int j = std::max(0, y); j < std::min(img.h, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(img.w, x + w); ++i) {
            const uint8_t v = img.at(i, j);
            img.at(i, j) = shade(v / kRampSize, v % kRampSize - steps);
        }
}

// The band over rows 6 to 63 is darkened first and the goal panel is then drawn over it, so where
// they overlap the panel's own blue and gold are not darkened; callers draw their background
// first, since panels paints on top of what is there.
void panels(Image8& img) {
    const GoalPanel& p = goal_panel();
    shadow(img, 0, 6, W, 58, 6);
    fill(img, p.x, p.y, p.width, p.height, shade(R_BLUE, 1));
    frame(img, p.x, p.y, p.width, p.height, 2, shade(R_GOLD, 11));
    frame(img, p.x + 3, p.y + 3, p.width - 6, p.height - 6, 1, shade(R_GOLD, 5));
}

// The default picture, shown when a mission's own cannot be loaded.
const BriefingScene kDefaultScene{false, R_SKY, R_FOLIAGE, R_GRASS, 11, 0};

Image8 landscape(const BriefingScene& scene) {
    BriefingScene s = scene;
    // Mixing the landscape into the seed makes two scenes with the same seed but different
    // landscape values get different hills.
    s.seed += 7919u * static_cast<unsigned>(s.landscape);
    Image8 img(W, H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img.at(x, y) = shade(s.sky, 14 - y * 10 / H);
    for (int x = 0; x < W; ++x) {
        const float u = static_cast<float>(x) / W;
        // A fractal value of 0.5 puts the far ridge at row 120 and, below, the near ground at row
        // 170; each column has its own heights, so the skyline is a line across x.
        const int ridge = 120 + static_cast<int>(50 * fractal(u, 0.3f, 4, 4, s.seed) - 25);
        const int near = 170 + static_cast<int>(30 * fractal(u, 0.7f, 6, 3, s.seed + 9) - 15);
        for (int y = ridge; y < H; ++y) {
            const float n = fractal(u * 3, static_cast<float>(y) / H * 3, 8, 3, s.seed + 3);
            // Below the ridge the hills drop one step darker... rather, one step higher every 30
            // rows, added to noise, so the slope changes tone with depth.
            img.at(x, y) = shade(s.hills, 4 + static_cast<int>(n * 6) + (y - ridge) / 30);
        }
        // The ground is drawn after the hills and overwrites them from its own line down.
        for (int y = near; y < H; ++y) {
            const float n = fractal(u * 5, static_cast<float>(y) / H * 5, 8, 3, s.seed + 5);
            img.at(x, y) = shade(s.ground, 3 + static_cast<int>(n * 7));
        }
    }
    panels(img);
    return img;
}

// A key cap with a label, or with an arrow (dir 0 up, 1 down, 2 left, 3 right).
int key_cap(Image8& img, int x, int y, int w, int h, const std::string& label, int dir,
            std::string& error) {
    // A dark copy offset by 2 pixels is drawn first as the cap's shadow, then the face, its frame
    // and a 2-row lip near the bottom.
    fill(img, x + 2, y + 2, w, h, shade(R_GREY, 1));
    fill(img, x, y, w, h, shade(R_GREY, 12));
    frame(img, x, y, w, h, 1, shade(R_GREY, 6));
    fill(img, x + 1, y + h - 3, w - 2, 2, shade(R_GREY, 9));
    const uint8_t ink = shade(R_GREY, 1);
    if (dir >= 0) {
        const int cx = x + w / 2, cy = y + (h - 2) / 2;
        // Row k of the arrow is 2k + 1 pixels wide, so the five rows make a triangle from a
        // 1-pixel tip to a 9-pixel base; up has the tip at cy - 2, down mirrors it vertically,
        // left and right swap the axes.
        for (int k = 0; k < 5; ++k)
            for (int t = -k; t <= k; ++t) {
                int px = cx + t, py = cy - 2 + k;
                if (dir == 1) py = cy + 2 - k;
                if (dir == 2) px = cx - 2 + k, py = cy + t;
                if (dir == 3) px = cx + 2 - k, py = cy + t;
                // These writes bypass fill, so they clip themselves.
                if (px >= 0 && py >= 0 && px < img.w && py < img.h) img.at(px, py) = ink;
            }
        return 1;
    }
    // A label cap returns whatever stamp_text returns, with text inset 4 across and 2 down and h -
    // 6 pixels high.
    return stamp_text(img, x + 4, y + 2, h - 6, ink, label, error);
}

int help_page(Image8& img, std::string& error) {
    img = Image8(W, H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img.at(x, y) = shade(R_BLUE, 2 + ((x / 16 + y / 16) % 2));
    panels(img);
    // Arrows, then space, control, P, escape and F9 in one row.
    const int y = 14, h = 20;
    // The && chain stops at the first cap that returns 0, leaving later caps undrawn and error as
    // stamp_text set it; arrow caps always return 1.
    bool ok = key_cap(img, 30, y - 2, 20, 20, "", 0, error) &&
              key_cap(img, 8, y + 20, 20, 20, "", 2, error) &&
              key_cap(img, 30, y + 20, 20, 20, "", 1, error) &&
              key_cap(img, 52, y + 20, 20, 20, "", 3, error) &&
              key_cap(img, 84, y + 20, 82, h, "Space", -1, error) &&
              key_cap(img, 172, y + 20, 36, h, "Ctrl", -1, error) &&
              key_cap(img, 172, y - 4, 20, h, "P", -1, error) &&
              key_cap(img, 84, y - 4, 32, h, "Esc", -1, error) &&
              key_cap(img, 214, y + 20, 24, h, "F1", -1, error) &&
              key_cap(img, 244, y + 20, 24, h, "F9", -1, error);
    return ok ? 1 : 0;
}

} // namespace

int make_briefing_pictures(const std::vector<Mission>& missions, std::vector<NamedPicture>& out,
                           std::string& error) {
    // The default picture always comes first, ahead of every mission's.
    out.push_back(NamedPicture{"GFX\\BRIEFING.PCX", landscape(kDefaultScene)});
    for (const Mission& m : missions) {
        NamedPicture p{briefing_picture_file(m), Image8()};
        if (m.briefing.keys_page) {
            // On failure the function returns 0 with the pictures already pushed still in out.
            if (!help_page(p.img, error)) return 0;
        } else {
            p.img = landscape(m.briefing);
        }
        out.push_back(std::move(p));
    }
    return 1;
}

} // namespace content
