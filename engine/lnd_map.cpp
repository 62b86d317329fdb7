// The landscape map: allocation of the map record's arrays ("lnd_map ->
// cell", "lnd_map -> altitude", "lnd_map -> light"), the checked accessors,
// the altitude-texture table and the map file reader, which fits a file of any
// size into the map, remaps the file's texture numbers to loaded texture slots
// and creates the objects stored in the file. The file is read whole and every
// size and count in it is checked against the bytes actually there.
#include "engine/lnd_map.h"

#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/gen_reader.h"
#include "engine/gen_texture.h"
#include "engine/lnd_engine.h"
#include "toolkit/wt_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Up to 20 distinct altitudes, each with up to 10 texture slots; lnd_altitude_textures_add reports
// and refuses anything beyond either limit.
constexpr int kAltitudeEntries = 20;
constexpr int kAltitudeTextures = 10;
// Indexes TextureContext::slot_of. Table entries numbered outside 0..299 are reported and ignored,
// and cells using such numbers get -1.
constexpr int kFileTextures = 300; // file-local texture numbers 0..299
// A longer name is reported and ignored; map_texture copies accepted names into a buffer one byte
// larger, so the zero byte always fits.
constexpr int kMaxTextureName = 200;

// One altitude and its texture slots. count is how many of texture[] are filled. A slot can be
// negative when gen_tex_seek did not find the name.
struct AltitudeEntry {
    float altitude;
    int count;
    int texture[kAltitudeTextures];
};
AltitudeEntry g_altitude[kAltitudeEntries];
// -1 means lnd_altitude_textures_init was never called. lnd_altitude_textures_add refuses while it
// is -1, and lnd_altitude_textures_count returns it as is.
int g_altitude_count = -1;

// Common check of the accessors: map allocated and (x, z) within 0..max.
bool check(const lnd_map* map, const char* name, int x, int z, int max_x, int max_z) {
    // The map is tested first, so a null or unallocated map is reported as such rather than as a
    // range error.
    if (!map || !map->allocated) {
        gen_error("%s : map is not in memory", name);
        return false;
    }
    if (x < 0 || x > max_x || z < 0 || z > max_z) {
        gen_error("%s : value out of range x=%i ( max %i ) z=%i ( max %i)", name, x, max_x, z,
                  max_z);
        return false;
    }
    return true;
}

// Vertices run 0..width inclusive because each row has width + 1 of them; a map 4 cells wide
// accepts vertex x 0..4.
bool check_vertex(const lnd_map* m, const char* name, int x, int z) {
    return check(m, name, x, z, m ? m->width : 0, m ? m->height : 0);
}

// Cells run 0..width - 1; the same 4-wide map accepts cell x 0..3.
bool check_cell(const lnd_map* m, const char* name, int x, int z) {
    return check(m, name, x, z, m ? m->width - 1 : 0, m ? m->height - 1 : 0);
}

using Reader = gen_reader;

// Reads a file's row-major array of f x s elements of `elem` bytes into the
// map's array of m x r elements: the overlapping rows and columns are copied,
// the rest of the file's elements skipped, the rest of the map's kept.
void fit(const uint8_t* src, int64_t f, int64_t s, uint8_t* dst, int64_t m, int64_t r,
         size_t elem) {
    // Example: a file of 3 columns and 2 rows into a map of 5 by 4 copies 2 rows of 3 elements.
    // File row 1 is read at 3 elements in and written at 5 elements in. Map columns 3-4 and rows
    // 2-3 keep their old contents.
    const int64_t rows = std::min(r, s), cols = std::min(m, f);
    for (int64_t row = 0; row < rows; row++)
        std::memcpy(dst + size_t(row * m) * elem, src + size_t(row * f) * elem,
                    size_t(cols) * elem);
}

