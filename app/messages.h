// On-screen messages: the numbered texts of the messages file of the current
// language, each with its box, font style and transparency, an optional
// format the game fills with the message's argument, and their drawing.
#pragma once

#include "gui2d/wt_bit.h"
#include "gui2d/wt_font.h"

constexpr int MESSAGE_TEXT_SIZE = 256; // text buffer, terminator included
constexpr int MESSAGE_MAX_COUNT = 99;  // keys have two digits

// Messages the game draws by number and the content builder writes in that
// place: the briefing's "Press the space bar to begin", and the line below
// the closing messages after the last mission, "... to go on".
constexpr int MESSAGE_PRESS_SPACE = 12;
constexpr int MESSAGE_GO_ON = 13;
constexpr int MESSAGE_COUNT = 13; // the messages of the built files

struct message_record {
    char text[MESSAGE_TEXT_SIZE];
    char* format;      // null: none
    wt_rect box;       // design pixels, registered (follows the view)
    int text_options;  // 12 or 4, + 256 when drawn faded
    int transparency;  // 0 none, else the fade level
};

struct message_set {
    int count;
    message_record** records; // count entries, index n - 1; null for a missing one
};

// The arguments the game passes to the formatted messages: 6 the level
// number, 7 the keys left, 10 the level's name.
struct message_args {
    int level;
    int keys_left;
    const char* level_name;
};

// Null when the file does not exist, NbMessages is missing or out of 0..99.
message_set* messages_load(const char* file);
void messages_free(message_set* set);

// 'd' for messages 6 and 7, 's' for 10, 0 for the others.
char message_argument_kind(int n);

// 1 when the format has exactly one conversion and it takes the kind of
// argument given ('d': %d or %i; 's': %s), with only flags, a width and a
// precision; "%%" is allowed anywhere.
int message_format_valid(const char* format, char kind);

// Applies message n's format to its argument into its text (bounded); 1 when
// the text was replaced.
int message_apply_format(message_record* record, int n, const message_args& args);

// Draws message n with the font into the target (the view), unless a menu
// is shown (message 1 is drawn all the same).
void message_draw(message_set* set, int n, const wt_font* font, wt_bitmap* target, int menu_shown,
                  const message_args& args);
