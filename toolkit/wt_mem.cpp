// Tracked memory and strings: every block handed out is recorded with its size
// and optional name, and a running byte total (sizes, 12 per record, names)
// lets shutdown name the blocks never freed. Also the String helpers.
#include "toolkit/wt_mem.h"

#include "toolkit/wt_error.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

// When non-zero, the next wt_mem_alloc creates no record and counts only the requested size, and
// the next wt_mem_free subtracts this value instead of looking up a record.
int wt_mem_name_mode = 0;

namespace {

const char* const mem_messages[] = {
    "Tried to free a NULL pointer!",
    "malloc() failed!",
    "WT INTERNAL ERROR:  couldn't malloc WT_MEM_ELE",
    "calloc failed!",
    "passed NULL pointer to realloc!",
    "Tried to malloc a zero length buffer",
};

const char* const string_messages[] = {
    "Could not malloc space",
    "String too big",
    "Trying to destroy a null string",
    "Passed a NULL string to string function.  Shame on you.",
};

// Block record; kept in allocation order (for the exit report) and indexed by
// block pointer (so frees do not walk the whole list).
struct Record {
    void* block;
    size_t size;
    char* name;
    Record* prev;
    Record* next;
};

Record* first = nullptr;
Record* last = nullptr;
// Created on the first recorded allocation and deleted in wt_mem_deinit.
std::unordered_map<void*, Record*>* by_block = nullptr;
// Kept unsigned so that it wraps instead of overflowing; read as signed (more
// freed than allocated shows as a negative total).
size_t total = 0;
int mem_id = -1;
const int* mem_alerts = nullptr;
int string_id = -1;
const int* string_alerts = nullptr;

void mem_report(int code) {
    if (mem_id >= 0) wt_error_report(mem_id, code, mem_alerts);
}
void string_report(int code) {
    if (string_id >= 0) wt_error_report(string_id, code, string_alerts);
}
// Exit reports are shown if either this module's alerts switch or the global switch is set.
bool alerts_on() {
    return (mem_alerts && *mem_alerts) || wt_error_global_alerts;
}

Record* find(void* block) {
    if (!by_block) return nullptr;
    auto it = by_block->find(block);
    return it == by_block->end() ? nullptr : it->second;
}

// The map insert comes first, so on bad_alloc the chain is still untouched and the caller can free
// the record. Appending at the tail keeps the chain in allocation order.
bool add_record(Record* r) {
    try {
        if (!by_block) by_block = new std::unordered_map<void*, Record*>();
        (*by_block)[r->block] = r;
    } catch (const std::bad_alloc&) {
        return false;
    }
    r->prev = last;
    r->next = nullptr;
    if (last)
        last->next = r;
    else
        first = r;
    last = r;
    return true;
}

// Only the record is freed, not the block or its name; callers free the name beforehand.
void drop_record(Record* r) {
    if (by_block) by_block->erase(r->block);
    if (r->prev)
        r->prev->next = r->next;
    else
        first = r->next;
    if (r->next)
        r->next->prev = r->prev;
    else
        last = r->prev;
    std::free(r);
}

// Frees a block name (counted in the total, not recorded).
void free_name(char* name) {
    // The size subtracted, strlen + 1, matches the length + 1 that wt_mem_set_name counted. The
    // mode is saved and restored so that a caller which is itself in name mode keeps its own
    // setting.
    if (!name) return;
    const int saved = wt_mem_name_mode;
    wt_mem_name_mode = static_cast<int>(std::strlen(name)) + 1;
    wt_mem_free(name);
    wt_mem_name_mode = saved;
}

} // namespace

// Records left over from an earlier run are dropped, but their blocks and names are not freed.
int wt_mem_init(const int* alerts) {
    mem_alerts = alerts;
    mem_id = wt_error_register("Memory", mem_messages);
    total = 0;
    while (first)
        drop_record(first);
    return 1;
}

