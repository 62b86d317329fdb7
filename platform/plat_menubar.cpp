// Platform layer: the menu bar (see plat_menubar.h). Owns the open state and
// the highlighted items of the one window whose menu is open, the panel shown
// in its place with its owner and the pad's inputs last seen, the layout
// measured with the bar's TrueType font, the picture of the frame the menu
// opened on, and the Dear ImGui context: it draws rectangles and text with
// its OpenGL 1 back end, and while a menu is open its gamepad navigation,
// fed by its SDL2 back end, moves over the rows on screen.
#include "platform/plat_menubar.h"
#include "platform/plat_gl.h"
#include "platform/plat_input.h"
#include "platform/plat_internal.h"
#include "platform/plat_menu.h"
#include "platform/plat_window.h"
#include "platform/plat_window_internal.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kStrip = 22;    // bar height
constexpr int kItemH = 20;    // height of a command row
constexpr int kSepH = 8;      // height of a separator row
constexpr int kPadX = 10;     // space around a title
constexpr int kCheckW = 20;   // column of the check mark
constexpr int kShortGap = 28; // space before the shortcut text
constexpr int kArrowW = 16;   // column of a submenu's arrow
constexpr float kFontSize = 15.0f;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The bar's scale: the display's dots per inch against the desktop's usual
// 96, in quarter steps from 1 to 4, so that the bar keeps its size to the eye
// on a dense screen. A display that reports no size falls back on the
// desktop's own scale setting for programs (GDK_SCALE). Taken once (again
// after plat_menubar_reset).
float g_scale = 0.0f;

float bar_scale() {
    if (g_scale > 0.0f) return g_scale;
    float raw = 1.0f, ddpi = 0.0f;
    const char* desktop = std::getenv("GDK_SCALE");
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 &&
        ddpi > 0.0f)
        raw = ddpi / 96.0f;
    else if (desktop && std::atoi(desktop) > 0)
        raw = static_cast<float>(std::atoi(desktop));
    g_scale = std::clamp(std::round(raw * 4.0f) / 4.0f, 1.0f, 4.0f);
    return g_scale;
}

// A length of the bar's design in the window's units.
int px(int v) {
    return static_cast<int>(static_cast<float>(v) * bar_scale() + 0.5f);
}
float font_px() {
    return kFontSize * bar_scale();
}

struct state {
    plat_hwnd hwnd = 0; // the window whose menu is open (0: none)
    int top = -1, item = -1, sub = -1;
    bool sub_open = false;
    bool alt_pending = false;         // Alt went down with no other key since
    std::vector<unsigned char> frame; // the frame the menu opened on (RGBA)
    int frame_w = 0, frame_h = 0;
    bool dirty = false;
} g;

bool g_imgui = false;    // context and font made
bool g_gl_ready = false; // OpenGL back end started on the current context

// The panel, while it is up, stands for the open menu (g.hwnd is its window,
// g.top -1).
struct panel_state {
    bool up = false;
    plat_panel_owner owner{};
    // The pad's inputs at the last look: only a press after it counts.
    uint8_t pad[PLAT_PAD_INPUTS] = {};
} g_panel;

// The pad's navigation of an open menu (nav_step).
struct nav_state {
    SDL_Window* backend = nullptr; // the window the SDL2 back end was started for
    ImGuiID agreed = 0;            // the row both sides had at the end of the last frame
    bool fresh = true;             // menu just opened: the highlight gives the focus
    // The pad's navigation inputs as the back end read them last: frames
    // that only draw keep them, so that a held button stays held.
    float inputs[ImGuiNavInput_COUNT] = {};
} g_nav;

constexpr int kPanelW = 560, kPanelRowH = 24, kPanelHeadH = 30, kPanelNoteH = 44,
              kPanelButtonW = 120;

// The menus hold the game's single-byte (Windows-1252) texts.
std::string utf8(const char* s) {
    return plat_cp1252_to_utf8(s);
}

void ensure_imgui() {
    if (g_imgui) return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2044,
                                     0x20AC, 0x20AC, 0x2122, 0x2122, 0};
    ImFont* f = nullptr;
    if (SDL_RWops* probe = SDL_RWFromFile(kFontFile, "rb")) {
        SDL_RWclose(probe);
        f = io.Fonts->AddFontFromFileTTF(kFontFile, font_px(), nullptr, ranges);
    }
    if (!f) {
        ImFontConfig fallback;
        fallback.SizePixels = 13.0f * bar_scale();
        io.Fonts->AddFontDefault(&fallback);
    }
    unsigned char* px;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h); // builds the atlas (no OpenGL needed)
    g_imgui = true;
}

float text_w(const std::string& s) {
    ensure_imgui();
    ImFont* f = ImGui::GetIO().Fonts->Fonts[0];
    return f->CalcTextSizeA(font_px(), FLT_MAX, 0.0f, s.c_str()).x;
}

struct row {
    plat_hmenu menu = 0;
    int pos = 0;
    bool separator = false, popup = false, grayed = false, checked = false;
    long id = 0;
    std::string text, shortcut; // UTF-8
    int x = 0, y = 0, w = 0, h = 0;
};

