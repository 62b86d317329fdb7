// The intro movie's renderer: for each screen column a ray marches over the
// height field front to back, drawing the ground between the last drawn row
// and the row its height projects to; rows left above are sky. Ground colours
// are the average colours of the cells' textures, times the vertex light,
// interpolated between vertices and mixed toward the haze in the distance,
// then matched to the palette through a colour cube. Only palette entries
// 10..245 are used, the ones the game fades out at a movie's end.
#include "tools/content/movie/intro.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

namespace content {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kFirstEntry = 10, kLastEntry = 245;

struct Rgb {
    float r = 0, g = 0, b = 0;
};

Rgb mix(const Rgb& a, const Rgb& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb entry(const Palette& pal, int i) {
    return {float(pal[i * 3]), float(pal[i * 3 + 1]), float(pal[i * 3 + 2])};
}

// Nearest palette entry (10..245) for each colour of a 32-level cube.
class ColourCube {
  public:
    explicit ColourCube(const Palette& pal) : cube_(32 * 32 * 32) {
        for (int r = 0; r < 32; r++)
            for (int g = 0; g < 32; g++)
                for (int b = 0; b < 32; b++) {
                    const int cr = r * 8 + 4, cg = g * 8 + 4, cb = b * 8 + 4;
                    int best = kFirstEntry, best_d = 1 << 30;
                    for (int i = kFirstEntry; i <= kLastEntry; i++) {
                        const int dr = pal[i * 3] - cr, dg = pal[i * 3 + 1] - cg,
                                  db = pal[i * 3 + 2] - cb;
                        const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                        if (d < best_d) best_d = d, best = i;
                    }
                    cube_[(r << 10) | (g << 5) | b] = static_cast<uint8_t>(best);
                }
    }
    uint8_t operator()(const Rgb& c) const {
        auto q = [](float v) { return std::clamp(static_cast<int>(v), 0, 255) >> 3; };
        return cube_[(q(c.r) << 10) | (q(c.g) << 5) | q(c.b)];
    }

  private:
    std::vector<uint8_t> cube_;
};

// Lit colour of every map vertex: the mean colour of the textures of the
// cells around it, times its light.
std::vector<Rgb> vertex_colours(const MapData& map, const TextureSet& tex, const Palette& pal) {
    std::map<std::string, Rgb> mean;
    for (const TexturePicture& t : tex.textures) {
        Rgb sum;
        for (uint8_t v : t.img.px) {
            const Rgb c = entry(pal, v);
            sum.r += c.r;
            sum.g += c.g;
            sum.b += c.b;
        }
        const float n = t.img.px.empty() ? 1.0f : static_cast<float>(t.img.px.size());
        mean[t.name] = {sum.r / n, sum.g / n, sum.b / n};
    }
    // Animated textures take the colour of their first picture.
    for (const Animation& a : tex.animations)
        if (!a.frames.empty() && mean.count(a.frames[0])) mean[a.name] = mean[a.frames[0]];
    std::vector<Rgb> cell(static_cast<size_t>(map.w) * map.h);
    for (size_t c = 0; c < cell.size(); c++) {
        const int t = map.tex[c];
        if (t >= 0 && t < static_cast<int>(map.texnames.size()) && mean.count(map.texnames[t]))
            cell[c] = mean[map.texnames[t]];
    }
    std::vector<Rgb> vert(static_cast<size_t>(map.w + 1) * (map.h + 1));
    for (int z = 0; z <= map.h; z++)
        for (int x = 0; x <= map.w; x++) {
            Rgb sum;
            int n = 0;
            for (int dz = -1; dz <= 0; dz++)
                for (int dx = -1; dx <= 0; dx++) {
                    const int cx = x + dx, cz = z + dz;
                    if (cx < 0 || cz < 0 || cx >= map.w || cz >= map.h) continue;
                    const Rgb& c = cell[static_cast<size_t>(cz) * map.w + cx];
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                    n++;
                }
            const size_t v = static_cast<size_t>(z) * (map.w + 1) + x;
            const float* l = &map.light[v * 3];
            vert[v] = {sum.r / n * l[0], sum.g / n * l[1], sum.b / n * l[2]};
        }
    return vert;
}

// The texture picture of every cell and, per picture, each texel's brightness
// relative to the picture's mean: the ground's detail close to the camera.
struct Detail {
    std::vector<const Image8*> cell;
    std::map<const Image8*, std::vector<float>> ratio;
};

Detail cell_detail(const MapData& map, const TextureSet& tex, const Palette& pal) {
    std::map<std::string, const Image8*> by_name;
    for (const TexturePicture& t : tex.textures)
        by_name[t.name] = &t.img;
    for (const Animation& a : tex.animations)
        if (!a.frames.empty() && by_name.count(a.frames[0])) by_name[a.name] = by_name[a.frames[0]];
    Detail d;
    d.cell.assign(static_cast<size_t>(map.w) * map.h, nullptr);
    for (size_t c = 0; c < d.cell.size(); c++) {
        const int t = map.tex[c];
        if (t < 0 || t >= static_cast<int>(map.texnames.size()) || !by_name.count(map.texnames[t]))
            continue;
        const Image8* img = by_name[map.texnames[t]];
        if (img->px.empty()) continue;
        d.cell[c] = img;
        if (d.ratio.count(img)) continue;
        std::vector<float> lum(img->px.size());
        float mean = 0;
        for (size_t i = 0; i < lum.size(); i++) {
            const uint8_t v = img->px[i];
            lum[i] = 0.3f * pal[v * 3] + 0.59f * pal[v * 3 + 1] + 0.11f * pal[v * 3 + 2] + 1.0f;
            mean += lum[i];
        }
        mean /= static_cast<float>(lum.size());
        for (float& l : lum)
            l /= mean;
        d.ratio[img] = std::move(lum);
    }
    return d;
}

struct Camera {
    float x, y, z, heading;
};

// The flight: most of a circle around the middle of the map, looking a
// little inward, at a smoothed height above the ground ahead.
std::vector<Camera> flight(const MapData& map) {
    const float cx = map.w * map.cell * 0.5f, cz = map.h * map.cell * 0.5f;
    const float radius = map.w * map.cell * 0.28f;
    std::vector<Camera> cams(kIntroFrames);
    std::vector<float> ground(kIntroFrames);
    for (int f = 0; f < kIntroFrames; f++) {
        // The camera holds still while the picture fades in, then sets off
        // and comes to rest at the end: gentle moves change few pixels.
        const float t = std::clamp(static_cast<float>(f - kIntroFadeFrames) /
                                       (kIntroFrames - 1 - kIntroFadeFrames),
                                   0.0f, 1.0f);
        const float a = -0.5f * kPi + 1.6f * kPi * t * t * (3 - 2 * t);
        Camera& c = cams[f];
        c.x = cx + radius * std::cos(a);
        c.z = cz + radius * std::sin(a);
        c.heading = a + 0.5f * kPi + 0.45f; // along the circle, turned inward
        float g = -1e9f;
        for (float ahead : {0.0f, 60.0f, 120.0f, 200.0f})
            g = std::max(g, map.height_at(c.x + ahead * std::cos(c.heading),
                                          c.z + ahead * std::sin(c.heading)));
        ground[f] = g;
    }
    for (int f = 0; f < kIntroFrames; f++) {
        float sum = 0;
        int n = 0;
        for (int k = std::max(0, f - 10); k <= std::min(kIntroFrames - 1, f + 10); k++, n++)
            sum += ground[k];
        cams[f].y = sum / n + 110.0f;
    }
    return cams;
}

void render(const MapData& map, const std::vector<Rgb>& vert, const Detail& detail,
            const ColourCube& cube, const Camera& cam, std::vector<uint8_t>& px) {
    constexpr int W = kIntroWidth, H = kIntroHeight, kHorizon = 64;
    constexpr float kFocal = 190.0f, kFar = 1500.0f, kDetailFar = 300.0f;
    const Rgb haze{200, 214, 232}, zenith{70, 118, 196};
    // Sky rows: zenith to haze at the horizon.
    for (int y = 0; y < H; y++) {
        const float t = std::clamp(static_cast<float>(y) / kHorizon, 0.0f, 1.0f);
        std::fill(px.begin() + static_cast<size_t>(y) * W, px.begin() + static_cast<size_t>(y + 1) * W,
                  cube(mix(zenith, haze, t * t)));
    }
    const float fx = std::cos(cam.heading), fz = std::sin(cam.heading);
    const float rx = -fz, rz = fx; // to the right of the view
    const float size_x = map.w * map.cell, size_z = map.h * map.cell;
    for (int x = 0; x < W; x++) {
        const float s = (x - (W - 1) * 0.5f) / kFocal;
        const float dx = fx + s * rx, dz = fz + s * rz;
        int bottom = H; // first row already drawn, from the bottom up
        for (float d = 4.0f; d < kFar && bottom > 0; d += 1.0f + d * 0.012f) {
            const float wx = cam.x + d * dx, wz = cam.z + d * dz;
            if (wx < 0 || wz < 0 || wx >= size_x || wz >= size_z) continue;
            const float h = map.height_at(wx, wz);
            const int row = kHorizon + static_cast<int>((cam.y - h) * kFocal / d);
            if (row >= bottom) continue;
            const float gx = wx / map.cell, gz = wz / map.cell;
            const int ix = std::min(static_cast<int>(gx), map.w - 1),
                      iz = std::min(static_cast<int>(gz), map.h - 1);
            const float tx = gx - ix, tz = gz - iz;
            auto v = [&](int ox, int oz) {
                return vert[static_cast<size_t>(iz + oz) * (map.w + 1) + ix + ox];
            };
            Rgb c = mix(mix(v(0, 0), v(1, 0), tx), mix(v(0, 1), v(1, 1), tx), tz);
            const Image8* img = detail.cell[static_cast<size_t>(iz) * map.w + ix];
            const float near = std::clamp(1.0f - d / kDetailFar, 0.0f, 1.0f);
            if (img && near > 0) {
                const int u = std::min(static_cast<int>(tx * img->w), img->w - 1),
                          w = std::min(static_cast<int>(tz * img->h), img->h - 1);
                const float k = 1.0f + (detail.ratio.at(img)[static_cast<size_t>(w) * img->w + u] - 1.0f) * 0.6f * near;
                c = {c.r * k, c.g * k, c.b * k};
            }
            c = mix(c, haze, std::clamp((d - 0.35f * kFar) / (0.65f * kFar), 0.0f, 1.0f));
            const uint8_t idx = cube(c);
            for (int y = std::max(row, 0); y < bottom; y++)
                px[static_cast<size_t>(y) * W + x] = idx;
            bottom = std::max(row, 0);
        }
    }
}

} // namespace

std::vector<FlcFrame> intro_frames(const MapData& map, const TextureSet& tex, const Palette& pal) {
    const ColourCube cube(pal);
    const std::vector<Rgb> vert = vertex_colours(map, tex, pal);
    const Detail detail = cell_detail(map, tex, pal);
    const std::vector<Camera> cams = flight(map);
    std::vector<FlcFrame> frames(kIntroFrames);
    for (int f = 0; f < kIntroFrames; f++) {
        FlcFrame& fr = frames[f];
        fr.px.assign(static_cast<size_t>(kIntroWidth) * kIntroHeight, 0);
        render(map, vert, detail, cube, cams[f], fr.px);
        // Fade in from black over the first frames.
        const int level = std::min(f + 1, kIntroFadeFrames);
        for (int i = 0; i < 768; i++)
            fr.pal[i] = static_cast<uint8_t>(pal[i] * level / kIntroFadeFrames);
    }
    return frames;
}

Bytes intro_movie(const MapData& map, const TextureSet& tex, const Palette& pal) {
    return flc_encode(kIntroWidth, kIntroHeight, kIntroDelayMs, intro_frames(map, tex, pal));
}

} // namespace content
