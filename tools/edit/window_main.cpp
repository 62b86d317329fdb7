// The editor's window. It owns the open mission (the document, its history
// and the file it came from), the level the engine draws from it, the camera
// and the panels. The level is made by the content builder's own functions
// (read_mission, mission_map, mission_def, map_encode) from the document's
// written text, into a temporary folder, and loaded as the game loads a
// level; the rest of the game's data comes from the data folder the editor
// runs in (or the build's). Input reaches Dear ImGui through the platform
// layer's messages; what ImGui does not take moves the camera or edits.
#include "tools/edit/window.h"

#include "tools/edit/check.h"
#include "tools/edit/commands.h"
#include "tools/edit/mission_doc.h"

#include "engine/gen_gl.h"
#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/gen_texture.h"
#include "engine/lnd_def.h"
#include "engine/lnd_engine.h"
#include "engine/lnd_height.h"
#include "engine/lnd_map.h"
#include "engine/lnd_render.h"
#include "gui2d/wt_bit.h"
#include "platform/plat_gl.h"
#include "platform/plat_msg.h"
#include "platform/plat_window.h"
#include "shell/wt_gl.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"
#include "toolkit/wt_paths.h"
#include "toolkit/wt_start.h"
#include "tools/content/core/build.h"
#include "tools/content/core/palette.h"
#include "tools/content/core/pcx_writer.h"
#include "tools/content/core/util.h"
#include "tools/content/missions/missions.h"
#include "tools/content/pictures/briefing.h"
#include "tools/content/music/songs.h"
#include "tools/content/world/world.h"
#include "tools/pack/pack_archive.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The true half turn, used wherever an angle must become real radians or degrees: the heading
// slider in degrees and the sine and cosine of the camera's heading in frame_input.
constexpr double kPi = 3.14159265358979;
constexpr double kEnginePi = 3.14; // the engine turns by this many radians per half turn

// The order matters: panel_tools stores the tool as an int through its radio buttons (0 select, 1
// brush, 2 place, 3 path) and casts it back, so these values must stay in the buttons' order.
enum class Tool { select, brush, place, waypoint };

// brush_ indexes this list and its name goes into each stroke command. Other code relies on the
// positions: 2 (flatten) takes its level from the ground at the press, 2 and 3 (flatten, smooth)
// send the fraction instead of the strength, and 4 (paint) shows the ground list. panel_tools also
// passes the count 5.
const char* const kBrushes[] = {"raise", "lower", "flatten", "smooth", "paint"};
// Each language becomes one tab of the Mission panel and the key under "text." where that
// language's name and goals are stored.
const char* const kLanguages[] = {"ENG", "FRA", "DEU", "ESP", "ITA", "POR"};

// Position in world units; ax is the pitch and ay the heading, both in the engine's angle units
// (kEnginePi per half turn). frame_input keeps ax within ±1.5, and a heading of 0 faces −z.
struct Camera {
    double x = 0, y = 0, z = 0, ax = 0.4, ay = 0;
};

// Everything edit_proc records between two frames. feed_buttons passes it on to ImGui and
// frame_input acts on it, then both clear what is meant to last only one frame.
struct Input {
    bool quit_asked = false;
    bool keys[256] = {};
    int mouse_x = 0, mouse_y = 0;
    bool left = false, right = false;
    bool held[2] = {}, clicked[2] = {}; // for ImGui: a press shows for a frame at least
    bool key_clicked[256] = {};
    bool left_pressed = false, left_released = false;
    // Pointer movement while the right button is held, summed since the last frame; frame_input
    // turns the camera by it and sets it back to zero.
    double look_dx = 0, look_dy = 0;
    std::vector<int> pressed; // virtual keys pressed this frame, with kCtrl
};

// Above every virtual key (all below 256), so a key OR-ed with it keeps its own bits; frame_input
// takes them back with the mask 0xFFFF.
constexpr int kCtrl = 0x10000;

// Global because edit_proc is a plain callback with no way to reach the Editor. play() resets it
// after the game has run.
Input g_in;

// ImGui 1.86 reads keys from KeysDown[] by the indices KeyMap gives: the
// platform's virtual keys serve as those indices.
void map_keys() {
    ImGuiIO& io = ImGui::GetIO();
    const struct {
        int key, vk;
    } keys[] = {{ImGuiKey_Tab, VK_TAB},       {ImGuiKey_LeftArrow, VK_LEFT}, {ImGuiKey_RightArrow, VK_RIGHT},
                {ImGuiKey_UpArrow, VK_UP},    {ImGuiKey_DownArrow, VK_DOWN}, {ImGuiKey_PageUp, VK_PRIOR},
                {ImGuiKey_PageDown, VK_NEXT}, {ImGuiKey_Home, VK_HOME},      {ImGuiKey_End, VK_END},
                {ImGuiKey_Delete, VK_DELETE}, {ImGuiKey_Backspace, VK_BACK}, {ImGuiKey_Enter, VK_RETURN},
                {ImGuiKey_Escape, VK_ESCAPE}, {ImGuiKey_Space, ' '},         {ImGuiKey_A, 'A'},
                {ImGuiKey_C, 'C'},            {ImGuiKey_V, 'V'},             {ImGuiKey_X, 'X'},
                {ImGuiKey_Y, 'Y'},            {ImGuiKey_Z, 'Z'}};
    // The letters are the ones ImGui's text fields use for select all, copy, paste, cut, redo and
    // undo with Control.
    for (const auto& k : keys)
        io.KeyMap[k.key] = k.vk;
}

// clicked stays set until feed_buttons reads it, so a button pressed and released before the next
// frame still reaches ImGui as a press.
void held_button(int b, bool down) {
    g_in.held[b] = down;
    if (down) g_in.clicked[b] = true;
}

// ImGui 1.86 samples the buttons once a frame: a press and release between
// two frames still counts as a press.
void feed_buttons() {
    ImGuiIO& io = ImGui::GetIO();
    for (int b = 0; b < 2; b++) {
        // Example: a click whose press and release both arrive between two frames leaves held
        // false and clicked true, so ImGui sees the button down for exactly one frame and up on
        // the next.
        io.MouseDown[b] = g_in.held[b] || g_in.clicked[b];
        g_in.clicked[b] = false;
    }
    for (int k = 0; k < 256; k++) {
        io.KeysDown[k] = g_in.keys[k] || g_in.key_clicked[k];
        g_in.key_clicked[k] = false;
    }
    // Taken from KeysDown, which includes key_clicked, so a quick tap of Control or Shift between
    // frames still counts for this frame.
    io.KeyCtrl = io.KeysDown[VK_CONTROL];
    io.KeyShift = io.KeysDown[VK_SHIFT];
}