// The rows of a menu laid out at (x, y).
std::vector<row> layout_menu(plat_hmenu m, int x, int y) {
    std::vector<row> rows;
    int n = plat_menu_count(m);
    float label_w = 0, short_w = 0;
    for (int i = 0; i < n; ++i) {
        row r;
        r.menu = m;
        r.pos = i;
        int st = plat_menu_state(m, static_cast<std::uint32_t>(i), MF_BYPOSITION);
        r.separator = (st & MF_SEPARATOR) != 0;
        r.popup = (st & MF_POPUP) != 0;
        r.grayed = (st & (MF_GRAYED | MF_DISABLED)) != 0;
        r.checked = (st & MF_CHECKED) != 0;
        r.id = plat_menu_id(m, i);
        std::string t = utf8(plat_menu_text(m, static_cast<std::uint32_t>(i), MF_BYPOSITION));
        size_t tab = t.find('\t');
        if (tab != std::string::npos) {
            r.shortcut = t.substr(tab + 1);
            t.resize(tab);
        }
        r.text = t;
        if (!r.separator) {
            label_w = std::max(label_w, text_w(r.text));
            if (!r.shortcut.empty()) short_w = std::max(short_w, text_w(r.shortcut));
        }
        rows.push_back(r);
    }
    int w = px(kCheckW) + static_cast<int>(label_w) + (short_w > 0 ? px(kShortGap) : 0) +
            static_cast<int>(short_w) + px(kArrowW);
    int cy = y + 2;
    for (row& r : rows) {
        r.x = x;
        r.y = cy;
        r.w = w;
        r.h = r.separator ? px(kSepH) : px(kItemH);
        cy += r.h;
    }
    return rows;
}

std::vector<row> layout_bar(plat_hmenu bar) {
    std::vector<row> titles;
    int x = 2;
    int n = plat_menu_count(bar);
    for (int i = 0; i < n; ++i) {
        row r;
        r.menu = bar;
        r.pos = i;
        r.popup = true;
        r.text = utf8(plat_menu_text(bar, static_cast<std::uint32_t>(i), MF_BYPOSITION));
        r.x = x;
        r.y = 0;
        r.w = static_cast<int>(text_w(r.text)) + 2 * px(kPadX);
        r.h = px(kStrip);
        x += r.w;
        titles.push_back(r);
    }
    return titles;
}

struct layout {
    std::vector<row> titles, items, subs;
};

layout current_layout(plat_window_rec* w) {
    layout l;
    if (!w || !w->menu) return l;
    l.titles = layout_bar(w->menu);
    if (g.hwnd == w->handle && g.top >= 0 && g.top < static_cast<int>(l.titles.size())) {
        const row& t = l.titles[static_cast<size_t>(g.top)];
        l.items = layout_menu(plat_menu_sub(w->menu, g.top), t.x, px(kStrip));
        if (g.sub_open && g.item >= 0 && g.item < static_cast<int>(l.items.size())) {
            const row& it = l.items[static_cast<size_t>(g.item)];
            if (it.popup)
                l.subs = layout_menu(plat_menu_sub(it.menu, it.pos), it.x + it.w, it.y - 2);
        }
    }
    return l;
}

