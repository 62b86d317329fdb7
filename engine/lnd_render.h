// Terrain renderer and the drawing of objects, sprites, models and the engine
// font.
//
// lnd_render draws one frame of a map: the sky roof, the terrain cells around
// the camera nearest first with the coverage culling, then the visible objects
// far to near with the distance fade. It leaves depth testing off and both
// OpenGL matrices at identity for the 2D drawing that follows (the engine font
// prints in normalised device coordinates). Every function here does nothing
// while the engine's GL guard says no rendering context is current.
#pragma once

#include "engine/lnd_visibility.h"

struct lnd_map;
struct gen_object;

// Draws the frame of `map` seen from the camera engine variables.
void lnd_render(lnd_map* map);

// Whether the object may be seen past the terrain drawn so far in this frame.
int lnd_visibility_object(const gen_object* object);

// Draws one object record (a copy made by the renderer) seen from the camera:
// models through gen_mdl_draw, sprites through gen_spr_draw.
void gen_obj_draw(const gen_object* object, float camera_x, float camera_y, float camera_z,
                  float camera_angle_x, float camera_angle_y, float camera_angle_z);
// Draws a sprite object (categories 1, 2 and 9).
void gen_spr_draw(const gen_object* object, float camera_x, float camera_y, float camera_z,
                  float camera_angle_x, float camera_angle_y, float camera_angle_z);
// Draws a model object (category 0), blending its two animation frames.
void gen_mdl_draw(const gen_object* object, float camera_x, float camera_y, float camera_z);

// Draws one character of the engine font at (x, y), w wide and h high.
void lnd_engine_font_char(int c, float x, float y, float w, float h);
// Prints a formatted line (upper-cased) with the engine font; x = -9998 centres
// and fits it, -9999 centres it, -9997 aligns it right.
void lnd_engine_print(float x, float y, float w, float h, float a, const char* format, ...)
    __attribute__((format(printf, 6, 7)));

// Counts of the latest lnd_render.
struct lnd_render_stats {
    int cells_considered;  // cells inside the map and the view radius
    int cells_rejected;    // cells dropped whole by their corners or centre
    int triangles_drawn;   // terrain triangles sent to OpenGL
    int triangles_back;    // terrain triangles facing away
    int triangles_culled;  // terrain triangles hidden by the coverage table
    int objects_collected; // objects inside the view radius
    int objects_drawn;
    int objects_culled; // objects hidden by the coverage table
};
lnd_render_stats lnd_render_get_stats();