// The window's procedure: it only records input into g_in and forwards pointer position and
// characters to ImGui. What the input does is decided later, once a frame, in run's loop.
plat_lresult edit_proc(plat_hwnd hwnd, uint32_t msg, plat_wparam wp, plat_lparam lp) {
    ImGuiIO& io = ImGui::GetIO();
    switch (msg) {
    // Closing is not immediate: run sees quit_asked and either quits or opens the unsaved-changes
    // dialog.
    case WM_CLOSE: g_in.quit_asked = true; return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
        if (wp < 256) {
            // With Control held at the press, whenever the frame looks.
            if (down && !g_in.keys[wp])
                g_in.pressed.push_back(static_cast<int>(wp) | (g_in.keys[VK_CONTROL] ? kCtrl : 0));
            // keys[] is updated only after the test above, so that test sees the state before this
            // message. A repeated WM_KEYDOWN for a key already down adds nothing to pressed, but
            // it still sets key_clicked below.
            g_in.keys[wp] = down;
        }
        if (wp < 256 && down) g_in.key_clicked[wp] = true;
        // System key messages also go on to the platform's default handling; every other key
        // message stops here.
        if (msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) return plat_def_window_proc(hwnd, msg, wp, lp);
        return 0;
    }
    case WM_CHAR: {
        // Windows-1252 from the platform; its letters above 0xA0 are Latin-1.
        const unsigned c = static_cast<unsigned>(wp) & 0xFF;
        // Example: 0x41 'A' and 0xE9 'é' are passed on (0xE9 has the same code point in Latin-1);
        // control characters, 0x7F and 0x80 to 0x9F are dropped, since in Windows-1252 those bytes
        // are not Latin-1 characters.
        if (c >= 0x20 && c != 0x7F && (c < 0x80 || c >= 0xA0)) io.AddInputCharacter(c);
        return 0;
    }
    case WM_MOUSEMOVE: {
        // The low and high 16 bits are read as signed, so a pointer left of or above the client
        // area gives negative coordinates.
        const int x = static_cast<int16_t>(lp & 0xFFFF), y = static_cast<int16_t>((lp >> 16) & 0xFFFF);
        // Only a drag with the right button turns the camera. The change is measured from the last
        // known position, which the button messages below also update.
        if (g_in.right) g_in.look_dx += x - g_in.mouse_x, g_in.look_dy += y - g_in.mouse_y;
        g_in.mouse_x = x, g_in.mouse_y = y;
        io.MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
        const bool left = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP;
        const bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN;
        g_in.mouse_x = static_cast<int16_t>(lp & 0xFFFF);
        g_in.mouse_y = static_cast<int16_t>((lp >> 16) & 0xFFFF);
        io.MousePos = ImVec2(static_cast<float>(g_in.mouse_x), static_cast<float>(g_in.mouse_y));
        held_button(left ? 0 : 1, down);
        if (left) {
            // These two latch until the end of frame_input, so a press or release between frames
            // is seen by exactly one frame.
            if (down) g_in.left_pressed = true;
            else g_in.left_released = true;
            g_in.left = down;
        } else {
            g_in.right = down;
        }
        return 0;
    }
    default: return plat_def_window_proc(hwnd, msg, wp, lp);
    }
}

// Where the game's data is: the working folder when it holds the data, else
// the build's data folder, else the installed game's (found as the game
// finds it, beside the program first).
std::string data_folder() {
    // The working folder counts when it holds either the packed archive or the loose texts.
    if (fs::exists("RESOURCE.DAT") || fs::exists("DATA/TEXTS.TXT")) return fs::current_path().string();
#ifdef KWENDO_EDIT_GAME_DIR
    if (fs::exists(fs::path(KWENDO_EDIT_GAME_DIR) / "RESOURCE.DAT")) return KWENDO_EDIT_GAME_DIR;
#endif
#ifndef KWENDO_INSTALLED_DATA_DIR
// Empty when the build names no installed folder, so the call below still compiles.
#define KWENDO_INSTALLED_DATA_DIR ""
#endif
    // An empty result means no data was found, and edit_window_run gives up on it.
    return wt_paths_find_installed_data(KWENDO_INSTALLED_DATA_DIR);
}

// Owns the document, its history and the engine's level built from it. edit_window_run calls open,
// then run while open succeeded, then close_level.
class Editor {
  public:
    Editor(const EditWindowOptions& o, std::string temp, std::string path)
        : opt_(o), temp_(std::move(temp)), path_(std::move(path)) {}

    int open();
    int run(plat_hwnd wnd);
    void close_level();

  private:
    void rebuild(bool check);
    void run_checks();
    bool pick_ground(double& x, double& z);
    void frame_input(double seconds);
    void scene_click();
    void panels();
    void panel_tools();
    void panel_object();
    void panel_mission();
    void panel_problems();
    void close_dialog();
    bool command(const edit::Command& c, bool join = false);
    bool save();
    void play();
    // Compares the written text with the text at the last load or save, so undoing back to the
    // saved state counts as clean. run calls this every frame for the title, and each call writes
    // the whole document.
    bool dirty() const { return edit::doc_write(doc_) != saved_; }
    double ground(double x, double z) const;
    int map_index_of(int object) const;

    EditWindowOptions opt_;
    std::string temp_;
    std::string path_; // the mission file, absolute
    edit::MissionDoc doc_;
    edit::History history_;
    // The document's text as loaded or last saved.
    std::string saved_;
    std::string status_;
    std::vector<std::string> problems_;
    // Built once in open; needed to read missions, encode maps and load the other missions for a
    // play.
    std::map<int, content::ObjectType> types_;
    // Only the types with a name, in the order of the map's keys; place_type_ indexes this list.
    std::vector<std::string> type_names_;

    // Valid only while level_loaded_ is set.
    lnd_map map_{};
    bool level_loaded_ = false;
    // map_size_ and cell_ are those of the definition now loaded; rebuild compares them to decide
    // whether a new one is needed.
    int map_size_ = 0;
    float cell_ = 20;
    // The text the loaded level was built from; rebuild does nothing while the document still
    // writes the same text.
    std::string loaded_text_;
    Camera cam_;
    plat_hwnd wnd_ = 0;
    int width_ = 0, height_ = 0;

    Tool tool_ = Tool::select;
    int brush_ = 0;
    // radius_ is in cells; strength_ is for raise and lower, flatten_fraction_ for flatten and
    // smooth; level_ is the height a flatten levels to, taken at the press.
    float radius_ = 3, strength_ = 6, flatten_fraction_ = 0.5f, level_ = 10;
    // Index into content::ground_kinds() for the paint brush.
    int paint_kind_ = 4;
    int place_type_ = 0;
    // Index of the selected object in the document, -1 for none.
    int selected_ = -1;
    bool dragging_ = false;
    bool drag_moved_ = false; // the drag has made its first step of the history
    // -1e9 marks a brush drag that has not yet made a stroke: its distance to any point exceeds
    // the spacing, so the first stroke lands at the press.
    double last_x_ = -1e9, last_z_ = -1e9;
    bool asking_close_ = false;
    bool quit_ = false;
};

