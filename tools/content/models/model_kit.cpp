// Primitive building, posing and skin painting for code-made models.
#include "tools/content/models/model_kit.h"

#include "tools/content/core/palette.h"
#include "tools/content/core/util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace content {

namespace {
// Light direction for the baked shading: finish() dots each vertex normal with it, so a normal
// pointing straight at it gets the lightest row of its material column.
const Vec3 kLight = normalize({0.35f, 0.85f, 0.45f});
// The skin is 64 rows tall, and each material owns a 4-texel-wide column of it.
constexpr int kSkinH = 64;
constexpr int kColW = 4;
} // namespace

ModelKit::ModelKit() {
    // Index 0 is the implicit root, with parent -1 and pivot at the origin. The first bone() call
    // therefore returns 1, and add_frame applies the pose offset only to bones whose parent is
    // negative.
    bones_.push_back({-1, {0, 0, 0}});
}

int ModelKit::material(int ramp, int lo, int hi) {
    // The returned index picks the skin column in finish(): material m covers texels 4m to 4m+3.
    mats_.push_back({ramp, lo, hi});
    return static_cast<int>(mats_.size()) - 1;
}

int ModelKit::bone(int parent, Vec3 pivot) {
    bones_.push_back({parent, pivot});
    return static_cast<int>(bones_.size()) - 1;
}

int ModelKit::add_vert(int bone, int mat, Vec3 p, Vec3 n) {
    // Only the bone is used when posing. The stored normal stays in rest space and decides the
    // shading row in finish().
    verts_.push_back({p, normalize(n), bone, mat});
    return static_cast<int>(verts_.size()) - 1;
}

// Adds the triangle wound so that its normal points away from `inside`.
void ModelKit::tri_out(int a, int b, int c, Vec3 inside) {
    Vec3 pa = verts_[a].p, pb = verts_[b].p, pc = verts_[c].p;
    // Right-hand face normal of a, b, c. If it points back towards `inside` (negative dot with
    // centroid minus inside), swapping b and c reverses the winding so the face turns outward.
    Vec3 n = cross(pb - pa, pc - pa);
    Vec3 centroid = (pa + pb + pc) * (1.0f / 3.0f);
    if (dot(n, centroid - inside) < 0) std::swap(b, c);
    tris_.push_back({a, b, c});
}

void ModelKit::tri_dir(int a, int b, int c, Vec3 dir) {
    // Same orientation test as tri_out, but against a fixed outward direction. Tube caps use it,
    // because their outward side is simply along the axis.
    Vec3 n = cross(verts_[b].p - verts_[a].p, verts_[c].p - verts_[a].p);
    if (dot(n, dir) < 0) std::swap(b, c);
    tris_.push_back({a, b, c});
}

void ModelKit::ellipsoid(int bone, int mat, Vec3 c, Vec3 r, int nlon, int nlat,
                         const Xform& local) {
    auto place = [&](Vec3 unit) {
        // Scales the unit-sphere point into the ellipsoid. Dividing by the radii (floored at 1e-3
        // so a flat axis cannot divide by zero) gives the gradient direction, which is the true
        // surface normal of the stretched shape.
        Vec3 p{unit.x * r.x, unit.y * r.y, unit.z * r.z};
        Vec3 n{unit.x / std::max(r.x, 1e-3f), unit.y / std::max(r.y, 1e-3f),
               unit.z / std::max(r.z, 1e-3f)};
        // `local` is applied before adding c, so it turns the shape about its own centre.
        return add_vert(bone, mat, local.apply(p) + c, local.apply_dir(n));
    };
    // Vertex layout is top pole, then nlat-1 rings of nlon vertices from top to bottom, then
    // bottom pole. With nlat=6 and nlon=8 that is 1 + 40 + 1 = 42 vertices.
    int top = place({0, 1, 0});
    std::vector<int> ring((nlat - 1) * nlon);
    for (int i = 1; i < nlat; i++) {
        float th = kPi * i / nlat;
        for (int j = 0; j < nlon; j++) {
            float ph = 2 * kPi * j / nlon;
            ring[(i - 1) * nlon + j] =
                place({std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)});
        }
    }
    int bot = place({0, -1, 0});
    // For each longitude step: a fan from the top pole to ring 0, two triangles per quad between
    // neighbouring rings, and a fan from the bottom pole to the last ring (nlat-2). j2 wraps the
    // last column back to column 0.
    for (int j = 0; j < nlon; j++) {
        int j2 = (j + 1) % nlon;
        tri_out(top, ring[j], ring[j2], c);
        for (int i = 0; i + 2 < nlat; i++) {
            int a = ring[i * nlon + j], b = ring[i * nlon + j2];
            int d = ring[(i + 1) * nlon + j], e = ring[(i + 1) * nlon + j2];
            tri_out(a, d, e, c);
            tri_out(a, e, b, c);
        }
        tri_out(bot, ring[(nlat - 2) * nlon + j2], ring[(nlat - 2) * nlon + j], c);
    }
}

