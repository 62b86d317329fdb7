// The manual's pictures of how the arrow keys move the character, seen from
// above with the camera below the character: where the camera follows, and
// where it stays put. Drawn here shape by shape, each pixel covered by 4 x 4
// samples so that the edges are smooth.
#include "tools/content/shell/help_internal.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace content::help {

namespace {

constexpr int kW = 192, kH = 144, kSub = 4;
constexpr float kPi = 3.14159265f;

struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kGround{239, 233, 214}, kPath{45, 90, 39}, kShirt{196, 48, 40}, kFace{250, 226, 190},
    kCamera{70, 70, 78}, kView{205, 214, 226}, kCap{252, 252, 250}, kCapEdge{120, 116, 104},
    kMark{40, 40, 40};

class Canvas {
  public:
    Canvas() : rgba_(static_cast<size_t>(kW) * kH * 4) {
        for (size_t i = 0; i < rgba_.size(); i += 4) {
            rgba_[i] = kGround.r, rgba_[i + 1] = kGround.g, rgba_[i + 2] = kGround.b;
            rgba_[i + 3] = 255;
        }
    }
    // Paints `colour` over every pixel of the box (x0, y0)..(x1, y1) by the
    // share of its samples for which `inside` holds.
    void fill(float x0, float y0, float x1, float y1, Rgb colour,
              const std::function<bool(float, float)>& inside) {
        const int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
        const int ix1 = std::min(kW - 1, int(std::ceil(x1))), iy1 = std::min(kH - 1, int(std::ceil(y1)));
        for (int y = iy0; y <= iy1; ++y)
            for (int x = ix0; x <= ix1; ++x) {
                int n = 0;
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx)
                        n += inside(x + (sx + 0.5f) / kSub, y + (sy + 0.5f) / kSub) ? 1 : 0;
                if (n == 0) continue;
                const float a = float(n) / (kSub * kSub);
                uint8_t* p = &rgba_[(static_cast<size_t>(y) * kW + x) * 4];
                p[0] = uint8_t(std::lround(p[0] + (colour.r - p[0]) * a));
                p[1] = uint8_t(std::lround(p[1] + (colour.g - p[1]) * a));
                p[2] = uint8_t(std::lround(p[2] + (colour.b - p[2]) * a));
            }
    }
    void disc(float cx, float cy, float r, Rgb c) {
        fill(cx - r, cy - r, cx + r, cy + r, c,
             [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
    }
    void line(float x0, float y0, float x1, float y1, float width, Rgb c) {
        const float h = width / 2;
        fill(std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h, c,
             [=](float x, float y) {
                 const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
                 float t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
                 t = std::clamp(t, 0.0f, 1.0f);
                 const float ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
                 return ex * ex + ey * ey <= h * h;
             });
    }
    void triangle(float ax, float ay, float bx, float by, float cx, float cy, Rgb c) {
        fill(std::min({ax, bx, cx}), std::min({ay, by, cy}), std::max({ax, bx, cx}), std::max({ay, by, cy}), c,
             [=](float x, float y) {
                 const float d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
                 const float d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
                 const float d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
                 const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
                 return !(neg && pos);
             });
    }
    // An arrowhead at (x, y) pointing along angle a (0: right, pi/2: down).
    void head(float x, float y, float a, float size, Rgb c) {
        const float bx = x - size * std::cos(a), by = y - size * std::sin(a);
        const float px = -std::sin(a) * size * 0.6f, py = std::cos(a) * size * 0.6f;
        triangle(x, y, bx + px, by + py, bx - px, by - py, c);
    }
    void arrow(float x0, float y0, float x1, float y1, Rgb c) {
        const float a = std::atan2(y1 - y0, x1 - x0);
        line(x0, y0, x1 - 5 * std::cos(a), y1 - 5 * std::sin(a), 3, c);
        head(x1, y1, a, 9, c);
    }
    // A dashed arc of the circle (cx, cy, r) from angle a0 to a1 (a1 > a0:
    // clockwise on the picture), with an arrowhead at its end.
    void arc(float cx, float cy, float r, float a0, float a1, Rgb c) {
        const int dashes = std::max(2, int(std::fabs(a1 - a0) * r / 9));
        for (int i = 0; i < dashes; ++i) {
            const float s = a0 + (a1 - a0) * i / dashes, e = a0 + (a1 - a0) * (i + 0.6f) / dashes;
            line(cx + r * std::cos(s), cy + r * std::sin(s), cx + r * std::cos(e), cy + r * std::sin(e), 3, c);
        }
        const float tangent = a1 + (a1 > a0 ? kPi / 2 : -kPi / 2);
        head(cx + r * std::cos(a1), cy + r * std::sin(a1), tangent, 9, c);
    }
    // An arrow key: a light cap with the arrow's triangle, pointing along a.
    void key(float cx, float cy, float a) {
        const float h = 9, round = 3;
        auto cap = [=](float grow) {
            return [=](float x, float y) {
                const float qx = std::max(std::fabs(x - cx) - (h - round), 0.0f);
                const float qy = std::max(std::fabs(y - cy) - (h - round), 0.0f);
                return qx * qx + qy * qy <= (round + grow) * (round + grow);
            };
        };
        fill(cx - h - 1, cy - h - 1, cx + h + 1, cy + h + 1, kCapEdge, cap(1.2f));
        fill(cx - h, cy - h, cx + h, cy + h, kCap, cap(0));
        head(cx + 4.5f * std::cos(a), cy + 4.5f * std::sin(a), a, 8, kMark);
    }
    // The character from above, facing up the picture.
    void figure(float x, float y) {
        disc(x, y, 9, kShirt);
        disc(x, y - 1, 5, kFace);
        triangle(x, y - 14, x - 4, y - 8, x + 4, y - 8, kShirt);
    }
    // The camera from above at (x, y), looking up the picture.
    void camera(float x, float y) {
        triangle(x, y - 4, x - 18, y - 34, x + 18, y - 34, kView);
        fill(x - 6, y - 5, x + 6, y + 6, kCamera,
             [=](float px, float py) { return std::fabs(px - x) <= 6 && std::fabs(py - y) <= 5; });
        disc(x, y - 5, 3, kCamera);
    }
    RgbaPicture picture() const { return RgbaPicture{kW, kH, rgba_}; }

  private:
    std::vector<uint8_t> rgba_;
};

constexpr float kUp = -kPi / 2, kDown = kPi / 2, kLeft = kPi, kRight = 0;

// The camera follows: up walks ahead, and left or right walks sideways while
// the view turns the same way, so holding one walks a circle round a centre
// just beyond the camera.
RgbaPicture following() {
    Canvas c;
    const float x = 96, y = 44, r = 62;
    c.arc(x, y + r, r, -kPi / 2 + 0.2f, 0.55f, kPath);
    c.arc(x, y + r, r, -kPi / 2 - 0.2f, -kPi - 0.55f, kPath);
    c.arrow(x, y - 14, x, y - 38, kPath);
    c.camera(x, y + 38);
    c.figure(x, y);
    c.key(x + 22, y - 28, kUp);
    c.key(x + r + 16, y + r - 10, kRight);
    c.key(x - r - 16, y + r - 10, kLeft);
    return c.picture();
}

// The camera stays put, looking up the picture: each arrow walks the
// character its own way across the screen, and the view never turns.
RgbaPicture fixed() {
    Canvas c;
    const float x = 96, y = 58;
    c.arrow(x, y - 14, x, y - 44, kPath);
    c.arrow(x, y + 14, x, y + 40, kPath);
    c.arrow(x - 14, y, x - 48, y, kPath);
    c.arrow(x + 14, y, x + 48, y, kPath);
    c.camera(x, y + 80);
    c.figure(x, y);
    c.key(x + 20, y - 38, kUp);
    c.key(x + 20, y + 36, kDown);
    c.key(x - 60, y, kLeft);
    c.key(x + 60, y, kRight);
    return c.picture();
}

} // namespace

std::vector<MovePicture> move_pictures() {
    return {{kMoveFollowing, following()}, {kMoveFixed, fixed()}};
}

} // namespace content::help
