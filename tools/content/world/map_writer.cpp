// Map file encoding and the ground height of a map being built.
#include "tools/content/world/map_writer.h"

#include <algorithm>

namespace content {

// All previous contents are replaced. There are (w + 1) * (h + 1) vertices, each with altitude 0
// and white light, three floats per vertex. The w * h cells get flags 0 and tex 0, which is the
// first entry of texnames.
void MapData::resize(int width, int height) {
    w = width;
    h = height;
    size_t nv = static_cast<size_t>(w + 1) * (h + 1);
    alt.assign(nv, 0.0f);
    light.assign(nv * 3, 1.0f);
    flags.assign(static_cast<size_t>(w) * h, 0);
    tex.assign(static_cast<size_t>(w) * h, 0);
}

// The point is in world units, and anything outside the grid yields 0. The cell's bit 2 chooses
// the diagonal, and lx, lz choose one of its two triangles. Each five-digit code names two corner
// pairs, whose edges are cut at depth lz, and a fallback corner. The height is then interpolated
// linearly in x between the two cut points. The fallback corner is used when the two points share
// the same x.
float MapData::height_at(float x, float z) const {
    int col = static_cast<int>(x / cell), row = static_cast<int>(z / cell);
    if (x < 0 || z < 0 || col >= w || row >= h) return 0;
    float lx = x - col * cell, lz = z - row * cell;
    const int off[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    float hc[4];
    for (int k = 0; k < 4; k++)
        hc[k] = altitude(col + off[k][0], row + off[k][1]);
    const char* e;
    // With bit 2 clear the cell splits along corners 0 and 2; with it set, along corners 1 and 3.
    // This matches the diagonal choice made when the map was built.
    if ((flags[static_cast<size_t>(col) + static_cast<size_t>(row) * w] & 4) == 0)
        e = lx < lz ? "01020" : "02322";
    else
        e = -lx + cell >= lz ? "01311" : "31323";
    float f = lz / cell;
    auto edge = [&](int a, int b, float& X, float& H) {
        H = hc[a] + (hc[b] - hc[a]) * f;
        X = cell * (off[a][0] + f * (off[b][0] - off[a][0]));
    };
    float X1, H1, X2, H2;
    edge(e[0] - '0', e[1] - '0', X1, H1);
    edge(e[2] - '0', e[3] - '0', X2, H2);
    if (X2 - X1 != 0) return H1 + (lx - X1) * (H2 - H1) / (X2 - X1);
    return hc[e[4] - '0'];
}

// A missing type is written with default ObjectType values. If each put_ writes the width its name
// gives, the fields add up to 141 bytes, which is kObjectRecordSize.
Bytes object_record(const MapObject& o, const ObjectType* t, int list_position) {
    ObjectType def;
    if (!t) t = &def;
    Bytes b;
    put_u8(b, 1);
    put_u16(b, list_position);
    put_u16(b, o.type);
    put_f64(b, o.x);
    put_f64(b, o.y);
    put_f64(b, o.z);
    put_u8(b, t->rotation_order);
    for (int k = 0; k < 3; k++)
        put_f64(b, o.angle[k]);
    for (int k = 0; k < 3; k++)
        put_f32(b, t->scale[k]);
    put_u16(b, t->animation);
    put_f32(b, 0.0f);
    put_u16(b, t->skin);
    for (int k = 0; k < 3; k++)
        put_f32(b, t->rgba[k]);
    for (int k = 0; k < 3; k++)
        put_f32(b, 1.0f);
    put_f32(b, t->rgba[3]);
    put_f32(b, 1.0f);
    for (int k = 0; k < 8; k++)
        put_f32(b, t->skill[k]);
    put_u8(b, 0);
    put_u16(b, 0);
    return b;
}

// The layout is a version number of 1, width, height and cell size, then all altitudes, then all
// vertex lights. Next come a flag and a texture number for each cell, interleaved. Then the
// texture table, closed by -999, the object count, and one record per object, whose list position
// is its index.
Bytes map_encode(const MapData& m, const std::map<int, ObjectType>& types) {
    Bytes b;
    put_u16(b, 1);
    put_i32(b, m.w);
    put_i32(b, m.h);
    put_f32(b, m.cell);
    for (float a : m.alt)
        put_f32(b, a);
    for (float l : m.light)
        put_f32(b, l);
    for (size_t i = 0; i < m.flags.size(); i++) {
        put_u8(b, m.flags[i]);
        put_u16(b, static_cast<uint16_t>(m.tex[i]));
    }
    // Only the numbers that cells use are listed, each once, in ascending order.
    std::vector<bool> used(m.texnames.size(), false);
    // Negative numbers such as -1 for undrawn cells, and numbers beyond texnames, never mark an
    // entry as used.
    for (int16_t t : m.tex)
        if (t >= 0 && static_cast<size_t>(t) < used.size()) used[t] = true;
    for (size_t i = 0; i < m.texnames.size(); i++) {
        if (!used[i]) continue;
        const std::string& n = m.texnames[i];
        put_u16(b, static_cast<int>(i));
        // A name is written as a length byte, at most 200 characters, and a zero terminator.
        put_u8(b, static_cast<int>(std::min<size_t>(n.size(), 200)));
        b.insert(b.end(), n.begin(),
                 n.begin() + static_cast<long>(std::min<size_t>(n.size(), 200)));
        put_u8(b, 0);
    }
    put_u16(b, static_cast<uint16_t>(-999));
    put_i32(b, static_cast<int32_t>(m.objects.size()));
    for (size_t i = 0; i < m.objects.size(); i++) {
        auto it = types.find(m.objects[i].type);
        Bytes r = object_record(m.objects[i], it == types.end() ? nullptr : &it->second,
                                static_cast<int>(i));
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

} // namespace content
