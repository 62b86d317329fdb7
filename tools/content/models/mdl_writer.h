// Writer of vertex-animated MDL models, version 6: single skins of palette
// indices, texture-coordinate vertices, triangles and single frames whose
// vertices are packed into bytes against one scale and origin per model.
#pragma once

#include "tools/content/core/geom.h"
#include "tools/content/core/util.h"

#include <string>

namespace content {

struct MdlTexCoord {
    int onseam = 0, s = 0, t = 0;
};
struct MdlTri {
    int front = 1;
    int v[3] = {0, 0, 0};
};
struct MdlFrame {
    std::string name; // at most 15 characters; grouped into animations by the text before a digit
    std::vector<Vec3> verts;
};
struct MdlModel {
    int skin_w = 0, skin_h = 0;
    std::vector<std::vector<uint8_t>> skins;
    std::vector<MdlTexCoord> st;
    std::vector<MdlTri> tris;
    std::vector<MdlFrame> frames;
    Vec3 eye{0, 0, 0};
    // Extra region that every frame's stored bounding box covers in addition to
    // its vertices (the vertices themselves are not affected). Used when the
    // stored box must reach further than the mesh, e.g. for an overlay model.
    bool extend_bounds = false;
    Vec3 extend_min, extend_max;
};

// Encodes the model. Returns an empty vector when it is malformed (no frames,
// a frame with a vertex count other than the texture coordinates', a triangle
// index out of range, or a skin whose size is not skin_w x skin_h).
Bytes mdl_encode(const MdlModel& m);

} // namespace content
