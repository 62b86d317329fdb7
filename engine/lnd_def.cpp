// Definition files: owns the reader state (the stack of open files with
// their upper-cased names, the line buffers, the current texture and object
// type, the object and height-field map names, the MDL transparent index
// given by the file), the line reader, the field tokenizer and the meaning of
// every instruction. The operations an instruction calls belong to the
// texture, model, object and map modules.
#include "engine/lnd_def.h"

#include "engine/gen_bitmap.h"
#include "engine/gen_mdl.h"
#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/gen_texture.h"
#include "engine/lnd_engine.h"
#include "engine/lnd_map.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Size of each of the five work buffers, passed as the limit to every lnd_def_token call, so a
// token keeps at most 19999 characters plus its terminator.
constexpr int BUFFER_SIZE = 20000;
// One line buffer and four token buffers; lnd_load_def allocates them when it starts and frees
// them when it finishes.
constexpr int BUFFERS = 5;

// Keyword slots of the instruction table.
enum {
    // These values are the slot numbers handle_line looks up through lnd_instruction_keyword and
    // hands to lnd_def_command. The order here must therefore follow the order of that instruction
    // table.
    K_LOAD,
    K_TEXTURE,
    K_ANIMATED_TEXTURE,
    K_SKY_TEXTURE,
    K_MDL,
    K_OBJECT_TYPE,
    K_CATEGORY,
    K_VAR,
    K_ANIMATION,
    K_SKIN,
    K_RED,
    K_GREEN,
    K_BLUE,
    K_ALPHA,
    K_SCALE_X,
    K_SCALE_Y,
    K_SCALE_Z,
    K_ROTATION_ORDER,
    K_INITIAL_ANGLE_X,
    K_INITIAL_ANGLE_Y,
    K_INITIAL_ANGLE_Z,
    K_MDL_LOAD_PALETTE,
    K_MDL_PALETTE_TRANSPARENT_COLOR,
    K_MDL_REPLACE_SKIN,
    K_TEXTURE_PALETTE_TRANSPARENT_COLOR,
    K_CM_ALTITUDE_TEXTURE,
    K_OBJ_MAP_FILENAME,
    K_HEIGHTFIELD_MAP_FILENAME,
    K_PARAMETERS,
    K_SKILL,
    K_TEXTURE_OFFSET_X,
    K_TEXTURE_OFFSET_Y,
    K_TEXTURE_SPEED_X,
    K_TEXTURE_SPEED_Y,
};

// One entry of the include stack: the open file and its upper-cased path, which LOAD compares
// against to detect a file that is already open.
struct open_file {
    WT_FILE* file;
    char* name;
};

// The top entry, at g_depth - 1, is the file lines are read from. A LOAD pushes a new top, so the
// included file is read completely before the rest of the file that includes it.
open_file g_stack[LND_DEF_MAX_OPEN];
int g_depth = 0;
char* g_buffer[BUFFERS]; // the line, then four token buffers

// Set by TEXTURE and ANIMATED_TEXTURE, to -1 when either fails. The TEXTURE_OFFSET and
// TEXTURE_SPEED lines change this slot. lnd_load_def does not reset it.
int g_current_texture = -1; // kept between calls
// Object type that VAR, PARAMETERS, SKILL and the one-value type fields write into. Each
// lnd_load_def resets it to -1, so a file must declare OBJECT_TYPE before using those lines.
int g_current_type = -1;
// Palette index given to gen_bit_8_to_32 when MDL_REPLACE_SKIN converts a skin. It is -1 until
// MDL_PALETTE_TRANSPARENT_COLOR sets it.
int g_mdl_transparent = -1;
// Emptied at each load. A name longer than LND_DEF_NAME_MAX is reported and leaves the previous
// value in place.
char g_object_map[LND_DEF_NAME_MAX + 1];
char g_heightfield_map[LND_DEF_NAME_MAX + 1];

char* line_buffer() {
    return g_buffer[0];
}
char* token_buffer(int i) {
    return g_buffer[1 + i];
}

// strchr also matches the terminator of set, so the explicit '\0' test stops the end of the text
// from counting as a member. This is what makes lnd_def_token's loops stop at the end of the
// string.
bool in_set(char c, const char* set) {
    return c != '\0' && std::strchr(set, c) != nullptr;
}

