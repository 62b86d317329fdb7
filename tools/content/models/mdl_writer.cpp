// MDL encoding: header, skins, texture coordinates, triangles, packed frames.
#include "tools/content/models/mdl_writer.h"

#include <algorithm>
#include <cmath>

namespace content {

// All checks run before any byte is written, so a malformed model gives empty bytes, never a
// partial file.
Bytes mdl_encode(const MdlModel& m) {
    const size_t nv = m.st.size();
    if (m.frames.empty() || nv == 0 || m.tris.empty()) return {};
    for (const auto& f : m.frames)
        if (f.verts.size() != nv) return {};
    for (const auto& t : m.tris)
        for (int k = 0; k < 3; k++)
            if (t.v[k] < 0 || static_cast<size_t>(t.v[k]) >= nv) return {};
    for (const auto& s : m.skins)
        if (s.size() != static_cast<size_t>(m.skin_w) * m.skin_h) return {};

    // Box and radius (largest distance from the origin) span every vertex of every frame, and the
    // extend region joins the box, so one scale and origin packs all frames.
    Vec3 lo = m.frames[0].verts[0], hi = lo;
    auto grow = [&](Vec3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    };
    float radius = 0;
    for (const auto& f : m.frames)
        for (const auto& p : f.verts) {
            grow(p);
            radius = std::max(radius, length(p));
        }
    if (m.extend_bounds) {
        grow(m.extend_min);
        grow(m.extend_max);
    }
    // Each axis spans 255 steps of the box; an axis thinner than 1e-6 gets 1/255 so packing never
    // divides by zero. E.g. -10 to 41 gives step 0.2.
    auto step = [](float a, float b) { return b - a > 1e-6f ? (b - a) / 255.0f : 1.0f / 255.0f; };
    Vec3 scale{step(lo.x, hi.x), step(lo.y, hi.y), step(lo.z, hi.z)};
    // Rounding can land on the box edges; the clamp keeps the result within a byte.
    auto pack1 = [](float v, float o, float s) {
        return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround((v - o) / s)), 0, 255));
    };
    auto pack = [&](Vec3 p, uint8_t out[3]) {
        out[0] = pack1(p.x, lo.x, scale.x);
        out[1] = pack1(p.y, lo.y, scale.y);
        out[2] = pack1(p.z, lo.z, scale.z);
    };

    // The header's last field is the mean triangle area of the first frame.
    float area = 0;
    for (const auto& t : m.tris) {
        const auto& v = m.frames[0].verts;
        area += length(cross(v[t.v[1]] - v[t.v[0]], v[t.v[2]] - v[t.v[0]])) * 0.5f;
    }

    // Header order: magic, version 6, scale, origin, radius, eye, counts, sync type, flags, mean
    // area.
    Bytes b = {'I', 'D', 'P', 'O'};
    put_i32(b, 6);
    put_f32(b, scale.x);
    put_f32(b, scale.y);
    put_f32(b, scale.z);
    put_f32(b, lo.x);
    put_f32(b, lo.y);
    put_f32(b, lo.z);
    put_f32(b, radius);
    put_f32(b, m.eye.x);
    put_f32(b, m.eye.y);
    put_f32(b, m.eye.z);
    put_i32(b, static_cast<int32_t>(m.skins.size()));
    put_i32(b, m.skin_w);
    put_i32(b, m.skin_h);
    put_i32(b, static_cast<int32_t>(nv));
    put_i32(b, static_cast<int32_t>(m.tris.size()));
    put_i32(b, static_cast<int32_t>(m.frames.size()));
    put_i32(b, 0); // sync type
    put_i32(b, 0); // flags
    put_f32(b, area / static_cast<float>(m.tris.size()));

    // Each skin is written raw, skin_w x skin_h bytes as checked above.
    for (const auto& s : m.skins) {
        put_i32(b, 0); // single skin
        b.insert(b.end(), s.begin(), s.end());
    }
    for (const auto& st : m.st) {
        put_i32(b, st.onseam);
        put_i32(b, st.s);
        put_i32(b, st.t);
    }
    for (const auto& t : m.tris) {
        put_i32(b, t.front);
        for (int k = 0; k < 3; k++)
            put_i32(b, t.v[k]);
    }
    uint8_t xmin[3] = {}, xmax[3] = {}; // set and read only with extend_bounds
    if (m.extend_bounds) {
        pack(m.extend_min, xmin);
        pack(m.extend_max, xmax);
    }
    for (const auto& f : m.frames) {
        put_i32(b, 0); // single frame
        std::vector<uint8_t> packed(nv * 3);
        // Each frame's box is the min and max of its own packed vertices, widened by the packed
        // extend region when that is set; the fourth byte of each entry is written as 0.
        uint8_t bmin[3] = {255, 255, 255}, bmax[3] = {0, 0, 0};
        for (size_t i = 0; i < nv; i++) {
            pack(f.verts[i], &packed[i * 3]);
            for (int k = 0; k < 3; k++) {
                bmin[k] = std::min(bmin[k], packed[i * 3 + k]);
                bmax[k] = std::max(bmax[k], packed[i * 3 + k]);
            }
        }
        if (m.extend_bounds)
            for (int k = 0; k < 3; k++) {
                bmin[k] = std::min(bmin[k], xmin[k]);
                bmax[k] = std::max(bmax[k], xmax[k]);
            }
        b.insert(b.end(), {bmin[0], bmin[1], bmin[2], 0});
        b.insert(b.end(), {bmax[0], bmax[1], bmax[2], 0});
        // The name is cut to 15 characters and zero-padded to 16 bytes, so it always ends with a
        // zero.
        char name[16] = {};
        for (size_t i = 0; i < f.name.size() && i < 15; i++)
            name[i] = f.name[i];
        b.insert(b.end(), name, name + 16);
        for (size_t i = 0; i < nv; i++)
            b.insert(b.end(), {packed[i * 3], packed[i * 3 + 1], packed[i * 3 + 2], 0});
    }
    return b;
}

} // namespace content