// Returns 1 with the document, the types and the level ready and the camera placed, 0 after
// printing why not.
int Editor::open() {
    std::string error;
    if (!edit::doc_load(path_, doc_, error)) {
        std::fprintf(stderr, "kwendo-edit: %s\n", error.c_str());
        return 0;
    }
    // Taken before any edit, so dirty() is false at the start.
    saved_ = edit::doc_write(doc_);
    types_ = content::make_object_types();
    for (const auto& [n, t] : types_)
        if (!t.name.empty()) type_names_.push_back(t.name);
    // rebuild(true) also runs the checks, so problems_ holds either the builder's refusal or the
    // checks' messages; when no level came of it they are printed.
    rebuild(true);
    if (!level_loaded_) {
        for (const std::string& p : problems_)
            std::fprintf(stderr, "%s\n", p.c_str());
        return 0;
    }
    // Start above the player's start, looking north over the mission.
    const int s = edit::find_object(doc_, "start");
    // Without a start, the map's centre across and 0.8 of the way along z, in cells.
    double sx = map_size_ / 2.0, sz = map_size_ * 0.8;
    if (const toml::table* t = edit::object_at(doc_, s)) {
        sx = (*t)["x"].value_or(sx);
        sz = (*t)["z"].value_or(sz);
    }
    cam_.x = sx * cell_;
    // Six cells further along z than the start and facing −z (a heading of 0, as frame_input
    // moves), so the start lies ahead; five cells above the ground there.
    cam_.z = (sz + 6) * cell_;
    cam_.y = ground(cam_.x, cam_.z) + 5 * cell_;
    return 1;
}

// Does nothing when no level is loaded, so it is safe to call at exit whether or not open
// succeeded.
void Editor::close_level() {
    if (!level_loaded_) return;
    gen_obj_destroy_all();
    lnd_map_free(&map_);
    level_loaded_ = false;
}