bool inside(const row& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// The next selectable row from i in direction d (separators skipped), or -1.
int step(const std::vector<row>& rows, int i, int d) {
    int n = static_cast<int>(rows.size());
    for (int k = 0; k < n; ++k) {
        i = ((i + d) % n + n) % n;
        if (!rows[static_cast<size_t>(i)].separator) return i;
    }
    return -1;
}

void capture_frame(plat_window_rec* w) {
    g.frame.clear();
    g.frame_w = g.frame_h = 0;
    if (!w->sdl || !plat_gl_active()) return;
    SDL_GL_GetDrawableSize(w->sdl, &g.frame_w, &g.frame_h);
    if (g.frame_w < 1 || g.frame_h < 1) return;
    g.frame.resize(static_cast<size_t>(g.frame_w) * g.frame_h * 4);
    // The last frame shown. After a swap the back buffer's contents are
    // undefined by the rules but in practice keep that frame, while the
    // front buffer of a window cannot be read back on every server.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, g.frame_w, g.frame_h, GL_RGBA, GL_UNSIGNED_BYTE, g.frame.data());
}

void redraw(plat_window_rec* w) {
    if (!w || !w->sdl || !plat_gl_active()) return;
    int dw, dh;
    SDL_GL_GetDrawableSize(w->sdl, &dw, &dh);
    if (!g.frame.empty() && dw == g.frame_w && dh == g.frame_h) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glViewport(0, 0, dw, dh);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, dw, 0, dh, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glRasterPos2i(0, 0);
        glDrawPixels(dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, g.frame.data());
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopAttrib();
    } else {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    g.dirty = false; // the drawing's own frame may move the highlight again
    plat_menubar_draw(w->handle);
    SDL_GL_SwapWindow(w->sdl);
}

void open_menu(plat_window_rec* w, int top, bool by_key) {
    plat_hwnd h = w->handle;
    plat_msg_send(h, WM_ENTERMENULOOP, 0, 0);
    w = plat_window_rec_of(h);
    if (!w) return;
    if (!w->menu || plat_menu_count(w->menu) <= 0) {
        plat_msg_send(h, WM_EXITMENULOOP, 0, 0);
        plat_msg_post(h, WM_LBUTTONDOWN, 0, 0);
        return;
    }
    capture_frame(w);
    plat_pad_state pad{};
    if (plat_pad_poll(&pad)) std::copy(pad.input, pad.input + PLAT_PAD_INPUTS, g_panel.pad);
    else std::fill(g_panel.pad, g_panel.pad + PLAT_PAD_INPUTS, 0);
    g.hwnd = h;
    g_nav.fresh = true;
    g.top = top;
    g.item = -1;
    g.sub = -1;
    g.sub_open = false;
    if (by_key) {
        layout l = current_layout(w);
        g.item = step(l.items, -1, 1);
    }
    g.dirty = true;
}

void close_menu(long command) {
    plat_hwnd h = g.hwnd;
    g_panel.up = false;
    g.hwnd = 0;
    g.top = g.item = g.sub = -1;
    g.sub_open = false;
    if (!plat_window_exists(h)) return;
    plat_window_rec* w = plat_window_rec_of(h);
    // Take the menu off the screen at once: the game draws again only once
    // the resume click arrives.
    if (w && w->sdl && plat_gl_active() && !g.frame.empty()) redraw(w);
    g.frame.clear();
    plat_msg_send(h, WM_EXITMENULOOP, 0, 0);
    if (command > 0) plat_msg_post(h, WM_COMMAND, static_cast<plat_wparam>(command), 0);
    plat_msg_post(h, WM_LBUTTONDOWN, 0, 0);
}

// Chooses a row: opens its submenu, or closes the menu with its command.
void choose(const row& r, bool submenu_level) {
    if (r.separator) return;
    if (r.popup && !submenu_level) {
        g.item = r.pos;
        g.sub_open = true;
        plat_window_rec* w = plat_window_rec_of(g.hwnd);
        layout l = current_layout(w);
        g.sub = step(l.subs, -1, 1);
        g.dirty = true;
        return;
    }
    if (r.grayed || r.popup) return;
    close_menu(r.id);
}

void window_size(plat_window_rec* w, int* ww, int* wh) {
    *ww = 640;
    *wh = 480 + px(kStrip);
    if (w && w->sdl) SDL_GetWindowSize(w->sdl, ww, wh);
}

// The panel's rectangles: 0..rows-1 the rows, PLAT_PANEL_ROWS + b the
// buttons, -1 the whole panel, -2 the note.
bool panel_rect(int item, int* x, int* y, int* w, int* h) {
    if (!g_panel.up) return false;
    plat_panel_view v{};
    if (g_panel.owner.describe) g_panel.owner.describe(&v);
    int ww, wh;
    window_size(plat_window_rec_of(g.hwnd), &ww, &wh);
    const int pw = std::min(px(kPanelW), ww - 8);
    const int rows = std::clamp(v.rows, 0, PLAT_PANEL_ROWS);
    const int ph = px(kPanelHeadH) * 2 + rows * px(kPanelRowH) + px(kPanelNoteH) + px(kPanelRowH) + px(8);
    const int px0 = (ww - pw) / 2, py0 = std::max(px(kStrip), (wh - ph) / 2);
    int rx = px0, ry = py0, rw = pw, rh = ph;
    if (item == -2) {
        rx = px0 + px(8);
        ry = py0 + px(kPanelHeadH) * 2 + rows * px(kPanelRowH);
        rw = pw - px(16);
        rh = px(kPanelNoteH);
    } else if (item >= 0 && item < rows) {
        rx = px0 + px(4);
        ry = py0 + px(kPanelHeadH) * 2 + item * px(kPanelRowH);
        rw = pw - px(8);
        rh = px(kPanelRowH);
    } else if (item == PLAT_PANEL_ROWS || item == PLAT_PANEL_ROWS + 1) {
        const int b = item - PLAT_PANEL_ROWS;
        rw = px(kPanelButtonW);
        rh = px(kPanelRowH);
        rx = px0 + pw - (2 - b) * (rw + px(8));
        ry = py0 + ph - rh - px(6);
    } else if (item != -1) {
        return false;
    }
    if (x) *x = rx;
    if (y) *y = ry;
    if (w) *w = rw;
    if (h) *h = rh;
    return true;
}

// Hands an event to the owner; the panel closes when the owner says so.
void panel_event(int kind, int a, int b) {
    if (!g_panel.up) return;
    const int keep = g_panel.owner.event ? g_panel.owner.event(kind, a, b) : 0;
    g.dirty = true;
    if (!keep && g_panel.up) close_menu(0);
}

// The pad in an open menu goes through ImGui's gamepad navigation: every
// ImGui frame while the menu is open holds one invisible window with a
// button on each row on screen (the titles, the open menu, its open
// submenu), and ImGui moves its focus between them by their places and
// presses the focused one. The focus and the menu's highlight follow each
// other: a move of ImGui's becomes the highlight (as the mouse's would), and
// a change by key or mouse is given to ImGui as its focus.

// What a frame's navigation asks for once the frame is over: a row chosen,
// or B (go back).
struct nav_result {
    int kind = 0; // 0 nothing, 1 choose, 2 back
    row r;
    int level = 0;
};

bool nav_ready(plat_window_rec* w) {
    return w && w->sdl && g.hwnd == w->handle && !g_panel.up;
}

// Starts the SDL2 back end for window w (again when the window changed).
void nav_backend(plat_window_rec* w) {
    ensure_imgui();
    if (g_nav.backend == w->sdl) return;
    if (g_nav.backend) ImGui_ImplSDL2_Shutdown();
    // The back end turns on click-through focus for the whole program; the
    // window keeps SDL's usual rule.
    const char* hint = SDL_GetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH);
    const std::string before = hint ? hint : "";
    ImGui_ImplSDL2_InitForOpenGL(w->sdl, nullptr);
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, hint ? before.c_str() : nullptr);
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad | ImGuiConfigFlags_NoMouseCursorChange;
    g_nav.backend = w->sdl;
}