// 0 read, 1 cannot be opened, 2 cannot be read (reported).
int read_file(const char* name, uint8_t** data, size_t* size) {
    WT_IO_WHOLE whole;
    if (!gen_mem_read_whole(name, "lnd_map_load file", &whole)) {
        // A file that cannot be opened is not reported here; lnd_map_load then returns 1 silently.
        if (!whole.opened) return 1;
        gen_error("lnd_map_load: cant read the map file %s", name);
        return 2;
    }
    *data = whole.data;
    *size = whole.size;
    return 0;
}

// Positions of damaged files may not fit a float.
float to_float(double v) {
    // The clamp stays below the float maximum, so the conversion cannot overflow.
    if (v > 3.0e38) return 3.0e38f;
    if (v < -3.0e38) return -3.0e38f;
    return float(v);
}

} // namespace

int lnd_map_alloc(lnd_map* map, int width, int height, float cell_size) {
    if (!lnd_check_inited()) return 1;
    // The record is cleared after the init check, so a failed size check leaves it unallocated
    // with null arrays.
    map->allocated = 0;
    map->cells = nullptr;
    map->altitude = nullptr;
    map->light = nullptr;
    if (width < 1 || height < 1) return 1;
    map->width = width;
    map->height = height;
    const size_t cells = size_t(width) * size_t(height);
    // A 4 by 3 map has 12 cells and 5 * 4 = 20 vertices, so 20 altitudes and 60 light floats.
    const size_t verts = size_t(width + 1) * size_t(height + 1);
    map->cells = static_cast<lnd_cell*>(gen_mem_alloc(sizeof(lnd_cell) * cells, "lnd_map -> cell"));
    // Each array is allocated only if the one before succeeded, so the cleanup frees only what was
    // obtained and leaves allocated at 0.
    if (map->cells)
        map->altitude =
            static_cast<float*>(gen_mem_alloc(sizeof(float) * verts, "lnd_map -> altitude"));
    if (map->altitude)
        map->light =
            static_cast<float*>(gen_mem_alloc(sizeof(float) * 3 * verts, "lnd_map -> light"));
    if (!map->light) {
        if (map->altitude) gen_mem_free(map->altitude);
        if (map->cells) gen_mem_free(map->cells);
        map->cells = nullptr;
        map->altitude = nullptr;
        return 1;
    }
    map->allocated = 1;
    map->cell_size = cell_size;
    for (int z = 0; z < height; z++)
        for (int x = 0; x < width; x++) {
            lnd_cell& c = map->cells[x + z * width];
            c.texture = 0;
            // Checkerboard of diagonals: cells where x + z is odd get the type bit; all cells
            // start with rotation 0 and slot 0.
            c.flags = ((x + z) % 2) ? 4 : 0;
        }
    for (size_t i = 0; i < verts; i++) {
        map->altitude[i] = 0;
        // Lights start white and altitudes flat.
        map->light[i * 3] = map->light[i * 3 + 1] = map->light[i * 3 + 2] = 1;
    }
    return 0;
}

void lnd_map_free(lnd_map* map) {
    // Freeing an unallocated map does nothing, and nulling the pointers makes a second call
    // harmless.
    if (!map || !map->allocated) return;
    gen_mem_free(map->cells);
    gen_mem_free(map->altitude);
    gen_mem_free(map->light);
    map->cells = nullptr;
    map->altitude = nullptr;
    map->light = nullptr;
    map->allocated = 0;
}

void lnd_set_altitude(lnd_map* map, int x, int z, float altitude) {
    if (check_vertex(map, "lnd_set_altitude", x, z))
        map->altitude[x + z * (map->width + 1)] = altitude;
}

float lnd_get_altitude(const lnd_map* map, int x, int z) {
    if (!check_vertex(map, "lnd_get_altitude", x, z)) return 0;
    return map->altitude[x + z * (map->width + 1)];
}

void lnd_set_light(lnd_map* map, int x, int z, const float rgb[3]) {
    if (!check_vertex(map, "lnd_set_light", x, z)) return;
    std::memcpy(&map->light[(x + z * (map->width + 1)) * 3], rgb, sizeof(float) * 3);
}

