// Engine memory and error log: named allocations on tracked memory with a
// table of live pointers (so frees of foreign pointers are caught), the framed
// error.txt log with its close request, and the "Message" notice box.
#include "engine/gen_mem.h"

#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// One entry of the live-pointer table. A slot is free while block is null, and both allocation and
// free search on that.
struct Slot {
    void* block;
    unsigned char in_use;
    char* name; // tracked copy of the allocation's name
};

// The first gen_mem_alloc zeroes this table, not startup, so table_ready gates every use of it.
Slot slots[GEN_MEM_SLOTS];
bool table_ready = false;
int live = 0;
unsigned char error_reported = 0;
// The first report of a run sets this flag. From then on error.txt is opened for append instead of
// being truncated.
unsigned char log_open = 0;

const char* const DASHES = "---------------------------------------------------------------\n";

FILE* log_stream = nullptr; // set: the log goes there instead of error.txt

void write_block(FILE* f, const char* text) {
    std::fputs("* * * E R R O R ! * * *\n", f);
    std::fputs(DASHES, f);
    std::fputs(text, f);
    std::fputs("\n", f);
    std::fputs(DASHES, f);
}

void write_error(const char* text) {
    if (log_stream) {
        write_block(log_stream, text);
        std::fflush(log_stream);
    } else {
        char path[1024];
        wt_io_map_path("error.txt", path, sizeof path);
        // The first report of a run ("wb") starts a new file, and later reports ("ab") add blocks
        // after it. If the file cannot be opened, the block is dropped, but the flags and the
        // close request below still happen.
        if (FILE* f = std::fopen(path, log_open ? "ab" : "wb")) {
            write_block(f, text);
            std::fclose(f);
        }
    }
    error_reported = 1;
    log_open = 1;
    // This only requests the close. Control returns to gen_error's caller, which must still bail
    // out on its own.
    wt_close_request();
}

} // namespace

void* gen_mem_alloc(size_t size, const char* name) {
    // A null name is tracked as an empty string, so strlen and the name copy below need no null
    // checks.
    if (!name) name = "";
    if (!table_ready) {
        std::memset(slots, 0, sizeof slots);
        table_ready = true;
        live = 0;
    }
    void* block = wt_mem_alloc(size);
    if (!block) {
        gen_error("gen_mem error : cant allocate enough memory for %s", name);
        return nullptr;
    }
    wt_mem_set_name(block, name);
    // This is a linear search for the first free slot, so an allocation can take up to
    // GEN_MEM_SLOTS steps.
    for (Slot& s : slots) {
        if (s.block) continue;
        s.block = block;
        s.in_use = 1;
        const size_t length = std::strlen(name);
        s.name = static_cast<char*>(wt_mem_alloc(length + 10));
        if (s.name) {
            std::memcpy(s.name, name, length + 1);
            wt_mem_set_name(s.name, name);
        } else {
            gen_error("Not enough memory for gen_aux_alloc_name");
        }
        // live counts table entries, so gen_mem_live matches the number of non-null slots.
        ++live;
        return block;
    }
    gen_error("Cant handle more gen_memory pointers...");
    return block;
}

void gen_mem_free(void* block) {
    if (!table_ready) {
        gen_error("I didnt allocate any gen_memory pointer yet");
        return;
    }
    if (!block) {
        gen_error("Trying to free a NULL pointer");
        return;
    }
    // The match is by exact pointer only, so a pointer into the middle of a block does not match
    // any slot.
    for (Slot& s : slots) {
        if (s.block != block) continue;
        s.block = nullptr;
        s.in_use = 0;
        if (s.name) wt_mem_free(s.name);
        s.name = nullptr;
        --live;
        wt_mem_free(block);
        return;
    }
    // After the report, the unmatched pointer is still handed to wt_mem_free.
    gen_error("trying to free a pointer that was not allocated with wt_mem_alloc");
    wt_mem_free(block);
}

namespace {
// These are adapters for WT_IO_ALLOCATOR. The block name travels in the allocator's user pointer,
// and the free side ignores it.
void* named_alloc(size_t size, void* name) {
    return gen_mem_alloc(size, static_cast<const char*>(name));
}
void named_free(void* block, void*) {
    gen_mem_free(block);
}
} // namespace

int gen_mem_read_whole(const char* file, const char* block_name, WT_IO_WHOLE* out) {
    // The const_cast only fits the allocator's non-const user field; named_alloc reads it back as
    // const char*.
    const WT_IO_ALLOCATOR engine{named_alloc, named_free, const_cast<char*>(block_name)};
    return wt_io_read_whole(file, out, &engine);
}

void gen_error(const char* format, ...) {
    char text[501];
    std::strcpy(text, "Error: ");
    va_list args;
    va_start(args, format);
    // "Error: " takes 7 of the 501 bytes, which leaves 493 for the message and its terminator, so
    // messages longer than 492 characters are cut. A null format logs just "Error: ".
    if (format) std::vsnprintf(text + 7, sizeof text - 7, format, args);
    va_end(args);
    write_error(text);
}

void gen_error_set_stream(FILE* stream) {
    log_stream = stream;
}

void gen_message(const char* format, ...) {
    char text[501] = "";
    va_list args;
    va_start(args, format);
    if (format) std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    wt_message_box(text, "Message", 0);
}

int gen_error_reported() {
    return error_reported;
}
int gen_mem_live() {
    return live;
}

// Only the two flags are cleared; the pointer table and live count are kept. The next error then
// truncates error.txt again.
void gen_mem_reset_run() {
    error_reported = 0;
    log_open = 0;
}