// Reads the pad through the back end for the coming frame. The mouse stays
// the menu's own (plat_menubar_click and _motion), and of the pad only the
// d-pad, the left stick, A and B navigate: the other inputs of ImGui's
// navigation (window switching, text input, tweaking) have nothing to do
// here. ImGui scrolls with the stick; here it moves as the d-pad does, once
// pushed beyond half way, as in the game's menus.
void nav_read_pad() {
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
    io.MouseWheel = io.MouseWheelH = 0.0f;
    const int stick[4][2] = {{ImGuiNavInput_LStickLeft, ImGuiNavInput_DpadLeft},
                             {ImGuiNavInput_LStickRight, ImGuiNavInput_DpadRight},
                             {ImGuiNavInput_LStickUp, ImGuiNavInput_DpadUp},
                             {ImGuiNavInput_LStickDown, ImGuiNavInput_DpadDown}};
    for (const auto& s : stick) {
        if (io.NavInputs[s[0]] > 0.5f) io.NavInputs[s[1]] = 1.0f;
        io.NavInputs[s[0]] = 0.0f;
    }
    for (int n : {ImGuiNavInput_Input, ImGuiNavInput_Menu, ImGuiNavInput_FocusPrev,
                  ImGuiNavInput_FocusNext, ImGuiNavInput_TweakSlow, ImGuiNavInput_TweakFast})
        io.NavInputs[n] = 0.0f;
    std::copy(io.NavInputs, io.NavInputs + ImGuiNavInput_COUNT, g_nav.inputs);
}

// Takes ImGui's focus as the menu's highlight (its row is id).
void nav_adopt(plat_window_rec* w, ImGuiID id) {
    layout l = current_layout(w);
    char label[32];
    for (const row& t : l.titles) {
        std::snprintf(label, sizeof label, "t%d", t.pos);
        if (ImGui::GetID(label) != id) continue;
        g.top = t.pos;
        g.item = g.sub = -1;
        g.sub_open = false;
        g.dirty = true;
        return;
    }
    for (const row& r : l.items) {
        std::snprintf(label, sizeof label, "i%d.%d", g.top, r.pos);
        if (ImGui::GetID(label) != id) continue;
        g.item = r.pos;
        g.sub_open = r.popup; // a submenu shows beside its row, as under the mouse
        g.sub = -1;
        g.dirty = true;
        return;
    }
    for (const row& r : l.subs) {
        std::snprintf(label, sizeof label, "s%d.%d.%d", g.top, g.item, r.pos);
        if (ImGui::GetID(label) != id) continue;
        g.sub = r.pos;
        g.dirty = true;
        return;
    }
}

// The navigation part of an ImGui frame (between NewFrame and Render or
// EndFrame). `act`: the frame read the pad, so presses count.
nav_result nav_frame(plat_window_rec* w, bool act) {
    nav_result out;
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::SetNextWindowFocus();
    // Nothing of the window itself is drawn: no background, border or padding.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("##menu-nav", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoMouseInputs);
    ImGui::PopStyleVar(2);
    ImGuiWindow* win = ImGui::GetCurrentWindow();
    const ImGuiID focus = ImGui::GetFocusID();
    if (!g_nav.fresh && focus != 0 && focus != g_nav.agreed) nav_adopt(w, focus);
    layout l = current_layout(w);
    // The row the menu highlights: a submenu's row, the open menu's, or the
    // title of the open menu.
    char label[32];
    ImGuiID want = 0, agreed = focus;
    auto put = [&](const row& r, int level, const char* name) {
        if (r.separator) return;
        const ImGuiID id = ImGui::GetID(name);
        ImGui::SetCursorScreenPos(ImVec2(float(r.x), float(r.y)));
        const bool pressed =
            ImGui::InvisibleButton(name, ImVec2(float(std::max(r.w, 1)), float(std::max(r.h, 1))));
        if (id == want && focus != want) {
            ImGui::SetFocusID(id, win);
            // ImGui's own first choice for a newly focused window (its
            // first row) would replace this one in the next frame; and a
            // focus set from outside waits for a move before A counts,
            // while here it is the highlight A chooses at once.
            ImGuiContext& c = *ImGui::GetCurrentContext();
            c.NavInitRequest = c.NavInitRequestFromMove = false;
            c.NavInitResultId = 0;
            c.NavDisableHighlight = false;
            agreed = id;
        }
        if (pressed && act && out.kind == 0) {
            out.kind = 1;
            out.r = r;
            out.level = level;
        }
    };
    const bool sub = g.sub_open && g.sub >= 0;
    if (sub) std::snprintf(label, sizeof label, "s%d.%d.%d", g.top, g.item, g.sub);
    else if (g.item >= 0) std::snprintf(label, sizeof label, "i%d.%d", g.top, g.item);
    else std::snprintf(label, sizeof label, "t%d", g.top);
    want = ImGui::GetID(label);
    for (const row& t : l.titles) {
        std::snprintf(label, sizeof label, "t%d", t.pos);
        put(t, 0, label);
    }
    for (const row& r : l.items) {
        std::snprintf(label, sizeof label, "i%d.%d", g.top, r.pos);
        put(r, 1, label);
    }
    for (const row& r : l.subs) {
        std::snprintf(label, sizeof label, "s%d.%d.%d", g.top, g.item, r.pos);
        put(r, 2, label);
    }
    if (act && out.kind == 0 && ImGui::IsNavInputTest(ImGuiNavInput_Cancel, ImGuiInputReadMode_Pressed))
        out.kind = 2;
    ImGui::End();
    g_nav.agreed = agreed;
    g_nav.fresh = false;
    return out;
}