// The record is allocated before the block, so a failure there leaves nothing to undo. A size of 0
// still gets a 1-byte block but adds 0 to the total. For example, a recorded 100-byte block adds
// 100 + WT_MEM_RECORD_SIZE.
void* wt_mem_alloc(size_t size) {
    Record* r = nullptr;
    if (!wt_mem_name_mode) {
        r = static_cast<Record*>(std::malloc(sizeof(Record)));
        if (!r) {
            mem_report(2);
            return nullptr;
        }
    }
    void* block = std::malloc(size ? size : 1);
    if (!block) {
        std::free(r);
        mem_report(1);
        return nullptr;
    }
    total += size;
    if (r) {
        r->block = block;
        r->size = size;
        r->name = nullptr;
        if (!add_record(r)) {
            std::free(r);
            std::free(block);
            total -= size;
            mem_report(2);
            return nullptr;
        }
        total += WT_MEM_RECORD_SIZE;
    }
    return block;
}

// An unrecorded block is still freed, but with a warning; nothing is subtracted from the total,
// because its size is unknown.
void wt_mem_free(void* block) {
    if (!block) {
        mem_report(0);
        return;
    }
    if (wt_mem_name_mode) {
        // A name or a list block: counted, never recorded.
        total -= static_cast<size_t>(wt_mem_name_mode);
        std::free(block);
        return;
    }
    Record* r = find(block);
    if (r) {
        free_name(r->name);
        total -= r->size + WT_MEM_RECORD_SIZE;
        drop_record(r);
    }
    std::free(block);
    if (!r) wt_alert("Warning, did not add with wt_malloc()");
}

// The old size is taken off first. For example, resizing a recorded 100-byte block to 200
// subtracts 100 + WT_MEM_RECORD_SIZE and then adds 200 + WT_MEM_RECORD_SIZE.
void* wt_mem_realloc(void* block, size_t size) {
    if (!block) {
        mem_report(4);
        return nullptr;
    }
    Record* r = find(block);
    if (r) total -= r->size + WT_MEM_RECORD_SIZE;
    void* moved = std::realloc(block, size ? size : 1);
    if (moved) {
        total += size;
        if (r) {
            // The map is keyed by block address, so the entry is erased and put in again under the
            // moved pointer.
            if (by_block) by_block->erase(r->block);
            r->block = moved;
            r->size = size;
            try {
                (*by_block)[moved] = r;
            } catch (const std::bad_alloc&) {
                // The block stays valid; it is only no longer listed.
                r->block = nullptr;
                // Clearing r->block first makes drop_record's erase a no-op. The total keeps the
                // new size but not the record size, as for any block that is not recorded.
                free_name(r->name);
                r->name = nullptr;
                drop_record(r);
                return moved;
            }
            total += WT_MEM_RECORD_SIZE;
        } else {
            wt_alert("Trying to wt_mem_realloc() something that did not add with wt_mem_malloc()");
        }
        return moved;
    }
    // On failure the original block is still valid but loses its record, and its size is already
    // gone from the total. A later wt_mem_free of it gives the warning for an unrecorded block.
    if (r) {
        free_name(r->name);
        r->name = nullptr;
        drop_record(r);
    }
    return nullptr;
}

// Names attach only to recorded blocks. The copy is made in name mode, so it adds length + 1 bytes
// (4 for "buf") and creates no record of its own.
void wt_mem_set_name(void* block, const char* name) {
    Record* r = block ? find(block) : nullptr;
    if (!r) return;
    free_name(r->name);
    r->name = nullptr;
    if (!name) return;
    const size_t length = std::strlen(name);
    const int saved = wt_mem_name_mode;
    wt_mem_name_mode = static_cast<int>(length) + 1;
    auto* copy = static_cast<char*>(wt_mem_alloc(length + 1));
    wt_mem_name_mode = saved;
    if (!copy) return;
    std::memcpy(copy, name, length + 1);
    r->name = copy;
}

const char* wt_mem_name(const void* block) {
    Record* r = find(const_cast<void*>(block));
    return r ? r->name : nullptr;
}