void ModelKit::tube(int bone, int mat, Vec3 a, Vec3 b, float ra, float rb, int sides, bool caps) {
    Vec3 axis = normalize(b - a);
    // Seed vector for the frame. It must not be near-parallel to the axis, or the cross product
    // would collapse; a mostly vertical axis therefore uses x instead of y.
    Vec3 ref = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    Vec3 u = normalize(cross(axis, ref)), v = cross(axis, u);
    float len = length(b - a);
    // Tilt of the side normals along the axis for a taper. With ra=2, rb=1 and len=10, slope is
    // 0.1, so the normals lean towards b, the narrow end.
    float slope = len > 1e-6f ? (ra - rb) / len : 0;
    auto ring = [&](const Vec3& c, float r) {
        std::vector<int> ids;
        if (r <= 0) {
            // A zero radius collapses the end into one apex vertex. Comparing addresses tells the
            // two calls apart, since ring() receives a and b by reference: the apex normal points
            // along -axis at a and +axis at b.
            ids.push_back(add_vert(bone, mat, c, axis * (&c == &a ? -1.0f : 1.0f)));
            return ids;
        }
        for (int j = 0; j < sides; j++) {
            float ph = 2 * kPi * j / sides;
            Vec3 radial = u * std::cos(ph) + v * std::sin(ph);
            ids.push_back(add_vert(bone, mat, c + radial * r, radial + axis * slope));
        }
        return ids;
    };
    auto ra_ids = ring(a, ra), rb_ids = ring(b, rb);
    auto inside_of = [&](int i0, int i1, int i2) {
        Vec3 cen = (verts_[i0].p + verts_[i1].p + verts_[i2].p) * (1.0f / 3.0f);
        // Projects the triangle's centroid onto the axis. This gives an inside point level with
        // the face, so the orientation stays correct for long or strongly tapered tubes.
        float t = dot(cen - a, axis);
        return a + axis * t;
    };
    for (int j = 0; j < sides; j++) {
        int j2 = (j + 1) % sides;
        // Three cases: apex at a (one fan), apex at b (one fan), or two rings joined by two
        // triangles per side.
        if (ra_ids.size() == 1) {
            tri_out(ra_ids[0], rb_ids[j], rb_ids[j2], inside_of(ra_ids[0], rb_ids[j], rb_ids[j2]));
        } else if (rb_ids.size() == 1) {
            tri_out(ra_ids[j], ra_ids[j2], rb_ids[0], inside_of(ra_ids[j], ra_ids[j2], rb_ids[0]));
        } else {
            tri_out(ra_ids[j], ra_ids[j2], rb_ids[j2],
                    inside_of(ra_ids[j], ra_ids[j2], rb_ids[j2]));
            tri_out(ra_ids[j], rb_ids[j2], rb_ids[j], inside_of(ra_ids[j], rb_ids[j2], rb_ids[j]));
        }
    }
    if (caps) {
        // A size above 2 means a real ring, not an apex. The cap is a fan of sides-2 triangles
        // from ring vertex 0, reusing the side vertices and so their tilted normals.
        if (ra_ids.size() > 2)
            for (int j = 1; j + 1 < sides; j++)
                tri_dir(ra_ids[0], ra_ids[j], ra_ids[j + 1], axis * -1.0f);
        if (rb_ids.size() > 2)
            for (int j = 1; j + 1 < sides; j++)
                tri_dir(rb_ids[0], rb_ids[j], rb_ids[j + 1], axis);
    }
}

void ModelKit::box(int bone, int mat, Vec3 c, Vec3 half, const Xform& local) {
    int id[8];
    for (int i = 0; i < 8; i++) {
        // Corner index bits select the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
        // (+,-,+). The sign vector also serves as the normal, so each shared corner gets a
        // diagonal, smoothed normal.
        Vec3 s{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
        Vec3 p{s.x * half.x, s.y * half.y, s.z * half.z};
        id[i] = add_vert(bone, mat, local.apply(p) + c, local.apply_dir(s));
    }
    // Each row lists the four corners of one face in order around it: {0,2,6,4} is the x=-1 face
    // and {1,3,7,5} is x=+1. tri_out corrects the winding against the centre c.
    const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        tri_out(id[f[0]], id[f[1]], id[f[2]], c);
        tri_out(id[f[0]], id[f[2]], id[f[3]], c);
    }
}

