// Software drawing of a model frame (see model_picture.h): an orthographic
// view, a depth buffer, texture coordinates interpolated over each triangle
// and a four-by-four box filter for the edges.
#include "tools/content/models/model_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace content {

namespace {

// Each output pixel is the average of a 4×4 grid of samples.
constexpr int kSamples = 4; // per side of an output pixel

// The view: the model turned so that its front (-z) and its left side face
// the viewer, who looks down on it a little.
constexpr float kYaw = 0.6f;
constexpr float kPitch = 0.38f;

Vec3 to_view(Vec3 p) {
    // Turns the model by kYaw about the vertical axis, then tilts it by kPitch about the
    // horizontal screen axis.
    const float cy = std::cos(kYaw), sy = std::sin(kYaw);
    const float x = p.x * cy - p.z * sy;
    const float z = p.x * sy + p.z * cy;
    const float cp = std::cos(kPitch), sp = std::sin(kPitch);
    // Screen right is -x for a viewer on the -z side; depth grows away from him.
    return {-x, p.y * cp + z * sp, z * cp - p.y * sp};
}

struct Sample {
    // Depth starts at the float maximum so the first covering sample always wins. `set` records
    // coverage and later becomes the pixel's alpha.
    float depth = std::numeric_limits<float>::max();
    uint8_t rgb[3] = {0, 0, 0};
    bool set = false;
};

float edge(float ax, float ay, float bx, float by, float px, float py) {
    // Twice the signed area of triangle a, b, p. Its sign tells which side of line ab the point p
    // lies on.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

} // namespace

size_t picture_frame(const MdlModel& m) {
    for (size_t i = 0; i < m.frames.size(); ++i)
        if (m.frames[i].name.rfind("stand", 0) == 0) return i;
    return 0;
}

RgbaPicture model_picture(const MdlModel& m, const Palette& pal, int size, size_t frame) {
    RgbaPicture out;
    if (size <= 0 || frame >= m.frames.size() || m.skins.empty() || m.skin_w <= 0 ||
        m.skin_h <= 0)
        return out;
    const MdlFrame& f = m.frames[frame];
    // Every frame vertex needs a texture coordinate of the same index.
    if (f.verts.size() != m.st.size() || f.verts.empty()) return out;

    std::vector<Vec3> v;
    v.reserve(f.verts.size());
    for (const Vec3& p : f.verts)
        v.push_back(to_view(p));
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (const Vec3& p : v) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const int big = size * kSamples;
    const float margin = 0.06f * static_cast<float>(big);
    // Fits the larger of width and height into the square, with the extent floored so a
    // single-point model cannot divide by zero. For size 64, big is 256, the margin 15.36 and the
    // usable span 225.28 samples.
    const float extent = std::max({x1 - x0, y1 - y0, 1e-3f});
    const float scale = (static_cast<float>(big) - 2 * margin) / extent;
    // Centred in both directions; screen y grows downwards.
    const float ox = 0.5f * static_cast<float>(big) - 0.5f * (x0 + x1) * scale;
    // Screen y grows downward, so model y is subtracted from the centre offset.
    const float oy = 0.5f * static_cast<float>(big) + 0.5f * (y0 + y1) * scale;
    for (Vec3& p : v) {
        p.x = ox + p.x * scale;
        p.y = oy - p.y * scale;
    }

    std::vector<Sample> buf(static_cast<size_t>(big) * big);
    const std::vector<uint8_t>& skin = m.skins[0];
    for (const MdlTri& t : m.tris) {
        const int i0 = t.v[0], i1 = t.v[1], i2 = t.v[2];
        const int n = static_cast<int>(v.size());
        // Triangles with any index outside the frame's vertices are skipped.
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) continue;
        const Vec3 a = v[static_cast<size_t>(i0)], b = v[static_cast<size_t>(i1)],
                   c = v[static_cast<size_t>(i2)];
        const float area = edge(a.x, a.y, b.x, b.y, c.x, c.y);
        // Either winding is drawn; only the depth test decides which surface shows. Degenerate
        // slivers are dropped.
        if (std::fabs(area) < 1e-6f) continue;
        // Texture coordinates, with the back half of the skin for seam
        // vertices of triangles facing away in the model's own terms.
        float s[3], tt[3];
        for (int k = 0; k < 3; ++k) {
            const MdlTexCoord& st = m.st[static_cast<size_t>(t.v[k])];
            // The 0.5 moves each coordinate to its texel's centre before interpolation, so
            // truncation later picks the nearest texel.
            s[k] = static_cast<float>(st.s + (st.onseam && !t.front ? m.skin_w / 2 : 0)) + 0.5f;
            tt[k] = static_cast<float>(st.t) + 0.5f;
        }
        // Faces turned towards the viewer are a little lighter.
        const Vec3 p0 = f.verts[static_cast<size_t>(i0)], p1 = f.verts[static_cast<size_t>(i1)],
                   p2 = f.verts[static_cast<size_t>(i2)];
        const Vec3 nrm = normalize(cross(to_view(p1) - to_view(p0), to_view(p2) - to_view(p0)));
        // |z| of the view-space normal ignores the winding. Lit ranges from 0.8 edge-on to 1.05
        // face-on, and the result is capped at 255 below.
        const float lit = 0.8f + 0.25f * std::fabs(nrm.z);

        // Bounding box of the triangle in samples, clipped to the buffer.
        const int bx0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int bx1 = std::min(big - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int by0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int by1 = std::min(big - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = by0; y <= by1; ++y)
            for (int x = bx0; x <= bx1; ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                // Dividing by the signed area makes all three weights non-negative inside the
                // triangle whatever its winding. A sample exactly on a shared edge passes for both
                // triangles, and depth picks one.
                const float w0 = edge(b.x, b.y, c.x, c.y, px, py) / area;
                const float w1 = edge(c.x, c.y, a.x, a.y, px, py) / area;
                const float w2 = 1.0f - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float depth = w0 * a.z + w1 * b.z + w2 * c.z;
                Sample& smp = buf[static_cast<size_t>(y) * big + x];
                // A strict comparison keeps the first triangle drawn when depths are equal.
                if (depth >= smp.depth) continue;
                // The view is orthographic, so interpolating texture coordinates linearly on
                // screen matches the surface.
                const int sx = std::clamp(static_cast<int>(w0 * s[0] + w1 * s[1] + w2 * s[2]), 0,
                                          m.skin_w - 1);
                const int sy = std::clamp(static_cast<int>(w0 * tt[0] + w1 * tt[1] + w2 * tt[2]),
                                          0, m.skin_h - 1);
                const uint8_t idx = skin[static_cast<size_t>(sy) * m.skin_w + sx];
                // Transparent texels leave the sample as it was, so whatever lies behind still
                // shows.
                if (idx == kTransparent) continue;
                smp.depth = depth;
                smp.set = true;
                for (int k = 0; k < 3; ++k)
                    smp.rgb[k] = static_cast<uint8_t>(
                        std::min(255.0f, static_cast<float>(pal[idx * 3 + k]) * lit));
            }
    }

    out.w = out.h = size;
    out.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int sum[3] = {0, 0, 0}, covered = 0;
            for (int j = 0; j < kSamples; ++j)
                for (int i = 0; i < kSamples; ++i) {
                    const Sample& smp =
                        buf[static_cast<size_t>(y * kSamples + j) * big + x * kSamples + i];
                    if (!smp.set) continue;
                    ++covered;
                    for (int k = 0; k < 3; ++k)
                        sum[k] += smp.rgb[k];
                }
            // Pixels with no covered sample stay fully transparent black.
            if (covered == 0) continue;
            uint8_t* p = &out.rgba[(static_cast<size_t>(y) * size + x) * 4];
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<uint8_t>((sum[k] + covered / 2) / covered);
            p[3] = static_cast<uint8_t>((covered * 255 + kSamples * kSamples / 2) /
                                        (kSamples * kSamples));
        }
    return out;
}

} // namespace content
