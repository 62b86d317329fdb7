// Object types and the object pool. Owns the type table ("gen_obj_type"),
// the pool of object records ("gen_obj_object") and the live list
// ("gen_obj_list"): its first `count` entries are the live objects, the rest
// the free object numbers; each live object's list position is its index
// there. A search position serves the iteration.
#include "engine/gen_object.h"

#include "engine/gen_mem.h"

#include <cstring>

namespace {

// Object numbers are kept in 16-bit list entries.
constexpr int kMaxObjects = 32767;

// g_inited guards the public calls. g_type_count is the length of g_types, and g_capacity is the
// length of both g_pool and g_list.
bool g_inited = false;
gen_object_type* g_types = nullptr;
int g_type_count = 0;
gen_object* g_pool = nullptr;
int16_t* g_list = nullptr;
int g_capacity = 0;
// This is the growth step. The pool starts at first_capacity and each grow adds that many slots
// again, so a step of 100 gives 100, 200, 300.
int g_step = 0;
int g_count = 0;
// This is the next list position gen_obj_get_next returns. All callers share it, so nested
// iterations disturb each other.
int g_search = 0;

bool check_inited(const char* name) {
    if (!g_inited) gen_error("%s: the obj system is not inited", name);
    return g_inited;
}

void type_defaults(gen_object_type* t) {
    std::memset(t, 0, sizeof(*t));
    // 255 marks a category that has not been set, which gen_obj_draw reports; a resource of -1
    // means none.
    t->category = 255;
    t->resource = -1;
    t->scale_x = t->scale_y = t->scale_z = 1;
    t->red = t->green = t->blue = t->alpha = 1;
}

// Fills pool slots [from, to) as free and their list entries with their own numbers.
void clear_slots(int from, int to) {
    for (int i = from; i < to; i++) {
        std::memset(&g_pool[i], 0, sizeof(gen_object));
        // New list entries hold their own numbers. After a grow, the list is therefore still a
        // permutation of 0..capacity-1, with the new numbers in the free part.
        g_list[i] = int16_t(i);
    }
}

bool grow() {
    const int old = g_capacity;
    const int wanted = old + g_step;
    // This limit keeps every object number and list position within int16_t.
    if (wanted > kMaxObjects) {
        gen_error("Not enough memory for more objects. Number of objects -> %i", old);
        return false;
    }
    auto* pool =
        static_cast<gen_object*>(gen_mem_alloc(sizeof(gen_object) * wanted, "gen_obj_object"));
    auto* list = static_cast<int16_t*>(gen_mem_alloc(sizeof(int16_t) * wanted, "gen_obj_list"));
    // On any failure the old pool and list stay untouched, so a failed grow leaves the system as
    // it was.
    if (!pool || !list) {
        if (pool) gen_mem_free(pool);
        if (list) gen_mem_free(list);
        gen_error("Not enough memory for more objects. Number of objects -> %i", old);
        return false;
    }
    // Live records and the whole list keep their positions, so object numbers handed out earlier
    // stay valid.
    if (old) {
        std::memcpy(pool, g_pool, sizeof(gen_object) * old);
        std::memcpy(list, g_list, sizeof(int16_t) * old);
    }
    if (g_pool) gen_mem_free(g_pool);
    if (g_list) gen_mem_free(g_list);
    g_pool = pool;
    g_list = list;
    g_capacity = wanted;
    clear_slots(old, wanted);
    return true;
}

bool type_defined(int type) {
    return type >= 0 && type < g_type_count && g_types[type].in_use;
}

} // namespace

int gen_obj_init(int types, int first_capacity) {
    if (g_inited) {
        gen_error("obj system have been already inited");
        return 0;
    }
    // Out-of-range sizes return 0 without a report.
    if (types < 1 || first_capacity < 1 || first_capacity > kMaxObjects) return 0;
    g_types = static_cast<gen_object_type*>(
        gen_mem_alloc(sizeof(gen_object_type) * types, "gen_obj_type"));
    if (!g_types) return 0;
    // The table is zeroed so every type has in_use 0 until gen_obj_init_type is called for it.
    std::memset(g_types, 0, sizeof(gen_object_type) * types);
    g_type_count = types;
    g_step = first_capacity;
    g_capacity = 0;
    g_count = 0;
    g_search = 0;
    // Growing from capacity 0 by the step yields exactly first_capacity slots.
    if (!grow()) {
        gen_mem_free(g_types);
        g_types = nullptr;
        g_type_count = 0;
        return 0;
    }
    g_inited = true;
    return 1;
}

