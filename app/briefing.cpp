// The mission briefing screen.
#include "app/briefing.h"

#include "engine/gen_mem.h"
#include "shell/wt_dsp.h"
#include "toolkit/wt_io.h"

#include <algorithm>
#include <cstring>

namespace {

// Multiplies in 64 bits before dividing, so v times view cannot overflow an int; the quotient is
// truncated, e.g. scale(256, 800, 320) gives 640 and scale(256, 1024, 320) gives 819.
int scale(int v, int view, int design) {
    return static_cast<int>(static_cast<long long>(v) * view / design);
}

// Builds a bitmap width wide and 256 rows high and copies up to 256 picture rows from column x0;
// columns past the picture's right edge are not copied, so a 300-wide picture cut at 256 for width
// 64 fills 44 columns.
bool copy_part(const wt_bitmap* pic, wt_bitmap* out, int x0, int width) {
    const wt_rect r{0, 0, static_cast<int16_t>(width), 256};
    *out = wt_bitmap{};
    if (!wt_bit_create(out, &r)) return false;
    const int rows = std::min<int>(pic->height, 256);
    const int cols = std::clamp(pic->width - x0, 0, width);
    for (int y = 0; y < rows; ++y)
        if (cols > 0)
            std::memcpy(out->pixels + y * width, pic->pixels + y * pic->width + x0,
                        static_cast<size_t>(cols));
    // The part borrows the picture's palette and is marked as not owning it, so the picture must
    // outlive the parts while they are drawn.
    out->palette = pic->palette;
    out->owns_palette = 0;
    return true;
}

} // namespace

int briefing_cut(const wt_bitmap* picture, wt_bitmap* left, wt_bitmap* right) {
    if (!picture || !picture->pixels || picture->depth != 8 || !left || !right) return 0;
    if (!copy_part(picture, left, 0, 256)) return 0;
    // Left is freed when the right part fails, so on a 0 result the caller has nothing to free.
    if (!copy_part(picture, right, 256, 64)) {
        wt_bit_free(left);
        return 0;
    }
    return 1;
}

int draw_briefing_screen(const briefing_params& p) {
    if (!p.target) return 0;
    wt_bitmap picture{};
    bool loaded = false;
    // The level's own picture is used only when it is named, exists and loads; otherwise the
    // default picture from the parameters is loaded.
    if (p.level_picture && p.level_picture[0] && wt_io_exists(p.level_picture, 3))
        loaded = wt_bit_load_pcx(&picture, p.level_picture, 1) == 1;
    if (!loaded) {
        if (!p.picture) gen_error("you have to define DEFAULT_BITMAP in levels.txt");
        const char* name = p.picture ? p.picture : "";
        if (!wt_bit_load_pcx(&picture, name, 1)) {
            gen_error("cant open file %s", name);
            return 0;
        }
    }
    wt_bitmap left{}, right{};
    const int cut = briefing_cut(&picture, &left, &right);
    if (cut) {
        const int vw = p.target->width, vh = p.target->height;
        const int16_t rows = static_cast<int16_t>(std::min<int>(picture.height, 256));
        // The left part takes 256/320 of the target's width and the right part the rest: on a
        // 640-wide view, 512 and 128.
        const wt_rect lt{0, 0, static_cast<int16_t>(scale(256, vw, 320)), static_cast<int16_t>(vh)};
        const wt_rect rt{lt.width, 0, static_cast<int16_t>(vw - lt.width), static_cast<int16_t>(vh)};
        // Only the picture's own rows are stretched over the screen.
        const wt_rect ls{0, 0, 256, rows}, rs{0, 0, 64, rows};
        const int flags = WT_BIT_STRETCH | (p.target != wt_dsp_view() ? WT_BIT_TO_BITMAP : 0);
        wt_bit_draw(p.target, &left, &lt, &ls, flags);
        wt_bit_draw(p.target, &right, &rt, &rs, flags);
        wt_bit_free(&left);
        wt_bit_free(&right);
    }
    wt_bit_free(&picture);
    if (!cut) return 0;

    const message_args args{p.current_level, 0, p.level_name};
    if (!p.demo_playback && p.current_level != 29)
        message_draw(p.messages, 10, p.main_font, p.target, 0, args);
    // During playback only the picture is drawn; message 6 and the goals are skipped, as message
    // 10 was above.
    if (p.demo_playback) return 1;
    if (p.current_level != 29) message_draw(p.messages, 6, p.main_font, p.target, 0, args);

    // The goal panel: the registered rectangle follows the view's size. Its
    // x (1 in design pixels) is the gap between two lines.
    wt_rect panel{1, static_cast<int16_t>(p.goal_first_y), static_cast<int16_t>(p.goal_width),
                  static_cast<int16_t>(p.goal_height)};
    wt_rect_register(&panel);
    // Centres the panel horizontally: on a 640-wide target a 400-wide panel starts at x 120.
    const int panel_x = (p.target->width - panel.width) >> 1;
    int y = panel.y;
    // A null goals array draws nothing; a null entry is skipped without moving y down.
    for (int i = 0; i < p.goal_count && p.goals; ++i) {
        if (!p.goals[i]) continue;
        // Each line at the font's own proportions, centred on the panel.
        const wt_rect line{static_cast<int16_t>(panel_x), static_cast<int16_t>(y), panel.width,
                           panel.height};
        const wt_rect box = font_natural_box(p.small_font, p.goals[i], line);
        font_draw_text(p.small_font, p.goals[i], p.target, &box, FONT_STRETCH | FONT_PROPORTIONAL);
        y += panel.height + panel.x;
    }
    wt_rect_unregister(&panel);
    return 1;
}

