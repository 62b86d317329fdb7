// String files: `[section]` headers and `key=value` lines, read and written one
// key at a time (matching is case-sensitive and by prefix). The file is named
// as for wt_io_fopen, so a member of the resource archive is read too.
#pragma once

int wt_io_get_string(const char* section, const char* key, char* out, int size, const char* file);
int wt_io_get_int(const char* section, const char* key, int* out, const char* file);
int wt_io_get_float(const char* section, const char* key, float* out, const char* file);
int wt_io_put_string(const char* section, const char* key, const char* value, const char* file);
int wt_io_put_int(const char* section, const char* key, int value, const char* file);
int wt_io_put_float(const char* section, const char* key, float value, const char* file);
int wt_io_replace_string(const char* section, const char* key, const char* value, const char* file);

// Tests: from now on every rewrite of a string file fails as on a full disk
// once this many bytes of its new contents are written (negative: never).
void wt_io_set_write_fault(long bytes);