// Makes the level again from the document: the definition file only when the
// ground's size or cell changes, the map every time.
void Editor::rebuild(bool check) {
    // Returns at once when the document writes the same text as the loaded level, so repeated
    // calls with nothing changed cost one write of the text.
    const std::string text = edit::doc_write(doc_);
    if (text == loaded_text_ && level_loaded_) return;
    const std::string file = temp_ + "/mission.toml";
    // The builder reads a mission file, so the document's text is written to the temporary folder
    // and read back from there.
    std::ofstream(file, std::ios::binary) << text;
    content::Mission m;
    std::string error;
    if (!content::read_mission(file, types_, content::song_files(), m, error)) {
        // The level is left as it was and loaded_text_ is not updated, so the view keeps the last
        // good state and the next rebuild tries again.
        problems_ = {error};
        status_ = "the builder refuses the mission: the view shows the last good state";
        return;
    }
    const content::MapData data = content::mission_map(m.plan);
    const content::Bytes bytes = content::map_encode(data, types_);
    const std::string def = temp_ + "/EDIT.DEF", map = temp_ + "/EDIT.MAP";
    std::ofstream(map, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    // A new definition is needed on the first load or when the plan's size or cell changes;
    // otherwise the allocated map is reused and only the engine's objects are removed before the
    // new map is read.
    const bool new_def = !level_loaded_ || m.plan.size != map_size_ || m.plan.cell != cell_;
    if (new_def) {
        std::ofstream(def, std::ios::binary) << content::mission_def(m.plan);
        close_level();
        // Loading the definition sets the engine's globals read just below: the map's width,
        // height and cell size.
        lnd_load_def(def.c_str());
        const int w = static_cast<int>(gen_global_var_get(LNDVAR_MAP_WIDTH));
        const int h = static_cast<int>(gen_global_var_get(LNDVAR_MAP_HEIGHT));
        const float cs = static_cast<float>(gen_global_var_get(LNDVAR_CELL_SIZE));
        // close_level has already cleared level_loaded_, so after this failure the next rebuild
        // takes this path again.
        if (lnd_map_alloc(&map_, w, h, cs) != 0) {
            problems_ = {"cannot allocate the map"};
            return;
        }
        // Recorded only once allocation has succeeded.
        map_size_ = m.plan.size;
        cell_ = m.plan.cell;
    } else {
        gen_obj_destroy_all();
    }
    // A failed read frees the map and marks no level, so the next rebuild makes a new definition
    // and allocation.
    if (lnd_map_load(&map_, map.c_str()) != 0) {
        problems_ = {"the engine cannot read the generated map"};
        lnd_map_free(&map_);
        level_loaded_ = false;
        return;
    }
    // The fog comes from the plan on every rebuild, so a fog edit shows at once.
    gen_global_var_set(LNDVAR_FOG_RED, m.plan.fog[0]);
    gen_global_var_set(LNDVAR_FOG_GREEN, m.plan.fog[1]);
    gen_global_var_set(LNDVAR_FOG_BLUE, m.plan.fog[2]);
    level_loaded_ = true;
    // Recorded only after a full success; every failure above leaves the old text so the same
    // document is tried again.
    loaded_text_ = text;
    // Drags and joined steps rebuild without checks; frame_input runs them once the left button is
    // released.
    if (check) run_checks();
}

// Writes the current document again even when rebuild skipped, since the check reads the file
// rather than the document.
void Editor::run_checks() {
    const std::string file = temp_ + "/mission.toml";
    std::ofstream(file, std::ios::binary) << edit::doc_write(doc_);
    problems_.clear();
    for (std::string p : edit::check_mission_file(file)) {
        // Name the mission's own file, not the copy the check read.
        if (p.rfind(file, 0) == 0) p = fs::path(path_).filename().string() + p.substr(file.size());
        problems_.push_back(p);
    }
}

// Every edit goes through the history. A failure shows its message in the status line and nothing
// is rebuilt; `join` merges the step into the previous one, as drags and brush strokes do, so one
// undo reverts the whole drag.
bool Editor::command(const edit::Command& c, bool join) {
    std::string error;
    if (!history_.apply(doc_, c, error, join)) {
        status_ = error;
        return false;
    }
    status_.clear();
    // Checks run only for single, unjoined edits outside a drag.
    rebuild(!join && !dragging_);
    return true;
}

// saved_ changes only when the save succeeds, so after a failure the title keeps its star and the
// error stays in the status line.
bool Editor::save() {
    std::string error;
    if (!edit::doc_save(doc_, path_, error)) {
        status_ = error;
        return false;
    }
    saved_ = edit::doc_write(doc_);
    status_ = "saved " + path_;
    return true;
}

// The map's object number of an object of the document: objects in their
// order, each path follower's waypoints after it.
int Editor::map_index_of(int object) const {
    // Example: object 0 the start, object 1 a raft with 3 waypoints, object 2 a rock:
    // map_index_of(2) = 1 + (1 + 3) = 5. An index with no table still counts one.
    int n = 0;
    for (int i = 0; i < object; i++) {
        const toml::table* t = edit::object_at(doc_, i);
        n += 1;
        if (t)
            if (const toml::array* w = (*t)["waypoints"].as_array()) n += static_cast<int>(w->size());
    }
    return n;
}

// The ground's height at a world point, the point first brought onto the map
// (the engine reports a query off the map as an error).
double Editor::ground(double x, double z) const {
    if (!level_loaded_) return 0;
    // Example: size 64 and cell 20 give hi = 1279.99, so a point past the edge reads the height at
    // the edge.
    const double hi = map_size_ * cell_ - 0.01;
    return lnd_get_height(&map_, static_cast<float>(std::clamp(x, 0.0, hi)),
                          static_cast<float>(std::clamp(z, 0.0, hi)));
}

// The ground point under the mouse: the ray through the pixel, walked in
// steps of a quarter cell until it meets the ground.
bool Editor::pick_ground(double& x, double& z) {
    // Gives the point in cells (world units divided by cell_), not world units.
    if (!level_loaded_ || width_ <= 0 || height_ <= 0) return false;
    GLdouble proj[16], model[16];
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The pick lands under the pointer only as far as this projection (60 degrees, a fixed 1.8
    // aspect whatever the window size) matches the one lnd_render draws with.
    gluPerspective(60, 1.8, gen_global_var_get(LNDVAR_MINIMUM_Z), 999999);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Engine angle to degrees: an ax of 0.4 turns by about 22.9 degrees. Only rotations go into
    // the matrix, so the unprojected points are directions from the camera, not positions.
    const double deg = 180.0 / kEnginePi;
    glRotated(cam_.ax * deg, 1, 0, 0);
    glRotated(cam_.ay * deg, 0, 1, 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glPopMatrix();
    const GLint vp[4] = {0, 0, width_, height_};
    // Window rows count down from the top, GL rows up from the bottom.
    const double wx = g_in.mouse_x, wy = height_ - 1 - g_in.mouse_y;
    double nx, ny, nz, fx, fy, fz;
    // Depth 0 and 1 are the near and far planes; their difference, normalised, is the ray's
    // direction in world axes, and the ray starts at the camera's position.
    if (!gluUnProject(wx, wy, 0, model, proj, vp, &nx, &ny, &nz) ||
        !gluUnProject(wx, wy, 1, model, proj, vp, &fx, &fy, &fz))
        return false;
    double dx = fx - nx, dy = fy - ny, dz = fz - nz;
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= len, dy /= len, dz /= len;
    // Example: cell 20 and size 64 give a step of 5 units and a reach of 1920 units, at most 384
    // samples.
    const double step = cell_ / 4, far = map_size_ * cell_ * 1.5;
    for (double t = 0; t < far; t += step) {
        const double px = cam_.x + dx * t, py = cam_.y + dy * t, pz = cam_.z + dz * t;
        // Samples outside the map are passed over rather than ending the walk, since a ray from a
        // camera off the map may still enter it.
        if (px < 0 || pz < 0 || px > map_size_ * cell_ || pz > map_size_ * cell_) continue;
        // The first sample at or below the ground is taken, so the hit is found to within a
        // quarter cell along the ray.
        if (py <= ground(px, pz)) {
            x = px / cell_;
            z = pz / cell_;
            return true;
        }
    }
    return false;
}

// `v` to the nearest multiple of `step` (0.1, 0.01), as the shortest decimal.
double round_to(double v, double step) {
    // k is rounded so that 0.1 gives exactly 10 rather than the inexact 1/0.1. Example:
    // round_to(3.14159, 0.1) = round(31.4159) / 10 = 3.1.
    const double k = std::round(1 / step);
    return std::round(v * k) / k;
}

// run calls this after panels(), so ImGui's WantTextInput and WantCaptureMouse describe this
// frame's panels.
void Editor::frame_input(double seconds) {
    ImGuiIO& io = ImGui::GetIO();
    for (int key : g_in.pressed) {
        const bool ctrl = (key & kCtrl) != 0;
        const int vk = key & 0xFFFF;
        // Ctrl+S saves even while a text field has focus.
        if (ctrl && vk == 'S') save();
        // While a text field has focus, Ctrl+Z and Ctrl+Y are left to the field's own undo.
        if (ctrl && vk == 'Z' && !io.WantTextInput && history_.undo(doc_)) rebuild(true);
        if (ctrl && vk == 'Y' && !io.WantTextInput && history_.redo(doc_)) rebuild(true);
        // F5 starts a test play, which blocks until the game exits.
        if (vk == VK_F5) play();
        if (vk == VK_DELETE && !io.WantTextInput && selected_ >= 0) {
            edit::Command c;
            c.op = edit::Op::remove;
            c.object = selected_;
            if (command(c)) selected_ = -1;
        }
    }
    g_in.pressed.clear();
    // Nothing moves while Control is held, so Ctrl+S saves without also moving the camera back.
    if (!io.WantTextInput && !g_in.keys[VK_CONTROL]) {
        // Ten cells a second, three times that with Shift. Example: cell 20 at 1/30 s moves 6.67
        // units a frame.
        const double step = 10 * cell_ * seconds * (g_in.keys[VK_SHIFT] ? 3 : 1);
        // The engine's heading turned into true radians; forward is (sin a, −cos a), so a heading
        // of 0 moves toward −z.
        const double a = cam_.ay * kPi / kEnginePi;
        const double fx = std::sin(a), fz = -std::cos(a);
        auto held = [](int a, int b) { return g_in.keys[a] || g_in.keys[b]; };
        if (held('W', VK_UP)) cam_.x += fx * step, cam_.z += fz * step;
        if (held('S', VK_DOWN)) cam_.x -= fx * step, cam_.z -= fz * step;
        // Left is the forward vector turned a quarter: at heading 0, forward (0, −1) gives left
        // (−1, 0).
        if (held('A', VK_LEFT)) cam_.x += fz * step, cam_.z -= fx * step;
        if (held('D', VK_RIGHT)) cam_.x -= fz * step, cam_.z += fx * step;
        if (held('E', VK_PRIOR)) cam_.y += step;
        if (held('Q', VK_NEXT)) cam_.y -= step;
    }
    // 0.005 engine units per pixel: a 200-pixel drag turns by 1.0, about 57 degrees.
    cam_.ay += g_in.look_dx * 0.005;
    // The pitch stays within ±1.5, just short of a quarter turn (1.57).
    cam_.ax = std::clamp(cam_.ax + g_in.look_dy * 0.005, -1.5, 1.5);
    g_in.look_dx = g_in.look_dy = 0;
    if (level_loaded_) {
        // The camera never goes below 4 units above the ground under it.
        cam_.y = std::max(cam_.y, ground(cam_.x, cam_.z) + 4);
    }
    // A drag already under way goes on when the pointer crosses a panel, so it is not cut short.
    const bool over_panel = io.WantCaptureMouse || ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow);
    if (!over_panel || dragging_) scene_click();
    if (g_in.left_released && dragging_) {
        dragging_ = false;
        // The checks skipped during the drag run once, at its end.
        run_checks();
    }
    // Cleared so each press and release acts in one frame only.
    g_in.left_pressed = g_in.left_released = false;
}

// A click or drag in the scene: select and move an object, paint with the
// brush, place the palette's type, or add a waypoint to the selected object.
void Editor::scene_click() {
    // The cursor globals follow the pointer whenever it is over the ground, button or not, so the
    // engine can mark the spot.
    double x = 0, z = 0;
    const bool hit = pick_ground(x, z);
    if (hit) {
        gen_global_var_set(LNDVAR_EDITOR_CURSOR_X, x * cell_);
        gen_global_var_set(LNDVAR_EDITOR_CURSOR_Z, z * cell_);
        gen_global_var_set(LNDVAR_EDITOR_CURSOR_Y,
                           ground(x * cell_, z * cell_));
    }
    if (!hit) return;
    // Commands carry tenths of a cell; a select drag moves the object only when the rounded point
    // changes.
    x = round_to(x, 0.1), z = round_to(z, 0.1);
    edit::Command c;
    if (g_in.left_pressed) {
        switch (tool_) {
        case Tool::select: {
            // The nearest object within 1.5 cells of the press is chosen; a press farther from
            // every object clears the selection.
            double best = 1.5;
            selected_ = -1;
            for (int i = 0; i < edit::object_count(doc_); i++) {
                const toml::table* t = edit::object_at(doc_, i);
                const double d = std::hypot((*t)["x"].value_or(0.0) - x, (*t)["z"].value_or(0.0) - z);
                if (d < best) best = d, selected_ = i;
            }
            // A drag starts only with an object under the press; drag_moved_ false makes its first
            // move a new history step.
            dragging_ = selected_ >= 0;
            drag_moved_ = false;
            last_x_ = x, last_z_ = z;
            return;
        }
        case Tool::brush:
            dragging_ = true;
            last_x_ = last_z_ = -1e9;
            // A flatten levels to the ground's height (world units) where the drag starts.
            if (brush_ == 2) level_ = ground(x * cell_, z * cell_);
            break;
        case Tool::place:
            if (place_type_ >= 0 && place_type_ < static_cast<int>(type_names_.size())) {
                // A mission has one start and one partner: placing one moves it.
                c.name = type_names_[place_type_];
                // For start and partner, an existing one is moved rather than a second placed;
                // other types are always added.
                const int only = c.name == "start" || c.name == "partner" ? edit::find_object(doc_, c.name) : -1;
                c.op = only >= 0 ? edit::Op::move : edit::Op::place;
                c.object = only;
                c.x = x, c.z = z;
                // A new object is taken to be the last of the document.
                if (command(c)) selected_ = only >= 0 ? only : edit::object_count(doc_) - 1;
            }
            return;
        case Tool::waypoint:
            if (selected_ >= 0) {
                c.op = edit::Op::waypoint_add;
                c.object = selected_;
                c.x = x, c.z = z;
                const toml::table* t = edit::object_at(doc_, selected_);
                const std::string type = t ? (*t)["type"].value_or(std::string()) : "";
                // Rafts get raft flags; every other object gets hedgehog flags.
                c.name = type == "raft" ? "raft_flag" : "hedgehog_flag";
                command(c);
            }
            return;
        }
    }
    // Past the press, only a held drag goes on to act.
    if (!dragging_ || !g_in.left) return;
    if (tool_ == Tool::select && selected_ >= 0 && (x != last_x_ || z != last_z_)) {
        c.op = edit::Op::move;
        c.object = selected_;
        c.x = x, c.z = z;
        // The first move of a drag is a new step and every later one joins it, so one undo puts
        // the object back where the drag began.
        command(c, drag_moved_);
        drag_moved_ = true;
        last_x_ = x, last_z_ = z;
    } else if (tool_ == Tool::brush && std::hypot(x - last_x_, z - last_z_) >= radius_ / 3) {
        const bool first = last_x_ < -1e8;
        c.op = edit::Op::stroke;
        c.name = kBrushes[brush_];
        c.x = x, c.z = z;
        c.radius = round_to(radius_, 0.1);
        // Flatten and smooth send the fraction to 0.01; raise, lower and paint send the strength
        // to 0.1.
        c.strength = brush_ == 2 || brush_ == 3 ? round_to(flatten_fraction_, 0.01) : round_to(strength_, 0.1);
        c.level = round_to(level_, 0.1);
        c.kind = content::ground_kinds()[paint_kind_];
        command(c, !first);
        last_x_ = x, last_z_ = z;
    }
}

// Quotes a string as a TOML basic string, escaping quotes and backslashes and dropping line breaks
// so the value stays on one line. Example: a"b becomes "a\"b".
std::string toml_text(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n' || c == '\r') continue;
        out += c;
    }
    return out + "\"";
}

void Editor::panels() {
    // Positions and sizes apply only on a window's first appearance; with no ini file, each run
    // starts from them. The right-hand panels are placed from the window's width at that first
    // frame.
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(300, 430), ImGuiCond_FirstUseEver);
    ImGui::Begin("Tools");
    panel_tools();
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(width_) - 318, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(310, 250), ImGuiCond_FirstUseEver);
    ImGui::Begin("Object");
    panel_object();
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(width_) - 318, 266), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(310, 300), ImGuiCond_FirstUseEver);
    ImGui::Begin("Mission");
    panel_mission();
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(8, static_cast<float>(height_) - 150), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width_) - 340, 142), ImGuiCond_FirstUseEver);
    ImGui::Begin("Problems");
    panel_problems();
    ImGui::End();
    // The dialog is drawn only while a close is being asked.
    if (asking_close_) close_dialog();
}

