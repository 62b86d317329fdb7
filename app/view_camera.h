// The camera the scene is drawn from. The rules' camera (the camera engine
// variables that the player step sets, part of the game state) may stand in
// a hill, in a tree or behind a rock that hides the player; the drawn camera
// is the rules' camera pulled in towards the player's head, or else swung
// round the player or lifted, until nothing solid lies between them or around
// it. It turns and tilts with such a move so that the head keeps its place on
// the screen. Nothing the rules read changes: the drawing puts the drawn
// camera in place, draws, and puts the rules' camera back.
#pragma once

struct view_camera {
    double pos[3];   // engine variables LNDVAR_CAMERA_X..Z
    double angle[3]; // LNDVAR_CAMERA_ANGLE_X..Z
};

// How close the drawn camera comes to any terrain or solid object's surface
// (the near plane stands 2 units in front of it).
constexpr double VIEW_CAMERA_CLEARANCE = 4.0;

// The rules' camera, as the engine variables hold it now.
view_camera view_camera_rules();
// The camera to draw the running level from (the rules' camera while no
// level runs).
view_camera view_camera_drawn();
// Puts `camera` into the engine variables and returns the camera they held.
view_camera view_camera_set(const view_camera& camera);
