// Engine memory and error log: named allocations on tracked memory with a
// table of live pointers, the framed error.txt log and the message notice.
#pragma once
#include "toolkit/wt_io.h"

#include <cstddef>
#include <cstdio>

constexpr int GEN_MEM_SLOTS = 4000;

void* gen_mem_alloc(size_t size, const char* name);
void gen_mem_free(void* block);
// Reads a whole file into one engine block named `block_name`, as
// wt_io_read_whole does (1 when read); the caller frees out->data with gen_mem_free.
int gen_mem_read_whole(const char* file, const char* block_name, WT_IO_WHOLE* out);
// Appends a framed "Error: ..." block to error.txt (the first report of a run
// truncates it) and requests the application to close; returns to the caller.
void gen_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Sends the error log's blocks to `stream` (kept open by the caller) instead of
// error.txt in the current folder: tools report on standard error and leave
// the game's log alone. Null goes back to error.txt.
void gen_error_set_stream(FILE* stream);
// Shows the formatted text (at most 500 characters) in a "Message" box.
void gen_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Flags of the error log, for callers that check whether an error was reported.
int gen_error_reported();
// Number of live engine allocations in the table.
int gen_mem_live();
// Forgets the run: clears the flags and the table state (tests start a new "run").
void gen_mem_reset_run();