void Editor::panel_tools() {
    if (ImGui::Button("Undo") && history_.undo(doc_)) rebuild(true);
    ImGui::SameLine();
    if (ImGui::Button("Redo") && history_.redo(doc_)) rebuild(true);
    ImGui::SameLine();
    if (ImGui::Button("Save")) save();
    ImGui::SameLine();
    if (ImGui::Button("Play")) play();
    // The radio buttons write the tool's int value; the numbers are Tool's order.
    int t = static_cast<int>(tool_);
    ImGui::RadioButton("Select", &t, 0);
    ImGui::SameLine();
    ImGui::RadioButton("Brush", &t, 1);
    ImGui::SameLine();
    ImGui::RadioButton("Place", &t, 2);
    ImGui::SameLine();
    ImGui::RadioButton("Path", &t, 3);
    tool_ = static_cast<Tool>(t);
    ImGui::Separator();
    if (tool_ == Tool::brush) {
        ImGui::Combo("brush", &brush_, kBrushes, 5);
        ImGui::SliderFloat("radius", &radius_, 0.5f, 12, "%.1f cells");
        // Each brush shows only the setting its stroke sends: strength for raise and lower,
        // fraction for flatten and smooth, the ground list for paint.
        if (brush_ == 0 || brush_ == 1) ImGui::SliderFloat("strength", &strength_, 0.5f, 40, "%.1f");
        if (brush_ == 2 || brush_ == 3) ImGui::SliderFloat("fraction", &flatten_fraction_, 0.05f, 1, "%.2f");
        if (brush_ == 4) {
            std::vector<const char*> kinds;
            for (const std::string& k : content::ground_kinds()) kinds.push_back(k.c_str());
            ImGui::Combo("ground", &paint_kind_, kinds.data(), static_cast<int>(kinds.size()));
        }
        ImGui::TextWrapped("Drag over the ground. A flatten levels to the height where it starts.");
    } else {
        ImGui::TextUnformatted(tool_ == Tool::place ? "Object palette (click the ground to place):"
                                                    : "Object palette:");
        ImGui::BeginChild("palette", ImVec2(0, 0), true);
        // Choosing from the palette also switches to the place tool.
        for (int i = 0; i < static_cast<int>(type_names_.size()); i++)
            if (ImGui::Selectable(type_names_[i].c_str(), place_type_ == i)) {
                place_type_ = i;
                tool_ = Tool::place;
            }
        ImGui::EndChild();
    }
}