// Carries out what the navigation asked for, after its frame.
void nav_apply(const nav_result& n) {
    if (n.kind == 2) {
        if (g.sub_open && g.sub >= 0) {
            g.sub_open = false;
            g.sub = -1;
            g.dirty = true;
        } else {
            close_menu(0);
        }
    } else if (n.kind == 1 && n.level == 0) {
        // A title: into its menu's first row.
        g.top = n.r.pos;
        g.sub_open = false;
        g.sub = -1;
        g.item = step(current_layout(plat_window_rec_of(g.hwnd)).items, -1, 1);
        g.dirty = true;
    } else if (n.kind == 1) {
        if (n.level == 1) g.sub_open = false;
        choose(n.r, n.level == 2);
    }
}

// One frame of navigation between the menu's events: reads the pad and lets
// ImGui move; nothing is drawn (the menu is drawn when it changed).
void nav_step(plat_window_rec* w) {
    nav_backend(w);
    nav_read_pad();
    ImGui::NewFrame();
    const nav_result n = nav_frame(w, true);
    ImGui::EndFrame();
    nav_apply(n);
}

// Looks at the pad while a menu or the panel is open: each newly pressed
// input goes to the panel; on a menu, Back closes it as it opened it (the
// other inputs navigate through ImGui, nav_step).
void poll_pad() {
    plat_pad_state st{};
    if (!plat_pad_poll(&st)) return;
    for (int i = 0; i < PLAT_PAD_INPUTS; ++i) {
        const bool was = g_panel.pad[i] != 0, now = st.input[i] != 0;
        g_panel.pad[i] = st.input[i];
        if (!now || was || !g.hwnd) continue;
        if (g_panel.up) panel_event(PLAT_PANEL_PAD, i, 0);
        else if (i == PLAT_PAD_BACK) close_menu(0);
    }
}

void draw_panel(ImDrawList* d, ImFont* font) {
    plat_panel_view v{};
    if (g_panel.owner.describe) g_panel.owner.describe(&v);
    const ImU32 bg = IM_COL32(236, 236, 236, 245), text = IM_COL32(20, 20, 20, 255),
                head_bg = IM_COL32(60, 110, 200, 255), white = IM_COL32(255, 255, 255, 255),
                sel_bg = IM_COL32(190, 210, 245, 255), wait_bg = IM_COL32(250, 220, 120, 255),
                border = IM_COL32(120, 120, 120, 255), grey = IM_COL32(90, 90, 90, 255);
    auto put = [&](const char* s, float x, float y, ImU32 c) {
        if (s && *s) d->AddText(font, font_px(), ImVec2(x, y), c, s);
    };
    auto rect = [](int x, int y, int w, int h) {
        return std::pair<ImVec2, ImVec2>(ImVec2(float(x), float(y)), ImVec2(float(x + w), float(y + h)));
    };
    int x, y, w, h;
    if (!panel_rect(-1, &x, &y, &w, &h)) return;
    auto r = rect(x, y, w, h);
    d->AddRectFilled(r.first, r.second, bg);
    d->AddRect(r.first, r.second, border);
    d->AddRectFilled(r.first, ImVec2(float(x + w), float(y + px(kPanelHeadH))), head_bg);
    const float text_dy = (px(kPanelRowH) - font_px()) / 2 - 1;
    put(v.title, float(x + px(10)), float(y) + (px(kPanelHeadH) - font_px()) / 2, white);
    const float col[3] = {float(x + px(14)), float(x + w * 38 / 100), float(x + w * 66 / 100)};
    for (int c = 0; c < 3; ++c)
        put(v.head[c], col[c], float(y + px(kPanelHeadH)) + text_dy + px(3), grey);
    const int rows = std::clamp(v.rows, 0, PLAT_PANEL_ROWS);
    for (int i = 0; i < rows; ++i) {
        panel_rect(i, &x, &y, &w, &h);
        r = rect(x, y, w, h);
        if (i == v.waiting) d->AddRectFilled(r.first, r.second, wait_bg);
        else if (i == v.selected) d->AddRectFilled(r.first, r.second, sel_bg);
        for (int c = 0; c < 3; ++c) put(v.cell[i][c], col[c], float(y) + text_dy, text);
    }
    panel_rect(-2, &x, &y, &w, &h);
    if (v.note) d->AddText(font, font_px(), ImVec2(float(x), float(y) + px(4)), text, v.note,
                           nullptr, float(w));
    for (int b = 0; b < 2; ++b) {
        if (!v.button[b]) continue;
        panel_rect(PLAT_PANEL_ROWS + b, &x, &y, &w, &h);
        r = rect(x, y, w, h);
        const bool hi = v.selected == PLAT_PANEL_ROWS + b;
        d->AddRectFilled(r.first, r.second, hi ? head_bg : IM_COL32(250, 250, 250, 255));
        d->AddRect(r.first, r.second, border);
        ImVec2 ts = font->CalcTextSizeA(font_px(), FLT_MAX, 0.0f, v.button[b]);
        put(v.button[b], float(x) + (float(w) - ts.x) / 2, float(y) + text_dy, hi ? white : text);
    }
}

} // namespace

