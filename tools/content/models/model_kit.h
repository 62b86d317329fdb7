// A small kit for building the game's models from code: shaded primitives
// (ellipsoids, tubes, boxes, lathed shapes) attached to a bone hierarchy, posed
// frame by frame, with a skin painted from palette ramps. Shading is baked into
// the texture coordinates: each material is a column of the skin going from its
// light shade (top) to its dark one (bottom), and each vertex picks the row that
// matches how much its rest-pose normal faces the light.
#pragma once

#include "tools/content/core/geom.h"
#include "tools/content/models/mdl_writer.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace content {

struct Pose {
    std::vector<Vec3> rot;   // Euler angles per bone (x, then y, then z)
    std::vector<Vec3> scale; // scale per bone about its pivot
    Vec3 offset;             // translation of the whole model
    explicit Pose(size_t bones = 0) : rot(bones), scale(bones, Vec3{1, 1, 1}) {}
};

class ModelKit {
  public:
    ModelKit();

    // Material: a palette ramp shaded between shades lo (dark) and hi (light).
    int material(int ramp, int lo, int hi);
    // Bone turning about `pivot` (model space, rest pose) after its parent. Bone 0 is the root.
    int bone(int parent, Vec3 pivot);
    size_t bone_count() const { return bones_.size(); }

    void ellipsoid(int bone, int mat, Vec3 c, Vec3 r, int nlon = 8, int nlat = 6,
                   const Xform& local = Xform{});
    // Tapered tube from a (radius ra) to b (radius rb); a radius of 0 closes in a point.
    void tube(int bone, int mat, Vec3 a, Vec3 b, float ra, float rb, int sides = 6,
              bool caps = true);
    // Box with half sizes `half` centred on c, turned by `local` about c.
    void box(int bone, int mat, Vec3 c, Vec3 half, const Xform& local = Xform{});
    // Surface of revolution about the vertical line through c: profile points (radius, height).
    void lathe(int bone, int mat, Vec3 c, const std::vector<std::pair<float, float>>& prof,
               int sides = 8);
    // Deforms the vertices added since `from` (e.g. to roughen a rock).
    void displace(size_t from, const std::function<Vec3(Vec3)>& f);
    size_t vertex_count() const { return verts_.size(); }

    Pose rest() const { return Pose(bones_.size()); }
    // Adds one frame; a grounded frame is lifted or lowered so that its lowest point is at y = 0.
    // Adds one frame; a grounded frame is moved up or down so its lowest point is at y = 0.
    void add_frame(const std::string& name, const Pose& p, bool grounded = false);
    // Adds n frames name1..nameN sampling t over [0, 1] inclusive; for a `closed` loop the
    // pose function returns to its start at t = 1, so the last frame equals the first and
    // the wrap is smooth. Grounded frames stand on y = 0.
    void add_anim(const std::string& name, int n, const std::function<Pose(float)>& f, bool closed,
                  bool grounded = false);

    MdlModel finish(uint32_t seed) const;

  private:
    struct Vert {
        Vec3 p, n;
        int bone, mat;
    };
    struct Bone {
        int parent;
        Vec3 pivot;
    };
    struct Mat {
        int ramp, lo, hi;
    };
    int add_vert(int bone, int mat, Vec3 p, Vec3 n);
    void tri_out(int a, int b, int c, Vec3 inside);
    void tri_dir(int a, int b, int c, Vec3 dir);

    std::vector<Vert> verts_;
    std::vector<std::array<int, 3>> tris_;
    std::vector<Bone> bones_;
    std::vector<Mat> mats_;
    std::vector<MdlFrame> frames_;
};

} // namespace content
