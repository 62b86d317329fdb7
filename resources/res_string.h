// The program's string table: short fixed texts the program loads by number
// before any data file can be read (101: the name of the resource archive).
#pragma once

// Copies string `id` into out (at most size - 1 characters and a
// terminator). Returns its length, or 0 when there is no such string or out
// cannot hold anything (out is then "" when size > 0).
int res_string_load(unsigned id, char* out, int size);