int plat_panel_open(plat_hwnd hwnd, const plat_panel_owner* owner) {
    plat_window_rec* w = plat_window_rec_of(hwnd);
    if (!w || !owner) return 0;
    if (g.hwnd) close_menu(0);
    plat_msg_send(hwnd, WM_ENTERMENULOOP, 0, 0);
    w = plat_window_rec_of(hwnd);
    if (!w) return 0;
    capture_frame(w);
    plat_pad_state pad{};
    if (plat_pad_poll(&pad)) std::copy(pad.input, pad.input + PLAT_PAD_INPUTS, g_panel.pad);
    else std::fill(g_panel.pad, g_panel.pad + PLAT_PAD_INPUTS, 0);
    g.hwnd = hwnd;
    g.top = g.item = g.sub = -1;
    g.sub_open = false;
    g_panel.owner = *owner;
    g_panel.up = true;
    g.dirty = true;
    return 1;
}

int plat_panel_shown() {
    return g_panel.up ? 1 : 0;
}

void plat_panel_close() {
    if (g_panel.up) close_menu(0);
}

int plat_panel_key(plat_hwnd hwnd, int scan, std::uint32_t vk, int down) {
    if (!g_panel.up || hwnd != g.hwnd) return 0;
    if (down) panel_event(PLAT_PANEL_KEY, scan, static_cast<int>(vk));
    return 1;
}

int plat_panel_item_rect(int item, int* x, int* y, int* w, int* h) {
    return panel_rect(item, x, y, w, h) ? 1 : 0;
}

int plat_menubar_strip() {
    return px(kStrip);
}

int plat_menubar_open(plat_hwnd hwnd) {
    return hwnd && g.hwnd == hwnd ? 1 : 0;
}

int plat_menubar_key(plat_hwnd hwnd, std::uint32_t vk, int down) {
    plat_window_rec* w = plat_window_rec_of(hwnd);
    if (!w) return 0;
    if (g.hwnd != hwnd) {
        // Closed: a tap of Alt (down and up with nothing between) or F10
        // opens, in a window that has a menu bar (or had one, in full screen).
        if (!w->menu && !w->had_menu) return 0;
        if (vk == VK_MENU) {
            if (down) {
                g.alt_pending = true;
                return 0;
            }
            bool tap = g.alt_pending;
            g.alt_pending = false;
            if (!tap) return 0;
            open_menu(w, 0, true);
            return 1;
        }
        if (down) g.alt_pending = false;
        if (vk == VK_F10) {
            if (down) open_menu(w, 0, true);
            return 1;
        }
        return 0;
    }
    g.alt_pending = false;
    if (!down || g_panel.up) return 1;
    layout l = current_layout(w);
    int ntop = static_cast<int>(l.titles.size());
    switch (vk) {
    case VK_ESCAPE:
        if (g.sub_open) {
            g.sub_open = false;
            g.sub = -1;
        } else {
            close_menu(0);
        }
        break;
    case VK_MENU:
    case VK_F10:
        close_menu(0);
        break;
    case VK_UP:
    case VK_DOWN: {
        int d = vk == VK_UP ? -1 : 1;
        if (g.sub_open)
            g.sub = step(l.subs, g.sub < 0 ? (d > 0 ? -1 : 0) : g.sub, d);
        else
            g.item = step(l.items, g.item < 0 ? (d > 0 ? -1 : 0) : g.item, d);
        break;
    }
    case VK_RIGHT:
        if (!g.sub_open && g.item >= 0 && l.items[static_cast<size_t>(g.item)].popup) {
            choose(l.items[static_cast<size_t>(g.item)], false);
        } else if (ntop > 0) {
            g.top = (g.top + 1) % ntop;
            g.sub_open = false;
            g.sub = -1;
            g.item = step(current_layout(w).items, -1, 1);
        }
        break;
    case VK_LEFT:
        if (g.sub_open) {
            g.sub_open = false;
            g.sub = -1;
        } else if (ntop > 0) {
            g.top = (g.top + ntop - 1) % ntop;
            g.item = step(current_layout(w).items, -1, 1);
        }
        break;
    case VK_RETURN:
    case VK_SPACE:
        if (g.sub_open && g.sub >= 0)
            choose(l.subs[static_cast<size_t>(g.sub)], true);
        else if (g.item >= 0)
            choose(l.items[static_cast<size_t>(g.item)], false);
        break;
    default:
        break;
    }
    g.dirty = true;
    return 1;
}

int plat_menubar_click(plat_hwnd hwnd, int x, int y) {
    plat_window_rec* w = plat_window_rec_of(hwnd);
    if (!w) return 0;
    if (g.hwnd != hwnd) {
        // Closed: a click on a title opens its menu; in full screen the top
        // edge brings the bar back.
        if (w->fullscreen && y <= 1) {
            open_menu(w, 0, false);
            return 1;
        }
        if (!w->menu || y >= plat_window_strip_of(w)) return 0;
        layout l = current_layout(w);
        for (const row& t : l.titles)
            if (inside(t, x, y)) {
                open_menu(w, t.pos, false);
                return 1;
            }
        return 1; // the empty part of the bar
    }
    if (g_panel.up) {
        for (int i = 0; i < PLAT_PANEL_ROWS + 2; ++i) {
            int rx, ry, rw, rh;
            if (panel_rect(i, &rx, &ry, &rw, &rh) && x >= rx && x < rx + rw && y >= ry &&
                y < ry + rh) {
                panel_event(PLAT_PANEL_CLICK, i, 0);
                break;
            }
        }
        return 1;
    }
    layout l = current_layout(w);
    for (const row& r : l.subs)
        if (inside(r, x, y)) {
            choose(r, true);
            return 1;
        }
    for (const row& r : l.items)
        if (inside(r, x, y)) {
            if (r.popup && g.sub_open && g.item == r.pos) return 1;
            g.sub_open = false;
            choose(r, false);
            return 1;
        }
    for (const row& t : l.titles)
        if (inside(t, x, y)) {
            if (t.pos == g.top) {
                close_menu(0);
            } else {
                g.top = t.pos;
                g.item = -1;
                g.sub_open = false;
            }
            g.dirty = true;
            return 1;
        }
    close_menu(0); // a click outside
    return 1;
}