void lnd_get_light(const lnd_map* map, int x, int z, float rgb[3]) {
    if (!check_vertex(map, "lnd_get_light", x, z)) return;
    std::memcpy(rgb, &map->light[(x + z * (map->width + 1)) * 3], sizeof(float) * 3);
}

void lnd_set_cell_type(lnd_map* map, int x, int z, int type) {
    if (!check_cell(map, "lnd_set_cell_type", x, z)) return;
    // The value is reported but still used: any non-zero type, for example 5, sets the bit.
    if (type > 1) gen_error("invalid type value in cell x%i z%i -> %i", x, z, type);
    uint8_t& f = map->cells[x + z * map->width].flags;
    f = type ? (f | 4) : (f & ~4);
}

int lnd_get_cell_type(const lnd_map* map, int x, int z) {
    if (!check_cell(map, "lnd_get_cell_type", x, z)) return 0;
    return (map->cells[x + z * map->width].flags >> 2) & 1;
}

void lnd_set_cell_rotation(lnd_map* map, int x, int z, int rotation) {
    if (!check_cell(map, "lnd_set_cell_rotation", x, z)) return;
    if (rotation > 3) gen_error("invalid rotation value in cell x%i z%i -> %i", x, z, rotation);
    uint8_t& f = map->cells[x + z * map->width].flags;
    // Only the two rotation bits change, and the value is masked, so 5 is stored as 1 and -1 as 3
    // (unreported). The type bit is kept.
    f = uint8_t((f & ~3) | (rotation & 3));
}

int lnd_get_cell_rotation(const lnd_map* map, int x, int z) {
    if (!check_cell(map, "lnd_get_cell_rotation", x, z)) return 0;
    return map->cells[x + z * map->width].flags & 3;
}

int lnd_map_file_scan(const uint8_t* data, size_t size, lnd_map_file_layout* out,
                      void (*texture)(void* context, int number, const char* name, int length),
                      void* context) {
    // Zeroed first, so a NO_GRID result leaves every field 0.
    std::memset(out, 0, sizeof(*out));
    Reader r{data, size};
    int16_t version;
    int32_t W, H;
    float cell;
    // The header is 14 bytes: version, width, height and cell size.
    if (!(r.bytes(&version, 2) && r.bytes(&W, 4) && r.bytes(&H, 4) && r.bytes(&cell, 4)))
        return LND_MAP_FILE_NO_GRID;
    // The grid must be there whole: (W + 1)(H + 1) vertices of 16 bytes and W H cells of 3.
    const int64_t fv = int64_t(W) + 1, sv = int64_t(H) + 1;
    // Testing against the remaining bytes divided by 16 first keeps the products from overflowing
    // int64. Example: W = H = 2 needs 9 * 16 + 4 * 3 = 156 bytes after the header.
    if (W < 0 || H < 0 || fv * sv > int64_t(r.left()) / 16 ||
        fv * sv * 16 + int64_t(W) * H * 3 > int64_t(r.left()))
        return LND_MAP_FILE_NO_GRID;
    out->version = version;
    out->width = W;
    out->height = H;
    out->cell_size = cell;
    out->altitude_offset = r.pos;
    // Blocks follow one another: 4-byte altitudes, 12-byte lights, then 3-byte cells. With the
    // header at 14 and W = H = 2, they start at 14, 50 and 158, and the table at 170.
    out->light_offset = out->altitude_offset + size_t(fv * sv * 4);
    out->cell_offset = out->light_offset + size_t(fv * sv * 12);
    r.pos = out->cell_offset + size_t(int64_t(W) * H * 3);

    for (;;) {
        int16_t number;
        if (!r.bytes(&number, 2)) return LND_MAP_FILE_SHORT;
        // The table is entries of a 2-byte number, a length byte, the name and one more byte,
        // ended by number -999.
        if (number == -999) break;
        uint8_t len;
        // The name and its trailing byte must lie inside the image before the pointer is taken;
        // that trailing byte is not checked to be zero.
        if (!r.bytes(&len, 1) || r.left() < size_t(len) + 1) return LND_MAP_FILE_SHORT;
        const char* name = reinterpret_cast<const char*>(data + r.pos);
        r.pos += size_t(len) + 1; // the name and its zero byte
        out->texture_entries++;
        if (texture) texture(context, number, name, len);
    }
    int32_t count;
    if (!r.bytes(&count, 4)) return LND_MAP_FILE_SHORT;
    out->object_offset = r.pos;
    // Only complete records count. A larger count gives SHORT with object_count cut to the records
    // present; a negative one leaves it 0.
    const size_t fit = r.left() / sizeof(gen_object);
    if (count < 0) return LND_MAP_FILE_SHORT;
    if (size_t(count) > fit) {
        out->object_count = int32_t(fit);
        return LND_MAP_FILE_SHORT;
    }
    out->object_count = count;
    return LND_MAP_FILE_WHOLE;
}

