// Levels information: the table of 30 level records read from the levels
// file of the current language (name, definition and map files, background
// colour, level type, briefing lines, picture and music of each mission), the
// credits, the default briefing picture and the radar and goal-panel layout.
#pragma once

constexpr int LEVELS_MAX = 30;          // level numbers 0..29
constexpr int LEVEL_MESSAGES_MAX = 20;  // briefing lines per level
constexpr int CREDITS_MAX = 20;
constexpr int CREDIT_LINES_MAX = 8;
constexpr int LEVELS_LINE_MAX = 9999;

struct level_record {
    unsigned char defined;
    unsigned char level_type;
    char* name;     // null when absent
    char* area_def;
    char* area_map;
    int solid_red, solid_green, solid_blue;
    char* messages[LEVEL_MESSAGES_MAX];
    int message_count;
    char* bitmap;
    char* music;
};

// Loads the file; failures go to the engine error report.
void init_levels_information(const char* path);
// Frees everything loaded; harmless when nothing is.
void free_levels_information();
int levels_information_loaded();

// The record of `level` (0..29) or null outside the table or before loading.
const level_record* level_info(int level);
// 1 when `level` is inside 0..29 and defined.
int level_defined(int level);

int credits_count();
int credit_line_count(int credit);              // 0 outside the credits
const char* credit_line(int credit, int line);  // null outside
const char* levels_default_bitmap();            // null when none was given

extern int RADAR_X, RADAR_Y;
extern int MISSION_GOAL_WIDTH, MISSION_GOAL_HEIGHT, MISSION_GOAL_FIRST_Y, MISSION_GOAL_SEPARATION_Y;