int plat_menubar_motion(plat_hwnd hwnd, int x, int y) {
    if (g.hwnd != hwnd || !hwnd) return 0;
    if (g_panel.up) return 1;
    plat_window_rec* w = plat_window_rec_of(hwnd);
    layout l = current_layout(w);
    for (const row& r : l.subs)
        if (inside(r, x, y) && !r.separator) {
            if (g.sub != r.pos) g.dirty = true;
            g.sub = r.pos;
            return 1;
        }
    for (const row& r : l.items)
        if (inside(r, x, y) && !r.separator) {
            if (g.item != r.pos) {
                g.item = r.pos;
                g.sub_open = r.popup;
                g.sub = -1;
                g.dirty = true;
            }
            return 1;
        }
    for (const row& t : l.titles)
        if (inside(t, x, y) && t.pos != g.top) {
            g.top = t.pos;
            g.item = -1;
            g.sub_open = false;
            g.dirty = true;
        }
    return 1;
}

int plat_menubar_item_rect(plat_hwnd hwnd, int level, int index, int* x, int* y, int* w, int* h) {
    layout l = current_layout(plat_window_rec_of(hwnd));
    const std::vector<row>& v = level == 0 ? l.titles : level == 1 ? l.items : l.subs;
    if (index < 0 || index >= static_cast<int>(v.size())) return 0;
    const row& r = v[static_cast<size_t>(index)];
    if (x) *x = r.x;
    if (y) *y = r.y;
    if (w) *w = r.w;
    if (h) *h = r.h;
    return 1;
}

void plat_menubar_selection(plat_hwnd hwnd, int* top, int* item, int* sub_item) {
    bool open = hwnd && g.hwnd == hwnd;
    if (top) *top = open ? g.top : -1;
    if (item) *item = open ? g.item : -1;
    if (sub_item) *sub_item = open && g.sub_open ? g.sub : -1;
}

void plat_menubar_draw(plat_hwnd hwnd) {
    plat_window_rec* w = plat_window_rec_of(hwnd);
    if (!w || !w->sdl || !plat_gl_active()) return;
    bool open = g.hwnd == hwnd;
    if (!w->menu && !(open && g_panel.up)) return;
    if (w->fullscreen && !open) return;
    ensure_imgui();
    if (!g_gl_ready) {
        if (!ImGui_ImplOpenGL2_Init()) return;
        g_gl_ready = true;
    }
    int dw, dh, ww, wh;
    SDL_GL_GetDrawableSize(w->sdl, &dw, &dh);
    SDL_GetWindowSize(w->sdl, &ww, &wh);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(ww), static_cast<float>(wh));
    io.DisplayFramebufferScale =
        ImVec2(ww > 0 ? float(dw) / float(ww) : 1.0f, wh > 0 ? float(dh) / float(wh) : 1.0f);
    io.DeltaTime = 1.0f / 60.0f;
    const bool nav = nav_ready(w) && g_nav.backend == w->sdl;
    if (nav) std::copy(g_nav.inputs, g_nav.inputs + ImGuiNavInput_COUNT, io.NavInputs);
    ImGui_ImplOpenGL2_NewFrame();
    ImGui::NewFrame();
    // The navigation's window stays in every frame while the menu is open;
    // a frame that only draws takes no presses.
    if (nav) nav_frame(w, false);
    ImDrawList* d = ImGui::GetForegroundDrawList();
    ImFont* font = io.Fonts->Fonts[0];
    const ImU32 bar_bg = IM_COL32(236, 236, 236, 255), text = IM_COL32(20, 20, 20, 255),
                grey = IM_COL32(150, 150, 150, 255), sel_bg = IM_COL32(60, 110, 200, 255),
                sel_text = IM_COL32(255, 255, 255, 255), border = IM_COL32(120, 120, 120, 255);
    auto put = [&](const std::string& s, float x, float y, ImU32 c) {
        d->AddText(font, font_px(), ImVec2(x, y), c, s.c_str());
    };
    layout l = current_layout(w);
    d->AddRectFilled(ImVec2(0, 0), ImVec2(float(ww), float(px(kStrip))), bar_bg);
    d->AddLine(ImVec2(0, px(kStrip) - 1.0f), ImVec2(float(ww), px(kStrip) - 1.0f), border);
    for (const row& t : l.titles) {
        bool hi = open && t.pos == g.top;
        if (hi)
            d->AddRectFilled(ImVec2(float(t.x), 1),
                             ImVec2(float(t.x + t.w), float(px(kStrip)) - 1.0f), sel_bg);
        put(t.text, float(t.x + px(kPadX)), (px(kStrip) - font_px()) / 2 - 1,
            hi ? sel_text : text);
    }
    auto draw_list = [&](const std::vector<row>& rows, int selected) {
        if (rows.empty()) return;
        const row& a = rows.front();
        const row& b = rows.back();
        ImVec2 p0(float(a.x), float(a.y - 2)), p1(float(a.x + a.w), float(b.y + b.h + 2));
        d->AddRectFilled(p0, p1, bar_bg);
        d->AddRect(p0, p1, border);
        for (const row& r : rows) {
            float y = float(r.y);
            if (r.separator) {
                d->AddLine(ImVec2(float(r.x + 4), y + px(kSepH) / 2.0f),
                           ImVec2(float(r.x + r.w - 4), y + px(kSepH) / 2.0f), border);
                continue;
            }
            bool hi = r.pos == selected;
            if (hi)
                d->AddRectFilled(ImVec2(float(r.x + 1), y), ImVec2(float(r.x + r.w - 1), y + r.h),
                                 sel_bg);
            ImU32 c = r.grayed ? grey : hi ? sel_text : text;
            float ty = y + (px(kItemH) - font_px()) / 2 - 1;
            if (r.checked) { // a tick drawn with two strokes
                const float u = bar_scale();
                float cx = float(r.x) + 6 * u, cy = y + px(kItemH) / 2.0f;
                d->AddLine(ImVec2(cx, cy), ImVec2(cx + 3 * u, cy + 4 * u), c, 2.0f * u);
                d->AddLine(ImVec2(cx + 3 * u, cy + 4 * u), ImVec2(cx + 10 * u, cy - 4 * u), c,
                           2.0f * u);
            }
            put(r.text, float(r.x + px(kCheckW)), ty, c);
            if (!r.shortcut.empty())
                put(r.shortcut, float(r.x + r.w - px(kArrowW)) - text_w(r.shortcut), ty, c);
            if (r.popup) {
                const float u = bar_scale();
                float ax = float(r.x + r.w) - 12 * u, ay = y + px(kItemH) / 2.0f;
                d->AddTriangleFilled(ImVec2(ax, ay - 4 * u), ImVec2(ax, ay + 4 * u),
                                     ImVec2(ax + 5 * u, ay), c);
            }
        }
    };
    if (open && g_panel.up) {
        draw_panel(d, font);
    } else if (open) {
        draw_list(l.items, g.item);
        draw_list(l.subs, g.sub_open ? g.sub : -1);
    }
    ImGui::Render();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
}

