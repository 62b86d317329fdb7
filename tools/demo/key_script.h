// Key scripts of kwendo-demo: a text file of lines "STEPS KEYS", where KEYS is
// "-" (no key) or key names joined by "+" (left right up down jump action v
// c, the eight bits of a demo key byte). Blank lines and lines starting with
// '#' are ignored. Each line holds its keys for STEPS game steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Longest script accepted: one hour of game steps.
constexpr long KEY_SCRIPT_MAX_STEPS = 360000;

// Parses a script; on failure returns 0 and says why (with the line number).
int key_script_parse(const std::string& text, std::vector<uint8_t>& steps, std::string& error);

// Reads and parses a script file.
int key_script_load(const char* path, std::vector<uint8_t>& steps, std::string& error);

// The text of a script that holds `steps` (runs of the same keys on one line).
std::string key_script_text(const std::vector<uint8_t>& steps);

// The name of one step's keys as a script writes them ("up+jump", "-").
std::string key_script_keys(uint8_t bits);
