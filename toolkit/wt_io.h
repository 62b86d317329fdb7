// File I/O layer: tracked WT_FILE records, the resource archive read
// transparently through its table of contents, the whole-file read and the
// path helpers. The string files have their own header, wt_strfile.h, which
// this one brings along for the many callers that use both.
#pragma once
#include <cstddef>
#include <cstdio>

#include "toolkit/wt_strfile.h"

struct WT_TOC_ENTRY;

// Configuration handed to wt_io_file_init (owned by the start-up code).
struct WT_IO_CONFIG {
    int alerts;           // the module's alerts switch
    const char* archive;  // resource archive file name; null means no archive
    const char* ini_file; // INI file name used by wt_io_ini_path
};

struct WT_FILE {
    FILE* stream;
    char* name;
    int open;
    int member; // 0 for a disk file, else the 1-based index in the table of contents
};

// Message codes of the module "File I/O".
enum {
    WT_IO_ERR_MALLOC = 0,
    WT_IO_ERR_OPEN = 1,
    WT_IO_ERR_WRITE = 2,
    WT_IO_ERR_READ = 3,
    WT_IO_ERR_CLOSE = 4,
    WT_IO_ERR_RENAME = 5,
    WT_IO_ERR_REMOVE = 6,
    WT_IO_ERR_NULL_FILE = 7,
    WT_IO_ERR_NOT_CLOSED = 8,
    WT_IO_ERR_RESOURCE = 9,
    WT_IO_ERR_TOC_MEMORY = 10,
    WT_IO_ERR_RESOURCE_OPEN = 11,
    WT_IO_ERR_NO_SECTION = 13,
    WT_IO_ERR_NO_KEY = 14,
    WT_IO_ERR_KEY_SIZE = 15,
    WT_IO_ERR_NO_MEMORY = 16,
    WT_IO_ERR_SMALL_BUFFER = 17,
};

int wt_io_file_init(WT_IO_CONFIG* config);
int wt_io_file_deinit();
// The module id in the error registry (-1 before init).
int wt_io_module_id();
// Number of open WT_FILE records.
int wt_io_open_count();

WT_FILE* wt_io_fopen(const char* name, const char* mode);
int wt_io_fclose(WT_FILE* file);
size_t wt_io_fread(void* buffer, size_t size, size_t count, WT_FILE* file);
size_t wt_io_fwrite(const void* buffer, size_t size, size_t count, WT_FILE* file);
int wt_io_fgetc(WT_FILE* file);
int wt_io_fputc(int c, WT_FILE* file);
char* wt_io_fgets(char* buffer, int size, WT_FILE* file);
int wt_io_fputs(const char* text, WT_FILE* file);
int wt_io_fseek(WT_FILE* file, long offset, int origin);
long wt_io_ftell(WT_FILE* file);
// 16 at the end of the file (for an archive member: at or past its last
// byte) and for a null or closed file; 0 otherwise.
int wt_io_feof(WT_FILE* file);
void wt_io_rewind(WT_FILE* file);
int wt_io_fflush(WT_FILE* file);
int wt_io_is_open(WT_FILE* file);
// Where to look, as bits of `where`, and the bits of the result:
// 1 the resource archive (the name is one of its members), 2 the disk (a file,
// not a folder, of that name exists in any letter case). 0: found nowhere.
int wt_io_exists(const char* name, int where);
// Copies source to destination (written on disk or into an archive member).
// `where` bit 1 reads the source as wt_io_fopen does (archive first); else bit
// 2 reads the disk file, falling back to wt_io_fopen; neither bit copies
// nothing. 1 when every byte was copied, else 0.
int wt_io_copy_file(const char* destination, const char* source, int where);
char* wt_io_getcwd(char* buffer, int size);

// Where wt_io_read_whole takes its block: `alloc` gets the size and `user`
// and returns null on failure; `release` frees a block it handed out.
struct WT_IO_ALLOCATOR {
    void* (*alloc)(size_t size, void* user);
    void (*release)(void* block, void* user);
    void* user;
};
// A whole file in memory: `size` bytes at `data`, followed by one 0 byte (so a
// text can be read as a string). `opened` tells a missing file from one that
// could not be read.
struct WT_IO_WHOLE {
    unsigned char* data;
    size_t size;
    int opened;
};
// Reads the whole file `name` as wt_io_fopen finds it (an archive member too)
// into one block of size + 1 bytes from `allocator` (null: wt_mem_alloc).
// Returns 1 when every byte was read. Otherwise 0, with no block kept:
// out->opened is 0 when the file cannot be opened, 1 when its size cannot be
// found, the block cannot be had or fewer bytes than its size can be read.
int wt_io_read_whole(const char* name, WT_IO_WHOLE* out, const WT_IO_ALLOCATOR* allocator);
int wt_io_fgetdir(const char* path, char* out, int size);

// Path on disk for a data name: `\` and `/` both separate components and each
// existing component is matched without regard to case. Returns 1 and the
// mapped path (components not found are kept as written).
int wt_io_map_path(const char* name, char* out, int size);

// Full path of the user settings file, fixed at the first call: the configured
// INI file name in the settings folder when the program keeps one
// (wt_paths_settings_file, which also moves an older copy there), else in the
// working folder.
const char* wt_io_ini_path();

// The resource archive's table of contents loaded by wt_io_file_init (count 0
// when none); an entry by index 0..count-1, null outside.
int wt_io_toc_count();
const WT_TOC_ENTRY* wt_io_toc_entry(int index);