void plat_menubar_idle() {
    if (!g.hwnd) return;
    plat_window_rec* w = plat_window_rec_of(g.hwnd);
    if (!w) {
        g.hwnd = 0;
        g_panel.up = false;
        return;
    }
    poll_pad(); // the pad's state is current now (the back end reads it too)
    if (nav_ready(plat_window_rec_of(g.hwnd))) nav_step(plat_window_rec_of(g.hwnd));
    if (g.hwnd && g.dirty) redraw(plat_window_rec_of(g.hwnd));
}

int plat_menubar_polling() {
    return g.hwnd ? 1 : 0;
}

void plat_menubar_reset() {
    g.hwnd = 0;
    g_panel = panel_state{};
    g.top = g.item = g.sub = -1;
    g.sub_open = false;
    g.alt_pending = false;
    g.frame.clear();
    if (g_nav.backend) ImGui_ImplSDL2_Shutdown();
    g_nav = nav_state{};
    if (g_gl_ready) ImGui_ImplOpenGL2_Shutdown();
    g_gl_ready = false;
    if (g_imgui) ImGui::DestroyContext();
    g_imgui = false;
    g_scale = 0.0f;
}

int plat_text_draw_rgba(unsigned char* rgba, int width, int height, int x, int y, const char* text,
                        unsigned color) {
    if (!text) return 0;
    ensure_imgui();
    ImGuiIO& io = ImGui::GetIO();
    ImFont* font = io.Fonts->Fonts[0];
    unsigned char* atlas;
    int aw, ah;
    io.Fonts->GetTexDataAsAlpha8(&atlas, &aw, &ah);
    std::string s = utf8(text);
    float scale = kFontSize / font->FontSize;
    float pen = static_cast<float>(x);
    const unsigned char rgb[3] = {static_cast<unsigned char>(color & 0xFF),
                                  static_cast<unsigned char>((color >> 8) & 0xFF),
                                  static_cast<unsigned char>((color >> 16) & 0xFF)};
    for (const char* p = s.c_str(); *p;) {
        unsigned int c = 0;
        int n = ImTextCharFromUtf8(&c, p, nullptr);
        if (n <= 0) break;
        p += n;
        const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(c));
        if (!g) continue;
        int gx0 = static_cast<int>(pen + g->X0 * scale), gy0 = static_cast<int>(y + g->Y0 * scale);
        int gw = static_cast<int>((g->X1 - g->X0) * scale + 0.5f);
        int gh = static_cast<int>((g->Y1 - g->Y0) * scale + 0.5f);
        for (int j = 0; j < gh; ++j)
            for (int i = 0; i < gw; ++i) {
                int tx = gx0 + i, ty = gy0 + j;
                if (!rgba || tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                float u = g->U0 + (g->U1 - g->U0) * (i + 0.5f) / static_cast<float>(gw);
                float v = g->V0 + (g->V1 - g->V0) * (j + 0.5f) / static_cast<float>(gh);
                int ax = std::min(aw - 1, static_cast<int>(u * aw));
                int ay = std::min(ah - 1, static_cast<int>(v * ah));
                unsigned a = atlas[static_cast<size_t>(ay) * aw + ax];
                unsigned char* d = rgba + (static_cast<size_t>(ty) * width + tx) * 4;
                for (int k = 0; k < 3; ++k)
                    d[k] = static_cast<unsigned char>((rgb[k] * a + d[k] * (255 - a)) / 255);
            }
        pen += g->AdvanceX * scale;
    }
    return static_cast<int>(pen - static_cast<float>(x) + 0.5f);
}