// Characters a number field may hold. '+' and exponent letters are not among them, so check_number
// reports "+5" or "1e3" even though leading_real parses both.
bool numeric_char(char c) {
    return (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '.';
}

// Length of the longest leading decimal real of `text` (sign, digits, point,
// digits, exponent), 0 when there is none.
size_t real_prefix(const char* text) {
    // Digits are counted on both sides of the point. "." or "-" alone therefore gives 0, while
    // ".5" and "5." are accepted.
    size_t i = 0;
    if (text[i] == '+' || text[i] == '-') i++;
    size_t digits = 0;
    while (text[i] >= '0' && text[i] <= '9')
        i++, digits++;
    if (text[i] == '.') {
        i++;
        while (text[i] >= '0' && text[i] <= '9')
            i++, digits++;
    }
    if (digits == 0) return 0;
    // The exponent is taken only when a digit follows it. For "2e" or "2e-", i stays at the end of
    // the mantissa and the result is 1.
    if (text[i] == 'e' || text[i] == 'E') {
        size_t j = i + 1;
        if (text[j] == '+' || text[j] == '-') j++;
        if (text[j] >= '0' && text[j] <= '9') {
            while (text[j] >= '0' && text[j] <= '9')
                j++;
            i = j;
        }
    }
    return i;
}

// Only the prefix that real_prefix accepts is copied and handed to strtod, so forms strtod would
// otherwise read, such as hex or "inf", give 0 here. For example, "12.5abc" gives 12.5 and "abc"
// gives 0.
double leading_real(const char* text) {
    const size_t n = real_prefix(text);
    if (n == 0) return 0.0;
    const std::string number(text, n);
    return std::strtod(number.c_str(), nullptr);
}

// Reads an optional sign and decimal digits and stops at the first other character. Accumulation
// stops growing past 10^10, so long strings cannot overflow, and the result is clamped to the int
// range. Examples: "99999999999" gives 2147483647, "-7x" gives -7, "" gives 0.
int leading_int(const char* text) {
    size_t i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    long long v = 0;
    while (text[i] >= '0' && text[i] <= '9') {
        if (v < 10000000000LL) v = v * 10 + (text[i] - '0');
        i++;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483647LL - 1) return -2147483647 - 1;
    return int(v);
}

// A real stored into a narrow integer field: truncated toward zero, then cut
// to the field's width (taken here modulo 2^32).
uint32_t truncated_bits(double v) {
    // For example, -1.7 truncates to -1, and adding 2^32 gives 4294967295, so a uint8_t field
    // receives 255. 300.9 becomes 300, which a uint8_t stores as 44.
    if (!std::isfinite(v)) return 0;
    double t = std::fmod(std::trunc(v), 4294967296.0);
    if (t < 0) t += 4294967296.0;
    return uint32_t(t);
}

float to_float(double v) {
    return static_cast<float>(v);
}

// Reports once for each non-numeric character. An empty field passes. Callers parse the field
// whether or not a report was made.
void check_number(const char* keyword, const char* field) {
    for (const char* p = field; *p != '\0'; p++)
        if (!numeric_char(*p))
            gen_error("%s can only contain numbers, not this -> %s", keyword, field);
}

// A null keyword becomes "" so it can safely be formatted with %s in reports.
const char* keyword_name(int keyword) {
    const char* name = lnd_instruction_keyword(keyword);
    return name != nullptr ? name : "";
}

bool needs_texture(const char* keyword) {
    if (g_current_texture != -1) return true;
    gen_error("you havent created any texture before initializing %s", keyword);
    return false;
}

// Copies the current object type out; false (after a report) when there is none.
bool current_type(const char* keyword, gen_object_type* type) {
    // Also false without a report of its own when gen_obj_get_type returns 0.
    if (g_current_type == -1) {
        gen_error("you havent created any object type before initializing %s", keyword);
        return false;
    }
    return gen_obj_get_type(g_current_type, type) != 0;
}

// When the check fails, the stack is full or the file cannot be opened, the function reports and
// returns without pushing. When the name allocation fails, it closes the file and returns. In
// every failure case the reading loop goes on with the current top.
void def_open(const char* path) {
    if (!lnd_check_inited()) return;
    if (g_depth >= LND_DEF_MAX_OPEN) {
        gen_error("too many def files open at the same time %i", g_depth);
        return;
    }
    WT_FILE* file = wt_io_fopen(path, "rb");
    if (file == nullptr) {
        gen_error("cant open file %s", path);
        return;
    }
    const size_t length = std::strlen(path);
    auto* name = static_cast<char*>(gen_mem_alloc(length + 1, "def_filenames"));
    if (name == nullptr) {
        wt_io_fclose(file);
        return;
    }
    // i <= length copies the terminator too. Only ASCII a-z are upper-cased, the same way
    // lnd_def_token does it, so "maps/a.def" is stored as "MAPS/A.DEF" and matches LOAD tokens.
    for (size_t i = 0; i <= length; i++)
        name[i] = path[i] >= 'a' && path[i] <= 'z' ? char(path[i] - 'a' + 'A') : path[i];
    g_stack[g_depth++] = {file, name};
}

// Requires g_depth > 0. The slot is cleared after the file is closed and its name freed.
void def_close_top() {
    open_file& top = g_stack[--g_depth];
    wt_io_fclose(top.file);
    gen_mem_free(top.name);
    top = {nullptr, nullptr};
}

// Reads one line of the top file into the line buffer: 1 for a line, 0 at the
// end of the file with nothing read, -1 when the line is too long.
int read_line(WT_FILE* file) {
    // A line ends only at code 13. Other codes below 32, line feeds included, are dropped rather
    // than stored.
    char* line = line_buffer();
    int n = 0;
    for (;;) {
        const int c = wt_io_fgetc(file);
        // A last line with no terminator still counts as a line. Only an empty read at end of file
        // reports 0.
        if (c < 0) {
            line[n] = '\0';
            return n > 0 ? 1 : 0;
        }
        if (c == 13) {
            wt_io_fgetc(file); // the line feed of the pair, whatever it is
            line[n] = '\0';
            return 1;
        }
        if (c < 32) continue;
        // The check comes before the store, so at most LND_DEF_LINE_MAX characters are kept. The
        // message reports n + 1, the length the line would have reached. The -1 return makes
        // lnd_load_def stop reading.
        if (n >= LND_DEF_LINE_MAX) {
            line[n] = '\0';
            char text[64];
            std::snprintf(text, sizeof text, "Line is too long! -> %i", n + 1);
            gen_error("%s", text);
            wt_runtime_exit(0, text);
            return -1;
        }
        line[n++] = static_cast<char>(c);
    }
}

// An engine variable assignment `NAME value`.
void assign_variable(int number, const char* name, const char* rest) {
    // Spaces are skipped first, so only an empty remainder gives the missing-value report. Reading
    // still goes on, and leading_real turns the empty token into 0.
    while (*rest == ' ')
        rest++;
    if (*rest == '\0') gen_error("you have to asign a value to the engine var %s", name);
    char* value = token_buffer(1);
    // The empty stop set takes the whole remainder. "X 9.8 5" yields "9.8 5", which passes the
    // check because spaces are allowed, and stores 9.8.
    lnd_def_token(rest, " ", "", value, BUFFER_SIZE);
    for (const char* p = value; *p != '\0'; p++)
        if (!numeric_char(*p))
            gen_error("the engine var %s can only be set with numbers and not with this -> %s",
                      name, value);
    gen_global_var_set(number, leading_real(value));
}

// The first word is upper-cased. Engine variables are tested before instructions, so a variable
// name takes precedence over a keyword with the same text. The '=' branch applies only when '='
// directly follows the word, as in NAME=5; "NAME = 5" leaves rest at the space.
void handle_line(const char* line) {
    char* first = token_buffer(0);
    const char* rest = lnd_def_token(line, " ", " =", first, BUFFER_SIZE);
    const int var = gen_global_var_seek(first);
    if (*rest == '=') {
        if (var != -1) gen_error("the engine var name %s is a reserved word", first);
        gen_error("you cant create your own global vars with this version of the engine -> %s",
                  first);
        return;
    }
    if (var != -1) {
        assign_variable(var, first, rest);
        return;
    }
    // Linear search of the instruction table. Comment lines are recognised only after this search
    // fails, by a first word that begins with "//".
    for (int slot = 0; slot < LND_INSTRUCTION_SLOTS; slot++) {
        const char* keyword = lnd_instruction_keyword(slot);
        if (keyword != nullptr && std::strcmp(keyword, first) == 0) {
            if (first[0] != '\0') lnd_def_command(rest, slot);
            return;
        }
    }
    if (first[0] == '/' && first[1] == '/') return;
    gen_error("unknown instruction -> %s", first);
}

// Reads a checked field and returns its text (in token buffer `slot`).
const char* checked_field(const char*& p, const char* skip, const char* stop, const char* keyword,
                          int slot = 1) {
    // Advances the caller's p past the field and returns it even after a report. The slot argument
    // lets SKILL read two fields into separate buffers.
    char* field = token_buffer(slot);
    p = lnd_def_token(p, skip, stop, field, BUFFER_SIZE);
    check_number(keyword, field);
    return field;
}

// Form: NAME FILE [ALPHA_MAP ALPHAFILE], with '=' allowed between the parts. Every token is
// upper-cased, so "alpha_map" also selects the alpha file. A failed load stores gen_tex_load's -1,
// so later offset lines are reported.
void command_texture(const char* p, int zone) {
    char* name = token_buffer(0);
    char* file = token_buffer(1);
    char* word = token_buffer(2);
    char* alpha = token_buffer(3);
    p = lnd_def_token(p, " ", " =", name, BUFFER_SIZE);
    p = lnd_def_token(p, " =", " ", file, BUFFER_SIZE);
    p = lnd_def_token(p, " ", " =", word, BUFFER_SIZE);
    const bool has_alpha = std::strcmp(word, "ALPHA_MAP") == 0;
    if (has_alpha) lnd_def_token(p, " =", " ", alpha, BUFFER_SIZE);
    g_current_texture = gen_tex_load(name, file, has_alpha ? alpha : nullptr, zone);
}

// Form: NAME = frame delay, frame delay ... Commas or spaces separate the tokens, which are taken
// in pairs. "FIRE = F1,0.1, F2,0.2" adds F1 with 0.1 and F2 with 0.2, and a missing delay counts
// as 0.
void command_animated_texture(const char* p, int zone) {
    char* name = token_buffer(0);
    char* frame = token_buffer(1);
    char* delay = token_buffer(2);
    p = lnd_def_token(p, " ", " =", name, BUFFER_SIZE);
    while (*p == ' ' || *p == '=')
        p++;
    const int animation = gen_tex_create_animation(name, zone);
    if (animation == -1) {
        g_current_texture = -1;
        return;
    }
    gen_tex_animation record;
    gen_tex_get_animation(animation, &record);
    // The animation's own texture slot becomes current, so offset and speed lines that follow
    // apply to the animation.
    g_current_texture = record.texture;
    while (*p != '\0') {
        p = lnd_def_token(p, ", ", ", ", frame, BUFFER_SIZE);
        p = lnd_def_token(p, ", ", ", ", delay, BUFFER_SIZE);
        if (frame[0] != '\0')
            gen_tex_add_frame_to_animation(animation, frame, to_float(leading_real(delay)));
        while (*p == ' ' || *p == ',')
            p++;
    }
    // The record is read again after the frames are added, so the count checked is the count
    // gen_tex_add_frame_to_animation actually accepted.
    gen_tex_get_animation(animation, &record);
    if (record.frame_count == 0)
        gen_error("The animated texture %s must have at least 1 frame", name);
}

// The value is parsed before the current texture is checked. The texture record is copied out, one
// field is changed and the record is written back.
void command_texture_field(const char* p, int keyword) {
    const char* name = keyword_name(keyword);
    const double value = leading_real(checked_field(p, "= ", " ", name));
    if (!needs_texture(name)) return;
    gen_texture texture;
    if (!gen_tex_get_info(g_current_texture, &texture)) return;
    if (keyword == K_TEXTURE_OFFSET_X) texture.offset_x = to_float(value);
    if (keyword == K_TEXTURE_OFFSET_Y) texture.offset_y = to_float(value);
    if (keyword == K_TEXTURE_SPEED_X) texture.speed_x = to_float(value);
    if (keyword == K_TEXTURE_SPEED_Y) texture.speed_y = to_float(value);
    gen_tex_set_info(g_current_texture, &texture);
}

// Form: MODEL, SKIN = FILE. The conversion uses g_mdl_transparent, so
// MDL_PALETTE_TRANSPARENT_COLOR must come earlier to affect the skin. gen_bit_free runs whether or
// not loading succeeded.
void command_replace_skin(const char* p) {
    char* model = token_buffer(0);
    char* skin = token_buffer(1);
    char* file = token_buffer(2);
    p = lnd_def_token(p, " ", " ,", model, BUFFER_SIZE);
    p = lnd_def_token(p, " ,", " =", skin, BUFFER_SIZE);
    lnd_def_token(p, " =", " ", file, BUFFER_SIZE);
    gen_bitmap bitmap;
    gen_palette palette;
    if (gen_bit_pcx_load(&bitmap, file) && gen_bit_pcx_load_palette(palette, file)) {
        gen_bit_8_to_32(&bitmap, palette, g_mdl_transparent);
        gen_mdl_replace_skin(model, leading_int(skin), &bitmap);
    }
    gen_bit_free(&bitmap);
}

// The number becomes the current type before the range check, and gen_obj_init_type is called in
// every case.
void command_object_type(const char* p, int zone) {
    const int number = leading_int(checked_field(p, " ", " ", "OBJECT_TYPE"));
    g_current_type = number;
    if (number < 0 || number > 299)
        gen_error("type number is out of range %i ( minimum 0 maximun %i )", number, 299);
    gen_obj_init_type(number, zone);
}

// How the name is resolved depends on the type's category (model or texture), so CATEGORY must
// come before VAR. An unknown name is reported and stored as -1.
void command_var(const char* p) {
    char* name = token_buffer(1);
    lnd_def_token(p, " ", " ", name, BUFFER_SIZE);
    gen_object_type type;
    if (!current_type("VAR", &type)) return;
    int resource = -1;
    if (type.category == GEN_OBJ_CATEGORY_MDL) {
        resource = gen_mdl_seek(name);
        if (resource == -1)
            gen_error("error in object type %i, mdl has not been defined -> %s", g_current_type,
                      name);
    } else if (type.category == GEN_OBJ_CATEGORY_SPRITE ||
               type.category == GEN_OBJ_CATEGORY_SPRITE_ROLL ||
               type.category == GEN_OBJ_CATEGORY_FLAT_SPRITE) {
        resource = gen_tex_seek(name);
        if (resource == -1)
            gen_error("error in object type %i, texture has not been defined -> %s", g_current_type,
                      name);
    } else {
        gen_error("wrong category number in object type %i", g_current_type);
        return;
    }
    type.resource = resource;
    gen_obj_set_type(g_current_type, &type);
}

// The rest of the line, up to its end, is copied into memory allocated here and stored in the
// type. A second PARAMETERS line for the same type is reported and ignored.
void command_parameters(const char* p) {
    char* text = token_buffer(1);
    lnd_def_token(p, " ", "", text, BUFFER_SIZE);
    gen_object_type type;
    if (!current_type("PARAMETERS", &type)) return;
    if (type.parameters != nullptr) {
        gen_error("The parameters of the object type %i are already inited! ->%s", g_current_type,
                  text);
        return;
    }
    const size_t length = std::strlen(text);
    type.parameters = static_cast<char*>(gen_mem_alloc(length + 1, "obj_type parameters"));
    if (type.parameters == nullptr) return;
    std::memcpy(type.parameters, text, length + 1);
    gen_obj_set_type(g_current_type, &type);
}

// The one-value fields of an object type.
void command_type_field(const char* p, int keyword) {
    const char* name = keyword_name(keyword);
    const double value = leading_real(checked_field(p, " ", " ", name));
    gen_object_type type;
    if (!current_type(name, &type)) return;
    switch (keyword) {
    case K_CATEGORY:
        type.category = uint8_t(truncated_bits(value));
        break;
    case K_ROTATION_ORDER:
        type.rotation_order = uint8_t(truncated_bits(value));
        break;
    case K_ANIMATION:
        type.animation = int16_t(uint16_t(truncated_bits(value)));
        break;
    case K_SKIN:
        type.skin = int16_t(uint16_t(truncated_bits(value)));
        break;
    case K_RED:
        type.red = to_float(value);
        break;
    case K_GREEN:
        type.green = to_float(value);
        break;
    case K_BLUE:
        type.blue = to_float(value);
        break;
    case K_ALPHA:
        type.alpha = to_float(value);
        break;
    case K_SCALE_X:
        type.scale_x = to_float(value);
        break;
    case K_SCALE_Y:
        type.scale_y = to_float(value);
        break;
    case K_SCALE_Z:
        type.scale_z = to_float(value);
        break;
    case K_INITIAL_ANGLE_X:
        type.initial_angle_x = to_float(value);
        break;
    case K_INITIAL_ANGLE_Y:
        type.initial_angle_y = to_float(value);
        break;
    case K_INITIAL_ANGLE_Z:
        type.initial_angle_z = to_float(value);
        break;
    default:
        return;
    }
    gen_obj_set_type(g_current_type, &type);
}

// Form: SKILL index = value. Valid indexes are 0 to 7; any other index is reported and nothing is
// stored.
void command_skill(const char* p) {
    const int index = leading_int(checked_field(p, " ", " =", "SKILL", 1));
    const double value = leading_real(checked_field(p, " =", " ", "SKILL", 2));
    gen_object_type type;
    if (!current_type("SKILL", &type)) return;
    if (index < 0 || index > 7) {
        gen_error("wrong skill value for object type %i -> %i ( maximum %i )", g_current_type,
                  index, 8);
        return;
    }
    type.skill[index] = to_float(value);
    gen_obj_set_type(g_current_type, &type);
}

// Form: ALTITUDE = NAME, NAME ... Every name receives the same altitude. lnd_load_def resets the
// list before each file.
void command_altitude_texture(const char* p) {
    const float altitude =
        to_float(leading_real(checked_field(p, " ", " =", "CM_ALTITUDE_TEXTURE", 1)));
    char* name = token_buffer(2);
    while (*p != '\0') {
        p = lnd_def_token(p, " =,", " ,", name, BUFFER_SIZE);
        if (name[0] != '\0') lnd_altitude_textures_add(altitude, name);
    }
}

// Only the first word is kept. target holds LND_DEF_NAME_MAX + 1 bytes, so the length test
// guarantees that the strcpy fits.
void command_map_name(const char* p, char* target, const char* report) {
    char* file = token_buffer(1);
    lnd_def_token(p, " ", " ", file, BUFFER_SIZE);
    if (std::strlen(file) > LND_DEF_NAME_MAX) {
        gen_error(report, file);
        return;
    }
    std::strcpy(target, file);
}

} // namespace

