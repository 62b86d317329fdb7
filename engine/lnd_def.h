// Definition files: the line reader with LOAD nesting, the field tokenizer
// and the instructions that create textures, animations, models and object
// types and set engine variables.
#pragma once

constexpr int LND_DEF_MAX_OPEN = 10;
constexpr int LND_DEF_LINE_MAX = 9999;
constexpr int LND_DEF_KEYWORDS = 34;
constexpr int LND_DEF_NAME_MAX = 50;

// Reads one definition file and everything it includes.
void lnd_load_def(const char* path);
// Executes one instruction line: `rest` is the line after the keyword,
// `keyword` its slot in the instruction keyword table.
void lnd_def_command(const char* rest, int keyword);

// Tokenizer: skips leading characters of `skip`, then copies up to a character
// of `stop` or the end of `text` (the stop character is not consumed),
// upper-casing ASCII letters into `out` (at most out_size - 1 characters).
// Returns the position after the token in `text`.
const char* lnd_def_token(const char* text, const char* skip, const char* stop, char* out,
                          int out_size);

// State left by the reader.
int lnd_def_current_texture();
int lnd_def_current_object_type();
const char* lnd_def_object_map_name();
const char* lnd_def_heightfield_map_name();
