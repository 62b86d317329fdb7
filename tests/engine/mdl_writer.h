// Test helper: writes MDL file images (version 6, or the older layout without
// frame types, sync type, size and frame names) from a plain description.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct MdlWriterFrame {
    std::string name;                          // at most 16 bytes
    std::vector<std::array<uint8_t, 4>> verts; // x, y, z, normal
    std::array<uint8_t, 4> min{}, max{};
    // A frame group: written with type 1 and these sub-frames (verts unused).
    std::vector<MdlWriterFrame> group;
    bool is_group = false; // a group even when it has no sub-frames
};

struct MdlWriterModel {
    int32_t version = 6;
    float scale[3] = {1, 1, 1};
    float origin[3] = {0, 0, 0};
    float radius = 1;
    float eye[3] = {0, 0, 0};
    int32_t skin_w = 8, skin_h = 4;
    std::vector<std::vector<uint8_t>> skins;       // skin_w * skin_h indices each
    std::vector<std::array<int32_t, 3>> texcoords; // on-seam, s, t
    std::vector<std::array<int32_t, 4>> triangles; // faces-front, v0, v1, v2
    std::vector<MdlWriterFrame> frames;
    int32_t sync = 0, flags = 0;
    float size = 0;
    int32_t vertex_count = -1; // -1: texcoords.size()
};

class MdlBytes {
  public:
    std::vector<uint8_t> out;
    template <class T> void put(const T& v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), p, p + sizeof(T));
    }
    void raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
};

inline void mdl_write_simple(MdlBytes& b, const MdlWriterFrame& f, bool named) {
    b.raw(f.min.data(), 4);
    b.raw(f.max.data(), 4);
    if (named) {
        char name[16] = {};
        std::memcpy(name, f.name.data(), f.name.size() < 16 ? f.name.size() : 16);
        b.raw(name, 16);
    }
    for (const auto& v : f.verts)
        b.raw(v.data(), 4);
}

inline std::vector<uint8_t> mdl_write(const MdlWriterModel& m) {
    MdlBytes b;
    const bool v6 = m.version == 6;
    b.raw("IDPO", 4);
    b.put(m.version);
    b.raw(m.scale, 12);
    b.raw(m.origin, 12);
    b.put(m.radius);
    b.raw(m.eye, 12);
    b.put(int32_t(m.skins.size()));
    b.put(m.skin_w);
    b.put(m.skin_h);
    b.put(m.vertex_count >= 0 ? m.vertex_count : int32_t(m.texcoords.size()));
    b.put(int32_t(m.triangles.size()));
    b.put(int32_t(m.frames.size()));
    if (v6) b.put(m.sync);
    b.put(m.flags);
    if (v6) b.put(m.size);
    for (const auto& s : m.skins) {
        b.put(int32_t(0));
        b.raw(s.data(), s.size());
    }
    for (const auto& t : m.texcoords)
        b.raw(t.data(), 12);
    for (const auto& t : m.triangles)
        b.raw(t.data(), 16);
    for (const auto& f : m.frames) {
        const bool grouped = f.is_group || !f.group.empty();
        if (v6)
            b.put(int32_t(grouped ? 1 : 0));
        else
            b.put(int32_t(0)); // the older layout's extra value
        if (!grouped) {
            mdl_write_simple(b, f, v6);
            continue;
        }
        b.put(int32_t(f.group.size()));
        b.raw(f.min.data(), 4);
        b.raw(f.max.data(), 4);
        for (size_t i = 0; i < f.group.size(); i++)
            b.put(float(0.1f * float(i + 1)));
        for (const auto& g : f.group)
            mdl_write_simple(b, g, true);
    }
    return b.out;
}

// A small model: a tetrahedron-like shape with `names` as frames. Vertex
// coordinates vary per frame so frames can be told apart.
inline MdlWriterModel mdl_sample(const std::vector<std::string>& names, int skins = 2) {
    MdlWriterModel m;
    m.scale[0] = 0.5f;
    m.scale[1] = 0.25f;
    m.scale[2] = 2.0f;
    m.origin[0] = -3;
    m.origin[1] = 1.5f;
    m.origin[2] = 10;
    m.radius = 7.5f;
    m.eye[2] = 22;
    m.sync = 1;
    m.flags = 8;
    m.size = 3.25f;
    for (int s = 0; s < skins; s++) {
        std::vector<uint8_t> px(size_t(m.skin_w * m.skin_h));
        for (size_t i = 0; i < px.size(); i++)
            px[i] = uint8_t(i * 7 + s * 31);
        m.skins.push_back(px);
    }
    m.texcoords = {{0, 0, 0}, {32, 4, 0}, {0, 7, 3}, {32, 2, 2}};
    m.triangles = {{1, 0, 1, 2}, {0, 0, 2, 3}, {1, 1, 3, 2}};
    for (size_t k = 0; k < names.size(); k++) {
        MdlWriterFrame f;
        f.name = names[k];
        const uint8_t d = uint8_t(k);
        f.verts = {{uint8_t(10 + d), 20, 30, 1},
                   {200, uint8_t(5 + d), 40, 2},
                   {50, 60, 255, 3},
                   {0, 100, uint8_t(7 + d), 4}};
        f.min = {0, uint8_t(5 + d), uint8_t(7 + d), 0};
        f.max = {200, 100, 255, 0};
        m.frames.push_back(f);
    }
    return m;
}
