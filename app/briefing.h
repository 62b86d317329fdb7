// The mission briefing screen: the picture cut into two textures of
// power-of-two widths covering the screen, the mission's number and name
// (messages 6 and 10), and the goal panel with the mission's lines.
#pragma once

#include "app/messages.h"
#include "gui2d/wt_bit.h"
#include "gui2d/wt_font.h"

struct briefing_params {
    const char* picture;       // the levels file's default picture (null: none given)
    const char* level_picture; // the level's own picture, used when it can be read; may be null
    int current_level;         // 29 is the help page
    int demo_playback;
    const char* level_name;
    const char* const* goals;  // the level's messages
    int goal_count;
    int goal_first_y, goal_width, goal_height; // design pixels
    message_set* messages;
    const wt_font* main_font;
    const wt_font* small_font;
    wt_bitmap* target;         // the view
};

// Cuts a picture at x = 256 into a 256 x 256 and a 64 x 256 bitmap, each over
// the picture's height (at most 256 rows); columns the picture lacks stay 0.
// 1 on success; 0 (nothing allocated) for a missing picture or memory.
int briefing_cut(const wt_bitmap* picture, wt_bitmap* left, wt_bitmap* right);

// Draws the briefing screen. 1 when the picture was drawn.
int draw_briefing_screen(const briefing_params& p);