void ModelKit::lathe(int bone, int mat, Vec3 c, const std::vector<std::pair<float, float>>& prof,
                     int sides) {
    std::vector<std::vector<int>> rings;
    for (size_t i = 0; i < prof.size(); i++) {
        float r = prof[i].first, y = prof[i].second;
        // Central differences of the neighbouring profile points (one-sided at the ends) give the
        // profile tangent (dr, dy). The normal radial*dy - dr*up is perpendicular to that tangent
        // in the radial plane.
        float dy =
            (i + 1 < prof.size() ? prof[i + 1].second : y) - (i > 0 ? prof[i - 1].second : y);
        float dr = (i + 1 < prof.size() ? prof[i + 1].first : r) - (i > 0 ? prof[i - 1].first : r);
        std::vector<int> ids;
        // A point with zero radius lies on the axis and becomes a single vertex. Its normal is -y
        // when it is the first profile point and +y otherwise.
        if (r <= 0) {
            ids.push_back(add_vert(bone, mat, c + Vec3{0, y, 0}, {0, i == 0 ? -1.0f : 1.0f, 0}));
        } else {
            for (int j = 0; j < sides; j++) {
                float ph = 2 * kPi * j / sides;
                Vec3 radial{std::cos(ph), 0, std::sin(ph)};
                Vec3 n = radial * dy + Vec3{0, -dr, 0};
                ids.push_back(add_vert(bone, mat, c + radial * r + Vec3{0, y, 0}, n));
            }
        }
        rings.push_back(ids);
    }
    for (size_t i = 0; i + 1 < rings.size(); i++) {
        const auto& A = rings[i];
        const auto& B = rings[i + 1];
        for (int j = 0; j < sides; j++) {
            int j2 = (j + 1) % sides;
            auto inside = [&](int i0, int i1, int i2) {
                // The inside point is on the axis at the triangle's mean height, so tri_out turns
                // every face away from the axis.
                float y = (verts_[i0].p.y + verts_[i1].p.y + verts_[i2].p.y) / 3.0f;
                return Vec3{c.x, y, c.z};
            };
            // Two consecutive axis points enclose no surface.
            if (A.size() == 1 && B.size() == 1) continue;
            if (A.size() == 1)
                tri_out(A[0], B[j], B[j2], inside(A[0], B[j], B[j2]));
            else if (B.size() == 1)
                tri_out(A[j], A[j2], B[0], inside(A[j], A[j2], B[0]));
            else {
                tri_out(A[j], A[j2], B[j2], inside(A[j], A[j2], B[j2]));
                tri_out(A[j], B[j2], B[j], inside(A[j], B[j2], B[j]));
            }
        }
    }
}

void ModelKit::displace(size_t from, const std::function<Vec3(Vec3)>& f) {
    // Only the positions change. Normals keep their undeformed directions, so the baked shading
    // follows the shape as it was before displace().
    for (size_t i = from; i < verts_.size(); i++)
        verts_[i].p = f(verts_[i].p);
}

void ModelKit::add_frame(const std::string& name, const Pose& p, bool grounded) {
    // World transforms are filled in bone order. A bone whose parent has a higher index would read
    // a default-constructed entry, so a parent must be created before its children.
    std::vector<Xform> world(bones_.size());
    for (size_t b = 0; b < bones_.size(); b++) {
        // Bones beyond the pose's vectors fall back to no rotation and unit scale.
        Vec3 rot = b < p.rot.size() ? p.rot[b] : Vec3{};
        Vec3 sc = b < p.scale.size() ? p.scale[b] : Vec3{1, 1, 1};
        Vec3 pv = bones_[b].pivot;
        // Read right to left: move the pivot to the origin, scale, rotate about x, then y, then z,
        // and move back. The bone therefore turns and scales about its pivot.
        Xform local = translate(pv) * rot_z(rot.z) * rot_y(rot.y) * rot_x(rot.x) * scale3(sc) *
                      translate(pv * -1.0f);
        world[b] = bones_[b].parent < 0 ? translate(p.offset) * local
                                        : world[static_cast<size_t>(bones_[b].parent)] * local;
    }
    MdlFrame f;
    f.name = name;
    for (const auto& v : verts_)
        f.verts.push_back(world[static_cast<size_t>(v.bone)].apply(v.p));
    // Shifts the whole frame by its lowest y. A lowest point of -0.4 raises every vertex by 0.4.
    if (grounded && !f.verts.empty()) {
        float lo = f.verts[0].y;
        for (const auto& v : f.verts)
            lo = std::min(lo, v.y);
        for (auto& v : f.verts)
            v.y -= lo;
    }
    frames_.push_back(std::move(f));
}

