// Tracked memory and strings: an allocator that lists every block with its
// size and optional name and keeps a byte total, plus the String helpers.
#pragma once
#include <cstddef>

// Bytes the total counts per block record.
constexpr int WT_MEM_RECORD_SIZE = 12;

// Name mode: while non-zero, wt_mem_alloc / wt_mem_free count the block in the
// total but keep no record of it (used for block names and by the list module).
extern int wt_mem_name_mode;

int wt_mem_init(const int* alerts);
void* wt_mem_alloc(size_t size);
void wt_mem_free(void* block);
void* wt_mem_realloc(void* block, size_t size);
void wt_mem_set_name(void* block, const char* name);
// Bytes counted now: block sizes, WT_MEM_RECORD_SIZE per record and names;
// negative when more was freed than allocated.
ptrdiff_t wt_mem_total();
void wt_mem_set(void* block, int value, size_t count);
void wt_mem_copy(void* destination, const void* source, size_t count);
// 1 when everything was freed, else 0; reports unfreed blocks.
int wt_mem_deinit();
// Name of a listed block (null when unnamed or not listed).
const char* wt_mem_name(const void* block);

int wt_string_init(const int* alerts);
int wt_string_deinit();
int wt_string_create(char** out, const char* source, int size);
int wt_string_destroy(char* string);
int wt_string_copy(char* destination, const char* source);