void Editor::panel_object() {
    // A null table covers both no selection and an index the document no longer has; either way
    // the selection is cleared and the engine is told none is selected.
    const toml::table* t = edit::object_at(doc_, selected_);
    if (t == nullptr) {
        selected_ = -1;
        ImGui::TextWrapped("Nothing selected. Select: click an object; drag to move it. "
                           "Start and partner are objects like any other.");
        gen_global_var_set(LNDVAR_EDITOR_SELECTED_OBJECT, -1);
        return;
    }
    // The engine numbers objects with waypoints in between, so the document's index is turned into
    // the map's.
    gen_global_var_set(LNDVAR_EDITOR_SELECTED_OBJECT, map_index_of(selected_));
    const std::string type = (*t)["type"].value_or(std::string("?"));
    ImGui::Text("%s (object %d)", type.c_str(), selected_);
    float xz[2] = {static_cast<float>((*t)["x"].value_or(0.0)), static_cast<float>((*t)["z"].value_or(0.0))};
    ImGui::InputFloat2("x, z", xz, "%.1f");
    // The move is sent only when the field loses focus after a change, so typing makes one history
    // step, not one per key.
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        edit::Command c;
        c.op = edit::Op::move;
        c.object = selected_;
        c.x = round_to(xz[0], 0.1), c.z = round_to(xz[1], 0.1);
        command(c);
    }
    double heading = 0;
    if (const auto* h = (*t)["heading"].as_string()) {
        const std::string d = h->get();
        // Named headings: north 0, east π/2, south π, west −π/2; any other name gives 0. A number
        // is taken as radians.
        heading = d == "east" ? 1.5707963 : d == "south" ? 3.14159265 : d == "west" ? -1.5707963 : 0;
    } else {
        heading = (*t)["heading"].value_or(0.0);
    }
    // Example: a heading of π shows as 180 deg.
    float deg = static_cast<float>(heading * 180 / kPi);
    ImGui::SliderFloat("heading", &deg, -180, 180, "%.0f deg");
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        edit::Command c;
        c.op = edit::Op::turn;
        c.object = selected_;
        // Back to radians, rounded to 0.01: 90 deg becomes 1.5708, stored as 1.57.
        c.heading = round_to(deg * kPi / 180, 0.01);
        command(c);
    }
    if (const toml::array* w = (*t)["waypoints"].as_array()) {
        ImGui::Text("waypoints (%s):", (*t)["waypoint_type"].value_or(std::string()).c_str());
        for (size_t k = 0; k < w->size(); k++) {
            const toml::array* p = w->get(k)->as_array();
            // Each row's ID keeps its remove button apart from the others, which all share one
            // label.
            ImGui::PushID(static_cast<int>(k));
            // A point that is not an array shows as 0, 0.
            ImGui::Text("  %zu: %.1f, %.1f", k, p ? p->get(0)->value_or(0.0) : 0, p ? p->get(1)->value_or(0.0) : 0);
            ImGui::SameLine();
            if (ImGui::SmallButton("remove")) {
                edit::Command c;
                c.op = edit::Op::waypoint_remove;
                c.object = selected_;
                c.point = static_cast<int>(k);
                command(c);
            }
            ImGui::PopID();
        }
    }
    if (type == "hedgehog" || type == "raft") ImGui::TextWrapped("Path tool: click the ground to add a waypoint.");
    if (ImGui::Button("Delete")) {
        edit::Command c;
        c.op = edit::Op::remove;
        c.object = selected_;
        if (command(c)) selected_ = -1;
    }
}

void Editor::panel_mission() {
    // Every mission setting goes through a set command as a dotted key and the value's TOML text,
    // so strings must arrive already quoted by toml_text.
    auto set = [&](const std::string& key, const std::string& value) {
        edit::Command c;
        c.op = edit::Op::set;
        c.name = key;
        c.value = value;
        command(c);
    };
    // Any level type other than 0 shows as fixed; unchecking writes 0.
    bool fixed = doc_.root["level_type"].value_or(int64_t{0}) != 0;
    if (ImGui::Checkbox("fixed heading (level type 1)", &fixed)) set("level_type", fixed ? "1" : "0");
    const std::vector<std::string> songs = content::song_files();
    const std::string music = doc_.root["music"].value_or(std::string());
    if (ImGui::BeginCombo("music", music.c_str())) {
        for (const std::string& s : songs)
            if (ImGui::Selectable(s.c_str(), s == music)) set("music", toml_text(s));
        ImGui::EndCombo();
    }
    // Missing entries stay 0: fog as colour fractions for ColorEdit3, background as whole numbers
    // from 0 to 100.
    float fog[3] = {0, 0, 0};
    int bg[3] = {0, 0, 0};
    if (const toml::array* f = doc_.root["colours"]["fog"].as_array())
        for (size_t i = 0; i < 3 && i < f->size(); i++) fog[i] = static_cast<float>(f->get(i)->value_or(0.0));
    if (const toml::array* b = doc_.root["colours"]["background"].as_array())
        for (size_t i = 0; i < 3 && i < b->size(); i++) bg[i] = static_cast<int>(b->get(i)->value_or(int64_t{0}));
    ImGui::ColorEdit3("fog", fog);
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        std::string v = "[";
        // Written as TOML text. Example: fog 0.5, 0.25, 0 becomes "[<0.5>, <0.25>, <0>]", each
        // number as edit::doc_float writes it.
        for (int i = 0; i < 3; i++) v += (i ? ", " : "") + edit::doc_float(round_to(fog[i], 0.01));
        set("colours.fog", v + "]");
    }
    ImGui::SliderInt3("background %", bg, 0, 100);
    if (ImGui::IsItemDeactivatedAfterEdit())
        set("colours.background", "[" + std::to_string(bg[0]) + ", " + std::to_string(bg[1]) + ", " +
                                      std::to_string(bg[2]) + "]");
    ImGui::Separator();
    if (ImGui::BeginTabBar("texts")) {
        for (const char* lang : kLanguages) {
            // Only the open tab's body runs, so the buffers below hold just that language's texts.
            if (!ImGui::BeginTabItem(lang)) continue;
            const std::string base = std::string("text.") + lang;
            char name[128];
            // The name is copied into a 128-byte buffer, so only its first 127 bytes can be shown
            // and edited.
            std::snprintf(name, sizeof name, "%s", doc_.root["text"][lang]["name"].value_or(std::string()).c_str());
            ImGui::InputText("name", name, sizeof name);
            if (ImGui::IsItemDeactivatedAfterEdit()) set(base + ".name", toml_text(name));
            std::string goals;
            if (const toml::array* g = doc_.root["text"][lang]["goals"].as_array())
                for (const toml::node& e : *g) goals += e.value_or(std::string()) + "\n";
            // One buffer for all languages, rewritten from the document every frame it is shown.
            // The goals reach the document only when the field is left after an edit; text past
            // 4095 bytes is cut off.
            static char buffer[4096];
            std::snprintf(buffer, sizeof buffer, "%s", goals.c_str());
            ImGui::TextUnformatted("goals, one a line:");
            ImGui::InputTextMultiline("##goals", buffer, sizeof buffer, ImVec2(-1, 110));
            if (ImGui::IsItemDeactivatedAfterEdit()) {
                std::string v = "[";
                std::string line;
                // Each non-empty line becomes one quoted goal; blank lines are dropped. Example:
                // "Find the key\n\nReach the exit" becomes ["Find the key", "Reach the exit"].
                // v.size() > 1 means a goal already follows the "[".
                for (const char* p = buffer;; p++) {
                    if (*p == '\n' || *p == 0) {
                        if (!line.empty()) v += (v.size() > 1 ? ", " : "") + toml_text(line);
                        line.clear();
                        if (*p == 0) break;
                    } else {
                        line += *p;
                    }
                }
                set(base + ".goals", v + "]");
            }
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
}

void Editor::panel_problems() {
    if (!status_.empty()) ImGui::TextColored(ImVec4(1, 0.9f, 0.4f, 1), "%s", status_.c_str());
    if (problems_.empty()) ImGui::TextColored(ImVec4(0.5f, 1, 0.5f, 1), "No problems found.");
    for (size_t i = 0; i < problems_.size(); i++) {
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(problems_[i].c_str())) {
            // "(x X, z Z)" at the end names the place: fly there.
            double x = 0, z = 0;
            // The last "(x " in the message is read. Example: "... (x 12.5, z 40)" puts the camera
            // 5 cells past the place along z, 4 cells above its ground, pitched 0.6 and facing −z
            // toward it, and marks it with the cursor.
            const size_t at = problems_[i].rfind("(x ");
            if (at != std::string::npos && std::sscanf(problems_[i].c_str() + at, "(x %lf, z %lf)", &x, &z) == 2) {
                cam_.x = x * cell_;
                cam_.z = (z + 5) * cell_;
                cam_.y = ground(x * cell_, z * cell_) + 4 * cell_;
                cam_.ax = 0.6;
                cam_.ay = 0;
                gen_global_var_set(LNDVAR_EDITOR_CURSOR_X, x * cell_);
                gen_global_var_set(LNDVAR_EDITOR_CURSOR_Z, z * cell_);
                gen_global_var_set(LNDVAR_EDITOR_CURSOR_Y,
                                   ground(x * cell_, z * cell_));
            }
        }
        ImGui::PopID();
    }
}