namespace {

struct TextureContext {
    const char* file;
    // File texture number to loaded slot, or -1 when the number is not in the table.
    int16_t slot_of[kFileTextures];
};

// Maps one texture table entry to a loaded texture slot.
void map_texture(void* context, int number, const char* name, int length) {
    auto* c = static_cast<TextureContext*>(context);
    bool use = true;
    // Both checks run before returning, so an entry can produce two reports.
    if (number < 0 || number >= kFileTextures) {
        gen_error("lnd_map_load: texture out of range -> %i", number);
        use = false;
    }
    if (length > kMaxTextureName) {
        gen_error("lnd_map_load: texture name is too long! -> %i", length);
        use = false;
    }
    if (!use) return;
    char text[kMaxTextureName + 1];
    std::memcpy(text, name, size_t(length));
    text[length] = 0;
    const int slot = gen_tex_seek(text);
    // A missing texture is reported but its negative result is still stored; the renderer skips
    // cells whose slot is below 0.
    if (slot < 0)
        gen_error("lnd_map_load: the texture %s is defined in the map %s but its not in memory",
                  text, c->file);
    // When a number appears twice in the table, the later entry wins.
    c->slot_of[number] = int16_t(slot);
}

} // namespace

int lnd_map_load(lnd_map* map, const char* file) {
    gen_obj_init_stuff();
    uint8_t* data = nullptr;
    size_t size = 0;
    if (read_file(file, &data, &size) != 0) return 1;
    // Checked after reading, so the image must be freed on this path.
    if (!map || !map->allocated) {
        gen_error("%s : map is not in memory", "lnd_map_load");
        gen_mem_free(data);
        return 1;
    }
    TextureContext tc;
    tc.file = file;
    for (int16_t& s : tc.slot_of)
        s = -1;
    lnd_map_file_layout lay;
    // map_texture fills tc.slot_of during the scan, before any cell is remapped below.
    const int scan = lnd_map_file_scan(data, size, &lay, map_texture, &tc);
    // On NO_GRID the map is untouched. On SHORT the grid is whole, so the grid and the complete
    // objects are still loaded and the damage is reported afterwards.
    if (scan == LND_MAP_FILE_NO_GRID) {
        gen_error("lnd_map_load: the map file %s is damaged (its sizes do not fit the file)", file);
        gen_mem_free(data);
        return 1;
    }
    const int32_t W = lay.width, H = lay.height;
    if (W != map->width || H != map->height)
        gen_message(
            "Warning!, the width or height of the map %s is not the same as the one in the .def "
            "file, so cells will be added or removed to fit the new sizes. Keep this in mind "
            "before saving the map!\nWidth: %i Height: %i Def_Width: %i Def_Height: %i",
            file, W, H, map->width, map->height);

    const int64_t fv = int64_t(W) + 1, sv = int64_t(H) + 1;
    const int64_t mv = int64_t(map->width) + 1, rv = int64_t(map->height) + 1;
    // Vertex arrays use a pitch of width + 1; cells use width and the packed 3-byte lnd_cell.
    fit(data + lay.altitude_offset, fv, sv, reinterpret_cast<uint8_t*>(map->altitude), mv, rv, 4);
    fit(data + lay.light_offset, fv, sv, reinterpret_cast<uint8_t*>(map->light), mv, rv, 12);
    fit(data + lay.cell_offset, W, H, reinterpret_cast<uint8_t*>(map->cells), map->width,
        map->height, 3);

    // Only the cells that came from the file hold file-local numbers.
    const int rows = std::min(map->height, H), cols = std::min(map->width, W);
    for (int z = 0; z < rows; z++)
        for (int x = 0; x < cols; x++) {
            lnd_cell& c = map->cells[x + z * map->width];
            const int16_t t = c.texture;
            // Numbers not listed in the table give -1 from the initial slot_of values.
            if (t != -1) c.texture = (t >= 0 && t < kFileTextures) ? tc.slot_of[t] : int16_t(-1);
        }

    // Positions are scaled from the file's cell size to the current one.
    double k = gen_global_var_get(LNDVAR_CELL_SIZE) / double(lay.cell_size);
    if (!(lay.cell_size > 0) || !std::isfinite(lay.cell_size) || !std::isfinite(k)) k = 1;
    for (int32_t i = 0; i < lay.object_count; i++) {
        gen_object rec;
        // Copied out because the records sit at arbitrary offsets in the image.
        std::memcpy(&rec, data + lay.object_offset + size_t(i) * sizeof(rec), sizeof(rec));
        // The object is created at the file's unscaled position; the scaled record written
        // afterwards replaces it. When creation fails, the remaining objects are skipped without a
        // report.
        const int n = gen_obj_create(rec.type, to_float(rec.x), to_float(rec.y), to_float(rec.z));
        if (n < 0) break;
        rec.x *= k;
        rec.y *= k;
        rec.z *= k;
        gen_object live;
        // The pool's list_position is read before the file record overwrites it, so it can be
        // restored.
        gen_obj_get(n, &live);
        gen_obj_set(n, &rec);
        gen_obj_asign_type(rec.type, n);
        // The pool's own bookkeeping stays authoritative: a record from the
        // file cannot mark a live object free or move it in the live list.
        gen_obj_get(n, &rec);
        rec.in_use = 1;
        rec.list_position = live.list_position;
        gen_obj_set(n, &rec);
    }
    gen_mem_free(data);
    // The image is freed before the report; the objects that were complete are already created.
    if (scan == LND_MAP_FILE_SHORT) {
        gen_error("lnd_map_load: the map file %s is damaged (it ends too early)", file);
        return 1;
    }
    return 0;
}