void gen_obj_deinit() {
    if (!g_inited) return;
    // This frees the parameter texts while the type table still exists. It needs g_inited to be
    // true, so it must run before the flag is cleared.
    gen_obj_type_free_zone(-1);
    gen_mem_free(g_types);
    gen_mem_free(g_pool);
    gen_mem_free(g_list);
    g_types = nullptr;
    g_pool = nullptr;
    g_list = nullptr;
    g_type_count = g_capacity = g_count = g_search = 0;
    g_inited = false;
}

int gen_obj_is_inited() {
    return g_inited ? 1 : 0;
}

void gen_obj_init_type(int type, int zone) {
    if (!check_inited("gen_obj_init_type")) return;
    if (type < 0 || type >= g_type_count) {
        gen_error("gen_obj_init_type: type number out of range -> %i", type);
        return;
    }
    if (g_types[type].in_use) {
        gen_error("gen_obj_init_type: type already inited -> %i", type);
        return;
    }
    type_defaults(&g_types[type]);
    // The zone is stored in 8 bits; gen_obj_type_free_zone compares it against its argument.
    g_types[type].zone = uint8_t(zone);
    g_types[type].in_use = 1;
}

int gen_obj_get_type(int type, gen_object_type* out) {
    if (!check_inited("gen_obj_get_type")) return 0;
    if (type < 0 || type >= g_type_count) {
        gen_error("%s: type number out of range -> %i", "gen_obj_get_type", type);
        return 0;
    }
    *out = g_types[type];
    return 1;
}

int gen_obj_set_type(int type, const gen_object_type* in) {
    if (!check_inited("gen_obj_set_type")) return 0;
    if (type < 0 || type >= g_type_count) {
        gen_error("%s: type number out of range -> %i", "gen_obj_set_type", type);
        return 0;
    }
    g_types[type] = *in;
    return 1;
}

void gen_obj_type_free_zone(int zone) {
    if (!check_inited("gen_obj_type_free_zone")) return;
    for (int i = 0; i < g_type_count; i++) {
        gen_object_type& t = g_types[i];
        // Zone -1 selects every in-use type.
        if (!t.in_use || (zone != -1 && t.zone != zone)) continue;
        t.in_use = 0;
        if (t.parameters) gen_mem_free(t.parameters);
        t.parameters = nullptr;
    }
}

void gen_obj_init_stuff() {
    if (!check_inited("gen_obj_init_stuff")) return;
    // Every slot is zeroed and the list is reset to identity, so no object is live; no memory is
    // freed.
    clear_slots(0, g_capacity);
    g_count = 0;
}

void gen_obj_asign_type_to_object(int type, gen_object* r) {
    if (!type_defined(type)) {
        gen_error("gen_obj_asign_type_to_object: object type is not defined! %i", type);
        return;
    }
    const gen_object_type& t = g_types[type];
    r->type = int16_t(type);
    r->scale_x = t.scale_x;
    r->scale_y = t.scale_y;
    r->scale_z = t.scale_z;
    r->rotation_order = t.rotation_order;
    r->animation = t.animation;
    r->animation_phase = 0;
    r->skin = t.skin;
    r->red = t.red;
    r->green = t.green;
    r->blue = t.blue;
    r->alpha = t.alpha;
    r->red_multiplier = r->green_multiplier = r->blue_multiplier = r->alpha_multiplier = 1;
    std::memcpy(r->skill, t.skill, sizeof(r->skill));
    r->spare = 0;
    // Only the low 16 bits of the type's 32-bit extra fit in the record.
    r->extra = int16_t(t.extra);
}

void gen_obj_asign_type(int type, int object) {
    // Bad object numbers are ignored silently. The type check and its report happen in
    // gen_obj_asign_type_to_object.
    if (!g_inited || object < 0 || object >= g_capacity) return;
    gen_obj_asign_type_to_object(type, &g_pool[object]);
}

