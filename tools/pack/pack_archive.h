// Resource archive tools: write an archive from a folder, list it, extract it.
// Reading goes through the file layer's own table-of-contents code.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Writes `archive` from every regular file under `dir`: member names are the
// relative paths with `\` separators, upper-cased, sorted by name; each
// member's scramble byte is derived from its name, so the output depends on
// the files only. Returns 1 on success, 0 on failure (message on stderr).
int kw_pack_create(const char* archive, const char* dir);

// As kw_pack_create, but packs only `files` (paths relative to `dir`, with `\`
// or `/` separators), so files that other programs left in the folder stay out.
int kw_pack_create_files(const char* archive, const char* dir,
                         const std::vector<std::string>& files);

// Prints one line per member: first name, second name, size (tab-separated).
// Returns 1, or 0 when the archive cannot be used.
int kw_pack_list(const char* archive, FILE* out);

// Writes every member under `dir` (folders from the `\` separators). Members
// whose names would leave `dir` are skipped. Returns 1 when all were written.
int kw_pack_extract(const char* archive, const char* dir);