void lnd_altitude_textures_init() {
    // Only the count is reset; later adds overwrite the old entries.
    g_altitude_count = 0;
}

int lnd_altitude_textures_count() {
    return g_altitude_count;
}

void lnd_altitude_textures_add(float altitude, const char* texture) {
    if (g_altitude_count == -1) {
        gen_error("lnd_altitude_textures_add: you have to init the altitude textures first");
        return;
    }
    int e = -1;
    for (int i = 0; i < g_altitude_count; i++)
        if (g_altitude[i].altitude == altitude) e = i;
    if (e < 0) {
        if (g_altitude_count >= kAltitudeEntries) {
            gen_error("lnd_altitude_textures_add: too many altitude textures");
            return;
        }
        e = g_altitude_count++;
        g_altitude[e].altitude = altitude;
        g_altitude[e].count = 0;
    }
    AltitudeEntry& a = g_altitude[e];
    if (a.count >= kAltitudeTextures) {
        gen_error("lnd_altitude_textures_add: too many altitude textures for altitude %f",
                  double(altitude));
        return;
    }
    const int slot = gen_tex_seek(texture);
    // The slot is stored even when not found, and it still counts toward the 10 per altitude.
    if (slot < 0) gen_error("lnd_altitude_textures_add: cant find texture %s", texture);
    a.texture[a.count++] = slot;
}