int gen_obj_create(int type, float x, float y, float z) {
    if (!check_inited("gen_obj_create")) return -1;
    if (g_count == g_capacity && !grow()) return -1;
    // The free part of the list starts at g_count, so the most recently destroyed number is reused
    // first.
    const int n = g_list[g_count];
    gen_object& o = g_pool[n];
    if (o.in_use) gen_error("gen_obj_create: trying to create an object that is already in use!");
    o.in_use = 1;
    o.angle_x = o.angle_y = o.angle_z = 0;
    o.x = x;
    o.y = y;
    o.z = z;
    // The type number is stored before the type's defaults are copied, so an undefined type is
    // reported but still recorded in the object.
    o.type = int16_t(type);
    o.list_position = int16_t(g_count);
    gen_obj_asign_type(type, n);
    g_count++;
    return n;
}

void gen_obj_destroy(int n) {
    if (!check_inited("gen_obj_destroy")) return;
    if (n < 0 || n >= g_capacity) {
        gen_error("gen_obj_destroy: object number out of range");
        return;
    }
    if (!g_pool[n].in_use) {
        gen_error("gen_obj_destroy: object number %i is already destroyed", n);
        return;
    }
    // The list position is a field of the record that gen_obj_set may have
    // overwritten; find n among the live entries when it does not agree.
    int p = g_pool[n].list_position;
    // The stored position is trusted only when the list entry there names n. Otherwise the live
    // part of the list is scanned.
    if (p < 0 || p >= g_count || g_list[p] != n) {
        p = -1;
        for (int i = 0; i < g_count; i++)
            if (g_list[i] == n) p = i;
    }
    if (p < 0) {
        // Marked in use but not in the live list: only the mark is wrong.
        g_pool[n].in_use = 0;
        return;
    }
    g_count--;
    if (g_count < 0) {
        gen_error("gen_obj_destroy: gen_obj_num<0!!");
        g_count = 0;
    }
    g_pool[n].in_use = 0;
    // This is swap removal: the last live entry m moves into the hole, and n goes just past the
    // live part. For example, live [5, 2, 7] with 2 destroyed at position 1 becomes live [5, 7],
    // with 2 first among the free numbers.
    const int m = g_list[g_count];
    g_pool[m].list_position = int16_t(p);
    g_list[p] = int16_t(m);
    g_list[g_count] = int16_t(n);
}

void gen_obj_destroy_all() {
    if (!check_inited("gen_obj_destroy_all")) return;
    while (g_count > 0) {
        const int before = g_count;
        // Taking the last live entry means the swap moves no other object.
        gen_obj_destroy(g_list[g_count - 1]);
        // gen_obj_destroy returns early for an entry whose record is not marked in use. Counting
        // that entry off here guarantees the loop ends.
        if (g_count == before) { // a live entry that was not marked in use
            g_count--;
        }
    }
}

int gen_obj_get(int object, gen_object* out) {
    if (!check_inited("gen_obj_get")) return 0;
    if (object < 0 || object >= g_capacity) {
        gen_error("gen_obj_get: object number out of range -> %i", object);
        return 0;
    }
    // The record is copied whether or not the object is live.
    std::memcpy(out, &g_pool[object], sizeof(gen_object));
    return 1;
}

int gen_obj_set(int object, const gen_object* in) {
    if (!check_inited("gen_obj_set")) return 0;
    if (object < 0 || object >= g_capacity) {
        gen_error("gen_obj_set: object number out of range -> %i", object);
        return 0;
    }
    // This overwrites in_use and list_position too, a case gen_obj_destroy checks for.
    std::memcpy(&g_pool[object], in, sizeof(gen_object));
    return 1;
}

int gen_obj_count() {
    return g_count;
}

int gen_obj_get_first() {
    // Iteration restarts from the first live entry; the result is -1 when no object is live.
    g_search = 0;
    return gen_obj_get_next();
}

// Destroying an object moves the last live object into its list position. If that position was
// already returned, the moved object is not visited unless the search position is set back.
int gen_obj_get_next() {
    if (!g_inited || g_search >= g_count) return -1;
    return g_list[g_search++];
}

int gen_obj_get_search_position() {
    return g_search;
}

void gen_obj_get_object_search_position(int position) {
    if (position < 0) {
        gen_error("gen_obj_get_object_search_position: invalid position -> %i", position);
        return;
    }
    // Positions past the live count are accepted, and gen_obj_get_next then returns -1.
    g_search = position;
}

int gen_obj_capacity() {
    return g_capacity;
}