// Reading the total as signed turns a wrapped value into a negative count.
ptrdiff_t wt_mem_total() {
    return static_cast<ptrdiff_t>(total);
}

// Both helpers do nothing for a null pointer or a zero count; wt_mem_copy uses memmove, so the two
// ranges may overlap.
void wt_mem_set(void* block, int value, size_t count) {
    if (block && count) std::memset(block, value, count);
}

void wt_mem_copy(void* destination, const void* source, size_t count) {
    if (destination && source && count) std::memmove(destination, source, count);
}

// After each record and its name are removed, the total holds only the sizes of unfreed blocks
// plus any name-mode bytes never freed, such as list nodes. The result is 1 only when that total
// is exactly 0.
int wt_mem_deinit() {
    const bool show = alerts_on();
    while (first) {
        Record* r = first;
        if (show) {
            char text[512];
            std::snprintf(text, sizeof text, "Pointer not freed before exit! Name: '%s' Size: '%zu'",
                          r->name ? r->name : "(null)", r->size);
            wt_message_box(text, "Memory Info", 0);
        }
        // The record goes (what is left in the total is the unfreed blocks'
        // bytes); the block itself is left to the process exit.
        free_name(r->name);
        r->name = nullptr;
        total -= WT_MEM_RECORD_SIZE;
        drop_record(r);
    }
    delete by_block;
    by_block = nullptr;
    const ptrdiff_t left = static_cast<ptrdiff_t>(total);
    if (left == 0) return 1;
    if (show) {
        char text[128];
        if (left > 0)
            std::snprintf(text, sizeof text, "Memory not all freed: %ld bytes left",
                          static_cast<long>(left));
        else
            std::snprintf(text, sizeof text,
                          "More memory freed with wt_mem than allocated: %ld bytes",
                          static_cast<long>(left));
        wt_message_box(text, "Memory Info", 0);
    }
    return 0;
}

int wt_string_init(const int* alerts) {
    string_alerts = alerts;
    string_id = wt_error_register("String", string_messages);
    return 1;
}

int wt_string_deinit() {
    return 1;
}

// The size is taken modulo 65536, so 65537 becomes 1 and -1 becomes 65535. A result of 0 means the
// length comes from the source: "abc" gives n = 4 and a 5-byte block. With size 2 only "ab" is
// copied, and the zero fill ends the string. A null source with size 0 returns 0 without a report.
int wt_string_create(char** out, const char* source, int size) {
    if (!out) {
        string_report(3);
        return 0;
    }
    size_t n = static_cast<unsigned>(size) % 65536u;
    if (n == 0) {
        if (!source) {
            *out = nullptr;
            return 0;
        }
        n = std::strlen(source) + 1;
    }
    auto* s = static_cast<char*>(wt_mem_alloc(n + 1));
    if (!s) {
        *out = nullptr;
        string_report(0);
        return 0;
    }
    std::memset(s, 0, n + 1);
    if (source) {
        // Copy at most the source's own text and terminator: a size larger than
        // the source leaves zeros, it never reads past the source.
        const size_t have = std::strlen(source) + 1;
        std::memcpy(s, source, have < n ? have : n);
    }
    s[n] = '\0';
    *out = s;
    return 1;
}

// The string must come from tracked memory, for example from wt_string_create.
int wt_string_destroy(char* string) {
    if (!string) {
        string_report(2);
        return 0;
    }
    wt_mem_free(string);
    return 1;
}

// The space check uses the destination's current string length, not its buffer size. A destination
// holding "hello" accepts a source of at most 5 characters, whatever its buffer size.
int wt_string_copy(char* destination, const char* source) {
    if (!destination || !source) {
        string_report(3);
        return 0;
    }
    const size_t length = std::strlen(source);
    if (std::strlen(destination) < length) {
        string_report(1);
        return 0;
    }
    std::memcpy(destination, source, length + 1);
    return 1;
}