// Skips characters in skip, then copies up to the first character in stop, upper-casing a-z. It
// truncates to out_size - 1 but still consumes the whole token. It returns a pointer at the stop
// character, so the caller's next skip set must include that character. ("  tex = a.pcx", " ", "
// =") gives "TEX" and returns " = a.pcx".
const char* lnd_def_token(const char* text, const char* skip, const char* stop, char* out,
                          int out_size) {
    while (in_set(*text, skip))
        text++;
    int n = 0;
    while (*text != '\0' && !in_set(*text, stop)) {
        char c = *text++;
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (n < out_size - 1) out[n++] = c;
    }
    if (out_size > 0) out[n] = '\0';
    return text;
}

void lnd_def_command(const char* rest, int keyword) {
    // The token buffers exist only while a file is being read.
    if (rest == nullptr || g_buffer[0] == nullptr) return;
    // Every resource created by these instructions is placed in the engine's current memory zone.
    const int zone = lnd_memory_zone();
    const char* p = rest;
    switch (keyword) {
    case K_LOAD: {
        char* file = token_buffer(1);
        lnd_def_token(p, " ", " ", file, BUFFER_SIZE);
        // The including file is named in the report. After a report, def_open is still called with
        // the upper-cased path.
        const char* current = g_depth > 0 ? g_stack[g_depth - 1].name : "";
        for (int i = 0; i < g_depth; i++)
            if (std::strcmp(g_stack[i].name, file) == 0) {
                gen_error("The file %s is already in memory, you cant load it again in %s", file,
                          current);
                break;
            }
        def_open(file);
        break;
    }
    case K_TEXTURE:
        command_texture(p, zone);
        break;
    case K_ANIMATED_TEXTURE:
        command_animated_texture(p, zone);
        break;
    case K_SKY_TEXTURE: {
        char* name = token_buffer(1);
        lnd_def_token(p, " ", " ", name, BUFFER_SIZE);
        lnd_set_sky_texture(name);
        break;
    }
    case K_TEXTURE_OFFSET_X:
    case K_TEXTURE_OFFSET_Y:
    case K_TEXTURE_SPEED_X:
    case K_TEXTURE_SPEED_Y:
        command_texture_field(p, keyword);
        break;
    case K_MDL: {
        char* name = token_buffer(1);
        char* file = token_buffer(2);
        p = lnd_def_token(p, " ", " =", name, BUFFER_SIZE);
        lnd_def_token(p, " =", " ", file, BUFFER_SIZE);
        gen_mdl_load(name, file, zone);
        break;
    }
    case K_MDL_REPLACE_SKIN:
        command_replace_skin(p);
        break;
    case K_OBJECT_TYPE:
        command_object_type(p, zone);
        break;
    case K_VAR:
        command_var(p);
        break;
    case K_PARAMETERS:
        command_parameters(p);
        break;
    case K_CATEGORY:
    case K_ROTATION_ORDER:
    case K_ANIMATION:
    case K_SKIN:
    case K_RED:
    case K_GREEN:
    case K_BLUE:
    case K_ALPHA:
    case K_SCALE_X:
    case K_SCALE_Y:
    case K_SCALE_Z:
    case K_INITIAL_ANGLE_X:
    case K_INITIAL_ANGLE_Y:
    case K_INITIAL_ANGLE_Z:
        command_type_field(p, keyword);
        break;
    case K_SKILL:
        command_skill(p);
        break;
    case K_MDL_LOAD_PALETTE: {
        char* file = token_buffer(1);
        lnd_def_token(p, " ", " ", file, BUFFER_SIZE);
        gen_mdl_load_palette(file);
        break;
    }
    case K_MDL_PALETTE_TRANSPARENT_COLOR:
        // Kept here as well, so MDL_REPLACE_SKIN converts skins with the same index.
        g_mdl_transparent = leading_int(checked_field(p, " ", " ", keyword_name(keyword)));
        gen_mdl_set_transparent_color(g_mdl_transparent);
        break;
    case K_TEXTURE_PALETTE_TRANSPARENT_COLOR:
        // Narrowed to int16_t: 300 stays 300, and 70000 becomes 4464.
        gen_tex_set_transparent_color(
            int16_t(leading_int(checked_field(p, " ", " ", keyword_name(keyword)))));
        break;
    case K_CM_ALTITUDE_TEXTURE:
        command_altitude_texture(p);
        break;
    case K_OBJ_MAP_FILENAME:
        command_map_name(p, g_object_map, "obj_map_filename is too long : %s");
        break;
    case K_HEIGHTFIELD_MAP_FILENAME:
        command_map_name(p, g_heightfield_map, "altitude_map_filename is too long : %s");
        break;
    default:
        break;
    }
}