void ModelKit::add_anim(const std::string& name, int n, const std::function<Pose(float)>& f,
                        bool closed, bool grounded) {
    // Both kinds sample t over [0, 1] inclusive: a closed loop's pose function
    // returns to its start at t = 1, a one-shot animation ends on its last pose.
    (void)closed;
    for (int i = 0; i < n; i++) {
        // With n=9, t runs 0, 0.125, …, 1. With n=1 the only sample is t=0.
        float t = n > 1 ? static_cast<float>(i) / (n - 1) : 0.0f;
        char buf[24];
        // Frame names are the base name plus a 1-based index, so "walk" with n=9 gives walk1 to
        // walk9. snprintf cuts names longer than 23 characters.
        std::snprintf(buf, sizeof buf, "%s%d", name.c_str(), i + 1);
        add_frame(buf, f(t), grounded);
    }
}

MdlModel ModelKit::finish(uint32_t seed) const {
    MdlModel m;
    int w = 32;
    // The skin is the smallest power-of-two width from 32 up that holds 4 columns per material.
    // Six materials need 24 and get 32; nine need 36 and get 64.
    while (w < kColW * static_cast<int>(mats_.size()))
        w *= 2;
    m.skin_w = w;
    m.skin_h = kSkinH;
    // Texels no material column covers keep grey shade 8.
    std::vector<uint8_t> skin(static_cast<size_t>(w) * kSkinH, shade(R_GREY, 8));
    for (size_t c = 0; c < mats_.size(); c++) {
        const Mat& mt = mats_[c];
        for (int y = 0; y < kSkinH; y++) {
            // v falls from 1 at row 0 to 0 at row 63, so s runs from hi at the top to lo at the
            // bottom. For lo=2 and hi=9, row 0 aims at shade 9 and row 63 at shade 2.
            float v = 1.0f - static_cast<float>(y) / (kSkinH - 1);
            for (int x = 0; x < kColW; x++) {
                // Per-texel noise from hash01, centred by subtracting 0.5 and scaled by 0.9,
                // roughens the ramp. The seed is the model's own, so each seed gives its own
                // pattern.
                float d = hash01(static_cast<int>(c) * kColW + x, y, seed) - 0.5f;
                float s = mt.lo + (mt.hi - mt.lo) * v + d * 0.9f;
                skin[static_cast<size_t>(y) * w + c * kColW + x] =
                    shade(mt.ramp, static_cast<int>(std::lround(s)));
            }
        }
    }
    m.skins.push_back(std::move(skin));
    for (const auto& v : verts_) {
        // Maps the normal-to-light cosine from [-1,1] onto lit in [0,1].
        float lit = std::clamp(0.5f + 0.5f * dot(v.n, kLight), 0.0f, 1.0f);
        MdlTexCoord st;
        // s sits in the middle of the material's column (texel 4m+2), so a whole triangle reads
        // inside its own column.
        st.s = v.mat * kColW + kColW / 2;
        st.t =
            std::clamp(static_cast<int>(std::lround((1.0f - lit) * (kSkinH - 1))), 1, kSkinH - 2);
        m.st.push_back(st);
    }
    // The engine draws the triangles that turn clockwise when seen from the
    // camera: the kit builds them counter-clockwise outward, so flip them here.
    for (const auto& t : tris_) {
        MdlTri tr;
        tr.front = 1;
        tr.v[0] = t[0];
        tr.v[1] = t[2];
        tr.v[2] = t[1];
        m.tris.push_back(tr);
    }
    m.frames = frames_;
    // Guarantees at least one frame. finish() is const, so a copy receives the rest-pose frame
    // "base" and only its frames are taken.
    if (m.frames.empty()) {
        ModelKit copy = *this;
        copy.add_frame("base", rest());
        m.frames = copy.frames_;
    }
    return m;
}

} // namespace content