void Editor::close_dialog() {
    // Opened again every frame while asking, so the modal stays up until a button clears
    // asking_close_ or sets quit_.
    ImGui::OpenPopup("Unsaved changes");
    if (ImGui::BeginPopupModal("Unsaved changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted("The mission has unsaved changes.");
        if (ImGui::Button("Save and close")) {
            // The window closes only when the save succeeds; otherwise the dialog goes away and
            // the status line shows why.
            if (save()) quit_ = true;
            asking_close_ = false;
        }
        ImGui::SameLine();
        if (ImGui::Button("Close without saving")) quit_ = true;
        ImGui::SameLine();
        if (ImGui::Button("Cancel")) asking_close_ = false;
        ImGui::EndPopup();
    }
}

// The folder of the game's programs: beside this one.
std::string program_dir() {
    std::error_code ec;
    // On Linux, /proc/self/exe is a link to the running program, so its folder is where this
    // editor lives.
    return fs::read_symlink("/proc/self/exe", ec).parent_path().string();
}

// Makes a data folder for a test play (once: the data folder's files with the
// archive unpacked, so that loose files can take the place of its members),
// writes into it the missions' files with this one among them, and runs the
// game there at this mission's briefing until it ends.
void Editor::play() {
    // The mission is read by the builder first; if it refuses, nothing is copied and the status
    // line says why.
    const std::string file = temp_ + "/mission.toml";
    std::ofstream(file, std::ios::binary) << edit::doc_write(doc_);
    content::Mission mine;
    std::string error;
    if (!content::read_mission(file, types_, content::song_files(), mine, error)) {
        status_ = "cannot play: " + error;
        return;
    }
    // The other missions: those beside the file when they load together, else
    // the shipped ones; a mission of the same level gives way to this one.
    std::vector<content::Mission> all;
    if (!content::load_missions(fs::path(path_).parent_path().string(), types_, content::song_files(), all, error))
        content::load_missions(content::default_missions_dir(), types_, content::song_files(), all, error);
    // Example: playing a mission of level 3 replaces the loaded level 3, then the list is sorted
    // by level with this mission in its place.
    std::erase_if(all, [&](const content::Mission& m) { return m.plan.level == mine.plan.level; });
    all.push_back(mine);
    std::sort(all.begin(), all.end(),
              [](const content::Mission& a, const content::Mission& b) { return a.plan.level < b.plan.level; });

    const std::string play_dir = temp_ + "/play";
    std::error_code ec;
    // The play folder lives in the temporary folder, so it is made once per editor run; later
    // plays only rewrite the mission files and pictures.
    if (!fs::exists(play_dir)) {
        // The current folder is the data folder, since edit_window_run changed into it.
        const fs::path data = fs::current_path(ec);
        fs::create_directories(play_dir, ec);
        for (const fs::directory_entry& e : fs::directory_iterator(data, ec)) {
            const std::string name = e.path().filename().string();
            // These are left out; the archive itself is unpacked below instead of copied.
            if (name == "RESOURCE.DAT" || name == "KWENDO.INI" || name == "RECORDS.INI" || name == "error.txt")
                continue;
            fs::copy(e.path(), fs::path(play_dir) / name, fs::copy_options::recursive, ec);
        }
        // A failed unpack removes the half-made folder, so the next play starts over.
        if (fs::exists(data / "RESOURCE.DAT") &&
            !kw_pack_extract((data / "RESOURCE.DAT").string().c_str(), play_dir.c_str())) {
            status_ = "cannot unpack the game's data for playing";
            fs::remove_all(play_dir, ec);
            return;
        }
    }
    // The missions' files and briefing pictures are written as loose files over the unpacked ones.
    // When the pictures cannot be made, the play goes on without new ones.
    for (const auto& [name, bytes] : content::mission_files(all, types_))
        content::write_file(content::data_path(play_dir, name), bytes);
    std::vector<content::NamedPicture> pictures;
    if (content::make_briefing_pictures(all, pictures, error))
        for (const content::NamedPicture& p : pictures)
            content::write_file(content::data_path(play_dir, p.file),
                                content::pcx_encode(p.img, content::game_palette()));

    const std::string game = program_dir() + "/kwendo";
    const std::string level = std::to_string(mine.plan.level);
    // The child changes into the play folder and runs the game at this mission; if either step
    // fails it exits with 127.
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(play_dir.c_str()) == 0)
            execl(game.c_str(), game.c_str(), "--mission", level.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // The editor waits here, so its window is not redrawn until the game ends.
    if (pid < 0 || waitpid(pid, &status, 0) < 0) {
        status_ = "cannot start " + game;
        return;
    }
    // An exit status of 127 is read as the game not having started.
    status_ = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "cannot start " + game
                                                             : "back from playing mission " + level;
    // Input recorded before the play is dropped, so no key or button stays held once the editor
    // resumes.
    g_in = Input{};
}

// The engine takes its camera from globals each frame; the roll is always 0.
void apply_camera(const Camera& c) {
    gen_global_var_set(LNDVAR_CAMERA_X, c.x);
    gen_global_var_set(LNDVAR_CAMERA_Y, c.y);
    gen_global_var_set(LNDVAR_CAMERA_Z, c.z);
    gen_global_var_set(LNDVAR_CAMERA_ANGLE_X, c.ax);
    gen_global_var_set(LNDVAR_CAMERA_ANGLE_Y, c.ay);
    gen_global_var_set(LNDVAR_CAMERA_ANGLE_Z, 0);
}

int Editor::run(plat_hwnd wnd) {
    wnd_ = wnd;
    using clock = std::chrono::steady_clock;
    auto prev = clock::now();
    int rc = 0;
    // Each frame: messages, any close request, sizes, time, ImGui's frame with panels before
    // frame_input, then the level, ImGui on top, the snapshot, the swap and the title.
    for (int frame = 0; !quit_; frame++) {
        plat_msg m;
        while (plat_msg_peek(&m, PM_REMOVE)) {
            if (m.message == WM_QUIT) quit_ = true;
            plat_msg_translate(&m);
            plat_msg_dispatch(&m);
        }
        if (g_in.quit_asked) {
            g_in.quit_asked = false;
            // A close with unsaved changes opens the dialog instead of quitting.
            if (dirty())
                asking_close_ = true;
            else
                quit_ = true;
        }
        if (quit_) break;
        int cx = 0, cy = 0;
        // ImGui works in window coordinates from the client rectangle, while GL draws into the
        // drawable size, which may be larger on high-density displays.
        plat_window_client_rect(wnd, &cx, &cy, &width_, &height_);
        int dw = width_, dh = height_;
        plat_window_drawable_size(wnd, &dw, &dh);
        glViewport(0, 0, dw, dh);
        const auto now = clock::now();
        // The time step is capped at 0.1 s, so a long stall, such as a test play, does not fling
        // the camera on the next frame.
        const double seconds = std::min(0.1, std::chrono::duration<double>(now - prev).count());
        prev = now;

        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(static_cast<float>(width_), static_cast<float>(height_));
        // ImGui needs a positive time step; 1/60 s stands in for a zero one.
        io.DeltaTime = seconds > 0 ? static_cast<float>(seconds) : 1.0f / 60;
        feed_buttons();
        ImGui_ImplOpenGL2_NewFrame();
        ImGui::NewFrame();
        panels();
        frame_input(seconds);
        ImGui::Render();

        apply_camera(cam_);
        // The engine's update and texture animation advance by fixed amounts each frame, not by
        // the elapsed time.
        lnd_update(1.0f);
        gen_tex_animate(0.01f);
        if (level_loaded_) lnd_render(&map_);
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        // In a snapshot run, the view is saved after the last frame is drawn and before the swap;
        // a failed save makes the exit status 1.
        if (opt_.frames > 0 && frame + 1 >= opt_.frames) {
            if (!opt_.snapshot.empty()) {
                wt_bitmap view{};
                view.width = view.base_width = static_cast<int16_t>(dw);
                view.height = view.base_height = static_cast<int16_t>(dh);
                if (!wt_bit_save(&view, opt_.snapshot.c_str(), nullptr, 0)) rc = 1;
            }
            quit_ = true;
        }
        plat_gl_swap(wnd);
        // At most 30 frames a second: the editor shares the machine.
        const auto spent = clock::now() - now;
        // Only interactive runs are held to 33 ms a frame; runs with a frame count go as fast as
        // they can.
        if (opt_.frames == 0 && spent < std::chrono::milliseconds(33))
            std::this_thread::sleep_for(std::chrono::milliseconds(33) - spent);
        char title[512];
        // A star after the file's name marks unsaved changes; the title is set only when it
        // changes.
        std::snprintf(title, sizeof title, "kwendo-edit  %s%s", fs::path(path_).filename().c_str(),
                      dirty() ? " *" : "");
        if (plat_window_title(wnd) == nullptr || std::strcmp(plat_window_title(wnd), title) != 0)
            plat_window_set_title(wnd, title);
    }
    return rc;
}

} // namespace