// Resets the per-file state except the current texture, allocates the buffers and reads lines
// until the include stack is empty.
void lnd_load_def(const char* path) {
    if (!lnd_check_inited()) return;
    g_mdl_transparent = -1;
    gen_mdl_set_transparent_color(-1);
    gen_tex_set_transparent_color(-1);
    lnd_altitude_textures_init();
    g_current_type = -1;
    g_object_map[0] = '\0';
    g_heightfield_map[0] = '\0';

    // Every buffer is attempted even after a failure, and the freeing loop below releases
    // whichever ones were obtained.
    bool buffers = true;
    for (int i = 0; i < BUFFERS; i++) {
        g_buffer[i] =
            static_cast<char*>(gen_mem_alloc(BUFFER_SIZE, "lnd_aux_buffer in lnd_load_def"));
        if (g_buffer[i] == nullptr) buffers = false;
    }
    if (buffers) {
        g_depth = 0;
        def_open(path != nullptr ? path : "");
        while (g_depth > 0) {
            const int got = read_line(g_stack[g_depth - 1].file);
            if (got < 0) break; // the program was to end here
            // At the end of a file, that file is popped and reading resumes in the including file
            // at the line after its LOAD.
            if (got == 0) {
                def_close_top();
                continue;
            }
            handle_line(line_buffer());
        }
        // Closes any files still open after reading stopped on a line that was too long.
        while (g_depth > 0)
            def_close_top();
    } else {
        gen_error("not enough memory for lnd_aux_buffer in lnd_load_def");
    }
    for (int i = 0; i < BUFFERS; i++) {
        if (g_buffer[i] != nullptr) gen_mem_free(g_buffer[i]);
        g_buffer[i] = nullptr;
    }
}

// The last texture slot set by a definition line. It persists across loads.
int lnd_def_current_texture() {
    return g_current_texture;
}

int lnd_def_current_object_type() {
    return g_current_type;
}

const char* lnd_def_object_map_name() {
    return g_object_map;
}

const char* lnd_def_heightfield_map_name() {
    return g_heightfield_map;
}