int edit_window_run(const EditWindowOptions& o) {
    std::error_code ec;
    // Made absolute before the working folder changes below, so paths given from the launch folder
    // still point to the same files.
    const std::string mission = fs::absolute(o.mission, ec).string();
    const std::string data = data_folder();
    if (data.empty()) {
        std::fprintf(stderr, "kwendo-edit: no game data here, in the build or installed (run it in the data folder)\n");
        return 1;
    }
    const std::string snapshot = o.snapshot.empty() ? "" : fs::absolute(o.snapshot, ec).string();
    // mkdtemp replaces the Xs in place with a unique name and makes the folder.
    char temp[] = "/tmp/kwendo-edit-XXXXXX";
    if (::mkdtemp(temp) == nullptr) {
        std::fprintf(stderr, "kwendo-edit: cannot make a temporary folder\n");
        return 1;
    }
    // The engine and play() both work from the data folder as the current folder.
    fs::current_path(data, ec);
    if (!plat_init(PLAT_DISPLAY)) {
        std::fprintf(stderr, "kwendo-edit: no display\n");
        fs::remove_all(temp, ec);
        return 1;
    }
    wt_toolkit_start_quiet();
    // The window's messages reach ImGui from the start.
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // No ImGui ini file is read or written, so the panels start at their first-use places every
    // run.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    map_keys();
    plat_hwnd wnd = plat_window_create("kwendo-edit", -1, -1, o.width, o.height, edit_proc);
    // The window is shown before the GL context is made; every failure here undoes what was set up
    // so far and removes the temporary folder.
    if (!wnd || (plat_window_show(wnd, 1), !plat_gl_create(wnd))) {
        std::fprintf(stderr, "kwendo-edit: cannot open a window with OpenGL\n");
        ImGui::DestroyContext();
        plat_shutdown();
        fs::remove_all(temp, ec);
        return 1;
    }
    gen_gl_set_loader(plat_gl_proc_address);
    gen_gl_set_ready(1);
    wt_gl_adopt_current();
    ImGui_ImplOpenGL2_Init();
    lnd_init();
    gen_enable(1);
    gen_enable(2);
    gen_enable(3);
    gen_global_var_set(LNDVAR_EDITOR_MODE, 1);
    gen_global_var_set(LNDVAR_EDITOR_CURSOR_COLOR, 0.5);

    EditWindowOptions opt = o;
    opt.snapshot = snapshot;
    Editor ed(opt, temp, mission);
    int rc = 1;
    // A failed open leaves the status at 1; close_level runs either way and does nothing when no
    // level was loaded.
    if (ed.open()) rc = ed.run(wnd);
    ed.close_level();
    lnd_deinit();
    ImGui_ImplOpenGL2_Shutdown();
    ImGui::DestroyContext();
    plat_shutdown();
    // Removes the temporary folder with the written mission, the generated level and any play
    // folder.
    fs::remove_all(temp, ec);
    return rc;
}
